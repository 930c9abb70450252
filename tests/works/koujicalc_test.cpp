/*
 * These tests cover the KoujiCalc rules shared by the work editors and the import: yen flooring,
 * wage totals, contract sums and each caller's range on them, the tax label by start date, period
 * order, industry code text, the amount entry limit, required-item messages, and revision and
 * ratio lookup. Most suites are parameterised tables whose named rows also serve as the gtest test
 * names through the name generator and PrintTo. FakeLookups answers revision and ratio questions
 * from vectors and records which revision each ratio lookup used. The record classes' Clear is
 * checked at the end.
 */
#include "works/koujicalc.h"
#include "calendar/datevalue.h"
#include "works/koujidetail.h"
#include "cache/koujilookups.h"
#include "works/mikankoujidetail.h"

#include <QDate>

#include <gtest/gtest.h>

#include <ostream>

#include <QDate>

#include <cmath>
#include <limits>
#include <vector>

using namespace KoujiCalc;

namespace {

double dateValue(int y, int m, int d)
{
    // This counts whole days from 1899-12-30 using QDate::daysTo, so that day itself is 0, the
    // value the tests use for no date.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

// ---- FloorYen -------------------------------------------------------------------------------

struct FloorCase
{
    const char *name;
    // Declared as a friend so gtest prints the case name instead of the raw bytes of the struct.
    friend void PrintTo(const FloorCase &c, std::ostream *os) { *os << c.name; }
    double x;
    qint64 expected;
};

class FloorYenTest : public ::testing::TestWithParam<FloorCase>
{
};

// FloorYen adds 0.00001 before flooring. 2.99999 therefore reaches 3 while 2.99998 stays 2, and
// -0.000001 rises above zero and floors to 0.
TEST_P(FloorYenTest, FloorsAfterAddingOneHundredThousandth)
{
    EXPECT_EQ(FloorYen(GetParam().x), GetParam().expected);
}

// Negatives floor downward, so -0.5 gives -1. NaN gives 0, and both infinities and 1e19 clamp to
// the qint64 limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloorYenTest,
    ::testing::Values(
        FloorCase{"zero", 0.0, 0},
        FloorCase{"fraction_dropped", 209876.39, 209876},
        FloorCase{"never_rounded_up", 2.5, 2},
        FloorCase{"point_99999_reaches_next", 2.99999, 3},
        FloorCase{"point_99999_of_zero", 0.99999, 1},
        FloorCase{"point_99998_stays", 2.99998, 2},
        FloorCase{"hair_below_whole", 2300000.0 - 1e-9, 2300000},
        FloorCase{"negative_half", -0.5, -1},
        FloorCase{"negative_whole", -1.0, -1},
        FloorCase{"negative_hair_below_zero", -0.000001, 0},
        FloorCase{"negative_point_5", -2.5, -3},
        FloorCase{"max_amount", 2147483647.0, 2147483647},
        FloorCase{"beyond_32_bits", 4294967296.75, 4294967296LL},
        FloorCase{"large", 1e15 + 0.5, 1000000000000000LL},
        FloorCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0},
        FloorCase{"inf", std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
        FloorCase{"minus_inf", -std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::min()},
        FloorCase{"beyond_64_bits", 1e19, std::numeric_limits<qint64>::max()}),
    [](const ::testing::TestParamInfo<FloorCase> &p) { return std::string(p.param.name); });

// ---- CalcChingin ----------------------------------------------------------------------------

struct ChinginCase
{
    const char *name;
    friend void PrintTo(const ChinginCase &c, std::ostream *os) { *os << c.name; }
    qint64 ukeoi;
    double ritsu;
    qint64 expected;
};

class CalcChinginTest : public ::testing::TestWithParam<ChinginCase>
{
};

// CalcChingin floors the amount times the ratio as a percentage. 1234567 at 17 is 209876.39,
// giving 209876. 3 at 23 is 0.69, giving 0. 2147483647 at 23 is 493921238.81, giving 493921238.
// -1150000 at 23 is exactly -264500.
TEST_P(CalcChinginTest, IsTheFlooredShareOfTheAmount)
{
    const ChinginCase &c = GetParam();
    EXPECT_EQ(CalcChingin(c.ukeoi, c.ritsu), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcChinginTest,
    ::testing::Values(
        ChinginCase{"ten_million_at_23", 10000000, 23.0, 2300000},
        ChinginCase{"floored_not_rounded", 1234567, 17.0, 209876},
        ChinginCase{"three_yen", 3, 23.0, 0},
        // 29 * 0.01 * 100 is 28.999999999999996 in double: the yen must not be lost.
        ChinginCase{"product_a_hair_below_whole", 100, 29.0, 29},
        ChinginCase{"one_decimal_ratio", 1000, 12.5, 125},
        ChinginCase{"max_amount_full", 2147483647, 100.0, 2147483647},
        ChinginCase{"max_amount_at_23", 2147483647, 23.0, 493921238},
        ChinginCase{"zero_amount", 0, 23.0, 0},
        ChinginCase{"zero_ratio", 5000000, 0.0, 0},
        ChinginCase{"negative_amount", -1150000, 23.0, -264500}),
    [](const ::testing::TestParamInfo<ChinginCase> &p) { return std::string(p.param.name); });

// ---- Contract amount and the callers' range policies ----------------------------------------

TEST(CalcUkeoi, AddsAndDeductsExactlyBeyond32Bits)
{
    // The sum is qint64, so adding qint32 parts cannot overflow: MaxAmount + MaxAmount is
    // 4294967294, and qint32 min - MaxAmount is -4294967295.
    EXPECT_EQ(CalcUkeoi(1000000, 200000, 50000), 1150000);
    EXPECT_EQ(CalcUkeoi(MaxAmount, MaxAmount, 0), 4294967294LL);
    EXPECT_EQ(CalcUkeoi(0, 0, MaxAmount), -2147483647LL);
    EXPECT_EQ(CalcUkeoi(std::numeric_limits<qint32>::min(), 0, MaxAmount), -4294967295LL);
}

TEST(CalcUkeoi, EachCallerAppliesItsOwnRange)
{
    // Each row shows one sum through the three callers. The editor shows anything outside 0 to
    // MaxAmount as 0. Completion accepts the whole qint32 range, negatives included. Import
    // accepts only 0 to MaxAmount and otherwise gives nullopt.
    struct Case
    {
        qint64 sum;
        qint32 editor;
        std::optional<qint32> completion;
        std::optional<qint32> import;
    };
    const qint64 min32 = std::numeric_limits<qint32>::min();
    const std::vector<Case> cases = {
        {0, 0, 0, 0},
        {1150000, 1150000, 1150000, 1150000},
        {MaxAmount, MaxAmount, MaxAmount, MaxAmount},
        {qint64(MaxAmount) + 1, 0, std::nullopt, std::nullopt},
        {-1, 0, -1, std::nullopt},
        {-50000, 0, -50000, std::nullopt},
        {min32, 0, qint32(min32), std::nullopt},
        {min32 - 1, 0, std::nullopt, std::nullopt},
        {4294967294LL, 0, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sum);
        EXPECT_EQ(EditorUkeoi(c.sum), c.editor);
        EXPECT_EQ(CompletionUkeoi(c.sum), c.completion);
        EXPECT_EQ(ImportUkeoi(c.sum), c.import);
    }
}

TEST(CalcUkeoi, DeductionLargerThanTheRestIsZeroInTheEditorAndNegativeOnCompletion)
{
    // 100000 + 20000 - 500000 is -380000.
    const qint64 sum = CalcUkeoi(100000, 20000, 500000);
    EXPECT_EQ(EditorUkeoi(sum), 0);
    EXPECT_EQ(CompletionUkeoi(sum), -380000);
    EXPECT_EQ(ImportUkeoi(sum), std::nullopt);
}

TEST(CalcUkeoi, ImportRejectionReason)
{
    // This is the same reason text that FillFrom returns for an out-of-range recomputed amount.
    EXPECT_EQ(ImportUkeoiRangeMessage(), QStringLiteral("再計算後の請負金額が0～2,147,483,647円とならない"));
}

// ---- Tax label ------------------------------------------------------------------------------

TEST(UkeoiTaxLabel, ChangesOnTheFirstOfApril2015)
{
    struct Case
    {
        double date;
        UkeoiTax tax;
        QString label;
    };
    const QString included = QStringLiteral("（税込）");
    const QString excluded = QStringLiteral("（税抜）");
    // 0 means no start date, giving Unknown and an empty label. Before the switch day the label
    // reads included, and from that day on excluded. A fraction of a day, such as +0.99 on the day
    // before, does not cross the boundary.
    const std::vector<Case> cases = {
        {0, UkeoiTax::Unknown, QString()},
        {dateValue(1990, 1, 1), UkeoiTax::Included, included},
        {dateValue(2015, 3, 31), UkeoiTax::Included, included},
        {dateValue(2015, 3, 31) + 0.99, UkeoiTax::Included, included},
        {dateValue(2015, 4, 1), UkeoiTax::Excluded, excluded},
        {dateValue(2015, 4, 1) + 0.5, UkeoiTax::Excluded, excluded},
        {dateValue(2024, 10, 1), UkeoiTax::Excluded, excluded},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(UkeoiTaxOf(c.date), c.tax);
        EXPECT_EQ(UkeoiTaxLabel(c.date), c.label);
    }
}

// ---- Industry code text ---------------------------------------------------------------------

TEST(PeriodOrder, RefusesAnEndBeforeTheStartOnly)
{
    // This uses calendar::toDateValue, the same conversion the import code uses for its dates.
    const auto day = [](int y, int m, int d) { return calendar::toDateValue(QDate(y, m, d)); };
    struct Case {
        const char *name;
        double begin;
        double end;
        const char *message;  // empty: not refused
    };
    // A pair is refused only when both dates are present and the end falls on an earlier day than
    // the start. A start at midday on the end's own day is not refused. The message gives the end
    // first and then the start, formatted as yyyy/MM/dd, with its two sentences joined by \r\n.
    const Case cases[] = {
        {"ends a month before", day(2024, 8, 1), day(2024, 7, 1),
         "事業の期間の至（2024/07/01）が自（2024/08/01）より前になっています。\r\n至の日付を確かめてください。"},
        {"ends the day before", day(2025, 1, 1), day(2024, 12, 31),
         "事業の期間の至（2024/12/31）が自（2025/01/01）より前になっています。\r\n至の日付を確かめてください。"},
        {"one day", day(2024, 8, 1), day(2024, 8, 1), ""},
        {"one day, the end with a time of day", day(2024, 8, 1) + 0.5, day(2024, 8, 1), ""},
        {"in order", day(2024, 7, 1), day(2024, 8, 1), ""},
        {"no end", day(2024, 8, 1), 0, ""},
        {"no start", 0, day(2024, 7, 1), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KoujiCalc::EndsBeforeItBegins(c.begin, c.end), *c.message != 0);
        EXPECT_EQ(KoujiCalc::PeriodOrderMessage(c.begin, c.end), QString::fromUtf8(c.message));
        // The import reason is non-empty exactly when the pair is refused.
        EXPECT_EQ(KoujiCalc::PeriodOrderImportReason(c.begin, c.end, 7).isEmpty(), *c.message == 0);
    }
}

TEST(IndustLookupCode, AppendsANonZeroSubNumber)
{
    // A sub-number of 0 leaves the bare code, and any other sub-number is appended after a hyphen.
    EXPECT_EQ(IndustLookupCode(31, 0), QStringLiteral("31"));
    EXPECT_EQ(IndustLookupCode(35, 2), QStringLiteral("35-2"));
    EXPECT_EQ(IndustLookupCode(38, 10), QStringLiteral("38-10"));
}

// ---- Entry limit ----------------------------------------------------------------------------

struct LimitCase
{
    const char *name;
    friend void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }
    QString typed;
    double value;
    bool accepted;
};

class AmountLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(AmountLimitTest, ReadsTheTypedTextAndChecksTheRange)
{
    const LimitCase &c = GetParam();
    // AmountTextValue ignores thousands separators and surrounding blanks, and gives 0 for text
    // that does not read wholly as a number, such as "12a" or a trailing "円". CheckAmountLimit
    // accepts 0 to 2147483647, so junk passes as 0 while negatives and anything over the limit
    // fail.
    EXPECT_EQ(AmountTextValue(c.typed), c.value);
    EXPECT_EQ(CheckAmountLimit(c.typed), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountLimitTest,
    ::testing::Values(
        LimitCase{"zero", QStringLiteral("0"), 0, true},
        LimitCase{"empty_is_zero", QString(), 0, true},
        LimitCase{"separators", QStringLiteral("1,150,000"), 1150000, true},
        LimitCase{"limit_with_separators", QStringLiteral("2,147,483,647"), 2147483647.0, true},
        LimitCase{"limit_plain", QStringLiteral("2147483647"), 2147483647.0, true},
        LimitCase{"limit_plus_one", QStringLiteral("2,147,483,648"), 2147483648.0, false},
        LimitCase{"limit_plus_one_plain", QStringLiteral("2147483648"), 2147483648.0, false},
        LimitCase{"far_beyond", QStringLiteral("99,999,999,999"), 99999999999.0, false},
        LimitCase{"negative", QStringLiteral("-1"), -1, false},
        LimitCase{"negative_with_separator", QStringLiteral("-1,000"), -1000, false},
        LimitCase{"junk_is_zero", QStringLiteral("abc"), 0, true},
        LimitCase{"trailing_junk_is_zero", QStringLiteral("12a"), 0, true},
        LimitCase{"junk_beyond_limit_is_still_zero", QStringLiteral("3000000000円"), 0, true},
        LimitCase{"surrounding_spaces", QStringLiteral(" 1,500 "), 1500, true}),
    [](const ::testing::TestParamInfo<LimitCase> &p) { return std::string(p.param.name); });

TEST(AmountLimit, MessageNamesTheBoxAndTheLimit)
{
    // The box label is quoted in 「」 and the limit is written with separators.
    EXPECT_EQ(AmountLimitMessage(QStringLiteral("請負代金の額")),
              QStringLiteral("「請負代金の額」に2,147,483,647円を超える金額は入力できません"));
    EXPECT_EQ(AmountLimitMessage(QStringLiteral("請負金額")),
              QStringLiteral("「請負金額」に2,147,483,647円を超える金額は入力できません"));
}

TEST(AmountLimit, FormatThousandsGroupsByThree)
{
    EXPECT_EQ(FormatThousands(0), QStringLiteral("0"));
    EXPECT_EQ(FormatThousands(999), QStringLiteral("999"));
    EXPECT_EQ(FormatThousands(1000), QStringLiteral("1,000"));
    EXPECT_EQ(FormatThousands(-1234567), QStringLiteral("-1,234,567"));
    // The qint64 minimum has no positive counterpart in qint64, yet it must still be grouped
    // correctly.
    EXPECT_EQ(FormatThousands(std::numeric_limits<qint64>::min()),
              QStringLiteral("-9,223,372,036,854,775,808"));
}

// ---- Required items -------------------------------------------------------------------------

CompletedWorkEntry filledCompletedWork()
{
    // Every item holds text as the dialog would, so each test empties only the items it examines.
    CompletedWorkEntry e;
    e.koujiName = QStringLiteral("A工事");
    e.begin = QStringLiteral("2024/04/01");
    e.end = QStringLiteral("2024/09/30");
    e.ukeoiGaku = QStringLiteral("1,000,000");
    e.ukeoiInc = QStringLiteral("0");
    e.ukeoiDec = QStringLiteral("0");
    e.ukeoi = QStringLiteral("1,000,000");
    e.roumuRitsu = QStringLiteral("23.0");
    e.chingin = QStringLiteral("230,000");
    return e;
}

TEST(RequiredItems, CompletedWorkWithoutIndustryAndName)
{
    CompletedWorkEntry e = filledCompletedWork();
    e.industryMissing = true;
    e.koujiName.clear();

    // false names the industry item 業種, and true names it 業種番号, as the ordering test checks.
    const QStringList missing = MissingCompletedWorkItems(e, false);
    EXPECT_EQ(missing, (QStringList{QStringLiteral("業種"), QStringLiteral("事業の名称")}));

    QStringList shown;
    // When something is missing, CheckRequiredItems shows one message through the callback and
    // returns false. The message is the header, a blank line, then each item followed by \r\n.
    EXPECT_FALSE(CheckRequiredItems(RequiredItemsHeader(), missing,
                                    [&shown](const QString &text) { shown << text; }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(),
              QStringLiteral("以下の項目が入力されていません。\r\n\r\n業種\r\n事業の名称\r\n"));
}

TEST(RequiredItems, NothingMissingShowsNothing)
{
    const CompletedWorkEntry e = filledCompletedWork();
    const QStringList missing = MissingCompletedWorkItems(e, false);
    EXPECT_TRUE(missing.isEmpty());
    int calls = 0;
    // With nothing missing it returns true and never calls the callback.
    EXPECT_TRUE(CheckRequiredItems(RequiredItemsHeader(), missing, [&calls](const QString &) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

TEST(RequiredItems, AllCompletedWorkItemsInOrder)
{
    // A default-constructed entry has every text empty, so industryMissing is the one flag that
    // must be set to report every item.
    CompletedWorkEntry empty;
    empty.industryMissing = true;
    const QStringList tail = {QStringLiteral("事業の名称"),   QStringLiteral("事業の期間（自）"),
                              QStringLiteral("事業の期間（至）"), QStringLiteral("請負代金の額"),
                              QStringLiteral("加算する額"),   QStringLiteral("控除する額"),
                              QStringLiteral("請負金額"),     QStringLiteral("労務費率"),
                              QStringLiteral("賃金総額")};
    EXPECT_EQ(MissingCompletedWorkItems(empty, false), QStringList{QStringLiteral("業種")} + tail);
    EXPECT_EQ(MissingCompletedWorkItems(empty, true), QStringList{QStringLiteral("業種番号")} + tail);

    // The completion header uses different wording from RequiredItemsHeader.
    EXPECT_EQ(RequiredItemsMessage(RequiredItemsHeaderCompletion(), {QStringLiteral("業種番号")}),
              QStringLiteral("以下の項目が正しく入力されていません。\r\n\r\n業種番号\r\n"));
}

TEST(RequiredItems, RatioIsOnlyRequiredWithoutWageBasedEntry)
{
    CompletedWorkEntry e = filledCompletedWork();
    e.roumuRitsu.clear();
    // Clearing the ratio is reported only until wageBased is set.
    EXPECT_EQ(MissingCompletedWorkItems(e, false), QStringList{QStringLiteral("労務費率")});
    e.wageBased = true;
    EXPECT_TRUE(MissingCompletedWorkItems(e, false).isEmpty());
    // The wage total is required either way.
    e.chingin.clear();
    EXPECT_EQ(MissingCompletedWorkItems(e, false), QStringList{QStringLiteral("賃金総額")});
}

TEST(RequiredItems, OnlyEmptinessCounts)
{
    CompletedWorkEntry e = filledCompletedWork();
    // None of these counts as missing: a single blank, a zero amount, or a start after the end.
    e.koujiName = QStringLiteral(" ");
    e.ukeoi = QStringLiteral("0");
    e.begin = QStringLiteral("2025/01/01"); // after the end date: not examined
    EXPECT_TRUE(MissingCompletedWorkItems(e, false).isEmpty());
}

TEST(RequiredItems, CommencedWork)
{
    const QStringList all = {QStringLiteral("事業番号"), QStringLiteral("事業の名称"),
                             QStringLiteral("事業の期間（自）"), QStringLiteral("事業の期間（至）"),
                             QStringLiteral("請負金額")};
    EXPECT_EQ(MissingCommencedWorkItems(CommencedWorkEntry{}), all);

    // The positional members are number, name, start, end and amount, so only the end is left
    // empty.
    CommencedWorkEntry e{QStringLiteral("001"), QStringLiteral("B工事"), QStringLiteral("2024/05/01"),
                         QString(), QStringLiteral("3,000,000")};
    EXPECT_EQ(MissingCommencedWorkItems(e), QStringList{QStringLiteral("事業の期間（至）")});
    EXPECT_EQ(RequiredItemsMessage(RequiredItemsHeader(), MissingCommencedWorkItems(e)),
              QStringLiteral("以下の項目が入力されていません。\r\n\r\n事業の期間（至）\r\n"));
}

// ---- Revision period and ratio through the lookups ------------------------------------------

// Master data as a table, answering like the editor's caches; records what it was asked.
class FakeLookups : public KoujiLookups
{
public:
    // Each revision span includes both ends. Ratios are keyed by revision and industry.
    struct Kaitei { int id; double begin; double end; };
    struct Ritsu { int kaiteiID; int industID; double ritsu; };

    std::vector<Kaitei> kaitei;
    std::vector<Ritsu> ritsu;
    // mutable lets the const FindRoumuhiRitsu record each revision it was asked for, so a test can
    // see which revision LookupRoumuRitsu used.
    mutable std::vector<int> askedKaitei;

    int FindKaiteiID(double date) const override
    {
        for (const Kaitei &k : kaitei)
            if (k.begin <= date && date <= k.end)
                return k.id;
        return -1;
    }
    double FindRoumuhiRitsu(int kaiteiID, int industID) const override
    {
        askedKaitei.push_back(kaiteiID);
        for (const Ritsu &r : ritsu)
            if (r.kaiteiID == kaiteiID && r.industID == industID)
                return r.ritsu;
        return -1.0;
    }
    // Industry lookup is not used by these rules and always answers -1.
    int FindIndustID(int, int) const override { return -1; }
};

class KoujiLookupRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two revisions adjoin with no gap. The {0, 8, 99.0} row answers only industry 8 under
        // revision 0.
        m_lookups.kaitei = {{2018, dateValue(2018, 4, 1), dateValue(2024, 3, 31)},
                            {2024, dateValue(2024, 4, 1), dateValue(2099, 12, 31)}};
        m_lookups.ritsu = {{2018, 7, 23.0}, {2024, 7, 23.0}, {2024, 8, 19.0}, {0, 8, 99.0}};
    }
    FakeLookups m_lookups;
};

TEST_F(KoujiLookupRules, StoredRevisionIsZeroWhenNoneIsInForce)
{
    // FindKaiteiID's -1 is stored as 0. The first revision's last day and the next revision's
    // first day get different IDs.
    EXPECT_EQ(StoredKaiteiID(m_lookups, dateValue(2024, 3, 31)), 2018);
    EXPECT_EQ(StoredKaiteiID(m_lookups, dateValue(2024, 4, 1)), 2024);
    EXPECT_EQ(StoredKaiteiID(m_lookups, dateValue(2010, 1, 1)), 0);
}

TEST_F(KoujiLookupRules, RatioComesFromTheRevisionOfTheStartDate)
{
    // The ratio is asked for under the revision of the start date. A -1 answer becomes 0.0, and
    // with no revision at all the question is still asked, under 0.
    EXPECT_EQ(LookupRoumuRitsu(m_lookups, dateValue(2024, 4, 1), 8), 19.0);
    EXPECT_EQ(m_lookups.askedKaitei.back(), 2024);
    // Industry 8 has no ratio in the 2018 period.
    EXPECT_EQ(LookupRoumuRitsu(m_lookups, dateValue(2020, 6, 1), 8), 0.0);
    EXPECT_EQ(m_lookups.askedKaitei.back(), 2018);
    // No period at all: asked under revision 0.
    EXPECT_EQ(LookupRoumuRitsu(m_lookups, dateValue(2010, 1, 1), 7), 0.0);
    EXPECT_EQ(m_lookups.askedKaitei.back(), 0);
}

// ---- Import records -------------------------------------------------------------------------

TEST(KoujiDetailRecords, ClearRestoresTheEmptyValues)
{
    // A new record starts with MATOME "F". Clear zeroes the numbers and empties the texts but sets
    // MATOME back to that "F".
    TKoujiDetail d;
    EXPECT_EQ(d.MATOME, QStringLiteral("F"));
    d.INDUST_CODE = 31;
    d.KOUJI_NAME = QStringLiteral("A工事");
    d.BEGIN = 45000;
    d.UKEOI = 5;
    d.ROUMURITSU = 23.0;
    d.MATOME = QStringLiteral("T");
    d.Clear();
    EXPECT_EQ(d.INDUST_CODE, 0);
    EXPECT_TRUE(d.KOUJI_NAME.isEmpty());
    EXPECT_EQ(d.BEGIN, 0.0);
    EXPECT_EQ(d.UKEOI, 0);
    EXPECT_EQ(d.ROUMURITSU, 0.0);
    EXPECT_EQ(d.MATOME, QStringLiteral("F"));

    // The unfinished-work record's Clear likewise empties the work number and zeroes the notice
    // month and amount.
    TMikanKoujiDetail m;
    m.S_JIGYOU_BANGOU = QStringLiteral("001");
    m.P_BEGIN = 45000;
    m.S_UKEOI_GAKU = 100;
    m.Clear();
    EXPECT_TRUE(m.S_JIGYOU_BANGOU.isEmpty());
    EXPECT_EQ(m.P_BEGIN, 0.0);
    EXPECT_EQ(m.S_UKEOI_GAKU, 0);
}

} // namespace
