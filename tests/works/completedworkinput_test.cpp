// The checks a completed work passes before it is saved, and the row it makes, for both windows
// that take one; no widget involved.
#include "cache/koujilookups.h"
#include "works/completedworkinput.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Box = CompletedWorkInput::Box;
using Use = CompletedWorkInput::Use;

// Turns a calendar date into a day count from 1899-12-30, the form in which the inputs hold begin
// and end here; 1899-12-31 gives 1 and 1900-01-01 gives 2.
double dateValue(int y, int m, int d)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

// Master data as a table; `loaded` false answers as caches that failed to load.
class TableLookups : public KoujiLookups
{
public:
    // A case's change function sets this to false so that every lookup below answers as if nothing
    // loaded.
    bool loaded = true;

    bool Loaded() const override { return loaded; }
    // Text is given only when not loaded; the empty-cache cases expect it as the last line of the
    // refusal message.
    QString LoadError() const override { return loaded ? QString() : QStringLiteral("M_RITSUHISTORY がありません"); }
    // There is one revision period, 2018, from 2018-04-01 through 2024-03-31 inclusive. The sound
    // work's 2020-04-01 falls inside it, while 2010-01-01 in the row test gets NotFound.
    int FindKaiteiID(double date) const override
    {
        if (!loaded)
            return NotFound;
        return dateValue(2018, 4, 1) <= date && date <= dateValue(2024, 3, 31) ? 2018 : NotFound;
    }
    // Only industry 5 in revision 2018 has a ratio, 23; any other pair, or an unloaded cache,
    // gives RatioNotFound.
    double FindRoumuhiRitsu(int kaiteiID, int industID) const override
    {
        return loaded && kaiteiID == 2018 && industID == 5 ? 23.0 : RatioNotFound;
    }
    // Never finds an industry, whatever the arguments.
    int FindIndustID(int, int) const override { return NotFound; }
};

// A work both windows save as it is: industry 35, 1,150,000 yen at 23%.
CompletedWorkInput soundWork(Use use)
{
    CompletedWorkInput in;
    in.use = use;
    in.industId = 5;
    in.industCode = 35;
    in.industSub = 0;
    in.koujiName = QStringLiteral("世田谷区K邸新築工事");
    in.koujiAddress = QStringLiteral("東京都世田谷区用賀三丁目");
    in.beginText = QStringLiteral("R02/04/01");
    in.begin = dateValue(2020, 4, 1);
    in.endText = QStringLiteral("R02/06/30");
    in.end = dateValue(2020, 6, 30);
    // The amounts agree with each other: 1,000,000 + 200,000 − 50,000 = 1,150,000 for the contract
    // amount, and 23% of 1,150,000 = 264,500 for the wage total. A case that changes one value
    // therefore tests only that value.
    in.ukeoiGaku = QStringLiteral("1,000,000");
    in.ukeoiInc = QStringLiteral("200,000");
    in.ukeoiDec = QStringLiteral("50,000");
    in.ukeoi = QStringLiteral("1,150,000");
    in.roumuRitsu = QStringLiteral("23");
    in.chingin = QStringLiteral("264,500");
    return in;
}

// Saved means check returns nothing; Warning and Error are both refusals, told apart by the
// refusal's warning flag.
enum class Outcome { Saved, Warning, Error };

struct CheckCase
{
    const char *name;
    Use use;
    // Runs on the sound work and on the lookups before check, so a case can break the input, the
    // master data or both.
    void (*change)(CompletedWorkInput &, TableLookups &);
    Outcome outcome;
    const char *message; // the whole message, or its start when it ends in "…"
    Box focus;
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each name also becomes the test's name through the generator at 284, so names must stay unique
// and use only letters, digits and underscores.
const CheckCase kCheckCases[] = {
    {"sound_work_in_the_editor", Use::Editor, [](CompletedWorkInput &, TableLookups &) {}, Outcome::Saved, "", Box::None},
    {"sound_work_in_the_completion", Use::Completion, [](CompletedWorkInput &, TableLookups &) {}, Outcome::Saved, "",
     Box::None},
    {"ratio_from_an_empty_cache_is_refused", Use::Editor, [](CompletedWorkInput &, TableLookups &l) { l.loaded = false; },
     Outcome::Error, "マスタデータ（改定期間・労務費率・業種）を読み込めませんでした。この画面では工事データを保存できません。\n"
                     "M_RITSUHISTORY がありません",
     Box::None},
    {"empty_cache_refuses_a_wage_based_work_too", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &l) {
         // Even a work that needs no ratio is refused while the caches are not loaded; only the
         // start of the message is compared.
         l.loaded = false;
         in.wageBased = true;
         in.roumuRitsu.clear();
     },
     Outcome::Error, "マスタデータ…", Box::None},
    {"editor_refuses_a_negative_part", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &) { in.ukeoiInc = QStringLiteral("-1"); }, Outcome::Error,
     "「加算する額」に2,147,483,647円を超える金額は入力できません", Box::UkeoiInc},
    {"editor_refuses_a_contract_amount_over_the_limit", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &) { in.ukeoi = QStringLiteral("2,147,483,648"); }, Outcome::Error,
     "「請負金額」に2,147,483,647円を超える金額は入力できません", Box::Ukeoi},
    {"completion_takes_a_negative_contract_amount", Use::Completion,
     [](CompletedWorkInput &in, TableLookups &) {
         // A deduction larger than the rest is taken by the completion window: 1,000,000 + 200,000
         // − 6,000,000 = −4,800,000, and 23% of that is −1,104,000.
         in.ukeoiDec = QStringLiteral("6,000,000");
         in.ukeoi = QStringLiteral("-4,800,000");
         in.chingin = QStringLiteral("-1,104,000");
     },
     Outcome::Saved, "", Box::None},
    {"completion_refuses_a_wage_beyond_the_column", Use::Completion,
     [](CompletedWorkInput &in, TableLookups &) { in.chingin = QStringLiteral("3,000,000,000"); }, Outcome::Error,
     "「賃金総額」には-2,147,483,648～2,147,483,647円の金額を入力してください", Box::Chingin},
    {"an_amount_is_refused_before_missing_items", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &) {
         // The name is missing too, yet the amount one above 2,147,483,647 is the refusal
         // reported, with the focus on its box.
         in.koujiName.clear();
         in.ukeoiGaku = QStringLiteral("2147483648");
     },
     Outcome::Error, "「請負代金の額」に…", Box::UkeoiGaku},
    {"editor_names_the_missing_items", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &) {
         // Missing items appear in the message in this order, name before ratio, each followed by
         // CR LF.
         in.koujiName.clear();
         in.roumuRitsu.clear();
     },
     Outcome::Warning, "以下の項目が入力されていません。\r\n\r\n事業の名称\r\n労務費率\r\n", Box::None},
    {"completion_names_the_industry_number", Use::Completion,
     [](CompletedWorkInput &in, TableLookups &) {
         // Resetting the optional id leaves no industry chosen. In this window the message says
         // the items are not correctly entered.
         in.industId.reset();
         in.ukeoiInc.clear();
     },
     Outcome::Warning, "以下の項目が正しく入力されていません。\r\n\r\n業種番号\r\n加算する額\r\n", Box::None},
    {"wage_based_work_needs_no_ratio", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &) {
         // The same blank ratio as the missing-items case, but with wageBased set the work is
         // saved.
         in.wageBased = true;
         in.roumuRitsu.clear();
     },
     Outcome::Saved, "", Box::None},
    {"a_period_that_ends_before_it_begins", Use::Completion,
     [](CompletedWorkInput &in, TableLookups &) {
         // The end is one day before the begin. The message shows both dates as yyyy/MM/dd and the
         // focus goes to the end box.
         in.endText = QStringLiteral("R02/03/31");
         in.end = dateValue(2020, 3, 31);
     },
     Outcome::Error, "事業の期間の至（2020/03/31）が自（2020/04/01）より前になっています。\r\n至の日付を確かめてください。",
     Box::End},
    {"a_period_of_one_day", Use::Editor,
     [](CompletedWorkInput &in, TableLookups &) {
         // A begin and an end on the same day are not refused.
         in.endText = in.beginText;
         in.end = in.begin;
     },
     Outcome::Saved, "", Box::None},
};

class CompletedWorkChecks : public ::testing::TestWithParam<CheckCase>
{
};

// Builds the sound work for the case's window, applies the change, runs check once and compares
// the outcome, the message and the focus.
TEST_P(CompletedWorkChecks, RefuseWithTheRightMessageAndBox)
{
    const CheckCase &c = GetParam();
    CompletedWorkInput in = soundWork(c.use);
    TableLookups lookups;
    c.change(in, lookups);
    const std::optional<CompletedWorkInput::Refusal> refusal = in.check(lookups);
    if (c.outcome == Outcome::Saved) {
        // The streamed text is evaluated only when the expectation fails, that is only when a
        // refusal exists.
        EXPECT_FALSE(refusal.has_value()) << qPrintable(refusal->message);
        return;
    }
    // The ASSERT stops the test here, so the lines below never read an empty optional.
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->warning, c.outcome == Outcome::Warning);
    const QString expected = QString::fromUtf8(c.message);
    // U+2026 marks a prefix-only message; it is chopped off before the startsWith comparison.
    if (expected.endsWith(QChar(0x2026)))
        EXPECT_TRUE(refusal->message.startsWith(expected.chopped(1))) << qPrintable(refusal->message);
    else
        EXPECT_EQ(refusal->message, expected);
    // Both sides are converted to int so GoogleTest can compare and print the enum class values.
    EXPECT_EQ(int(refusal->focus), int(c.focus));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompletedWorkChecks, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase> &param) { return std::string(param.param.name); });

TEST(CompletedWorkRow, TakesTheBoxesOverTheWorkInEdit)
{
    TableLookups lookups;
    // These fields have no box; apply must carry them over unchanged.
    WorkRow before;
    before.koujiId = 41;
    before.rouId = 3;
    before.matome = QStringLiteral("T");
    before.sJigyouBangou = QStringLiteral("K-1");
    CompletedWorkInput in = soundWork(Use::Editor);
    in.begin += 0.75; // the time of day plays no part in the revision
    // apply starts from the row in edit and overwrites it with the parsed boxes and the revision
    // looked up.
    const WorkRow row = in.apply(before, lookups);
    // what no box shows is kept
    EXPECT_EQ(row.koujiId, 41);
    EXPECT_EQ(row.rouId, 3);
    EXPECT_EQ(row.matome, QStringLiteral("T"));
    EXPECT_EQ(row.sJigyouBangou, QStringLiteral("K-1"));
    // The remaining fields come from the boxes: comma-grouped texts parsed to integers and the
    // ratio text to 23.0.
    EXPECT_EQ(row.industId, 5);
    EXPECT_EQ(row.industCode, 35);
    EXPECT_EQ(row.koujiName, QStringLiteral("世田谷区K邸新築工事"));
    EXPECT_EQ(row.ukeoiGaku, 1000000);
    EXPECT_EQ(row.ukeoiInc, 200000);
    EXPECT_EQ(row.ukeoiDec, 50000);
    EXPECT_EQ(row.ukeoi, 1150000);
    EXPECT_EQ(row.roumuRitsu, 23.0);
    EXPECT_FALSE(row.santei);
    EXPECT_EQ(row.chingin, 264500);
    // The revision is found from 2020-04-01 plus 0.75, which is still inside the 2018 period.
    EXPECT_EQ(row.kaiteiId, 2018);
    // F while the work stays completed, which soundWork leaves as it is.
    EXPECT_EQ(row.mikanryou, QStringLiteral("F"));

    // the editor's tick taken off moves the work back to the commenced ones
    in.completed = false;
    EXPECT_EQ(in.apply(before, lookups).mikanryou, QStringLiteral("T"));

    // before every revision period: stored as revision 0
    in.begin = dateValue(2010, 1, 1);
    EXPECT_EQ(in.apply(before, lookups).kaiteiId, 0);
}

TEST(CompletedWorkRow, AWageBasedWorkIsStoredWithRatioZeroAndItsTypedWage)
{
    TableLookups lookups;
    CompletedWorkInput in = soundWork(Use::Completion);
    in.wageBased = true;
    in.roumuRitsu.clear();
    in.chingin = QStringLiteral("777,777");
    // An empty WorkRow has nothing to keep; only the boxes count.
    const WorkRow row = in.apply(WorkRow{}, lookups);
    // santei is true and the ratio is stored as 0.0 even though the lookups have 23. The wage is
    // stored as typed, not as 23% of 1,150,000.
    EXPECT_TRUE(row.santei);
    EXPECT_EQ(row.roumuRitsu, 0.0);
    EXPECT_EQ(row.chingin, 777777);
    // an empty amount stays empty rather than 0
    in.ukeoiInc.clear();
    EXPECT_FALSE(in.apply(WorkRow{}, lookups).ukeoiInc.has_value());
}

} // namespace
