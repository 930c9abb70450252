#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class KoujiLookups;

// The rules every works editor and the import share: the contract amount, the revision period
// and ratio of a work, the wage total, the tax label, the amount limit and the required items.
// No state; nothing here touches a widget or the database.
namespace KoujiCalc {

// Largest amount a yen column holds.
inline constexpr qint32 MaxAmount = 2147483647;
// 2015-04-01 as a date value (days since 1899-12-30): works begun on or after it are entered
// without consumption tax.
inline constexpr double TaxExcludedFrom = 42095.0;

// price + added - deducted, exact.
qint64 CalcUkeoi(qint32 ukeoiGaku, qint32 ukeoiInc, qint32 ukeoiDec);

// What each caller stores for a CalcUkeoi result.
// Completed works editor: results outside 0 ... MaxAmount become 0.
qint32 EditorUkeoi(qint64 sum);
// Completion registration: negative results are kept as they are; a result that does not fit
// a 32-bit column gives nullopt and must be refused, never stored wrapped around.
std::optional<qint32> CompletionUkeoi(qint64 sum);
// Import with recalculation: nullopt outside 0 ... MaxAmount; the line is then rejected with
// ImportUkeoiRangeMessage().
std::optional<qint32> ImportUkeoi(qint64 sum);
QString ImportUkeoiRangeMessage();

// floor(x + 0.00001): a product meant to be whole that lands a hair below it keeps its yen.
// NaN gives 0; values beyond the 64-bit range are clamped to it.
qint64 FloorYen(double x);

// Wage total of a contract amount at a ratio in percent: FloorYen(ratio * 0.01 * amount).
qint64 CalcChingin(qint64 ukeoi, double roumuRitsu);

// KAITEI_ID of a work begun before every revision period, as the works store it and the
// report reads it.
inline constexpr int NoKaiteiID = 0;

// KAITEI_ID to store for a work begun on beginDate: the revision in force, NoKaiteiID when none.
int StoredKaiteiID(const KoujiLookups &lookups, double beginDate);
// Labour-cost ratio of an industry for a work begun on beginDate, as the editors store it:
// the revision of the date (none counts as revision 0), its ratio, 0 when not found.
double LookupRoumuRitsu(const KoujiLookups &lookups, double beginDate, int industID);

enum class UkeoiTax { Unknown, Included, Excluded };
// Whether the amounts of a work begun on beginDate (0 = no date) include consumption tax.
UkeoiTax UkeoiTaxOf(double beginDate);
// "（税抜）", "（税込）" or empty text. Editors show "（税抜）" in red bold.
QString UkeoiTaxLabel(double beginDate);

// Code text of an industry as the pickers show it: "31", or "35-2" when sub is not 0
// (pass 0 for a null sub-number).
QString IndustLookupCode(int industCode, int industSub);

// Value of a typed amount: thousands separators "," removed, text that is not a number is 0.
double AmountTextValue(const QString &typed);
// Whether a typed amount lies in 0 ... MaxAmount.
bool CheckAmountLimit(const QString &typed);
// The refusal of an amount box: 「<caption>」に2,147,483,647円を超える金額は入力できません
QString AmountLimitMessage(const QString &caption);
// Whether an amount can be stored at all: a yen column holds a signed 32-bit integer.
bool FitsAmountColumn(qint64 value);
// The refusal of an amount that cannot:
// 「<caption>」には-2,147,483,648～2,147,483,647円の金額を入力してください
QString AmountColumnMessage(const QString &caption);
// n with "," between groups of three digits.
QString FormatThousands(qint64 n);

// Headers of the missing-items warning.
QString RequiredItemsHeader();           // completed and commenced works editors
QString RequiredItemsHeaderCompletion(); // completion registration

// What a completed work's boxes show before a save.
struct CompletedWorkEntry
{
    bool industryMissing = false; // editor: picker text empty; completion: INDUST_ID null
    QString koujiName;
    QString begin;
    QString end;
    QString ukeoiGaku;
    QString ukeoiInc;
    QString ukeoiDec;
    QString ukeoi;
    QString roumuRitsu;
    QString chingin;
    bool wageBased = false; // 賃金による算定: the ratio is then not required
};

// What a commenced work's boxes show before a save.
struct CommencedWorkEntry
{
    QString jigyouBangou;
    QString koujiName;
    QString begin;
    QString end;
    QString ukeoi;
};

// Names of the empty items, in the order the warning lists them. The completion form names
// the industry "業種番号", the editor "業種".
QStringList MissingCompletedWorkItems(const CompletedWorkEntry &entry, bool completionForm);
QStringList MissingCommencedWorkItems(const CommencedWorkEntry &entry);

// A work's period (事業の期間) that ends before it begins: both dates given (day counts, 0 =
// none) and the end (至) before the start (自). The same day for both is a period of one day.
bool EndsBeforeItBegins(double beginDate, double endDate);
// The refusal of such a period, naming both dates as yyyy/mm/dd; empty when the period is not
// refused. Editors show it as an error and put the focus on 至.
QString PeriodOrderMessage(double beginDate, double endDate);
// The failure entry's reason for such a line of an imported works file, with the line's number
// in the file (from 1): "3行目：事業の期間の至（2024/07/01）が自（2024/08/01）より前". Empty when
// the period is not refused.
QString PeriodOrderImportReason(double beginDate, double endDate, int lineNumber);

// header + each name followed by CR LF.
QString RequiredItemsMessage(const QString &header, const QStringList &missing);
// When items are missing, hands the warning text to showWarning (the caller's message box)
// and returns false; returns true when nothing is missing.
bool CheckRequiredItems(const QString &header, const QStringList &missing,
                        const std::function<void(const QString &)> &showWarning);

} // namespace KoujiCalc
