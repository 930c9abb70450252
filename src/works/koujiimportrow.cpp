/*
 * Turns a parsed completed-work record into the columns of a row to post, looking up its industry
 * and revision in the cached tables and, under the recalculation option, deriving the contract
 * amount and the wage total. Each check returns its reason text at the first failure, so the
 * caller refuses that line alone; an empty text means the row is filled. MikanKoujiTooLongReason
 * applies the same byte-length checks to a commenced work.
 */
#include "works/koujiimportrow.h"

#include "fb/cp932.h"
#include "works/koujicalc.h"
#include "works/koujidetail.h"
#include "cache/koujilookups.h"
#include "works/mikankoujidetail.h"

namespace {

// Column sizes in bytes (T_KOUJI).
constexpr qsizetype NameBytes = 100;
constexpr qsizetype AddressBytes = 120;
constexpr qsizetype JigyouBangouBytes = 16;
constexpr qsizetype HacchushaBytes = 120;

// A text longer than its column would fail the whole import at the database; the line is
// refused alone instead.
QString tooLong(const QString &text, qsizetype limit, const QString &item)
{
    // No character takes more than two bytes: short texts need no encoding to be measured.
    if (text.size() * 2 <= limit || fb::cp932Length(text) <= limit)
        return QString();
    // Reached only for a text longer than half the limit whose CP932 length is over it; a name of
    // 60 two-byte characters is 120 bytes, over 100, so the reason names the item and 100.
    return QStringLiteral("%1が%2バイトを超える").arg(item).arg(limit);
}

} // namespace

QString KoujiImportRow::FillFrom(const TKoujiDetail &d, int rouId, const KoujiLookups &lookups, bool recalc)
{
    ROU_ID = rouId;
    KOUJI_NAME = d.KOUJI_NAME;
    KOUJI_ADDRESS = d.KOUJI_ADDRESS;
    BEGIN = d.BEGIN;
    END = d.END;
    UKEOI_GAKU = d.UKEOI_GAKU;
    UKEOI_INC = d.UKEOI_INC;
    UKEOI_DEC = d.UKEOI_DEC;
    INDUST_CODE = d.INDUST_CODE;
    INDUST_SUB = d.INDUST_SUB;
    // A row filled here is always a completed work.
    MIKANRYOU = QStringLiteral("F");
    // Only "1" or "T" give "T"; any other value, an empty one included, gives "F".
    MATOME = d.MATOME == QLatin1String("1") || d.MATOME == QLatin1String("T") ? QStringLiteral("T")
                                                                              : QStringLiteral("F");

    INDUST_ID = lookups.FindIndustID(d.INDUST_CODE, d.INDUST_SUB);
    // The industry is checked before the revision, so a line with both wrong reports the industry.
    if (INDUST_ID == KoujiLookups::NotFound)
        return QStringLiteral("業種番号が不正");
    // The revision is found from the begin date.
    KAITEI_ID = lookups.FindKaiteiID(d.BEGIN);
    if (KAITEI_ID == KoujiLookups::NotFound)
        return QStringLiteral("事業の期間（自）が不正");

    if (recalc) {
        // ImportUkeoi gives nothing when the derived amount is outside the import's range, and the
        // line is refused with that range message.
        const auto ukeoi = KoujiCalc::ImportUkeoi(KoujiCalc::CalcUkeoi(UKEOI_GAKU, UKEOI_INC, UKEOI_DEC));
        if (!ukeoi)
            return KoujiCalc::ImportUkeoiRangeMessage();
        UKEOI = *ukeoi;
    } else {
        UKEOI = d.UKEOI;
    }

    // A ratio of 0 in the file makes a wage-based work: the file's wage total is kept and no table
    // is looked up.
    if (d.ROUMURITSU == 0) {
        ROUMURITSU = 0;
        CHINGIN = d.CHINGIN;
    } else {
        // Any other ratio in the file is not used: the rate comes from the table for this revision
        // and industry.
        const double r = lookups.FindRoumuhiRitsu(KAITEI_ID, INDUST_ID);
        if (r == KoujiLookups::RatioNotFound)
            return QStringLiteral("事業の期間（自）/業種番号が不正");
        const qint64 c = KoujiCalc::CalcChingin(UKEOI, r);
        // Without recalculation the table's rate is kept only when it reproduces the file's wage
        // total exactly.
        if (recalc || c == d.CHINGIN) {
            // Only a ratio above 100 could do this; never store a wrapped wage total.
            if (c < 0 || c > KoujiCalc::MaxAmount)
                return QStringLiteral("再計算後の賃金総額が0～%1円とならない").arg(KoujiCalc::FormatThousands(KoujiCalc::MaxAmount));
            ROUMURITSU = r;
            CHINGIN = qint32(c);
        } else {
            // The file's wage total wins: the work becomes wage-based.
            ROUMURITSU = 0;
            CHINGIN = d.CHINGIN;
        }
    }

    // The name is checked before the address; only the first text too long is reported.
    QString reason = tooLong(KOUJI_NAME, NameBytes, QStringLiteral("事業の名称"));
    if (reason.isEmpty())
        reason = tooLong(KOUJI_ADDRESS, AddressBytes, QStringLiteral("所在地"));
    return reason;
}

QString MikanKoujiTooLongReason(const TMikanKoujiDetail &d)
{
    QString reason = tooLong(d.S_JIGYOU_BANGOU, JigyouBangouBytes, QStringLiteral("事業番号"));
    if (reason.isEmpty())
        reason = tooLong(d.S_KOUJI_NAME, NameBytes, QStringLiteral("事業の名称"));
    if (reason.isEmpty())
        reason = tooLong(d.S_KOUJI_ADDRESS, AddressBytes, QStringLiteral("所在地"));
    if (reason.isEmpty())
        reason = tooLong(d.S_HACCHUSHA, HacchushaBytes, QStringLiteral("発注者詳細"));
    return reason;
}
