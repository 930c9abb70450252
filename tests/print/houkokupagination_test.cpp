// How the report's rows fall on its sheets, without drawing.

#include "print/houkokupagination.h"

#include "printtestutil.h"

#include <QRandomGenerator>

namespace {

// The sheets as text: each sheet's number of lines, "+計" when its 計 line shows a subtotal.
std::string describe(const std::vector<HoukokuSheet> &sheets)
{
    // A sheet lists its lines, then "+計" when shoukei holds a row index; for example "5 | 2+計".
    std::string out;
    for (const HoukokuSheet &s : sheets) {
        if (!out.empty())
            out += " | ";
        out += std::to_string(s.lines.size());
        if (s.shoukei >= 0)
            out += "+計";
    }
    return out;
}

// What must hold for any rows: every work once and in order, every subtotal on exactly one
// 計 line after its own works, no sheet over its lines, no empty sheet, no sheet mixing two
// groups, a continuation sheet only after the first.
void checkInvariants(const std::vector<HoukokuRow> &rows, const std::vector<HoukokuSheet> &sheets)
{
    ASSERT_FALSE(sheets.empty());
    EXPECT_TRUE(sheets.front().first);
    std::vector<int> printed;
    std::vector<int> shown;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const HoukokuSheet &s = sheets[i];
        EXPECT_EQ(s.first, i == 0);
        EXPECT_LE(int(s.lines.size()), s.first ? HoukokuPagination::FirstSheetLines : HoukokuPagination::NextSheetLines);
        // A sheet without lines is allowed only when it shows a subtotal, as with "S" alone
        // ("0+計").
        EXPECT_TRUE(!s.lines.empty() || s.shoukei >= 0) << "empty sheet " << i;
        int group = -1;
        for (int line : s.lines) {
            EXPECT_FALSE(rows[std::size_t(line)].isShoukei());
            int g = 0;
            // A line's group is the number of subtotal rows before it, so two lines share a group
            // only if no subtotal lies between them.
            for (int k = 0; k < line; ++k)
                g += rows[std::size_t(k)].isShoukei();
            if (group >= 0) {
                EXPECT_EQ(g, group) << "sheet " << i << " mixes groups";
            }
            group = g;
            printed.push_back(line);
        }
        if (s.shoukei >= 0) {
            EXPECT_TRUE(rows[std::size_t(s.shoukei)].isShoukei());
            if (!s.lines.empty()) {
                // A subtotal must come after every work printed on its own sheet.
                EXPECT_GT(s.shoukei, s.lines.back());
            }
            shown.push_back(s.shoukei);
        }
    }
    std::vector<int> works;
    std::vector<int> subtotals;
    for (std::size_t i = 0; i < rows.size(); ++i)
        (rows[i].isShoukei() ? subtotals : works).push_back(int(i));
    // Works must appear once each and in row order across the sheets. Every subtotal row must also
    // show exactly once.
    EXPECT_EQ(printed, works);
    EXPECT_EQ(shown, subtotals);
}

struct Case
{
    const char *name;
    const char *rows;
    const char *sheets;
};

class Pagination : public ::testing::TestWithParam<Case>
{
};

TEST_P(Pagination, SheetsAndTheirKeiLines)
{
    const std::vector<HoukokuRow> rows = printtest::rowsFrom(GetParam().rows);
    const std::vector<HoukokuSheet> sheets = HoukokuPagination::Paginate(rows);
    EXPECT_EQ(describe(sheets), GetParam().sheets);
    checkInvariants(rows, sheets);
}

// Sheet 0 holds at most five lines and each continuation sheet nine. A subtotal rides on the 計
// line of the sheet holding its last work; fourteen works give "5 | 9+計". Each new group starts a
// new sheet, and combined rows count as lines.
const Case cases[] = {
    {"ThreeWorks", "WWWS", "3+計"},
    {"SevenWorks", "WWWWWWWS", "5 | 2+計"},
    {"FirstGroupOfExactlyFiveAlone", "WWWWWS", "5+計"},
    {"FirstGroupOfExactlyFiveThenAnother", "WWWWWS WWS", "5+計 | 2+計"},
    {"FirstGroupOfFourThenAnother", "WWWWS WS", "4+計 | 1+計"},
    {"ExactlyNineOnAContinuationSheet", "WWS WWWWWWWWWS", "2+計 | 9+計"},
    {"NineThenAnotherGroup", "WS WWWWWWWWWS WS", "1+計 | 9+計 | 1+計"},
    {"TenOnContinuationSheets", "WS WWWWWWWWWWS", "1+計 | 9 | 1+計"},
    {"FourteenWorksEndOnAFullSheet", "WWWWWWWWWWWWWWS", "5 | 9+計"},
    {"FifteenWorks", "WWWWWWWWWWWWWWWS", "5 | 9 | 1+計"},
    {"LastRowASubtotalAfterSix", "WWWWWWS", "5 | 1+計"},
    {"TwoGroupsOfTwo", "WWS WWS", "2+計 | 2+計"},
    {"CombinedRowsCountAsLines", "WMS MS", "2+計 | 1+計"},
    {"NoWorks", "S", "0+計"},
    {"TypeOneSubtotal", "WW1 WS", "2+計 | 1+計"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Pagination, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

TEST(PaginationProperties, HoldForRandomGroups)
{
    // A fixed seed makes the 500 random patterns the same on every run. Each pattern has 1–6
    // groups of 1–25 works.
    QRandomGenerator random(20240401);
    for (int round = 0; round < 500; ++round) {
        std::string pattern;
        const int groups = 1 + int(random.bounded(6));
        for (int g = 0; g < groups; ++g) {
            pattern += std::string(std::size_t(1 + random.bounded(25)), 'W');
            pattern += 'S';
        }
        SCOPED_TRACE(pattern);
        const std::vector<HoukokuRow> rows = printtest::rowsFrom(pattern.c_str());
        checkInvariants(rows, HoukokuPagination::Paginate(rows));
        // Stops at the first failing pattern so the trace shows that pattern alone.
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
