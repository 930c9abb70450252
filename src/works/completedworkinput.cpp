/*
 * Turns what the completed-work boxes hold into a verdict and a stored row. check() gives the
 * first refusal in a fixed order: lookups, then amounts through amountRefusal(), then missing
 * items read from entry(), then the period. apply() copies the boxes into a WorkRow, turning
 * amount texts into column values with column() and finding the revision from the start date.
 * column() narrows to 32 bits without a test of its own, so it relies on check() having refused
 * any amount outside the column first.
 */
#include "works/completedworkinput.h"

#include "cache/koujilookups.h"
#include "works/exchangefields.h"

#include <cmath>

namespace {

// An empty or blank box gives nullopt, not 0, so an empty amount is stored as no value. Any other
// text is read by KoujiCalc, with or without separators.
std::optional<qint64> amountValue(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    return qint64(KoujiCalc::AmountTextValue(typed));
}

// In range: check() refuses more.
std::optional<qint32> column(const QString &typed)
{
    const std::optional<qint64> value = amountValue(typed);
    return value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
}

} // namespace

KoujiCalc::CompletedWorkEntry CompletedWorkInput::entry() const
{
    KoujiCalc::CompletedWorkEntry e;
    // The flag is set when no industry is chosen. The dates go to the missing-items check as typed
    // text, not as day counts.
    e.industryMissing = !industId;
    e.koujiName = koujiName;
    e.begin = beginText;
    e.end = endText;
    e.ukeoiGaku = ukeoiGaku;
    e.ukeoiInc = ukeoiInc;
    e.ukeoiDec = ukeoiDec;
    e.ukeoi = ukeoi;
    e.roumuRitsu = roumuRitsu;
    e.chingin = chingin;
    e.wageBased = wageBased;
    return e;
}

QString CompletedWorkInput::masterDataMessage(const KoujiLookups &lookups)
{
    // Without the master data a work's revision and ratio cannot be found; storing "not found"
    // would make a work wage-based.
    return QStringLiteral(
               "マスタデータ（改定期間・労務費率・業種）を読み込めませんでした。この画面では工事データを保存できません。")
           + QLatin1Char('\n') + lookups.LoadError();
}

// Box::None and Box::End name no amount box, so they give an empty caption.
QString CompletedWorkInput::caption(Box box)
{
    switch (box) {
    case Box::UkeoiGaku: return QStringLiteral("請負代金の額");
    case Box::UkeoiInc: return QStringLiteral("加算する額");
    case Box::UkeoiDec: return QStringLiteral("控除する額");
    case Box::Ukeoi: return QStringLiteral("請負金額");
    case Box::Chingin: return QStringLiteral("賃金総額");
    case Box::None:
    case Box::End: break;
    }
    return {};
}

// The editor checks the typed text against its own limit. The completion reads the value, with an
// empty box counting as 0, and asks only whether it fits the column.
QString CompletedWorkInput::amountRefusal(Use use, const QString &typed, Box box)
{
    if (use == Use::Editor)
        return KoujiCalc::CheckAmountLimit(typed) ? QString() : KoujiCalc::AmountLimitMessage(caption(box));
    return KoujiCalc::FitsAmountColumn(amountValue(typed).value_or(0)) ? QString()
                                                                       : KoujiCalc::AmountColumnMessage(caption(box));
}

std::optional<CompletedWorkInput::Refusal> CompletedWorkInput::check(const KoujiLookups &lookups) const
{
    // Checked first. Without loaded lookups no later answer holds, and the error puts the focus in
    // no box.
    if (!lookups.Loaded())
        return Refusal{false, masterDataMessage(lookups), Box::None};
    // The amounts are checked in the order the panel shows them. For example, if both 請負代金の額 and
    // 賃金総額 are too large, only 請負代金の額 is named and focused.
    const std::pair<const QString *, Box> amounts[] = {{&ukeoiGaku, Box::UkeoiGaku},
                                                       {&ukeoiInc, Box::UkeoiInc},
                                                       {&ukeoiDec, Box::UkeoiDec},
                                                       {&ukeoi, Box::Ukeoi},
                                                       {&chingin, Box::Chingin}};
    for (const auto &[typed, box] : amounts) {
        if (const QString refusal = amountRefusal(use, *typed, box); !refusal.isEmpty())
            return Refusal{false, refusal, box};
    }
    // Missing items give a warning rather than an error. The completion flag is passed to the
    // check and chooses its own header.
    const bool completion = use == Use::Completion;
    const QStringList missing = KoujiCalc::MissingCompletedWorkItems(entry(), completion);
    if (!missing.isEmpty()) {
        const QString header =
            completion ? KoujiCalc::RequiredItemsHeaderCompletion() : KoujiCalc::RequiredItemsHeader();
        return Refusal{true, KoujiCalc::RequiredItemsMessage(header, missing), Box::None};
    }
    // The day counts are compared, not the typed texts. A refused period puts the focus in the end
    // date.
    if (const QString refusal = KoujiCalc::PeriodOrderMessage(begin, end); !refusal.isEmpty())
        return Refusal{false, refusal, Box::End};
    return std::nullopt;
}

WorkRow CompletedWorkInput::apply(WorkRow work, const KoujiLookups &lookups) const
{
    work.industId = industId;
    // With no industry, only the id is cleared; the code and sub number of `work` keep what they
    // held.
    if (industId) {
        work.industCode = industCode;
        work.industSub = industSub;
    }
    work.koujiName = koujiName;
    work.koujiAddress = koujiAddress;
    // MIKANRYOU holds F for a completed work and T for a commenced one.
    work.mikanryou = completed ? QStringLiteral("F") : QStringLiteral("T");
    work.begin = begin;
    work.end = end;
    // Empty boxes become nullopt, so these columns hold no value rather than 0.
    work.ukeoiGaku = column(ukeoiGaku);
    work.ukeoiInc = column(ukeoiInc);
    work.ukeoiDec = column(ukeoiDec);
    work.ukeoi = column(ukeoi);
    work.santei = wageBased;
    // A wage-based work is stored with ratio 0.
    work.roumuRitsu = wageBased ? std::optional<double>(0.0) : ExchangeFields::Decimal(roumuRitsu);
    work.chingin = column(chingin);
    // The revision of the day, whatever time the date carries.
    work.kaiteiId = KoujiCalc::StoredKaiteiID(lookups, std::floor(begin));
    return work;
}
