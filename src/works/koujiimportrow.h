#pragma once

#include <QString>
#include <QtGlobal>

class KoujiLookups;
class TKoujiDetail;
class TMikanKoujiDetail;

// The stored columns of a work row as an import fills them.
struct KoujiImportRow
{
    int ROU_ID = 0;
    int INDUST_ID = 0;
    int INDUST_CODE = 0; // for display only; not stored
    int INDUST_SUB = 0;  // for display only; not stored
    QString KOUJI_NAME;
    QString KOUJI_ADDRESS;
    double BEGIN = 0;
    double END = 0;
    qint32 UKEOI_GAKU = 0;
    qint32 UKEOI_INC = 0;
    qint32 UKEOI_DEC = 0;
    qint32 UKEOI = 0;
    double ROUMURITSU = 0; // 0 = wage-based
    qint32 CHINGIN = 0;
    int KAITEI_ID = 0;
    QString MATOME = QStringLiteral("F");
    QString MIKANRYOU = QStringLiteral("F");

    // Fills a completed work from an import record under the recalculation option, as the
    // completed works editor would save it. Returns the reason for refusing the line
    // ("業種番号が不正", ...), or an empty text when the row is ready to post.
    QString FillFrom(const TKoujiDetail &detail, int rouId, const KoujiLookups &lookups, bool recalc);
};

// Texts of a commenced work that do not fit their columns: the reason for refusing the line,
// or an empty text.
QString MikanKoujiTooLongReason(const TMikanKoujiDetail &detail);
