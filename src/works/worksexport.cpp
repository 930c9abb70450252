/*
 * Writes the works of one labour insurance number to an exchange file, either from a database
 * query or from rows already in memory. writeFile opens the target through ExchangeFile and
 * refreshes the main transaction. It then runs the list SQL with parameters bound by a
 * caller-supplied function and writes one line per result row through a field mapper. The file
 * replaces path only after the last row has been written.
 */
#include "works/worksexport.h"

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/cp932.h"
#include "fb/query.h"
#include "works/exchangefields.h"
#include "works/exchangefileerror.h"

#include <QDate>
#include <QSaveFile>

#include <functional>

namespace WorksExport {
namespace {

QString number(const fb::Query &row, const char *column)
{
    // asInt64 of a null gives 0, so a missing amount is written as "0", unlike the list model,
    // which shows it as empty text.
    return QString::number(row.asInt64(QLatin1String(column))); // null reads as 0
}

QString date(const fb::Query &row, const char *column)
{
    return ExchangeFields::FormatDate(row.asDate(QLatin1String(column)));
}

// An exchange file being written: replaced at path only by commit().
class ExchangeFile
{
public:
    explicit ExchangeFile(const QString &path)
        : m_path(path)
        , m_file(path)
    {
        // An empty path is refused before open. QSaveFile writes to a temporary file, so any
        // existing file at path stays untouched until commit.
        if (path.isEmpty() || !m_file.open(QIODevice::WriteOnly))
            throw ExchangeFileError(QStringLiteral("ファイルを作成できません: %1\n%2").arg(path, m_file.errorString()));
    }
    void writeLine(const QStringList &fields)
    {
        const QByteArray line = fb::toCp932(ExchangeFields::JoinLine(fields)) + "\r\n";
        // A short write counts as a failure; failed throws, so m_count counts only lines that were
        // fully written.
        if (m_file.write(line) != line.size())
            failed();
        ++m_count;
    }
    int commit()
    {
        // QSaveFile::commit moves the temporary file over path. An ExchangeFile destroyed without
        // commit, as after a throw, discards the temporary and leaves path as it was.
        if (!m_file.commit())
            failed();
        return m_count;
    }

private:
    [[noreturn]] void failed()
    {
        throw ExchangeFileError(QStringLiteral("ファイルに書き込めません: %1\n%2").arg(m_path, m_file.errorString()));
    }

    QString m_path;
    QSaveFile m_file;
    int m_count = 0;
};

int writeFile(TMainDM &dm, const QString &path, const QString &sql, const std::function<void(fb::Query &)> &bind,
              const std::function<QStringList(const fb::Query &)> &fields)
{
    ExchangeFile file(path);
    // The file holds what is committed now, read in one snapshot.
    dm.IBTransaction().refresh();
    fb::Query query(dm.IBDatabase(), dm.IBTransaction());
    query.setSql(sql);
    bind(query);
    query.open();
    for (; !query.eof(); query.next())
        file.writeLine(fields(query));
    query.close();
    return file.commit();
}

} // namespace

QString KoujiListSql()
{
    return QStringLiteral(
        "select K.KOUJI_ID, K.ROU_ID, K.INDUST_ID, K.KOUJI_NAME, K.KOUJI_ADDRESS, K.\"BEGIN\", K.\"END\", "
        "K.UKEOI_GAKU, K.UKEOI_INC, K.UKEOI_DEC, K.UKEOI, "
        "CASE WHEN K.ROUMURITSU > 0 THEN K.ROUMURITSU ELSE NULL END AS ROUMURITSU, "
        "TRIM(CASE WHEN K.ROUMURITSU = 0 THEN 'T' ELSE 'F' END) AS SANTEI, "
        "K.CHINGIN, K.KAITEI_ID, K.MATOME, I.INDUST_CODE, I.INDUST_SUB, K.S_JIGYOU_BANGOU, K.S_KOUJI_NAME, "
        "K.S_KOUJI_ADDRESS, K.S_BEGIN, K.S_END, K.S_HACCHUSHA, K.S_UKEOI_GAKU, K.MIKANRYOU "
        "from T_KOUJI K join M_INDUSTRY I on K.INDUST_ID = I.INDUST_ID "
        "where K.ROU_ID = :ROU_ID and K.MIKANRYOU = 'F' "
        "and ((:KIKAN_FROM <= K.\"END\" and K.\"END\" <= :KIKAN_TO) or (:ALLDATE = 'T')) "
        "order by I.INDUST_CODE asc, I.INDUST_SUB asc, K.\"BEGIN\" asc");
}

QString MikanKoujiListSql()
{
    return QStringLiteral(
        "select KOUJI_ID, ROU_ID, S_JIGYOU_BANGOU, S_KOUJI_NAME, S_KOUJI_ADDRESS, S_BEGIN, S_END, S_HACCHUSHA, "
        "S_UKEOI_GAKU, MIKANRYOU, P_BEGIN from T_KOUJI where ROU_ID = :ROU_ID and MIKANRYOU = 'T' "
        "and ((:MONTH_FROM <= S_BEGIN and S_BEGIN <= :MONTH_TO) or (:ALLDATE = 'T')) "
        "order by S_BEGIN asc, S_JIGYOU_BANGOU asc");
}

void BindMikanKoujiList(fb::Query &query, const MikanKoujiFilter &filter)
{
    query.setInt(QStringLiteral("ROU_ID"), filter.rouId);
    // A missing year or month becomes 0, which makes the QDate invalid, so the else branch is
    // taken. For month 2 of a non-leap year, first.addMonths(1).addDays(-1) gives day 28 as the
    // last day.
    const QDate first(filter.year.value_or(0), filter.month.value_or(0), 1);
    if (filter.year && filter.month && first.isValid()) {
        query.setDate(QStringLiteral("MONTH_FROM"), calendar::toDateValue(first));
        query.setDate(QStringLiteral("MONTH_TO"), calendar::toDateValue(first.addMonths(1).addDays(-1)));
        query.setText(QStringLiteral("ALLDATE"), QStringLiteral("F"));
    } else {
        query.setNull(QStringLiteral("MONTH_FROM"));
        query.setNull(QStringLiteral("MONTH_TO"));
        // ALLDATE 'T' makes the OR in the SQL true for every row, so the null bounds are never
        // needed to decide.
        query.setText(QStringLiteral("ALLDATE"), QStringLiteral("T"));
    }
}

void BindKoujiList(fb::Query &query, const KoujiFilter &filter)
{
    query.setInt(QStringLiteral("ROU_ID"), filter.rouId);
    // Fiscal year y runs from April 1 of y to March 31 of y+1. A missing or negative year selects
    // every completed work of the number.
    if (filter.fiscalYear && *filter.fiscalYear >= 0) {
        const int y = *filter.fiscalYear;
        query.setDate(QStringLiteral("KIKAN_FROM"), calendar::toDateValue(QDate(y, 4, 1)));
        query.setDate(QStringLiteral("KIKAN_TO"), calendar::toDateValue(QDate(y + 1, 3, 31)));
        query.setText(QStringLiteral("ALLDATE"), QStringLiteral("F"));
    } else {
        query.setNull(QStringLiteral("KIKAN_FROM"));
        query.setNull(QStringLiteral("KIKAN_TO"));
        query.setText(QStringLiteral("ALLDATE"), QStringLiteral("T"));
    }
}

QStringList KoujiFields(const fb::Query &row)
{
    // The list hides the 0 of a wage-based work as null; it is written as 0.
    const double ratio = row.isNull(QStringLiteral("ROUMURITSU")) ? 0.0 : row.asDouble(QStringLiteral("ROUMURITSU"));
    // The field order fixes the line layout: industry code and sub-number come first, and MATOME
    // comes last as "1" or empty text.
    return {
        number(row, "INDUST_CODE"),
        number(row, "INDUST_SUB"),
        row.asText(QStringLiteral("KOUJI_NAME")),
        row.asText(QStringLiteral("KOUJI_ADDRESS")),
        date(row, "BEGIN"),
        date(row, "END"),
        number(row, "UKEOI_GAKU"),
        number(row, "UKEOI_INC"),
        number(row, "UKEOI_DEC"),
        number(row, "UKEOI"),
        ExchangeFields::FormatRatio(ratio),
        number(row, "CHINGIN"),
        row.asText(QStringLiteral("MATOME")) == QLatin1String("T") ? QStringLiteral("1") : QString(),
    };
}

QStringList MikanKoujiFields(const fb::Query &row)
{
    // P_BEGIN is written here as a full date, while the list model shows it only as year and
    // month.
    return {
        row.asText(QStringLiteral("S_JIGYOU_BANGOU")),
        row.asText(QStringLiteral("S_KOUJI_NAME")),
        row.asText(QStringLiteral("S_KOUJI_ADDRESS")),
        date(row, "S_BEGIN"),
        date(row, "S_END"),
        date(row, "P_BEGIN"),
        number(row, "S_UKEOI_GAKU"),
        row.asText(QStringLiteral("S_HACCHUSHA")),
    };
}

// Null texts become empty text and a null amount becomes "0", the same as asInt64 gives for a null
// in the query overload.
QStringList MikanKoujiFields(const WorkRow &row)
{
    return {
        row.sJigyouBangou.value_or(QString()),
        row.sKoujiName.value_or(QString()),
        row.sKoujiAddress.value_or(QString()),
        ExchangeFields::FormatDate(row.sBegin),
        ExchangeFields::FormatDate(row.sEnd),
        ExchangeFields::FormatDate(row.pBegin),
        QString::number(row.sUkeoiGaku.value_or(0)),
        row.sHacchusha.value_or(QString()),
    };
}

int ExportKoujiFile(TMainDM &dm, const KoujiFilter &filter, const QString &path)
{
    // The lambda captures filter by reference; it is called only inside writeFile, while filter is
    // still alive.
    return writeFile(dm, path, KoujiListSql(), [&](fb::Query &q) { BindKoujiList(q, filter); }, KoujiFields);
}

int ExportMikanKoujiFile(TMainDM &dm, const MikanKoujiFilter &filter, const QString &path)
{
    // MikanKoujiFields is overloaded, so a lambda selects the fb::Query form, which a bare
    // overloaded name could not do for std::function.
    return writeFile(
        dm, path, MikanKoujiListSql(), [&](fb::Query &q) { BindMikanKoujiList(q, filter); },
        [](const fb::Query &row) { return MikanKoujiFields(row); });
}

int ExportMikanKoujiRows(const QList<WorkRow> &rows, const QString &path)
{
    // No database read happens here: rows are written in the given order, and an empty list still
    // produces an empty file and returns 0.
    ExchangeFile file(path);
    for (const WorkRow &row : rows)
        file.writeLine(MikanKoujiFields(row));
    // The returned count equals rows.size() once commit succeeds, because any failed line throws
    // before this point.
    return file.commit();
}

QString FinishedMessage()
{
    return QStringLiteral("エクスポートが終了しました");
}

} // namespace WorksExport
