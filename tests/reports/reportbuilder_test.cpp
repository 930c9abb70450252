/*
 * Tests how a ReportData is built for one insurance number and fiscal year. The tests cover which
 * completed works are taken and how they sort and group by industry and rate period, with a
 * subtotal row after each group. They check how groups of calc types 1 and 2 are recomputed and
 * how small or marked works are combined into one row. They also cover the summary lines per
 * industry and period, the older-periods line, merit rates and the general contribution. Each test
 * adds a number and works through the fixture, calls build and checks the rows, while prompts
 * counts the questions asked and the notices given.
 */
#include "reportfixture.h"

#include <algorithm>
#include <vector>

// Expected figures below are worked out by hand from the rate tables of the delivered master
// data (ratio % / rate per mille): 2012 industry 37 23/19, 2018 industry 35 23/9.5, industry 31
// 2015 19/79 and 2018 19/62 (corrected 18/64), 2006 and 2007 industry 35 21/15, 2009 21/13;
// RITSU_TSUUKIN 0.8 for 2006/2007, 0.6 from 2009.

namespace {

// Shorthand for turning the UTF-8 literals of expected texts into QString.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// KOUJI_ID of each report row in order. Subtotal and combined rows show up with their special ids,
// subtotals as -1.
std::vector<int> koujiIds(const ReportData &data)
{
    std::vector<int> ids;
    for (const HoukokuRow &r : data.BasicHoukoku)
        ids.push_back(r.KOUJI_ID);
    return ids;
}

class ReportBuilderTest : public ReportDbTest
{
};

TEST_F(ReportBuilderTest, FiscalYearTakesCompletedWorksByEndDate)
{
    // A second number whose work must not appear in this number's report.
    const int rou = addNumber();
    const int other = addNumber();
    // Ends on 31 March 2019, the last day of fiscal year 2018, so it is taken.
    const int lastDay = addWork(rou, {.begin = QDate(2018, 6, 1), .end = QDate(2019, 3, 31), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018});
    // Ends a day later, in fiscal year 2019, so it is left out.
    addWork(rou, {.begin = QDate(2018, 6, 1), .end = QDate(2019, 4, 1), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018});
    // Begins and ends on 1 April 2018, the first day of the year, so it is taken.
    const int firstDay = addWork(rou, {.begin = QDate(2018, 4, 1), .end = QDate(2018, 4, 1), .ukeoi = 2000000, .ratio = 23, .chingin = 460000, .kaitei = 2018});
    // Ends on 31 March 2018, in fiscal year 2017, so it is left out.
    addWork(rou, {.begin = QDate(2017, 10, 1), .end = QDate(2018, 3, 31), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2015});
    // An unfinished (mikanryou) work is left out even though its end date falls in the year.
    addWork(rou, {.begin = QDate(2018, 5, 1), .end = QDate(2018, 10, 1), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018, .mikanryou = true});
    addWork(other, {.begin = QDate(2018, 5, 1), .end = QDate(2018, 10, 1), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018});

    const ReportData data = build(rou, 2018);
    ASSERT_EQ(data.status, ReportData::Status::Built);
    // Ordered by start date; one group, so one subtotal at the end.
    EXPECT_EQ(koujiIds(data), (std::vector<int>{firstDay, lastDay, HoukokuRow::ShoukeiId}));
    // Subtotal: 1,000,000 + 2,000,000 and 230,000 + 460,000.
    EXPECT_EQ(data.BasicHoukoku.back().UKEOI, 3000000.0);
    EXPECT_EQ(data.BasicHoukoku.back().CHINGIN, 690000.0);
}

TEST_F(ReportBuilderTest, WageBasedWorkPremiumAndContribution)
{
    const int rou = addNumber();
    // Ratio 0 marks a wage-based work: its wages are entered by hand and its amount is not a
    // ratio-based 請負金額.
    const int id = addWork(rou, {.begin = QDate(2018, 5, 1), .end = QDate(2018, 12, 20), .ukeoi = 8000000, .ratio = 0, .chingin = 2154080,
                                 .kaitei = 2018, .name = u("桜丘保育園改修工事"), .address = u("東京都世田谷区"), .gaku = 8100000, .inc = 0, .dec = 100000});
    const ReportData data = build(rou, 2018);
    ASSERT_EQ(data.BasicHoukoku.size(), 2u);

    const HoukokuRow &work = data.BasicHoukoku[0];
    EXPECT_EQ(work.KOUJI_ID, id);
    EXPECT_EQ(work.KOUJI_NAME, u("桜丘保育園改修工事"));
    EXPECT_EQ(work.BEGIN, dateValue(2018, 5, 1));
    EXPECT_EQ(work.END, dateValue(2018, 12, 20));
    // The contracted amount and its decrease: 8,100,000 - 100,000 gives the 8,000,000 in UKEOI.
    EXPECT_EQ(work.UKEOI_GAKU, 8100000.0);
    EXPECT_EQ(work.UKEOI_DEC, 100000);
    EXPECT_EQ(work.UKEOI, 8000000.0);
    EXPECT_EQ(work.ROUMURITSU, 0.0);
    EXPECT_EQ(work.CHINGIN, 2154080.0);
    EXPECT_EQ(work.MATOME, u("F"));
    // No industry given, so the work takes the fixture's default of industry code 35.
    EXPECT_EQ(work.INDUST_CODE, 35);
    EXPECT_EQ(work.CALC_TYPE, 0);

    const HoukokuRow &sub = data.BasicHoukoku[1];
    // A subtotal names its industry and the rate period of its works, with CRLF between the lines.
    EXPECT_EQ(sub.KOUJI_NAME, u("業種番号：35\r\n（平成30年4月1日以降のもの）"));
    EXPECT_EQ(sub.UKEOI, 0.0);  // no work with a ratio
    // The wage-based work's amount goes to JICCHIN_UKEOI instead.
    EXPECT_EQ(sub.JICCHIN_UKEOI, 8000000.0);
    EXPECT_EQ(sub.CHINGIN, 2154080.0);
    EXPECT_EQ(sub.UKEOI2, 0.0);
    EXPECT_EQ(sub.CHINGIN2, 0.0);
    // Subtotal rows leave the fields that belong only to works empty.
    EXPECT_FALSE(sub.KOUJI_ADDRESS.has_value());
    EXPECT_FALSE(sub.BEGIN.has_value());
    EXPECT_FALSE(sub.ROUMURITSU.has_value());

    ASSERT_EQ(data.BasicSoukatsu.size(), 1u);
    EXPECT_EQ(data.BasicSoukatsu[0].SUM_HOKENRYOU, 20463.0);  // 2,154 x 9.5 = 20,463
    EXPECT_FALSE(data.BasicSoukatsu[0].MERIT_RATE.has_value());

    // The summary line of industry 35, period 2018, takes wages in thousands: 2,154,080 is cut to
    // 2,154.
    const SoukatsuRow &line = summaryLine(data, I35, 2018);
    EXPECT_EQ(line.CHINGIN, 2154.0);
    EXPECT_EQ(line.JICCHIN_UKEOI, 8000000.0);
    EXPECT_EQ(line.ROURITSU, 9.5);
    EXPECT_EQ(line.ROUMUHIRITSU, 23.0);
    EXPECT_EQ(line.SUM_HOKENRYOU, 20463.0);
    // Without the merit system no line carries a merit-adjusted rate.
    for (const SoukatsuRow &l : data.FormatedSoukatsu)
        EXPECT_FALSE(l.MERITRITSU.has_value() || l.MERITRITSU2.has_value());

    // The contribution uses the same wages in thousands, and 43.08 is cut to 43.
    EXPECT_EQ(data.Ippan.ChinginTotal, 2154.0);
    EXPECT_EQ(data.Ippan.Ritsu, 0.02);
    EXPECT_EQ(data.Ippan.Gaku, 43);  // 2,154 x 0.02 = 43.08
    // Fiscal year 2018 asks no question about the rate.
    EXPECT_EQ(prompts.asked, 0);
    EXPECT_FALSE(data.HasCalcType2);
}

TEST_F(ReportBuilderTest, ProvisionalMeasureGroupIsSeparateAndRecomputed)
{
    const int rou = addNumber();
    // Begun 1 May 2013, before 1 October 2013, so it goes to the ordinary group.
    const int before = addWork(rou, {.indust = I37, .begin = QDate(2013, 5, 1), .end = QDate(2014, 5, 31), .ukeoi = 6000000, .ratio = 23, .chingin = 1380000, .kaitei = 2012});
    // Begun 10 January 2014, inside the provisional measure, so it goes to the calc-type-1 group.
    const int after = addWork(rou, {.indust = I37, .begin = QDate(2014, 1, 10), .end = QDate(2014, 6, 30), .ukeoi = 10800000, .ratio = 23, .chingin = 2484000, .kaitei = 2012});
    // A wage-based work begun inside the measure joins the same type-1 group and adds only its
    // 300,000 of wages.
    const int wages = addWork(rou, {.indust = I37, .begin = QDate(2014, 2, 1), .end = QDate(2014, 7, 31), .ukeoi = 1000000, .ratio = 0, .chingin = 300000, .kaitei = 2012});

    const ReportData data = build(rou, 2014);
    // Each group ends in a subtotal (-1), and the works are in start-date order.
    EXPECT_EQ(koujiIds(data), (std::vector<int>{before, -1, after, wages, -1}));

    // The works of the measure keep their stored figures.
    const HoukokuRow &afterRow = data.BasicHoukoku[2];
    EXPECT_EQ(afterRow.CALC_TYPE, 1);
    EXPECT_EQ(afterRow.UKEOI, 10800000.0);
    EXPECT_EQ(afterRow.CHINGIN, 2484000.0);

    const std::vector<HoukokuRow> subs = subtotals(data);
    ASSERT_EQ(subs.size(), 2u);
    // The ordinary group's title says it holds works begun up to 30 September 2013.
    EXPECT_EQ(subs[0].KOUJI_NAME, u("業種番号：37\r\n（平成24年4月1日以降のもの）\r\n※平成25年9月30日以前"));
    EXPECT_EQ(subs[0].CALC_TYPE, 0);
    EXPECT_EQ(subs[0].UKEOI, 6000000.0);
    EXPECT_EQ(subs[0].CHINGIN, 1380000.0);
    EXPECT_EQ(subs[0].UKEOI2, 0.0);

    EXPECT_EQ(subs[1].KOUJI_NAME, u("業種番号：37\r\n（平成24年4月1日以降のもの）\r\n※平成25年10月1日以降"));
    EXPECT_EQ(subs[1].CALC_TYPE, 1);
    EXPECT_EQ(subs[1].UKEOI, 10500000.0);      // 10,800,000 x 105 div 108
    EXPECT_EQ(subs[1].CHINGIN, 2715000.0);     // 10,500,000 x 23 % = 2,415,000, + 300,000 by hand
    EXPECT_EQ(subs[1].UKEOI2, 10800000.0);     // unadjusted ratio amount
    EXPECT_EQ(subs[1].CHINGIN2, 2784000.0);    // 2,484,000 + 300,000
    EXPECT_EQ(subs[1].JICCHIN_UKEOI, 1000000.0);

    // One accumulation row; its premium is two separately cut premiums.
    ASSERT_EQ(data.BasicSoukatsu.size(), 1u);
    const SoukatsuRow &acc = data.BasicSoukatsu[0];
    // 6,000,000 + 10,500,000: the recomputed amount, not the stored 10,800,000.
    EXPECT_EQ(acc.UKEOI, 16500000.0);
    EXPECT_EQ(acc.CHINGIN, 4095000.0);
    EXPECT_EQ(acc.SUM_HOKENRYOU, 77805.0);  // 1,380 x 19 = 26,220 + 2,715 x 19 = 51,585

    // Both groups land on the one summary line of industry 37, period 2012.
    const SoukatsuRow &line = summaryLine(data, I37, 2012);
    EXPECT_EQ(line.KAISHI_JIKI, u("平成24年4月1日\n以降のもの"));
    EXPECT_EQ(line.CHINGIN, 4095.0);
    EXPECT_EQ(line.SUM_HOKENRYOU, 77805.0);
    EXPECT_EQ(line.JICCHIN_UKEOI, 1000000.0);
    EXPECT_EQ(data.Ippan.Gaku, 81);  // 4,095 x 0.02 = 81.9
}

// One work and the fiscal year to build it in. The last six fields are the expected calc type, the
// work row's ratio and wages, and the subtotal's 請負金額 and wages.
struct CalcTypeCase
{
    const char *name;
    int indust;
    QDate begin;
    QDate end;
    int kaitei;
    qint32 ukeoi;
    double ratio;
    qint32 chingin;
    int year;
    int calcType;
    double rowRatio;
    double rowChingin;
    double subUkeoi;
    double subChingin;

    // Lets gtest print a case readably in failure messages.
    friend void PrintTo(const CalcTypeCase &c, std::ostream *os)
    {
        *os << c.name << ": industry id " << c.indust << " begun ";
        PrintTo(c.begin, os);
        *os << " period " << c.kaitei << " ratio " << c.ratio << " in FY" << c.year << " -> type " << c.calcType;
    }
};

class CalcTypeTest : public ReportDbTest, public ::testing::WithParamInterface<CalcTypeCase>
{
};

TEST_P(CalcTypeTest, TypeAndFigures)
{
    const CalcTypeCase &c = GetParam();
    const int rou = addNumber();
    addWork(rou, {.indust = c.indust, .begin = c.begin, .end = c.end, .ukeoi = c.ukeoi, .ratio = c.ratio, .chingin = c.chingin, .kaitei = c.kaitei});
    const ReportData data = build(rou, c.year);
    ASSERT_EQ(data.BasicHoukoku.size(), 2u);
    const HoukokuRow &work = data.BasicHoukoku[0];
    const HoukokuRow &sub = data.BasicHoukoku[1];
    // The work row and its subtotal carry the same calc type.
    EXPECT_EQ(work.CALC_TYPE, c.calcType);
    EXPECT_EQ(sub.CALC_TYPE, c.calcType);
    EXPECT_EQ(work.ROUMURITSU, c.rowRatio);
    EXPECT_EQ(work.CHINGIN, c.rowChingin);
    EXPECT_EQ(sub.UKEOI, c.subUkeoi);
    EXPECT_EQ(sub.CHINGIN, c.subChingin);
    // Only type 2 sets HasCalcType2 and gives exactly one notice.
    EXPECT_EQ(data.HasCalcType2, c.calcType == 2);
    EXPECT_EQ(prompts.notified, c.calcType == 2 ? 1 : 0);
}

// Pairs of cases sit on each boundary. Type 1 covers works begun 1 October 2013 to 31 March 2015,
// or any work of stored period 2014. Type 2 covers industry 31 works of period 2018 begun 1 April
// 2018 to 31 March 2021, but wage-based ones only from 1 February 2021. Industry 32 in the same
// window stays type 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcTypeTest,
    ::testing::Values(
        CalcTypeCase{"type0_30_sep_2013", I35, QDate(2013, 9, 30), QDate(2014, 3, 31), 2012, 1000000, 21, 210000, 2013, 0, 21, 210000, 1000000, 210000},
        // 1,080,000 x 105 div 108 = 1,050,000; x 21 % = 220,500
        CalcTypeCase{"type1_1_oct_2013", I35, QDate(2013, 10, 1), QDate(2014, 3, 31), 2012, 1080000, 21, 226800, 2013, 1, 21, 226800, 1050000, 220500},
        CalcTypeCase{"type1_31_mar_2015", I35, QDate(2015, 3, 31), QDate(2015, 6, 30), 2012, 1080000, 21, 226800, 2015, 1, 21, 226800, 1050000, 220500},
        CalcTypeCase{"type0_1_apr_2015", I35, QDate(2015, 4, 1), QDate(2015, 6, 30), 2015, 1000000, 23, 230000, 2015, 0, 23, 230000, 1000000, 230000},
        // Stored period 2014 is type 1 whatever the date; the table has no ratio for it, so 0 wages.
        CalcTypeCase{"type1_by_period_2014", I35, QDate(2016, 1, 4), QDate(2016, 6, 30), 2014, 1080000, 21, 226800, 2016, 1, 21, 226800, 1050000, 0},
        // 1 x 105 div 108 = 0
        CalcTypeCase{"type1_one_yen", I35, QDate(2014, 1, 10), QDate(2014, 6, 30), 2012, 1, 21, 0, 2014, 1, 21, 0, 0, 0},
        // 10,000,000 x 18 % = 1,800,000 whatever was stored
        CalcTypeCase{"type2_1_apr_2018", I31, QDate(2018, 4, 1), QDate(2018, 9, 30), 2018, 10000000, 19, 1900000, 2018, 2, 18, 1800000, 10000000, 1800000},
        // 3,333,333 x 18 % = 599,999.94
        CalcTypeCase{"type2_31_mar_2021", I31, QDate(2021, 3, 31), QDate(2021, 9, 30), 2018, 3333333, 19, 633333, 2021, 2, 18, 599999, 3333333, 599999},
        CalcTypeCase{"type0_1_apr_2021", I31, QDate(2021, 4, 1), QDate(2021, 9, 30), 2018, 1000000, 19, 190000, 2021, 0, 19, 190000, 1000000, 190000},
        CalcTypeCase{"type0_31_mar_2018", I31, QDate(2018, 3, 31), QDate(2018, 9, 30), 2015, 1000000, 19, 190000, 2018, 0, 19, 190000, 1000000, 190000},
        CalcTypeCase{"wage_based_31_jan_2021", I31, QDate(2021, 1, 31), QDate(2021, 3, 31), 2018, 1000000, 0, 250000, 2020, 0, 0, 250000, 0, 250000},
        CalcTypeCase{"wage_based_1_feb_2021", I31, QDate(2021, 2, 1), QDate(2021, 3, 31), 2018, 1000000, 0, 250000, 2020, 2, 0, 250000, 0, 250000},
        CalcTypeCase{"industry32_in_window", I32, QDate(2019, 1, 1), QDate(2019, 6, 30), 2018, 1000000, 19, 190000, 2019, 0, 19, 190000, 1000000, 190000}),
    testsupport::NameOfCase());

// Industry 31 in fiscal year 2020: a work of period 2015, two recomputed works and one
// wage-based work begun before 1 February 2021.
class Industry31Test : public ReportDbTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Industry31Test, CorrectedRatioAndRates)
{
    const bool merit = GetParam();
    // With merit on at rate -20, a rate keeps its 0.6 commuting part and the rest is cut by 20%.
    const int rou = addNumber(merit, -20);
    // Period 2015 gets its own group and summary line at rate 79.
    const int d = addWork(rou, {.indust = I31, .begin = QDate(2018, 3, 20), .end = QDate(2020, 5, 31), .ukeoi = 4000000, .ratio = 19, .chingin = 760000, .kaitei = 2015});
    // Period 2018 with ratio 19, begun inside the type-2 window, so it is recomputed with ratio
    // 18: 10,000,000 x 18% = 1,800,000.
    const int a = addWork(rou, {.indust = I31, .begin = QDate(2019, 6, 1), .end = QDate(2020, 6, 30), .ukeoi = 10000000, .ratio = 19, .chingin = 1900000, .kaitei = 2018});
    // Wage-based and begun 1 February 2021, so it is type 2 and joins a's group at rate 64.
    const int c = addWork(rou, {.indust = I31, .begin = QDate(2021, 2, 1), .end = QDate(2021, 3, 20), .ukeoi = 2000000, .ratio = 0, .chingin = 500000, .kaitei = 2018});
    // Wage-based and begun a day earlier, so it stays in a type-0 group at rate 62.
    const int b = addWork(rou, {.indust = I31, .begin = QDate(2021, 1, 31), .end = QDate(2021, 3, 15), .ukeoi = 3000000, .ratio = 0, .chingin = 700000, .kaitei = 2018});

    const ReportData data = build(rou, 2020, merit);
    // The recomputed works sort as if begun on 31 March 2018: after the period-2015 work and
    // before the other period-2018 work.
    EXPECT_EQ(koujiIds(data), (std::vector<int>{d, -1, a, c, -1, b, -1}));
    EXPECT_TRUE(data.HasCalcType2);
    EXPECT_EQ(prompts.notified, 1);

    const std::vector<HoukokuRow> subs = subtotals(data);
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0].KOUJI_NAME, u("業種番号：31\r\n（平成30年3月31日以前のもの）"));
    EXPECT_EQ(subs[1].KOUJI_NAME, u("業種番号：31\r\n（平成30年4月1日以降のもの）\r\n※労災保険率1000分の64"));
    EXPECT_EQ(subs[1].UKEOI, 10000000.0);
    // Only c is wage-based in this group.
    EXPECT_EQ(subs[1].JICCHIN_UKEOI, 2000000.0);
    EXPECT_EQ(subs[1].CHINGIN, 2300000.0);  // 1,800,000 recomputed + 500,000 by hand
    EXPECT_EQ(subs[2].KOUJI_NAME, u("業種番号：31\r\n（平成30年4月1日以降のもの）\r\n※労災保険率1000分の62"));
    EXPECT_EQ(subs[2].CHINGIN, 700000.0);

    const SoukatsuRow &line2018 = summaryLine(data, I31, 2018);
    EXPECT_EQ(line2018.ROUMUHIRITSU, 18.0);
    EXPECT_EQ(line2018.ROURITSU, 64.0);
    EXPECT_EQ(line2018.ROURITSU2, 62.0);
    // Wages in thousands: 2,300 from the type-2 group on the first rate, 700 on the second.
    EXPECT_EQ(line2018.CHINGIN, 2300.0);
    EXPECT_EQ(line2018.CHINGIN2, 700.0);
    EXPECT_EQ(line2018.UKEOI, 10000000.0);
    // Both wage-based works: 2,000,000 + 3,000,000.
    EXPECT_EQ(line2018.JICCHIN_UKEOI, 5000000.0);
    const SoukatsuRow &line2015 = summaryLine(data, I31, 2015);
    EXPECT_EQ(line2015.CHINGIN, 760.0);
    EXPECT_EQ(line2015.ROURITSU, 79.0);
    if (merit) {
        // 64 -> 0.6 + 63.4 x 0.8 = 51.32; 62 -> 49.72; 79 -> 63.32
        EXPECT_NEAR(line2018.MERITRITSU.value_or(0), 51.32, 1e-9);
        EXPECT_NEAR(line2018.MERITRITSU2.value_or(0), 49.72, 1e-9);
        EXPECT_EQ(line2018.SUM_HOKENRYOU, 152840.0);  // 2,300 x 51.32 = 118,036 + 700 x 49.72 = 34,804
        EXPECT_EQ(line2015.SUM_HOKENRYOU, 48123.0);   // 760 x 63.32 = 48,123.2
    } else {
        EXPECT_FALSE(line2018.MERITRITSU.has_value());
        EXPECT_EQ(line2018.SUM_HOKENRYOU, 190600.0);  // 2,300 x 64 = 147,200 + 700 x 62 = 43,400
        EXPECT_EQ(line2015.SUM_HOKENRYOU, 60040.0);   // 760 x 79
    }
    // Contribution base: 2,300 + 700 + 760.
    EXPECT_EQ(data.Ippan.ChinginTotal, 3760.0);
    EXPECT_EQ(data.Ippan.Gaku, 75);  // 3,760 x 0.02 = 75.2
}

INSTANTIATE_TEST_SUITE_P(Merit, Industry31Test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "merit" : "no_merit"; });

// Four works of industry 35, 2018 period table, one under 5,000,000, one marked, one wage-based.
class MatomeTest : public ReportBuilderTest
{
protected:
    // w1 is just under 5,000,000 and w2 is exactly 5,000,000. w3 is marked for combining. w4 is
    // wage-based, contracted at 1,100,000 with a 100,000 decrease.
    void addFour(int rou)
    {
        w1 = addWork(rou, {.begin = QDate(2019, 4, 10), .end = QDate(2019, 8, 31), .ukeoi = 4999999, .ratio = 23, .chingin = 1149999, .kaitei = 2018, .name = u("A邸改修"), .address = u("東京都A")});
        w2 = addWork(rou, {.begin = QDate(2019, 5, 10), .end = QDate(2019, 9, 30), .ukeoi = 5000000, .ratio = 23, .chingin = 1150000, .kaitei = 2018, .name = u("B邸新築"), .address = u("東京都B")});
        w3 = addWork(rou, {.begin = QDate(2019, 6, 10), .end = QDate(2019, 10, 31), .ukeoi = 3000000, .ratio = 23, .chingin = 690000, .kaitei = 2018, .name = u("C倉庫"), .address = QString(), .matome = true});
        w4 = addWork(rou, {.begin = QDate(2019, 7, 10), .end = QDate(2019, 11, 30), .ukeoi = 1000000, .ratio = 0, .chingin = 400000, .kaitei = 2018, .name = u("D"), .address = u("東京都D"), .gaku = 1100000, .dec = 100000});
    }
    // The subtotal is the same with or without combining. 請負額: 4,999,999 + 5,000,000 + 3,000,000 +
    // 1,100,000 = 14,099,999. The ratio works give 12,999,999 of 請負金額. Wages: 1,149,999 +
    // 1,150,000 + 690,000 + 400,000 = 3,389,999.
    void expectSubtotal(const HoukokuRow &sub)
    {
        EXPECT_EQ(sub.UKEOI_GAKU, 14099999.0);
        EXPECT_EQ(sub.UKEOI_DEC, 100000);
        EXPECT_EQ(sub.UKEOI, 12999999.0);
        EXPECT_EQ(sub.JICCHIN_UKEOI, 1000000.0);
        EXPECT_EQ(sub.CHINGIN, 3389999.0);
    }
    int w1 = 0, w2 = 0, w3 = 0, w4 = 0;
};

TEST_F(MatomeTest, SmallWorksCombinedUnderTheMarkedWorksName)
{
    const int rou = addNumber();
    addFour(rou);
    // The fourth argument turns on combining small works.
    const ReportData data = build(rou, 2019, false, true);
    // Only w2, at 5,000,000, keeps its own row; w1, w3 and w4 go into the combined row.
    EXPECT_EQ(koujiIds(data), (std::vector<int>{w2, HoukokuRow::MatomeId, HoukokuRow::ShoukeiId}));

    const HoukokuRow &m = data.BasicHoukoku[1];
    // 4,999,999 is combined, 5,000,000 is not; the marked work names the row even though a
    // small unmarked one came first; its empty address gets no 、他.
    EXPECT_EQ(m.KOUJI_NAME, u("C倉庫、他2件"));
    EXPECT_EQ(m.KOUJI_ADDRESS, QString());
    EXPECT_EQ(m.MATOME, u("T"));
    // 4,999,999 + 3,000,000 + 1,100,000.
    EXPECT_EQ(m.UKEOI_GAKU, 9099999.0);
    EXPECT_EQ(m.UKEOI_DEC, 100000);
    EXPECT_EQ(m.UKEOI, 7999999.0);        // works with a ratio
    EXPECT_EQ(m.JICCHIN_UKEOI, 1000000.0); // the wage-based one
    // 1,149,999 + 690,000 + 400,000.
    EXPECT_EQ(m.CHINGIN, 2239999.0);
    EXPECT_EQ(m.UKEOI2, 0.0);
    EXPECT_EQ(m.CALC_TYPE, 0);
    EXPECT_EQ(m.KAITEI_ID, 2018);
    EXPECT_FALSE(m.ROUMURITSU.has_value());
    EXPECT_FALSE(m.BEGIN.has_value());
    EXPECT_FALSE(m.END.has_value());

    expectSubtotal(data.BasicHoukoku[2]);
    EXPECT_EQ(data.BasicSoukatsu.at(0).SUM_HOKENRYOU, 32195.0);  // 3,389 x 9.5 = 32,195.5
    EXPECT_EQ(data.Ippan.Gaku, 67);                             // 3,389 x 0.02 = 67.78
}

TEST_F(MatomeTest, WithoutTheOptionOnlyMarkedWorksAreCombined)
{
    const int rou = addNumber();
    addFour(rou);
    // With combining off, the marked w3 is still combined, alone, while the other works keep their
    // own rows.
    const ReportData data = build(rou, 2019, false, false);
    EXPECT_EQ(koujiIds(data), (std::vector<int>{w1, w2, w4, HoukokuRow::MatomeId, HoukokuRow::ShoukeiId}));
    const HoukokuRow &m = data.BasicHoukoku[3];
    EXPECT_EQ(m.KOUJI_NAME, u("C倉庫"));  // one work: no 、他
    EXPECT_EQ(m.CHINGIN, 690000.0);
    // The subtotal is unchanged by the option.
    expectSubtotal(data.BasicHoukoku[4]);
}

TEST_F(MatomeTest, FirstCombinedWorkWithANameOrAddressNamesTheRow)
{
    const int rou = addNumber();
    // Neither a name nor an address, so this work cannot name the row.
    addWork(rou, {.begin = QDate(2019, 4, 10), .end = QDate(2019, 8, 31), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018, .name = QString(), .address = QString()});
    // The first work with an address names the row. Its empty name leaves only the suffix, and its
    // address takes 、他.
    addWork(rou, {.begin = QDate(2019, 5, 10), .end = QDate(2019, 8, 31), .ukeoi = 2000000, .ratio = 23, .chingin = 460000, .kaitei = 2018, .name = QString(), .address = u("大阪府X2")});
    addWork(rou, {.begin = QDate(2019, 6, 10), .end = QDate(2019, 8, 31), .ukeoi = 3000000, .ratio = 23, .chingin = 690000, .kaitei = 2018, .name = u("X3工事"), .address = u("大阪府X3")});
    const ReportData data = build(rou, 2019, false, true);
    // Every work combined: no work row.
    EXPECT_EQ(koujiIds(data), (std::vector<int>{HoukokuRow::MatomeId, HoukokuRow::ShoukeiId}));
    // Three works combined: the chosen one plus 他2件.
    EXPECT_EQ(data.BasicHoukoku[0].KOUJI_NAME, u("、他2件"));
    EXPECT_EQ(data.BasicHoukoku[0].KOUJI_ADDRESS, u("大阪府X2、他"));
}

TEST_F(MatomeTest, ComposedTextsAreCutToTheFieldSize)
{
    const int rou = addNumber();
    const QString name48 = QString(48, QChar(0x5DE5));     // 工 x 48 = 96 bytes
    const QString address59 = QString(59, QChar(0x6771));  // 東 x 59 = 118 bytes
    addWork(rou, {.begin = QDate(2019, 4, 10), .end = QDate(2019, 8, 31), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018, .name = name48, .address = address59});
    addWork(rou, {.begin = QDate(2019, 5, 10), .end = QDate(2019, 8, 31), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018});
    const ReportData data = build(rou, 2019, false, true);
    // 96 + "、他1件" (7 bytes) is cut at 100 bytes; 118 + "、他" at 120, never inside a character.
    EXPECT_EQ(data.BasicHoukoku[0].KOUJI_NAME, name48 + u("、他"));
    EXPECT_EQ(data.BasicHoukoku[0].KOUJI_ADDRESS, address59 + u("、"));
}

// Works of the periods before the summary table's: before every period (0), 2006, 2007, 2009.
struct OlderCase
{
    // Fiscal year to build; each work ends on 30 June of it.
    int year;
    int firstListed;       // the oldest listed period of industry 35
    double listedUkeoi;    // what lands on a listed line of industry 35
    double listedChingin;
    double listedPremium;
    double olderUkeoi;     // what lands on the older-periods line
    double olderChingin;
    double olderPremium;
    // Expected label of the older-periods line.
    QString olderLabel;

    friend void PrintTo(const OlderCase &c, std::ostream *os)
    {
        *os << "FY" << c.year << ": first listed period " << c.firstListed << ", older line ";
        PrintTo(c.olderLabel, os);
    }
};

class OlderPeriodsTest : public ReportDbTest, public ::testing::WithParamInterface<OlderCase>
{
};

TEST_P(OlderPeriodsTest, OlderWorksAndTheirLines)
{
    const OlderCase &c = GetParam();
    // Merit on at rate -20, so the listed lines carry merit rates.
    const int rou = addNumber(true, -20);
    const QDate end(c.year, 6, 30);
    // Period 0 covers works begun before any period; it has no rate.
    addWork(rou, {.begin = QDate(2005, 6, 1), .end = end, .ukeoi = 20000000, .ratio = 21, .chingin = 4200000, .kaitei = 0});
    addWork(rou, {.begin = QDate(2006, 10, 1), .end = end, .ukeoi = 10000000, .ratio = 21, .chingin = 2100000, .kaitei = 2006});
    addWork(rou, {.begin = QDate(2008, 1, 1), .end = end, .ukeoi = 10000000, .ratio = 21, .chingin = 2100000, .kaitei = 2007});
    addWork(rou, {.begin = QDate(2010, 1, 1), .end = end, .ukeoi = 5000000, .ratio = 21, .chingin = 1050000, .kaitei = 2009});

    const ReportData data = build(rou, c.year, true);
    std::vector<QString> titles;
    for (const HoukokuRow &r : subtotals(data))
        titles.push_back(*r.KOUJI_NAME);
    // One subtotal per period, each titled by the day before the next period begins; period 0 by
    // the day before 2006's begins.
    EXPECT_EQ(titles, (std::vector<QString>{
                          u("業種番号：35\r\n（平成18年3月31日以前のもの）"),
                          u("業種番号：35\r\n（平成19年3月31日以前のもの）"),
                          u("業種番号：35\r\n（平成21年3月31日以前のもの）"),
                          u("業種番号：35\r\n（平成24年3月31日以前のもの）"),
                      }));

    // Premiums with merit -20: 2006/2007 rate 15 -> 0.8 + 14.2 x 0.8 = 12.16, 2,100 x 12.16 =
    // 25,536; 2009 rate 13 -> 0.6 + 12.4 x 0.8 = 10.52, 1,050 x 10.52 = 11,046; period 0 has
    // no rate: 0.
    ASSERT_EQ(data.BasicSoukatsu.size(), 4u);
    // Period 0 has no rate and so no premium.
    EXPECT_EQ(data.BasicSoukatsu[0].SUM_HOKENRYOU, 0.0);
    EXPECT_EQ(data.BasicSoukatsu[1].SUM_HOKENRYOU, 25536.0);
    EXPECT_EQ(data.BasicSoukatsu[2].SUM_HOKENRYOU, 25536.0);
    EXPECT_EQ(data.BasicSoukatsu[3].SUM_HOKENRYOU, 11046.0);

    const SoukatsuRow &listed = summaryLine(data, I35, c.firstListed);
    // value_or(0) because in 2018 nothing lands on the listed line and its amount stays empty.
    EXPECT_EQ(listed.UKEOI.value_or(0), c.listedUkeoi);
    EXPECT_EQ(listed.CHINGIN, c.listedChingin);
    EXPECT_EQ(listed.SUM_HOKENRYOU.value_or(0), c.listedPremium);
    if (c.listedPremium > 0) {
        EXPECT_NEAR(listed.MERITRITSU.value_or(0), 10.52, 1e-9);  // the last merged row's
    }

    const SoukatsuRow &older = olderLine(data);
    // The older line has no industry and no merit rate.
    EXPECT_FALSE(older.INDUST_ID.has_value());
    EXPECT_EQ(older.KAISHI_JIKI, c.olderLabel);
    EXPECT_EQ(older.UKEOI, c.olderUkeoi);
    EXPECT_EQ(older.CHINGIN, c.olderChingin);
    EXPECT_EQ(older.SUM_HOKENRYOU, c.olderPremium);
    EXPECT_FALSE(older.MERITRITSU.has_value());

    // Only periods after 2006 pay the contribution: 2,100 + 1,050 thousand.
    EXPECT_EQ(data.Ippan.ChinginTotal, 3150.0);
    // 3,150 x 0.02 = 63.
    EXPECT_EQ(data.Ippan.Gaku, 63);
}

// Listed and older figures sum their works. For the listed line, 2007 + 2009 give 15,000,000,
// 3,150 and 25,536 + 11,046 = 36,582. For the older line, 0 + 2006 give 30,000,000, 6,300 and 0 +
// 25,536.
INSTANTIATE_TEST_SUITE_P(
    Years, OlderPeriodsTest,
    ::testing::Values(
        // 2015: 2007 joins the 2009 line; 0 and 2006 go to the older line.
        OlderCase{2015, 2009, 15000000, 3150, 36582, 30000000, 6300, 25536, QString::fromUtf8("平成19年3月31日\n以前のもの")},
        // 2018: everything up to 2009 is older.
        OlderCase{2018, 2012, 0, 0, 0, 45000000, 9450, 62118, QString::fromUtf8("平成24年3月31日\n以前のもの")},
        // 2024 and 2025: older is 2006; 2007 and 2009 have no line and join the first one (2012).
        OlderCase{2024, 2012, 15000000, 3150, 36582, 30000000, 6300, 25536, QString::fromUtf8("平成19年3月31日\n以前のもの")},
        OlderCase{2025, 2012, 15000000, 3150, 36582, 30000000, 6300, 25536, QString::fromUtf8("平成19年3月31日\n以前のもの")}),
    [](const ::testing::TestParamInfo<OlderCase> &p) { return "FY" + std::to_string(p.param.year); });

struct LayoutCase
{
    // Fiscal year, then the periods and labels of industry 31's lines in order.
    int year;
    std::vector<int> periods;
    std::vector<QString> labels;
    // Period shown on the older-periods line.
    int older;
    // Ratio, rate and second rate of industry 31's last period line; in these cases only 2018 has
    // a second rate.
    double lastRatio31;
    double lastRate31;
    std::optional<double> lastRate2_31;
    // Contribution rate of the year.
    double contributionRate;
    QString olderLabel;

    friend void PrintTo(const LayoutCase &c, std::ostream *os)
    {
        *os << "FY" << c.year << ": periods " << ::testing::PrintToString(c.periods) << ", older " << c.older;
    }
};

class SummaryLayoutTest : public ReportDbTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(SummaryLayoutTest, LinesPerIndustryAndPeriod)
{
    const LayoutCase &c = GetParam();
    const ReportData data = build(addNumber(), c.year);  // no works: the 元請実績なし report
    const size_t n = c.periods.size();
    // Nine industry blocks of one line per period, then the older line.
    ASSERT_EQ(data.FormatedSoukatsu.size(), 9 * n + 1);

    std::vector<int> codes;
    // Stepping by n reaches the first line of each block; 36 appears in two blocks.
    for (size_t i = 0; i < 9 * n; i += n)
        codes.push_back(data.FormatedSoukatsu[i].INDUST_CODE.value_or(0));
    EXPECT_EQ(codes, (std::vector<int>{31, 32, 33, 34, 35, 38, 36, 36, 37}));

    // In the first block, industry 31, each line has its period and label, wages 0 and no amount,
    // since nothing is entered.
    for (size_t j = 0; j < n; ++j) {
        const SoukatsuRow &line = data.FormatedSoukatsu[j];
        EXPECT_EQ(line.KAITEI_ID, c.periods[j]);
        EXPECT_EQ(line.KAISHI_JIKI, c.labels[j]);
        EXPECT_EQ(line.CHINGIN, 0.0);
        EXPECT_FALSE(line.UKEOI.has_value());
    }
    const SoukatsuRow &last31 = data.FormatedSoukatsu[n - 1];
    EXPECT_EQ(last31.ROUMUHIRITSU, c.lastRatio31);
    EXPECT_EQ(last31.ROURITSU, c.lastRate31);
    EXPECT_EQ(last31.ROURITSU2, c.lastRate2_31);
    EXPECT_EQ(olderLine(data).KAITEI_ID, c.older);
    EXPECT_EQ(olderLine(data).KAISHI_JIKI, c.olderLabel);
    // True only in the 2024 case, the year with four periods.
    EXPECT_EQ(data.UsesSoukatsu2(), c.year > 2023);
    EXPECT_EQ(data.Ippan.Ritsu, c.contributionRate);
    EXPECT_EQ(data.Ippan.Gaku, 0);
}

// Each period except the last is labelled by the day before the next one begins, and the last by
// its own first day (以降). The older line is labelled by the day before the first listed period.
INSTANTIATE_TEST_SUITE_P(
    Years, SummaryLayoutTest,
    ::testing::Values(
        // Nothing is older than 2006 here: the older line is period 0, the works begun before the
        // first period, and its label is the day before that period begins (2006-03-31).
        LayoutCase{2010, {2006, 2007, 2009},
                   {QString::fromUtf8("平成19年3月31日\n以前のもの"), QString::fromUtf8("平成21年3月31日\n以前のもの"), QString::fromUtf8("平成21年4月1日\n以降のもの")},
                   0, 19, 103, std::nullopt, 0.05, QString::fromUtf8("平成18年3月31日\n以前のもの")},
        LayoutCase{2012, {2007, 2009, 2012},
                   {QString::fromUtf8("平成21年3月31日\n以前のもの"), QString::fromUtf8("平成24年3月31日\n以前のもの"), QString::fromUtf8("平成24年4月1日\n以降のもの")},
                   2006, 18, 89, std::nullopt, 0.05, QString::fromUtf8("平成19年3月31日\n以前のもの")},
        LayoutCase{2015, {2009, 2012, 2015},
                   {QString::fromUtf8("平成24年3月31日\n以前のもの"), QString::fromUtf8("平成27年3月31日\n以前のもの"), QString::fromUtf8("平成27年4月1日\n以降のもの")},
                   2006, 19, 79, std::nullopt, 0.02, QString::fromUtf8("平成19年3月31日\n以前のもの")},
        LayoutCase{2018, {2012, 2015, 2018},
                   {QString::fromUtf8("平成27年3月31日\n以前のもの"), QString::fromUtf8("平成30年3月31日\n以前のもの"), QString::fromUtf8("平成30年4月1日\n以降のもの")},
                   2009, 18, 64, 62.0, 0.02, QString::fromUtf8("平成24年3月31日\n以前のもの")},
        LayoutCase{2024, {2012, 2015, 2018, 2024},
                   {QString::fromUtf8("平成27年3月31日\n以前のもの"), QString::fromUtf8("平成30年3月31日\n以前のもの"), QString::fromUtf8("令和6年3月31日\n以前のもの"), QString::fromUtf8("令和6年4月1日\n以降のもの")},
                   2006, 19, 34, std::nullopt, 0.02, QString::fromUtf8("平成19年3月31日\n以前のもの")}),
    [](const ::testing::TestParamInfo<LayoutCase> &p) { return "FY" + std::to_string(p.param.year); });

TEST_F(ReportBuilderTest, NoWorks)
{
    const int rou = addNumber();
    // Unfinished, so the number has no work in 2013.
    addWork(rou, {.begin = QDate(2012, 6, 1), .end = QDate(2013, 9, 30), .ukeoi = 1000000, .ratio = 21, .chingin = 210000, .kaitei = 2012, .mikanryou = true});

    // With the last argument off, building stops with no report at all.
    const ReportData none = build(rou, 2013, false, false, false);
    EXPECT_EQ(none.status, ReportData::Status::NoRecords);
    EXPECT_TRUE(none.BasicHoukoku.empty());
    EXPECT_TRUE(none.FormatedSoukatsu.empty());
    EXPECT_EQ(prompts.asked, 0);  // stops before the summary

    // With it on, a one-row 元請実績なし report is built and its summary is still laid out.
    const ReportData motouke = build(rou, 2013, false, false, true);
    EXPECT_EQ(motouke.status, ReportData::Status::Built);
    ASSERT_EQ(motouke.BasicHoukoku.size(), 1u);
    const HoukokuRow &row = motouke.BasicHoukoku[0];
    EXPECT_EQ(row.KOUJI_ID, -1);
    EXPECT_EQ(row.KOUJI_NAME, u("元請実績なし"));
    EXPECT_FALSE(row.ROU_ID || row.INDUST_ID || row.KOUJI_ADDRESS || row.UKEOI_GAKU || row.UKEOI || row.CHINGIN
                 || row.KAITEI_ID || row.MATOME || row.CALC_TYPE);
    EXPECT_TRUE(motouke.BasicSoukatsu.empty());
    // 28 = 9 industries x 3 periods + the older line.
    EXPECT_EQ(motouke.FormatedSoukatsu.size(), 28u);
    EXPECT_EQ(motouke.Ippan.Gaku, 0);
    EXPECT_EQ(prompts.asked, 1);  // the summary of 2013 still asks for the rate
}

struct ContributionCase
{
    const char *name;
    QDate end;
    int year;
    // Rate the prompt answers with; it is used only in a year that asks.
    double chosen;
    double expectedRate;
    qint64 expectedGaku;
    // How many times the rate is expected to be asked.
    int asked;

    friend void PrintTo(const ContributionCase &c, std::ostream *os)
    {
        *os << c.name << ": FY" << c.year << " (" << c.chosen << " chosen) -> rate " << c.expectedRate << ", "
            << c.expectedGaku << " yen, asked " << c.asked << " times";
    }
};

class ContributionTest : public ReportDbTest, public ::testing::WithParamInterface<ContributionCase>
{
};

TEST_P(ContributionTest, RateOfTheYear)
{
    const ContributionCase &c = GetParam();
    // The prompts answer every question with c.chosen.
    prompts = FixedPrompts(c.chosen);
    const int rou = addNumber();
    // 58,789,000 x 21 % = 12,345,690 -> 12,345 thousand
    addWork(rou, {.begin = QDate(2012, 6, 1), .end = c.end, .ukeoi = 58789000, .ratio = 21, .chingin = 12345690, .kaitei = 2012});
    const ReportData data = build(rou, c.year);
    EXPECT_EQ(data.Ippan.ChinginTotal, 12345.0);
    EXPECT_EQ(data.Ippan.Ritsu, c.expectedRate);
    EXPECT_EQ(data.Ippan.Gaku, c.expectedGaku);
    EXPECT_EQ(prompts.asked, c.asked);
}

// Fiscal year 2012 takes 0.05 and 2014 takes 0.02 without asking; only 2013 asks and takes the
// chosen rate. Amounts are cut to whole yen.
INSTANTIATE_TEST_SUITE_P(
    Years, ContributionTest,
    ::testing::Values(
        ContributionCase{"FY2012", QDate(2013, 3, 31), 2012, 0.02, 0.05, 617, 0},  // 12,345 x 0.05 = 617.25
        ContributionCase{"FY2013_0_02_chosen", QDate(2013, 9, 30), 2013, 0.02, 0.02, 246, 1},  // 12,345 x 0.02 = 246.9
        ContributionCase{"FY2013_0_05_chosen", QDate(2013, 9, 30), 2013, 0.05, 0.05, 617, 1},
        ContributionCase{"FY2014", QDate(2014, 9, 30), 2014, 0.05, 0.02, 246, 0}),
    testsupport::NameOfCase());

} // namespace
