/*
 * Table-driven checks for TryParseWareki, which turns typed date text into a whole-day date value
 * or refuses it. Each ParseCase gives the text, the calendar type whose era list supplies era
 * letters and decides which era a bare era year belongs to, and the expected day, where a null
 * QDate means the text must be refused. Accepted and refused cases share one test body, and
 * PrintTo gives each failing case a readable line. Two plain tests show that western dates parse
 * without any era list and that the text the date box writes for an era date reads back as the
 * same day.
 */
#include "calendar/noxdateutils.h"
#include "calendartestutil.h"

#include <gtest/gtest.h>

using namespace NoxDateUtils;

namespace {

struct ParseCase
{
    const char *name;
    const char *text;
    TNoxCalendarType type;
    QDate expected;  // null: refused
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter; the
// date is handed to a PrintTo overload for QDate.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name << ": \"" << c.text << "\" " << calendarName(c.type) << " reads as ";
    PrintTo(c.expected, os);
}

class TryParseWarekiTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TryParseWarekiTest, ReadsOrRefuses)
{
    const ParseCase c = GetParam();
    const std::optional<double> result = TryParseWareki(u8s(c.text), c.type);
    if (c.expected.isNull()) {
        // The streamed message is built only when the check fails, that is when result does hold a
        // value, so the dereference there has something to read.
        EXPECT_FALSE(result.has_value()) << "read as " << calendar::toQDate(*result).toString(Qt::ISODate).toStdString();
    } else {
        // ASSERT returns from the test on failure, so the two dereferences below never see an
        // empty result.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(calendar::toQDate(*result), c.expected);
        // The value must have no fraction, so a parsed date carries no time of day.
        EXPECT_EQ(*result, std::trunc(*result));
    }
}

// Era years count from the era's first year: Heisei 32 is 1988 + 32 = 2020 although that era ended
// in 2019, and a bare 30 under the newest list is Reiwa 30, 2018 + 30 = 2048, but Heisei 30, 2018,
// under the Heisei list. A letter ahead of a four-digit year still reads it as an era year (H2018
// gives 4006), while a bare four-digit year, or more digits with leading zeros, is western. Six
// bare digits read as era year, month and day, eight as a western date.
INSTANTIATE_TEST_SUITE_P(
    Accepted, TryParseWarekiTest,
    ::testing::Values(
        ParseCase{"reiwa1", "R1.5.1", cdcAppNewest, QDate(2019, 5, 1)},
        ParseCase{"last_day_of_heisei", "H31/4/30", cdcAppNewest, QDate(2019, 4, 30)},
        ParseCase{"dots", "H30.4.1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"small_letter_slashes", "h30/4/1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"full_name_dashes", "平成30-4-1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"short_name_blanks", "平30 4 1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"last_day_of_showa", "S64.1.7", cdcAppNewest, QDate(1989, 1, 7)},
        ParseCase{"first_day_of_meiji", "m1/1/1", cdcAppNewest, QDate(1868, 1, 1)},
        ParseCase{"beyond_the_era", "H32.1.1", cdcAppNewest, QDate(2020, 1, 1)},      // not held to the era's span
        ParseCase{"no_era_newest", "30/4/1", cdcAppNewest, QDate(2048, 4, 1)},       // era year of the newest era
        ParseCase{"no_era_heisei_list", "30/4/1", cdcAppHeisei, QDate(2018, 4, 1)},
        ParseCase{"no_era_system", "30/4/1", cdcSystemCalendar, QDate(2048, 4, 1)},
        ParseCase{"no_era_default", "30/4/1", cdcDefault, QDate(2048, 4, 1)},
        ParseCase{"three_digit_era_year", "999/1/1", cdcAppNewest, QDate(3017, 1, 1)},
        ParseCase{"western", "2018/4/1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"western_year_1000", "1000/1/1", cdcAppNewest, QDate(1000, 1, 1)},
        ParseCase{"era_with_four_digits", "H2018/4/1", cdcAppNewest, QDate(4006, 4, 1)},
        ParseCase{"six_digits", "300401", cdcAppNewest, QDate(2048, 4, 1)},
        ParseCase{"six_digits_after_letter", "H300401", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"eight_digits", "20180401", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"trailing_letters", "2018/4/1xyz", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"trailing_kanji", "2018/4/1日", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"half_width_kana_separators", "2018ｱ4ｱ1", cdcAppNewest, QDate(2018, 4, 1)},     // half-width kana is one byte
        ParseCase{"blanks_around", " \t2018/04/01\r\n", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"debug_era", "k2.1.1", cdcAppDebug, QDate(2020, 1, 1)},
        ParseCase{"leading_zeros", "0002018/4/1", cdcAppNewest, QDate(2018, 4, 1)}),
    testsupport::NameOfCase());

// Only ASCII slashes, dots, dashes and blanks separate parts: 年, 月 and full-width slashes are
// refused, though trailing text after a whole date is ignored. Every part must be a real, non-zero
// value, and the result must stay within year 9999, so Reiwa 9999, which would be year 12017, is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Refused, TryParseWarekiTest,
    ::testing::Values(
        ParseCase{"empty", "", cdcAppNewest, QDate()},
        ParseCase{"blanks", "   ", cdcAppNewest, QDate()},
        ParseCase{"letter_alone", "H", cdcAppNewest, QDate()},
        ParseCase{"kanji_separators", "平成30年4月1日", cdcAppNewest, QDate()},
        ParseCase{"full_width_slashes", "2018／4／1", cdcAppNewest, QDate()},
        ParseCase{"double_separator", "2018//4/1", cdcAppNewest, QDate()},
        ParseCase{"month_13", "2018/13/1", cdcAppNewest, QDate()},
        ParseCase{"month_13_dots", "2018.13.01", cdcAppNewest, QDate()},
        ParseCase{"no_29_february", "2018/2/29", cdcAppNewest, QDate()},
        ParseCase{"day_0", "2018/4/0", cdcAppNewest, QDate()},
        ParseCase{"no_day", "2018/4", cdcAppNewest, QDate()},
        ParseCase{"empty_day", "2018/4/", cdcAppNewest, QDate()},
        ParseCase{"leading_separator", "/2018/4/1", cdcAppNewest, QDate()},
        ParseCase{"eight_digits_after_letter", "H20180401", cdcAppNewest, QDate()},
        ParseCase{"seven_digits", "1234567", cdcAppNewest, QDate()},
        ParseCase{"five_digits", "12345", cdcAppNewest, QDate()},
        ParseCase{"six_digits_month_13", "301301", cdcAppNewest, QDate()},
        ParseCase{"number_too_big", "2018/4/65536", cdcAppNewest, QDate()},
        ParseCase{"twenty_digit_year", "99999999999999999999/1/1", cdcAppNewest, QDate()},
        ParseCase{"beyond_9999", "R9999/1/1", cdcAppNewest, QDate()},               // beyond the year 9999
        ParseCase{"all_zero", "0/0/0", cdcAppNewest, QDate()},
        ParseCase{"unknown_letter", "X30.4.1", cdcAppNewest, QDate()},
        ParseCase{"reiwa_in_heisei_list", "R1.5.1", cdcAppHeisei, QDate()},                  // no 令和 in that list
        ParseCase{"era_year_without_list", "30/4/1", static_cast<TNoxCalendarType>(77), QDate()},
        ParseCase{"six_digits_without_list", "300401", static_cast<TNoxCalendarType>(77), QDate()}),
    testsupport::NameOfCase());

// A calendar type with no era list still accepts a western date, compared here against dateValue
// rather than a QDate.
TEST(TryParseWareki, WesternDateNeedsNoEraList)
{
    const std::optional<double> r = TryParseWareki(QStringLiteral("2018/4/1"), static_cast<TNoxCalendarType>(77));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, dateValue(2018, 4, 1));
}

TEST(TryParseWareki, ReadsWhatTheDateBoxWrites)
{
    // Every era date the date box shows must read back as the same day.
    const TNoxEraInfoList *list = EraListOf(cdcAppNewest);
    // The days sit on era changes and include a leap day, where reading back is most likely to
    // slip by a day or an era.
    for (const QDate day : {QDate(1868, 1, 1), QDate(1912, 7, 30), QDate(1926, 12, 25), QDate(1989, 1, 7),
                            QDate(1989, 1, 8), QDate(2019, 4, 30), QDate(2019, 5, 1), QDate(2024, 2, 29)}) {
        const double v = calendar::toDateValue(day);
        // The era letter is prefixed to the era-year text the format produces, the same way the
        // date box shows it.
        const QString shown = EraLetterOf(cdcAppNewest, v) + FormatWareki(QStringLiteral("ee/mm/dd"), cdcAppNewest, v);
        const std::optional<double> back = TryParseWareki(shown, cdcAppNewest);
        ASSERT_TRUE(back.has_value()) << shown.toStdString();
        EXPECT_EQ(*back, v) << shown.toStdString();
        // Each sample day must also fall within an era of the newest list, so the round trip goes
        // through an era year and not a western one.
        EXPECT_NE(FindEraByDate(list, v), nullptr);
    }
}

} // namespace
