/*
 * Checks the tables of Japanese eras for each calendar type and the lookups built on them. These
 * cover the era in force at a day count, the era names and letters written by FormatWareki, the
 * comma lists of era fields, and matching an era by whole name or by the start of a typed text.
 * Every lookup takes its list from EraListOf, which gives null for an unknown type, and each
 * lookup is also checked with a null list. Parameterised cases carry a PrintTo so that a failure
 * names the calendar and the date.
 */
#include "calendar/noxdateutils.h"
#include "calendartestutil.h"

#include <gtest/gtest.h>

using namespace NoxDateUtils;

namespace {

struct EraCase
{
    TNoxCalendarType type;
    QDate date;
    // Format pattern for the era name followed by the era year without padding.
    const char *eraAndYear;  // "ggge"
    const char *letter;
    const char *editText;    // letter + "ee/mm/dd", as the date box writes it

    friend void PrintTo(const EraCase &c, std::ostream *os)
    {
        *os << calendarName(c.type) << ' ';
        PrintTo(c.date, os);
        *os << ": " << c.eraAndYear << ' ' << c.letter << ' ' << c.editText;
    }
};

class EraOfDateTest : public ::testing::TestWithParam<EraCase> {};

// The third check joins the letter with the "ee/mm/dd" pattern. A letter and a year that disagree
// on the era therefore show up as a mismatch.
TEST_P(EraOfDateTest, NamesTheEraInForce)
{
    const EraCase c = GetParam();
    const double v = calendar::toDateValue(c.date);
    EXPECT_EQ(FormatWareki(QStringLiteral("ggge"), c.type, v), u8s(c.eraAndYear));
    EXPECT_EQ(EraLetterOf(c.type, v), u8s(c.letter));
    EXPECT_EQ(EraLetterOf(c.type, v) + FormatWareki(QStringLiteral("ee/mm/dd"), c.type, v), u8s(c.editText));
}

// Rows run along each era change, giving the last day of one era and the first of the next. Before
// 1868 no era applies, so the Western year is written with a "?". 9999-12-31 is Reiwa 9999 - 2019
// + 1 = 7981. The Heisei calendar has no Reiwa, so 2020 is Heisei 32. The debug calendar has 改元
// with letter K in Reiwa's place, and an unknown type falls back as a date before Meiji does.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, EraOfDateTest,
    ::testing::Values(
        EraCase{cdcAppNewest, QDate(1867, 12, 31), "1867", "?", "?1867/12/31"},
        EraCase{cdcAppNewest, QDate(1868, 1, 1), "明治1", "M", "M01/01/01"},
        EraCase{cdcAppNewest, QDate(1912, 7, 29), "明治45", "M", "M45/07/29"},
        EraCase{cdcAppNewest, QDate(1912, 7, 30), "大正1", "T", "T01/07/30"},
        EraCase{cdcAppNewest, QDate(1926, 12, 24), "大正15", "T", "T15/12/24"},
        EraCase{cdcAppNewest, QDate(1926, 12, 25), "昭和1", "S", "S01/12/25"},
        EraCase{cdcAppNewest, QDate(1989, 1, 7), "昭和64", "S", "S64/01/07"},
        EraCase{cdcAppNewest, QDate(1989, 1, 8), "平成1", "H", "H01/01/08"},
        EraCase{cdcAppNewest, QDate(2019, 4, 30), "平成31", "H", "H31/04/30"},
        EraCase{cdcAppNewest, QDate(2019, 5, 1), "令和1", "R", "R01/05/01"},
        EraCase{cdcAppNewest, QDate(1899, 12, 30), "明治32", "M", "M32/12/30"},
        EraCase{cdcAppNewest, QDate(9999, 12, 31), "令和7981", "R", "R7981/12/31"},
        EraCase{cdcDefault, QDate(2019, 5, 1), "令和1", "R", "R01/05/01"},
        EraCase{cdcSystemCalendar, QDate(2019, 5, 1), "令和1", "R", "R01/05/01"},
        EraCase{cdcAppHeisei, QDate(2019, 5, 1), "平成31", "H", "H31/05/01"},
        EraCase{cdcAppHeisei, QDate(2020, 1, 1), "平成32", "H", "H32/01/01"},
        EraCase{cdcAppDebug, QDate(2019, 4, 30), "平成31", "H", "H31/04/30"},
        EraCase{cdcAppDebug, QDate(2020, 1, 1), "改元2", "K", "K02/01/01"},
        EraCase{static_cast<TNoxCalendarType>(42), QDate(2020, 1, 1), "2020", "?", "?2020/01/01"}),
    [](const ::testing::TestParamInfo<EraCase> &p) {
        // Test names are built from the calendar name and the date, so each pair must be unique.
        return calendarName(p.param.type) + "_" + testsupport::nameOf(p.param.date);
    });

TEST(EraLookup, ATimeOfDayDoesNotMoveTheDay)
{
    const TNoxEraInfoList *list = EraListOf(cdcAppNewest);
    // Adding 0.999 of a day stays on 2019-04-30, the last Heisei day; the fraction does not round
    // up into Reiwa.
    EXPECT_EQ(FindEraByDate(list, dateValue(2019, 4, 30) + 0.999)->Letter, QStringLiteral("H"));
    // Before day 0 the day is the truncated value: -11686.5 is noon on 1868-01-01.
    EXPECT_EQ(FindEraByDate(list, -11686.5)->Letter, QStringLiteral("M"));
    // -11687 is 1867-12-31, before the first era in the list, so no era is found.
    EXPECT_EQ(FindEraByDate(list, -11687.0), nullptr);
    EXPECT_EQ(FindEraByDate(nullptr, dateValue(2019, 5, 1)), nullptr);
}

TEST(EraLookup, ListsPerCalendarType)
{
    // The second argument picks the field: 4 is era numbers, 1 full names, 2 short names and 3
    // letters. 5 is no field and gives an empty string.
    EXPECT_EQ(EraListText(EraListOf(cdcAppNewest), 4), QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(EraListText(EraListOf(cdcAppNewest), 1), u8s("明治,大正,昭和,平成,令和"));
    EXPECT_EQ(EraListText(EraListOf(cdcAppNewest), 2), u8s("明,大,昭,平,令"));
    EXPECT_EQ(EraListText(EraListOf(cdcAppNewest), 3), QStringLiteral("M,T,S,H,R"));
    // The Heisei list stops at four eras.
    EXPECT_EQ(EraListText(EraListOf(cdcAppHeisei), 3), QStringLiteral("M,T,S,H"));
    EXPECT_EQ(EraListText(EraListOf(cdcAppDebug), 1), u8s("明治,大正,昭和,平成,改元"));
    // The default and system calendar types give the very same list pointer as the newest type,
    // not an equal copy.
    EXPECT_EQ(EraListOf(cdcDefault), EraListOf(cdcAppNewest));
    EXPECT_EQ(EraListOf(cdcSystemCalendar), EraListOf(cdcAppNewest));
    EXPECT_EQ(EraListOf(static_cast<TNoxCalendarType>(-1)), nullptr);
    EXPECT_EQ(EraListText(nullptr, 1), QString());
    EXPECT_EQ(EraListText(EraListOf(cdcAppNewest), 5), QString());

    // In the Heisei calendar the last entry runs to the end of the date range. In the newest list
    // the same era closes on 2019-04-30.
    const TNoxEraInfo &heisei = EraListOf(cdcAppHeisei)->back();
    EXPECT_EQ(heisei.EndDate, dateValue(9999, 12, 31));
    EXPECT_EQ(EraListOf(cdcAppNewest)->at(3).EndDate, dateValue(2019, 4, 30));
}

struct NameCase
{
    const char *name;
    TNoxCalendarType type;
    const char *text;
    int eraNo;  // 0: none

    friend void PrintTo(const NameCase &c, std::ostream *os)
    {
        *os << c.name << ": \"" << c.text << "\" in " << calendarName(c.type) << " is era " << c.eraNo;
    }
};

class FindEraByNameTest : public ::testing::TestWithParam<NameCase> {};

// A name matches only as a whole: a letter in either case, a short name or a full name. A name
// followed by a year, or one with a leading blank, finds nothing. A letter or name missing from
// the chosen calendar gives 0.
TEST_P(FindEraByNameTest, MatchesWholeLetterShortOrFullName)
{
    const NameCase c = GetParam();
    const TNoxEraInfo *e = FindEraByName(EraListOf(c.type), u8s(c.text));
    EXPECT_EQ(e ? e->EraNo : 0, c.eraNo) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Names, FindEraByNameTest,
                         ::testing::Values(NameCase{"small_letter", cdcAppNewest, "h", 4},
                                           NameCase{"capital_letter", cdcAppNewest, "H", 4},
                                           NameCase{"short_name", cdcAppNewest, "平", 4},
                                           NameCase{"full_name", cdcAppNewest, "平成", 4},
                                           NameCase{"meiji_letter", cdcAppNewest, "m", 1},
                                           NameCase{"reiwa_name", cdcAppNewest, "令和", 5},
                                           NameCase{"debug_letter_elsewhere", cdcAppNewest, "K", 0},
                                           NameCase{"debug_letter", cdcAppDebug, "k", 5},
                                           NameCase{"reiwa_in_debug", cdcAppDebug, "令", 0},
                                           NameCase{"reiwa_in_heisei", cdcAppHeisei, "R", 0},
                                           NameCase{"name_with_year", cdcAppNewest, "平成30", 0},
                                           NameCase{"leading_blank", cdcAppNewest, " H", 0},
                                           NameCase{"empty", cdcAppNewest, "", 0}),
                         testsupport::NameOfCase());

TEST(EraLookup, FindEraByNameWithoutList)
{
    EXPECT_EQ(FindEraByName(nullptr, QStringLiteral("H")), nullptr);
}

struct PrefixCase
{
    const char *name;
    const char *text;
    int eraNo;
    const char *prefix;

    friend void PrintTo(const PrefixCase &c, std::ostream *os)
    {
        *os << c.name << ": \"" << c.text << "\" begins with era " << c.eraNo << " \"" << c.prefix << '"';
    }
};

class FindEraPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// Unlike FindEraByName, the text may go on after the era. 平成 is taken whole rather than as 平, and
// Prefix holds the matched characters in the case they were typed.
TEST_P(FindEraPrefixTest, FullNameBeforeShortNameBeforeLetter)
{
    const PrefixCase c = GetParam();
    const TNoxEraPrefixMatch m = FindEraPrefix(EraListOf(cdcAppNewest), u8s(c.text));
    EXPECT_EQ(m.Era ? m.Era->EraNo : 0, c.eraNo) << c.text;
    EXPECT_EQ(m.Prefix, u8s(c.prefix));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, FindEraPrefixTest,
                         ::testing::Values(PrefixCase{"full_name", "平成30.4.1", 4, "平成"},
                                           PrefixCase{"short_name", "平30.4.1", 4, "平"},
                                           PrefixCase{"small_letter", "h30", 4, "h"},
                                           PrefixCase{"capital_letter", "R1", 5, "R"},
                                           PrefixCase{"showa_letter", "s64", 3, "s"},
                                           PrefixCase{"name_alone", "令和", 5, "令和"},
                                           PrefixCase{"no_era", "30.4.1", 0, ""},
                                           PrefixCase{"unknown_letter", "X1", 0, ""},
                                           PrefixCase{"empty", "", 0, ""},
                                           PrefixCase{"leading_blank", " H30", 0, ""}),
                         testsupport::NameOfCase());

// A null list gives no era and an empty prefix.
TEST(EraLookup, FindEraPrefixWithoutList)
{
    const TNoxEraPrefixMatch m = FindEraPrefix(nullptr, QStringLiteral("H30"));
    EXPECT_EQ(m.Era, nullptr);
    EXPECT_TRUE(m.Prefix.isEmpty());
}

} // namespace
