#pragma once

#include "works/workrow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TMainDM;

namespace fb {
class Query;
}

// Export of the works of one labour insurance number to exchange files: Shift-JIS (CP932)
// text without byte-order mark, one work per line, every line ending in CR LF, each field in
// double quotes. The selection is the editors' list.
namespace WorksExport {

struct KoujiFilter
{
    int rouId = 0;
    std::optional<int> fiscalYear; // only works whose end date lies in it; all when empty
};

struct MikanKoujiFilter
{
    int rouId = 0;
    std::optional<int> year; // with month: only works whose planned start lies in that month
    std::optional<int> month;
};

// The list of the completed works editor (derived ROUMURITSU and SANTEI, industry code and
// sub-number): parameters ROU_ID, KIKAN_FROM, KIKAN_TO, ALLDATE.
QString KoujiListSql();
// Binds the list parameters of a filter.
void BindKoujiList(fb::Query &query, const KoujiFilter &filter);

// The list of the commenced works editor, by planned start and business number: parameters
// ROU_ID, MONTH_FROM, MONTH_TO, ALLDATE.
QString MikanKoujiListSql();
// Binds the list parameters of a filter: the first and last day of its month, or every work
// of the number when the filter names no valid month.
void BindMikanKoujiList(fb::Query &query, const MikanKoujiFilter &filter);

// The 13 fields of the current row of the completed works list.
QStringList KoujiFields(const fb::Query &row);
// The 8 fields of the current row of the commenced works list.
QStringList MikanKoujiFields(const fb::Query &row);
// The same of a commenced work as the editor's list holds it.
QStringList MikanKoujiFields(const WorkRow &row);

// Write the selected works to path (replacing it only once everything was written) and
// return how many were written. Throw fb::Error when the database fails (also for text
// without a CP932 form) and ExchangeFileError when the file cannot be written.
int ExportKoujiFile(TMainDM &dm, const KoujiFilter &filter, const QString &path);
int ExportMikanKoujiFile(TMainDM &dm, const MikanKoujiFilter &filter, const QString &path);
// The rows as given, in their order: the commenced works editor writes its list as shown, with
// the works saved or imported since the search whatever month they begin in. Throws
// fb::EncodingError for text without a CP932 form and ExchangeFileError.
int ExportMikanKoujiRows(const QList<WorkRow> &rows, const QString &path);

QString FinishedMessage(); // エクスポートが終了しました

} // namespace WorksExport
