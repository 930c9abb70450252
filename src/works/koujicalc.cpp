/*
 * Implements the shared works rules as free functions. Amounts are summed in 64 bits and then
 * narrowed differently for each caller, and wage totals are floored to yen. Revisions and ratios
 * are read through KoujiLookups, and the tax label is chosen by begin date. Typed amounts are
 * checked, and the texts of refusals and missing-item warnings are built with CR LF line ends.
 * Nothing keeps state between calls; only CheckRequiredItems calls back out, through its callback.
 */
#include "works/koujicalc.h"

#include "cache/koujilookups.h"
#include "calendar/datevalue.h"

#include <cmath>
#include <limits>

namespace KoujiCalc {

qint64 CalcUkeoi(qint32 ukeoiGaku, qint32 ukeoiInc, qint32 ukeoiDec)
{
    // Widening first keeps results past the 32-bit range exact, e.g. 2,147,483,647 + 1 - 0 =
    // 2,147,483,648, for the callers to range-check.
    return qint64(ukeoiGaku) + qint64(ukeoiInc) - qint64(ukeoiDec);
}

qint32 EditorUkeoi(qint64 sum)
{
    // Example: 2,147,483,648 gives 0 and -5 gives 0.
    return sum < 0 || sum > MaxAmount ? 0 : qint32(sum);
}

std::optional<qint32> CompletionUkeoi(qint64 sum)
{
    // The lower bound is the 32-bit minimum, so -5 is kept as -5.
    if (sum < std::numeric_limits<qint32>::min() || sum > MaxAmount)
        return std::nullopt;
    return qint32(sum);
}

std::optional<qint32> ImportUkeoi(qint64 sum)
{
    if (sum < 0 || sum > MaxAmount)
        return std::nullopt;
    return qint32(sum);
}

QString ImportUkeoiRangeMessage()
{
    return QStringLiteral("再計算後の請負金額が0～") + FormatThousands(MaxAmount)
           + QStringLiteral("円とならない");
}

qint64 FloorYen(double x)
{
    if (std::isnan(x))
        return 0;
    // Example: 299.999999 + 0.00001 = 300.000009 floors to 300, not 299.
    const double floored = std::floor(x + 0.00001);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (floored >= limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself fits qint64, hence a strict comparison here against >= above.
    if (floored < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(floored);
}

// Example: ratio 23 on 1,000,000 gives 0.23 * 1,000,000 = 230,000 yen after FloorYen.
qint64 CalcChingin(qint64 ukeoi, double roumuRitsu)
{
    // The ratio is scaled first, then multiplied: the order decides the last bit.
    return FloorYen(roumuRitsu * 0.01 * double(ukeoi));
}

int StoredKaiteiID(const KoujiLookups &lookups, double beginDate)
{
    const int kaiteiID = lookups.FindKaiteiID(beginDate);
    // NotFound is stored as NoKaiteiID, so a date before every revision queries revision 0 below.
    return kaiteiID == KoujiLookups::NotFound ? NoKaiteiID : kaiteiID;
}

double LookupRoumuRitsu(const KoujiLookups &lookups, double beginDate, int industID)
{
    const double ritsu = lookups.FindRoumuhiRitsu(StoredKaiteiID(lookups, beginDate), industID);
    // Below 0 (RatioNotFound among others) is stored as 0, which reads as wage-based.
    return ritsu < 0 ? 0.0 : ritsu;
}

UkeoiTax UkeoiTaxOf(double beginDate)
{
    if (beginDate == 0)
        return UkeoiTax::Unknown;
    // The date is compared without flooring: 42095 gives Excluded and 42094.5 gives Included.
    return beginDate >= TaxExcludedFrom ? UkeoiTax::Excluded : UkeoiTax::Included;
}

QString UkeoiTaxLabel(double beginDate)
{
    switch (UkeoiTaxOf(beginDate)) {
    case UkeoiTax::Excluded: return QStringLiteral("（税抜）");
    case UkeoiTax::Included: return QStringLiteral("（税込）");
    case UkeoiTax::Unknown: break;
    }
    return QString();
}

QString IndustLookupCode(int industCode, int industSub)
{
    // A sub of 0 stands for a null sub-number and adds no dash.
    if (industSub == 0)
        return QString::number(industCode);
    return QString::number(industCode) + QLatin1Char('-') + QString::number(industSub);
}

double AmountTextValue(const QString &typed)
{
    QString plain = typed;
    // Only commas are removed: "1,000" reads as 1000, and "abc" or a non-finite result reads as 0.
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool CheckAmountLimit(const QString &typed)
{
    const double value = AmountTextValue(typed);
    // Unparsable text reads as 0 and so passes; "-1" fails.
    return value >= 0 && value <= MaxAmount;
}

QString AmountLimitMessage(const QString &caption)
{
    return QStringLiteral("「") + caption + QStringLiteral("」に") + FormatThousands(MaxAmount)
           + QStringLiteral("円を超える金額は入力できません");
}

bool FitsAmountColumn(qint64 value)
{
    // Unlike CheckAmountLimit, negatives down to the 32-bit minimum fit.
    return value >= std::numeric_limits<qint32>::min() && value <= MaxAmount;
}

QString AmountColumnMessage(const QString &caption)
{
    return QStringLiteral("「") + caption + QStringLiteral("」には")
           + FormatThousands(std::numeric_limits<qint32>::min()) + QStringLiteral("～") + FormatThousands(MaxAmount)
           + QStringLiteral("円の金額を入力してください");
}

QString FormatThousands(qint64 n)
{
    // Digits of |n| without overflowing at the 64-bit minimum.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = QString::number(magnitude);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose remaining count is a multiple of three: "1234567"
        // gets one at i = 1 (6 left) and one at i = 4 (3 left), giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

QString RequiredItemsHeader()
{
    return QStringLiteral("以下の項目が入力されていません。\r\n\r\n");
}

QString RequiredItemsHeaderCompletion()
{
    return QStringLiteral("以下の項目が正しく入力されていません。\r\n\r\n");
}

QStringList MissingCompletedWorkItems(const CompletedWorkEntry &entry, bool completionForm)
{
    QStringList missing;
    const auto need = [&missing](const QString &text, const QString &name) {
        if (text.isEmpty())
            missing << name;
    };
    if (entry.industryMissing)
        missing << (completionForm ? QStringLiteral("業種番号") : QStringLiteral("業種"));
    need(entry.koujiName, QStringLiteral("事業の名称"));
    need(entry.begin, QStringLiteral("事業の期間（自）"));
    need(entry.end, QStringLiteral("事業の期間（至）"));
    need(entry.ukeoiGaku, QStringLiteral("請負代金の額"));
    need(entry.ukeoiInc, QStringLiteral("加算する額"));
    need(entry.ukeoiDec, QStringLiteral("控除する額"));
    need(entry.ukeoi, QStringLiteral("請負金額"));
    // With wage-based calculation the ratio box may stay empty.
    if (!entry.wageBased)
        need(entry.roumuRitsu, QStringLiteral("労務費率"));
    need(entry.chingin, QStringLiteral("賃金総額"));
    return missing;
}

QStringList MissingCommencedWorkItems(const CommencedWorkEntry &entry)
{
    QStringList missing;
    const auto need = [&missing](const QString &text, const QString &name) {
        if (text.isEmpty())
            missing << name;
    };
    need(entry.jigyouBangou, QStringLiteral("事業番号"));
    need(entry.koujiName, QStringLiteral("事業の名称"));
    need(entry.begin, QStringLiteral("事業の期間（自）"));
    need(entry.end, QStringLiteral("事業の期間（至）"));
    need(entry.ukeoi, QStringLiteral("請負金額"));
    return missing;
}

bool EndsBeforeItBegins(double beginDate, double endDate)
{
    // Both dates are floored to whole days, so times within the same day never refuse; 0 means the
    // date is absent.
    return beginDate != 0 && endDate != 0 && std::floor(endDate) < std::floor(beginDate);
}

namespace {

QString dayText(double day)
{
    return calendar::toQDate(day).toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

QString PeriodOrderMessage(double beginDate, double endDate)
{
    if (!EndsBeforeItBegins(beginDate, endDate))
        return {};
    return QStringLiteral("事業の期間の至（%1）が自（%2）より前になっています。\r\n至の日付を確かめてください。")
        .arg(dayText(endDate), dayText(beginDate));
}

QString PeriodOrderImportReason(double beginDate, double endDate, int lineNumber)
{
    if (!EndsBeforeItBegins(beginDate, endDate))
        return {};
    // The line number fills %1, and then the end and start dates fill %2 and %3.
    return QStringLiteral("%1行目：事業の期間の至（%2）が自（%3）より前").arg(lineNumber).arg(dayText(endDate), dayText(beginDate));
}

QString RequiredItemsMessage(const QString &header, const QStringList &missing)
{
    QString text = header;
    for (const QString &name : missing)
        text += name + QStringLiteral("\r\n");
    return text;
}

bool CheckRequiredItems(const QString &header, const QStringList &missing,
                        const std::function<void(const QString &)> &showWarning)
{
    if (missing.isEmpty())
        return true;
    // An empty callback is skipped, but the result is still false.
    if (showWarning)
        showWarning(RequiredItemsMessage(header, missing));
    return false;
}

} // namespace KoujiCalc
