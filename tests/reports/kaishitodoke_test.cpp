/*
 * Tests the parts behind the commencement notice: which works a month lists, their order and split
 * business numbers, how lines fall on sheets, font sizes, number cells and era labels, the data
 * set that Build returns, and the history of addressees kept in an ini file. Database tests build
 * a KaishiDb and read through a KaishiTodokeBuilder on that same transaction. The paging, text,
 * cell and history tests call functions that need no database. Each parameterized suite names its
 * cases by their name field through PrintTo and NameOfCase.
 */
#include "kaishifixture.h"

#include "company/rounumber.h"
#include "config/inifile.h"
#include "reports/addresseehistory.h"
#include "reports/kaishitodokebuilder.h"
#include "reports/kaishitodokerules.h"

#include <QFile>

#include "printing.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using kaishitest::KaishiDb;
using kaishitest::Work;

// ---------------------------------------------------------------- which works a month lists

struct ListingCase
{
    const char *name;
    QDate begin;
    QDate pBegin;
    QString mikanryou;
    int year;
    int month;
    bool listed;
};

// Prints only the case name, so a failure names its case.
void PrintTo(const ListingCase &c, std::ostream *os)
{
    *os << c.name;
}

class KaishiListing : public ::testing::TestWithParam<ListingCase>
{
};

TEST_P(KaishiListing, MonthListsTheWorksOfItsNoticeOnly)
{
    const ListingCase &c = GetParam();
    KaishiDb db;
    Work work;
    work.begin = c.begin;
    work.pBegin = c.pBegin;
    work.mikanryou = c.mikanryou;
    // The first work goes under the company's first number.
    db.addWork(work);
    // Another number's work of the same dates is never on this number's notice.
    work.order = 2;
    db.addWork(work);
    KaishiTodokeBuilder builder(db.dm().IBDatabase(), db.dm().IBTransaction());
    // Lists the first number only, ungrouped: the size checks the listing rule and the loop checks
    // that only that number's rows come back.
    const std::vector<KaishiRow> rows = builder.Works(db.rouId(1), c.year, c.month, false);
    EXPECT_EQ(rows.size(), c.listed ? 1u : 0u);
    for (const KaishiRow &r : rows)
        EXPECT_EQ(r.ROU_ID, db.rouId(1));
}

// The flag value that lets a work be listed.
const QString T = QStringLiteral("T");

// The notice month is the chosen month P_BEGIN when one is set, and the start month otherwise; a
// chosen month wins even when it lies before the start. A flag of F or null, or a work with
// neither date, keeps it off.
INSTANTIATE_TEST_SUITE_P(
    Cases, KaishiListing,
    ::testing::Values(
        ListingCase{"BegunLastDayOfJuneOnJune", QDate(2018, 6, 30), QDate(), T, 2018, 6, true},
        ListingCase{"BegunLastDayOfJuneNotOnJuly", QDate(2018, 6, 30), QDate(), T, 2018, 7, false},
        ListingCase{"BegunFirstDayOfJune", QDate(2018, 6, 1), QDate(), T, 2018, 6, true},
        ListingCase{"BegunDayBeforeJune", QDate(2018, 5, 31), QDate(), T, 2018, 6, false},
        ListingCase{"LeapDayInFebruary", QDate(2020, 2, 29), QDate(), T, 2020, 2, true},
        ListingCase{"ChosenJulyNotOnJune", QDate(2018, 6, 30), QDate(2018, 7, 1), T, 2018, 6, false},
        ListingCase{"ChosenJulyOnJuly", QDate(2018, 6, 30), QDate(2018, 7, 1), T, 2018, 7, true},
        ListingCase{"ChosenMonthBeforeStart", QDate(2018, 9, 3), QDate(2018, 7, 31), T, 2018, 7, true},
        ListingCase{"CompletedNever", QDate(2018, 6, 10), QDate(), QStringLiteral("F"), 2018, 6, false},
        ListingCase{"NoFlagNever", QDate(2018, 6, 10), QDate(), QString(), 2018, 6, false},
        ListingCase{"NoStartNoChosenMonth", QDate(), QDate(), T, 2018, 6, false}),
    testsupport::NameOfCase());

// ---------------------------------------------------------------- order and business-number groups

QStringList numbersOf(const std::vector<KaishiRow> &rows)
{
    QStringList out;
    for (const KaishiRow &r : rows)
        out << r.S_JIGYOU_BANGOU;
    return out;
}

class KaishiOrder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start dates run against the business numbers, so the two orders differ.
        add(QStringLiteral("11-1"), 1);
        add(QStringLiteral("10-10"), 2);
        add(QStringLiteral("ABC"), 3);
        add(QStringLiteral("10-2"), 4);
        add(QStringLiteral("10-1"), 4);
        add(QString(), 5);
    }
    // Each work starts on the given day of the test month, under the given number and the
    // company's first number.
    void add(const QString &bangou, int day) { db.addWork(kaishitest::begunOn(QDate(2018, 6, day), bangou)); }
    std::vector<KaishiRow> works(bool grouped)
    {
        KaishiTodokeBuilder builder(db.dm().IBDatabase(), db.dm().IBTransaction());
        return builder.Works(db.rouId(), 2018, 6, grouped);
    }

    KaishiDb db;
};

TEST_F(KaishiOrder, WithoutGroupingByStartThenNumber)
{
    // Ungrouped rows run by start day, and within one day by number as text, so the two works of
    // day 4 come out 10-1 before 10-2.
    EXPECT_EQ(numbersOf(works(false)), (QStringList{QStringLiteral("11-1"), QStringLiteral("10-10"), QStringLiteral("ABC"),
                                                    QStringLiteral("10-1"), QStringLiteral("10-2"), QString()}));
}

TEST_F(KaishiOrder, GroupedByPartBeforeDashThenZeroFilledRest)
{
    // 10-2 before 10-10; numbers without a dash last, by their whole number, the null one last.
    EXPECT_EQ(numbersOf(works(true)), (QStringList{QStringLiteral("10-1"), QStringLiteral("10-2"), QStringLiteral("10-10"),
                                                   QStringLiteral("11-1"), QStringLiteral("ABC"), QString()}));
}

TEST_F(KaishiOrder, SplitColumnsOfTheBusinessNumber)
{
    const std::vector<KaishiRow> rows = works(true);
    // Rows follow the grouped order of the previous test: index 2 is 10-10, index 4 is ABC and
    // index 5 is the null number.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2].S_JIGYOU_B1, std::optional<QString>(QStringLiteral("10")));
    EXPECT_EQ(rows[2].S_JIGYOU_B2, std::optional<QString>(QStringLiteral("0000000000000010")));
    // With no dash, B1 is null and the whole number goes into B2 unpadded; a null number leaves
    // both null.
    EXPECT_EQ(rows[4].S_JIGYOU_B1, std::nullopt);
    EXPECT_EQ(rows[4].S_JIGYOU_B2, std::optional<QString>(QStringLiteral("ABC")));
    EXPECT_EQ(rows[5].S_JIGYOU_B1, std::nullopt);
    EXPECT_EQ(rows[5].S_JIGYOU_B2, std::nullopt);
}

TEST(KaishiSplit, OnlyTheFirstDashSplitsAndKanjiStayWhole)
{
    KaishiDb db;
    // 「ソ」 and 「表」 carry 0x5C as second byte; none of the bytes may pass for a dash.
    db.addWork(kaishitest::begunOn(QDate(2018, 6, 1), QStringLiteral("ソ表-2-3")));
    // A leading dash gives an empty but non-null B1, which sorts ahead of the kanji group here.
    db.addWork(kaishitest::begunOn(QDate(2018, 6, 2), QStringLiteral("-7")));
    KaishiTodokeBuilder builder(db.dm().IBDatabase(), db.dm().IBTransaction());
    const std::vector<KaishiRow> rows = builder.Works(db.rouId(), 2018, 6, true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].S_JIGYOU_B1, std::optional<QString>(QString()));
    EXPECT_EQ(rows[0].S_JIGYOU_B2, std::optional<QString>(QStringLiteral("0000000000000007")));
    EXPECT_EQ(rows[1].S_JIGYOU_B1, std::optional<QString>(QStringLiteral("ソ表")));
    // Only the first dash splits, so 2-3 stays together in B2 and is padded to 16 characters:
    // thirteen zeros, then 2-3.
    EXPECT_EQ(rows[1].S_JIGYOU_B2, std::optional<QString>(QStringLiteral("00000000000002-3")));
}

// ---------------------------------------------------------------- sheets

std::vector<KaishiRow> rowsOfGroups(const QStringList &groups)
{
    // Builds bare rows with only B1 set, since the paging cases vary nothing else.
    std::vector<KaishiRow> rows;
    for (const QString &g : groups) {
        KaishiRow r;
        // An empty group text leaves B1 as nullopt, the state of a number with no dash.
        if (!g.isEmpty())
            r.S_JIGYOU_B1 = g;
        rows.push_back(r);
    }
    return rows;
}

struct PagingCase
{
    const char *name;
    QStringList groups;  // S_JIGYOU_B1 of each line, "" for none
    bool grouped;
    std::vector<std::vector<int>> pages;
};

void PrintTo(const PagingCase &c, std::ostream *os)
{
    *os << c.name;
}

class KaishiPaging : public ::testing::TestWithParam<PagingCase>
{
};

TEST_P(KaishiPaging, LinesFallOnSheets)
{
    const PagingCase &c = GetParam();
    // Paginate returns sheets of row indexes, and each sheet carries its 1-based number and the
    // total count.
    const std::vector<KaishiTodoke::Page> pages = KaishiTodoke::Paginate(rowsOfGroups(c.groups), c.grouped);
    std::vector<std::vector<int>> got;
    for (const KaishiTodoke::Page &p : pages) {
        got.push_back(p.rows);
        EXPECT_EQ(p.number, int(got.size()));
        EXPECT_EQ(p.count, int(c.pages.size()));
    }
    EXPECT_EQ(got, c.pages);
}

// Seven lines in one group, used ungrouped, where five lines fill a sheet.
const QStringList seven = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};

// Five lines fit a sheet and a sixth starts another, while no lines at all still give one empty
// sheet. With grouping, a change of B1 starts a new sheet even when there is room left. A group
// longer than five lines runs onto the next sheet, and the group after it starts fresh. Rows
// without B1 share a sheet with each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, KaishiPaging,
    ::testing::Values(
        PagingCase{"NoLinesOneEmptySheet", {}, false, {{}}},
        PagingCase{"FiveLinesOneSheet", QStringList(5, QStringLiteral("1")), false, {{0, 1, 2, 3, 4}}},
        PagingCase{"SevenLinesTwoSheets", seven, false, {{0, 1, 2, 3, 4}, {5, 6}}},
        PagingCase{"GroupsIgnoredWithoutSort", {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("11")}, false, {{0, 1, 2}}},
        PagingCase{"NewSheetPerGroup", {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("11")}, true, {{0, 1}, {2}}},
        PagingCase{"LongGroupRunsOverThenNextStartsFresh",
                   {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("10"),
                    QStringLiteral("10"), QStringLiteral("11")},
                   true,
                   {{0, 1, 2, 3, 4}, {5}, {6}}},
        PagingCase{"NumbersWithoutDashShareTheirSheet", {QStringLiteral("10"), QString(), QString()}, true, {{0}, {1, 2}}}),
    testsupport::NameOfCase());

// ---------------------------------------------------------------- printed texts

TEST(KaishiTexts, FontSizesByShiftJisBytes)
{
    using namespace KaishiTodoke;
    // Two-byte characters count twice: 36 of them make 72 bytes and keep size 10, and one more
    // drops the size to 7.
    EXPECT_EQ(NameFontSize(QString(36, QChar(0x5DE5))), 10);  // 72 bytes
    EXPECT_EQ(NameFontSize(QString(37, QChar(0x5DE5))), 7);
    // 72 one-byte letters are the same 72 bytes and keep size 10.
    EXPECT_EQ(NameFontSize(QString(72, QLatin1Char('A'))), 10);
    // 35 two-byte characters plus two letters make exactly 72 bytes (70 + 2); a third letter makes
    // 73 and size 7.
    EXPECT_EQ(NameFontSize(QString(35, QChar(0x5DE5)) + QStringLiteral("AB")), 10);
    EXPECT_EQ(NameFontSize(QString(35, QChar(0x5DE5)) + QStringLiteral("ABC")), 7);
    // The address keeps size 9 up to 114 bytes and drops to 7 at 115.
    EXPECT_EQ(AddressFontSize(QString(57, QChar(0x90FD))), 9);  // 114 bytes
    EXPECT_EQ(AddressFontSize(QString(57, QChar(0x90FD)) + QLatin1Char('1')), 7);
    // HacchushaFontSize still gives size 9 at 120 bytes.
    EXPECT_EQ(HacchushaFontSize(QString(60, QChar(0x90FD))), 9);
}

struct CellsCase
{
    const char *name;
    QString kikan;
    QString eda;
    QString cells;  // the 14 cells joined by "|"
    bool fits;
};

void PrintTo(const CellsCase &c, std::ostream *os)
{
    *os << c.name;
}

class KaishiNumberCells : public ::testing::TestWithParam<CellsCase>
{
};

TEST_P(KaishiNumberCells, OneDigitACell)
{
    const CellsCase &c = GetParam();
    // Cells always gives 14 entries, one per digit, trunk first and then branch, with empty
    // entries past the digits given.
    const QStringList cells = RouNumber::Cells(c.kikan, c.eda);
    EXPECT_EQ(cells.size(), RouNumber::KikanCells + RouNumber::EdaCells);
    // Cell contents are only compared when the number fits; for a number that is too long the
    // overflow text is checked instead.
    if (c.fits) {
        EXPECT_EQ(cells.join(QLatin1Char('|')), c.cells);
    }
    // An empty Overflow text means the number fits; otherwise the text quotes the trunk, a dash
    // and the branch as entered.
    const QString overflow = RouNumber::Overflow(c.kikan, c.eda);
    EXPECT_EQ(overflow.isEmpty(), c.fits) << overflow.toStdString();
    if (!c.fits) {
        EXPECT_TRUE(overflow.contains(c.kikan + QLatin1Char('-') + c.eda)) << overflow.toStdString();
    }
}

// Dashes and blanks are dropped and full-width digits are folded to ASCII before the cells are
// filled; a twelfth trunk digit or a fourth branch digit is an overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, KaishiNumberCells,
    ::testing::Values(
        CellsCase{"Whole", QStringLiteral("13101512345"), QStringLiteral("006"), QStringLiteral("1|3|1|0|1|5|1|2|3|4|5|0|0|6"), true},
        CellsCase{"ShortLeavesCellsEmpty", QStringLiteral("131"), QString(), QStringLiteral("1|3|1|||||||||||"), true},
        CellsCase{"EmptySlot", QString(), QString(), QStringLiteral("|||||||||||||"), true},
        CellsCase{"WrittenWithDashes", QStringLiteral("13-1-01-512345"), QStringLiteral("006"),
                  QStringLiteral("1|3|1|0|1|5|1|2|3|4|5|0|0|6"), true},
        CellsCase{"FullWidthWithBlanks", QStringLiteral("１３　１　０１　５１２３４５"), QStringLiteral("０ ０ ６"),
                  QStringLiteral("1|3|1|0|1|5|1|2|3|4|5|0|0|6"), true},
        CellsCase{"TrunkOfTwelve", QStringLiteral("131015123456"), QStringLiteral("006"), QString(), false},
        CellsCase{"BranchOfFour", QStringLiteral("13101512345"), QStringLiteral("0006"), QString(), false}),
    testsupport::NameOfCase());

TEST(KaishiTexts, EraLabelOfTheMonth)
{
    using KaishiTodoke::MonthEraLabel;
    // The year arrives as text and is trimmed; the label is the era year and month in parentheses.
    EXPECT_EQ(MonthEraLabel(QStringLiteral("2018"), 1), QStringLiteral("(平成30年1月)"));
    EXPECT_EQ(MonthEraLabel(QStringLiteral("2019"), 4), QStringLiteral("(平成31年4月)"));
    // Across the era change, month 4 still counts in the old era as year 31, and month 5 is year 1
    // of the new era.
    EXPECT_EQ(MonthEraLabel(QStringLiteral("2019"), 5), QStringLiteral("(令和1年5月)"));
    EXPECT_EQ(MonthEraLabel(QStringLiteral(" 2020 "), 12), QStringLiteral("(令和2年12月)"));
    // An empty, non-numeric or zero year, or a month outside 1 to 12, gives an empty label.
    EXPECT_EQ(MonthEraLabel(QString(), 1), QString());
    EXPECT_EQ(MonthEraLabel(QStringLiteral("20x8"), 1), QString());
    EXPECT_EQ(MonthEraLabel(QStringLiteral("0"), 1), QString());
    EXPECT_EQ(MonthEraLabel(QStringLiteral("2018"), 13), QString());
}

// ---------------------------------------------------------------- the whole set

class KaishiBuild : public ::testing::Test
{
protected:
    // The notice of June 2018 of the company's first number.
    KaishiTodokeRequest june() const
    {
        // The other request fields keep their defaults; MotoukePrint is on unless a test turns it
        // off.
        KaishiTodokeRequest request;
        request.ROU_ID = db.rouId();
        request.Year = 2018;
        request.Month = 6;
        return request;
    }

    KaishiDb db;
    // Declared after db, so it is built on the handles of the seeded database.
    KaishiTodokeBuilder builder{db.dm().IBDatabase(), db.dm().IBTransaction()};
};

TEST_F(KaishiBuild, MonthWithoutWorksPrintsMotoukeNashiOrNothing)
{
    // A work of the previous month, so the requested month has none of its own.
    db.addWork(kaishitest::begunOn(QDate(2018, 5, 10)));
    KaishiTodokeRequest request = june();
    const KaishiTodokeData with = builder.Build(request);
    EXPECT_EQ(with.status, KaishiTodokeData::Status::Ok);
    ASSERT_EQ(with.Works.size(), 1u);
    // A KOUJI_ID of -1, with an empty number and zero start and amount, marks the placeholder line
    // that stands in for real works.
    EXPECT_EQ(with.Works[0].KOUJI_ID, -1);
    EXPECT_EQ(with.Works[0].S_KOUJI_NAME, QStringLiteral("元請実績なし"));
    EXPECT_TRUE(with.Works[0].S_JIGYOU_BANGOU.isEmpty());
    EXPECT_EQ(with.Works[0].S_BEGIN, 0);
    EXPECT_EQ(with.Works[0].S_UKEOI_GAKU, 0);

    // With the placeholder turned off, an empty month gives NoRecords and no rows.
    request.MotoukePrint = false;
    const KaishiTodokeData without = builder.Build(request);
    EXPECT_EQ(without.status, KaishiTodokeData::Status::NoRecords);
    EXPECT_TRUE(without.Works.empty());
}

TEST_F(KaishiBuild, VariablesAndCopies)
{
    db.addWork(kaishitest::begunOn(QDate(2018, 6, 10)));
    KaishiTodokeRequest request = june();
    request.PrintDate = kaishitest::dateValue(QDate(2018, 7, 2));
    request.Chiiki = QStringLiteral("渋谷");
    request.UserMemo = QStringLiteral("提出代行者");
    request.User = QStringLiteral("佐藤　一郎");
    request.UserTel = QStringLiteral("03-0000-0000");
    request.CopyName = true;
    request.JigyouSort = true;
    const KaishiTodokeData data = builder.Build(request);
    EXPECT_TRUE(data.IsPrintDate);
    EXPECT_EQ(data.print_date, request.PrintDate);
    EXPECT_EQ(data.print_chiiki, QStringLiteral("渋谷"));
    EXPECT_EQ(data.print_user_memo, QStringLiteral("提出代行者"));
    EXPECT_EQ(data.print_user, QStringLiteral("佐藤　一郎"));
    EXPECT_EQ(data.print_user_tel, QStringLiteral("03-0000-0000"));
    // The month is kept both as unpadded text for printing and as numbers in Year and Month.
    EXPECT_EQ(data.print_selected_month, QStringLiteral("6"));
    EXPECT_EQ(data.Year, 2018);
    EXPECT_EQ(data.Month, 6);
    EXPECT_TRUE(data.JigyouSortEx);
    EXPECT_TRUE(data.print_copyName);
    // Copy names give three name slots and two copies; without them the three slots stay null and
    // one copy is printed.
    EXPECT_EQ(data.CopyNames, (QStringList{QStringLiteral("正"), QStringLiteral("事業主控"), QStringLiteral("正")}));
    EXPECT_EQ(data.Copies, 2);

    request.CopyName = false;
    // A PrintDate of 0 means no date, which IsPrintDate reports as false.
    request.PrintDate = 0;
    const KaishiTodokeData single = builder.Build(request);
    EXPECT_FALSE(single.IsPrintDate);
    EXPECT_EQ(single.CopyNames, (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(single.Copies, 1);
}

TEST_F(KaishiBuild, ImpossibleMonthIsAnError)
{
    KaishiTodokeRequest request = june();
    request.Month = 13;
    // An impossible month or year surfaces as an fb::Error rather than as an empty result.
    EXPECT_THROW(builder.Build(request), fb::Error);
    request.Month = 12;
    request.Year = 10000;
    EXPECT_THROW(builder.Build(request), fb::Error);
}

// ---------------------------------------------------------------- addressee history

struct HistoryCase
{
    const char *name;
    QStringList before;
    QString used;
    QStringList after;
};

void PrintTo(const HistoryCase &c, std::ostream *os)
{
    *os << c.name;
}

class KaishiHistory : public ::testing::TestWithParam<HistoryCase>
{
};

TEST_P(KaishiHistory, UsedEntryGoesOnTop)
{
    const HistoryCase &c = GetParam();
    // Used returns a new list; the before lists are given newest first.
    EXPECT_EQ(AddresseeHistory::Used(c.before, c.used), c.after);
}

const QStringList four = {QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
const QStringList five = {QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};

// The list is kept newest first with at most five entries. A known entry moves to the top without
// a duplicate, and reusing the newest entry or passing empty text changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, KaishiHistory,
    ::testing::Values(
        HistoryCase{"FirstEntry", {}, QStringLiteral("A"), {QStringLiteral("A")}},
        HistoryCase{"FifthEntryKeepsAll", four, QStringLiteral("E"), five},
        HistoryCase{"SixthEntryDropsOldest", five, QStringLiteral("F"),
                    {QStringLiteral("F"), QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("B")}},
        HistoryCase{"KnownEntryMovesUp", five, QStringLiteral("B"),
                    {QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("A")}},
        HistoryCase{"NewestAgainUnchanged", five, QStringLiteral("E"), five},
        HistoryCase{"EmptyTextChangesNothing", four, QString(), four}),
    testsupport::NameOfCase());

TEST(KaishiHistoryFile, KeepsFiveInItsSectionAndLeavesTheRestOfTheFile)
{
    // The ini file is written by hand with CRLF line ends and other sections around the history
    // section.
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("tesorin.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Config]\r\nDatabaseName=C:\\db\\TESORINDB.FDB\r\n\r\n[PrintKaishiTodokeForm.Teishutsusaki]\r\n"
                "Item1=old\r\n\r\n[Other]\r\nKey=1\r\n");
    }
    EXPECT_EQ(AddresseeHistory::Load(path), QStringList{QStringLiteral("old")});
    const QStringList six = {QStringLiteral("渋谷"), QStringLiteral("新宿"), QStringLiteral("品川"), QStringLiteral("池袋"),
                             QStringLiteral("三田"), QStringLiteral("中央")};
    // Saving six entries keeps only the first five.
    ASSERT_TRUE(AddresseeHistory::Save(path, six));
    EXPECT_EQ(AddresseeHistory::Load(path), six.mid(0, 5));
    // Saving a shorter list removes the old items, leaving Item1 alone.
    ASSERT_TRUE(AddresseeHistory::Save(path, {QStringLiteral("足立")}));
    EXPECT_EQ(AddresseeHistory::Load(path), QStringList{QStringLiteral("足立")});

    // Reads the file back through IniFile to check that the other sections survived the saves.
    IniFile ini(path);
    ini.load();
    EXPECT_EQ(ini.value(QStringLiteral("Config"), QStringLiteral("DatabaseName")), QStringLiteral("C:\\db\\TESORINDB.FDB"));
    EXPECT_EQ(ini.value(QStringLiteral("Other"), QStringLiteral("Key")), QStringLiteral("1"));
    EXPECT_EQ(ini.keys(AddresseeHistory::Section()), QStringList{QStringLiteral("Item1")});
}

TEST(KaishiHistoryFile, MissingFileHasNoEntries)
{
    testsupport::TempFolder folder;
    // Loading a missing file gives an empty list rather than an error.
    EXPECT_TRUE(AddresseeHistory::Load(folder.file(QStringLiteral("tesorin.ini"))).isEmpty());
}

} // namespace
