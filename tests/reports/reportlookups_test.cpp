/*
 * Checks ReportLookups against the delivered master data: which period holds a date, a period's
 * range, which periods a fiscal year's summary lists, rates by period and industry, industry
 * codes, and the merit-adjusted rate. Each test makes its own ReportLookups over the fixture's
 * database. Only the merit test adds a number first, so the merit rate read back is the one it
 * stored.
 */
#include "reportfixture.h"

#include "reports/reportlookups.h"
#include "reports/soukatsurow.h"

#include <vector>

namespace {

class ReportLookupsTest : public ReportDbTest
{
};

TEST_F(ReportLookupsTest, PeriodOnADateIncludesBothEnds)
{
    ReportLookups lookups(dm());
    struct Case
    {
        QDate date;
        int expected;
    };
    // Both ends of a period belong to it: 2009-03-31 is still 2007 and 2009-04-01 is already 2009,
    // and a date before the first period gives 0.
    const std::vector<Case> cases{
        {QDate(2006, 3, 31), 0},      // before every period
        {QDate(2006, 4, 1), 2006},    // first day of the first period
        {QDate(2009, 3, 31), 2007},   // last day of 2007
        {QDate(2009, 4, 1), 2009},
        {QDate(2015, 3, 31), 2012},   // no period 2014: the 2012 period runs to here
        {QDate(2018, 3, 31), 2015},
        {QDate(2018, 4, 1), 2018},
        {QDate(2024, 3, 31), 2018},
        {QDate(2024, 4, 1), 2024},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookups.GetKaiteiIdAt(calendar::toDateValue(c.date)), c.expected) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(ReportLookupsTest, RangeOfAPeriodAndOfAMissingOne)
{
    ReportLookups lookups(dm());
    const ReportLookups::KaiteiRange r2018 = lookups.GetKaiteiRange(2018);
    EXPECT_TRUE(r2018.found);
    EXPECT_EQ(r2018.KAITEI_BEGIN, dateValue(2018, 4, 1));
    EXPECT_EQ(r2018.KAITEI_END, dateValue(2024, 3, 31));

    // 2014 has no row, so found is false and both bounds stay 0 rather than taking a neighbouring
    // period's.
    const ReportLookups::KaiteiRange missing = lookups.GetKaiteiRange(2014);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.KAITEI_BEGIN, 0.0);
    EXPECT_EQ(missing.KAITEI_END, 0.0);

    // The day before the first period, which starts on 2006-04-01.
    EXPECT_EQ(lookups.GetDayBeforeFirstKaitei(), dateValue(2006, 3, 31));
}

struct SummaryPeriodsCase
{
    int year;
    // Expected period IDs, oldest first; its length is also the slot count passed to
    // GetRecentKaiteiIds.
    std::vector<int> recent;
    int older;

    // GoogleTest calls this to describe the parameter in failure messages.
    friend void PrintTo(const SummaryPeriodsCase &c, std::ostream *os)
    {
        *os << "FY" << c.year << ": recent " << ::testing::PrintToString(c.recent) << ", older " << c.older;
    }
};

class SummaryPeriodsTest : public ReportDbTest, public ::testing::WithParamInterface<SummaryPeriodsCase>
{
};

TEST_P(SummaryPeriodsTest, RecentAndOlderPeriods)
{
    ReportLookups lookups(dm());
    const SummaryPeriodsCase &c = GetParam();
    const std::vector<int> ids = lookups.GetRecentKaiteiIds(c.year, int(c.recent.size()));
    EXPECT_EQ(ids, c.recent);
    // The older period is asked for relative to the oldest recent one, ids.front().
    EXPECT_EQ(lookups.GetOlderKaiteiId(c.year, ids.front()), c.older);
}

INSTANTIATE_TEST_SUITE_P(
    Years, SummaryPeriodsTest,
    ::testing::Values(
        // Fewer periods than slots: the first slot stays 0 and nothing is older than 0.
        SummaryPeriodsCase{2008, {0, 2006, 2007}, 0},
        SummaryPeriodsCase{2012, {2007, 2009, 2012}, 2006},
        SummaryPeriodsCase{2013, {2007, 2009, 2012}, 2006},
        // No period 2014 in the master data: 2014 lists the same periods as 2013.
        SummaryPeriodsCase{2014, {2007, 2009, 2012}, 2006},
        // 2015 steps one period further back (2007 is folded into 2009).
        SummaryPeriodsCase{2015, {2009, 2012, 2015}, 2006},
        SummaryPeriodsCase{2016, {2009, 2012, 2015}, 2007},
        SummaryPeriodsCase{2018, {2012, 2015, 2018}, 2009},
        SummaryPeriodsCase{2023, {2012, 2015, 2018}, 2009},
        // From 2024 four periods, and the older line is 2006 whatever the table says.
        SummaryPeriodsCase{2024, {2012, 2015, 2018, 2024}, 2006},
        SummaryPeriodsCase{2025, {2012, 2015, 2018, 2024}, 2006}),
    [](const ::testing::TestParamInfo<SummaryPeriodsCase> &p) { return "FY" + std::to_string(p.param.year); });

TEST_F(ReportLookupsTest, RatioRateAndIndustryCode)
{
    ReportLookups lookups(dm());
    const ReportLookups::Ritsu r = lookups.GetRitsu(2018, I35);
    EXPECT_EQ(r.ROUMUHIRITSU, 23.0);
    EXPECT_EQ(r.ROURITSU, 9.5);
    // The ratio of industry 37 depends on the period: 24 in 2018 and 23 in 2024.
    EXPECT_EQ(lookups.GetRoumuHiritsu(2024, I37), 23.0);
    EXPECT_EQ(lookups.GetRoumuHiritsu(2018, I37), 24.0);
    // No rate row: both 0.
    const ReportLookups::Ritsu none = lookups.GetRitsu(0, I35);
    EXPECT_EQ(none.ROUMUHIRITSU, 0.0);
    EXPECT_EQ(none.ROURITSU, 0.0);

    const ReportLookups::IndustryCode code = lookups.GetIndustryCode(I36_2);
    EXPECT_EQ(code.INDUST_CODE, 36);
    EXPECT_EQ(code.INDUST_SUB, 2);

    std::vector<int> codes;
    for (const ReportLookups::Industry &i : lookups.GetIndustries())
        codes.push_back(i.INDUST_CODE * 10 + i.INDUST_SUB);
    EXPECT_EQ(codes, (std::vector<int>{310, 320, 330, 340, 350, 380, 361, 362, 370}));
}

struct MeritCase
{
    const char *name;
    double meritRate;
    double rate;
    int kaitei;
    double expected;
    // The RITSU_TSUUKIN that the lookup is expected to write into the row; 0 where the period has
    // none.
    double tsuukin;

    friend void PrintTo(const MeritCase &c, std::ostream *os)
    {
        *os << c.name << ": merit " << c.meritRate << " % on rate " << c.rate << " of period " << c.kaitei
            << " gives " << c.expected << " (RITSU_TSUUKIN " << c.tsuukin << ")";
    }
};

class MeritRitsuTest : public ReportDbTest, public ::testing::WithParamInterface<MeritCase>
{
};

// The expected value is RITSU_TSUUKIN plus the rest of the rate scaled by 1 + meritRate / 100;
// EXPECT_NEAR allows for rounding in that product.
TEST_P(MeritRitsuTest, AdjustsThePartAboveRitsuTsuukin)
{
    const MeritCase &c = GetParam();
    const int rouId = addNumber(true, c.meritRate);
    ReportLookups lookups(dm());
    SoukatsuRow row;
    EXPECT_NEAR(lookups.CalcMeritRitsu(c.rate, rouId, c.kaitei, row), c.expected, 1e-9);
    // Besides returning the rate, CalcMeritRitsu fills the row with the merit rate and
    // RITSU_TSUUKIN it used.
    EXPECT_EQ(row.MERIT_RATE, c.meritRate);
    EXPECT_EQ(row.RITSU_TSUUKIN, c.tsuukin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeritRitsuTest,
    ::testing::Values(
        MeritCase{"minus20", -20, 9.5, 2018, 7.72, 0.6},      // 0.6 + 8.9 * 0.8
        MeritCase{"plus15", 15, 9.5, 2018, 10.835, 0.6},      // 0.6 + 8.9 * 1.15
        MeritCase{"zero", 0, 9.5, 2018, 9.5, 0.6},            // unchanged
        MeritCase{"older_tsuukin", -10, 15, 2006, 13.58, 0.8}, // 0.8 + 14.2 * 0.9
        MeritCase{"no_tsuukin", -20, 9.5, 0, 7.6, 0.0}),      // whole rate scaled: 9.5 * 0.8
    testsupport::NameOfCase());

// ROU_ID 999 was never added, so no merit is found: the rate comes back as given and MERIT_RATE
// stays 0.
TEST_F(ReportLookupsTest, MeritOfAnUnknownNumberLeavesTheRate)
{
    ReportLookups lookups(dm());
    SoukatsuRow row;
    EXPECT_NEAR(lookups.CalcMeritRitsu(9.5, 999, 2018, row), 9.5, 1e-12);
    EXPECT_EQ(row.MERIT_RATE, 0.0);
}

} // namespace
