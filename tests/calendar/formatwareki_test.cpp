/*
 * Checks FormatWareki, which writes a day count through a pattern of tokens. The tokens cover era,
 * year, month, day, weekday, time and am/pm, and quoted text and all other characters are copied
 * unchanged. Three parameterised tables cover era tokens across calendar types, date tokens and
 * time tokens. The last two tests cover invalid dates and the cap on output length, measured in
 * code page 932 bytes.
 */
#include "calendar/noxdateutils.h"
#include "calendartestutil.h"
#include "fb/cp932.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace NoxDateUtils;

namespace {

// Builds the day count of a date and time, so that patterns with time tokens have a known time to
// write.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return calendar::toDateValue(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

struct PatternCase
{
    const char *name;
    const char *pattern;
    TNoxCalendarType type;
    double date;
    const char *expected;
};

// This free PrintTo sits in the same namespace as PatternCase, so gtest finds it by argument
// lookup.
void PrintTo(const PatternCase &c, std::ostream *os)
{
    *os << c.name << ": \"" << c.pattern << "\" " << calendarName(c.type) << ' '
        << calendar::toQDateTime(c.date).toString(Qt::ISODateWithMs).toStdString() << " gives \"" << c.expected << '"';
}

class FormatWarekiTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FormatWarekiTest, WritesThePattern)
{
    const PatternCase c = GetParam();
    EXPECT_EQ(FormatWareki(u8s(c.pattern), c.type, c.date), u8s(c.expected));
}

// 2018-04-01 was a Sunday.
const double Apr2018 = at(2018, 4, 1, 9, 5, 3, 7);
// At 21:30 the 24-hour and am/pm forms differ: h gives 21, but h with am/pm gives 9.
const double Apr2018Evening = at(2018, 4, 1, 21, 30);
const double Reiwa1 = at(2019, 5, 1);

// Apr2018 is 09:05:03.007. In the app calendars g gives the short name, gg and ggg the full name,
// four g the letter, and five or more the full name again; the system calendar gives the full name
// for four g. e has no padding, while ee and eee pad to two and three digits, except in the system
// calendar, which stops at two. Day 0 is 1899-12-30, Meiji 32. Before Meiji the era tokens write
// nothing, though e still writes the Western year.
INSTANTIATE_TEST_SUITE_P(
    EraTokens, FormatWarekiTest,
    ::testing::Values(
        PatternCase{"long_date_system", "ggge年m月d日", cdcSystemCalendar, Apr2018, "平成30年4月1日"},
        PatternCase{"long_date_newest", "ggge年m月d日", cdcAppNewest, Apr2018, "平成30年4月1日"},
        PatternCase{"gg_system", "gg", cdcSystemCalendar, Apr2018, "平成"},
        PatternCase{"e_system", "e", cdcSystemCalendar, Apr2018, "30"},
        PatternCase{"ggg_space_e_system", "ggg e", cdcSystemCalendar, Apr2018, "平成 30"},
        PatternCase{"in_brackets_system", "(ggge年m月)", cdcSystemCalendar, at(2018, 1, 1), "(平成30年1月)"},
        PatternCase{"g_short_name", "g", cdcAppNewest, Apr2018, "平"},
        PatternCase{"gg_name", "gg", cdcAppNewest, Apr2018, "平成"},
        PatternCase{"ggg_name", "ggg", cdcAppNewest, Apr2018, "平成"},
        PatternCase{"gggg_letter", "gggg", cdcAppNewest, Apr2018, "H"},
        PatternCase{"five_g_name", "ggggg", cdcAppNewest, Apr2018, "平成"},
        PatternCase{"capital_gggg", "GGGG", cdcAppNewest, Apr2018, "H"},
        PatternCase{"capital_g_then_g", "Gg", cdcAppNewest, Apr2018, "平平"},  // different characters: two tokens
        PatternCase{"gggg_system", "gggg", cdcSystemCalendar, Apr2018, "平成"},
        PatternCase{"g_system", "g", cdcSystemCalendar, Apr2018, "平"},
        PatternCase{"gggg_default", "gggg", cdcDefault, Reiwa1, "R"},
        PatternCase{"e_reiwa1", "e", cdcAppNewest, Reiwa1, "1"},
        PatternCase{"ee_reiwa1", "ee", cdcAppNewest, Reiwa1, "01"},
        PatternCase{"eee_reiwa1", "eee", cdcAppNewest, Reiwa1, "001"},
        PatternCase{"ee_system", "ee", cdcSystemCalendar, Reiwa1, "01"},
        PatternCase{"eee_system", "eee", cdcSystemCalendar, Reiwa1, "01"},
        PatternCase{"heisei_32", "gge", cdcAppHeisei, at(2020, 1, 1), "平成32"},
        PatternCase{"debug_era", "gggge", cdcAppDebug, at(2020, 1, 1), "K2"},
        PatternCase{"day_zero", "gge", cdcAppNewest, 0, "明治32"},
        PatternCase{"g_before_meiji", "[g]", cdcAppNewest, at(1867, 12, 31), "[]"},
        PatternCase{"gggg_before_meiji", "[gggg]", cdcAppNewest, at(1867, 12, 31), "[]"},
        PatternCase{"year_before_meiji_system", "ggge", cdcSystemCalendar, at(1867, 12, 31), "1867"},
        PatternCase{"unknown_calendar", "ggge", static_cast<TNoxCalendarType>(9), Apr2018, "2018"}),
    testsupport::NameOfCase());

// y and yy give two digits, yyy and longer four, and capital letters act as small ones. mmm, mmmm,
// ddd, dddd, aaa and aaaa give Japanese month and weekday names. ddddd gives the short date, and
// six or more d the long date. Quoted text is copied without its quotes, and an unclosed quote
// runs to the end. Full-width and half-width characters are never tokens.
INSTANTIATE_TEST_SUITE_P(
    DateTokens, FormatWarekiTest,
    ::testing::Values(
        PatternCase{"y", "y", cdcAppNewest, Apr2018, "18"},
        PatternCase{"yy", "yy", cdcAppNewest, at(2005, 1, 2), "05"},
        PatternCase{"yyy", "yyy", cdcAppNewest, Apr2018, "2018"},
        PatternCase{"yyyy_year5", "yyyy", cdcAppNewest, at(5, 3, 4), "0005"},
        PatternCase{"yy_year5", "yy", cdcAppNewest, at(5, 3, 4), "05"},
        PatternCase{"capitals", "YYYY/MM/DD", cdcAppNewest, Apr2018, "2018/04/01"},
        PatternCase{"months", "m.mm.mmm.mmmm", cdcAppNewest, Apr2018, "4.04.4月.4月"},
        PatternCase{"days", "d.dd", cdcAppNewest, Apr2018, "1.01"},
        PatternCase{"ddd_weekday", "ddd", cdcAppNewest, Apr2018, "日"},
        PatternCase{"dddd_weekday", "dddd", cdcAppNewest, at(2018, 4, 7), "土曜日"},
        PatternCase{"ddddd_short_date", "ddddd", cdcAppNewest, Apr2018, "2018/04/01"},
        PatternCase{"dddddd_long_date", "dddddd", cdcAppNewest, Apr2018, "2018年4月1日"},
        PatternCase{"seven_d_long_date", "ddddddd", cdcAppNewest, Apr2018, "2018年4月1日"},
        PatternCase{"aaa_aaaa_weekday", "aaa aaaa", cdcAppNewest, at(2018, 4, 2), "月 月曜日"},
        PatternCase{"single_quotes", "'yyyy'yyyy", cdcAppNewest, Apr2018, "yyyy2018"},
        PatternCase{"double_quotes", "\"m\"m", cdcAppNewest, Apr2018, "m4"},
        PatternCase{"apostrophe_in_double_quotes", "\"it's\"", cdcAppNewest, Apr2018, "it's"},
        PatternCase{"unclosed_quote", "'unclosed d", cdcAppNewest, Apr2018, "unclosed d"},
        PatternCase{"full_width_g", "ｇｇ年度", cdcAppNewest, Apr2018, "ｇｇ年度"},
        PatternCase{"other_characters", "x-q!b", cdcAppNewest, Apr2018, "x-q!b"},
        PatternCase{"half_width_kana", "ｶﾞ", cdcAppNewest, Apr2018, "ｶﾞ"}),
    testsupport::NameOfCase());

// After h or hh, m means minutes (hhmm gives 0905), but mm before any hour is the month. z writes
// milliseconds without padding, and zzz or longer pads to three. am/pm keeps the case of the
// pattern and switches h to 12-hour time, so 00:10 is 12 AM. A lone a is plain text. c and an
// empty pattern write the date, and the time too unless it is exactly midnight.
INSTANTIATE_TEST_SUITE_P(
    TimeTokens, FormatWarekiTest,
    ::testing::Values(
        PatternCase{"h_mm_ss", "h:mm:ss", cdcAppNewest, Apr2018, "9:05:03"},
        PatternCase{"hh_nn_s", "hh:nn:s", cdcAppNewest, Apr2018, "09:05:3"},
        PatternCase{"hhmm_minutes", "hhmm", cdcAppNewest, Apr2018, "0905"},
        PatternCase{"mm_before_hh_is_month", "mm hh", cdcAppNewest, Apr2018, "04 09"},
        PatternCase{"hhh_mmm", "hhh:mmm", cdcAppNewest, Apr2018, "09:05"},
        PatternCase{"milliseconds", "z zzz zzzz", cdcAppNewest, Apr2018, "7 007 007"},
        PatternCase{"t_tt", "t|tt", cdcAppNewest, Apr2018, "9:05|9:05:03"},
        PatternCase{"h_24", "h", cdcAppNewest, Apr2018Evening, "21"},
        PatternCase{"am_pm_small", "h:nn am/pm", cdcAppNewest, Apr2018Evening, "9:30 pm"},
        PatternCase{"am_pm_capital", "hh AM/PM", cdcAppNewest, Apr2018, "09 AM"},
        PatternCase{"a_p", "h a/p", cdcAppNewest, Apr2018Evening, "9 p"},
        PatternCase{"ampm_after", "h:nn ampm", cdcAppNewest, Apr2018Evening, "9:30 午後"},
        PatternCase{"ampm_before", "ampm h", cdcAppNewest, Apr2018, "午前 9"},
        PatternCase{"midnight_12_am", "h AM/PM", cdcAppNewest, at(2018, 4, 1, 0, 10), "12 AM"},
        PatternCase{"quoted_am_pm", "h 'am/pm'", cdcAppNewest, Apr2018Evening, "21 am/pm"},
        PatternCase{"lone_a", "h a", cdcAppNewest, Apr2018Evening, "21 a"},
        PatternCase{"c_with_time", "c", cdcAppNewest, Apr2018, "2018/04/01 9:05:03"},
        PatternCase{"c_at_midnight", "c", cdcAppNewest, at(2018, 4, 1), "2018/04/01"},
        PatternCase{"empty_with_time", "", cdcAppNewest, Apr2018Evening, "2018/04/01 21:30:00"},
        PatternCase{"empty_at_midnight", "", cdcAppNewest, at(2018, 4, 1), "2018/04/01"}),
    testsupport::NameOfCase());

TEST(FormatWareki, OutOfRangeDateGivesEmptyText)
{
    // 3e6 lies past 9999-12-31 (2958465), so, as with NaN, there is no date to format.
    EXPECT_EQ(FormatWareki(QStringLiteral("yyyy"), cdcAppNewest, 3e6), QString());
    EXPECT_EQ(FormatWareki(QStringLiteral("yyyy"), cdcAppNewest, std::numeric_limits<double>::quiet_NaN()),
              QString());
}

// 年 takes two bytes in code page 932, so 128 of them fill exactly 256 bytes.
TEST(FormatWareki, OutputStopsAt256ShiftJisBytes)
{
    const double d = dateValue(2018, 4, 1);
    const QString nen = u8s("年");

    const QString allWide = FormatWareki(nen.repeated(200), cdcAppNewest, d);
    EXPECT_EQ(allWide, nen.repeated(128));
    EXPECT_EQ(fb::cp932Length(allWide), 256);

    // One single-byte character first: the 128th wide character would straddle the limit and
    // is dropped whole, with everything after it.
    const QString odd = FormatWareki(QStringLiteral("x") + nen.repeated(200) + QStringLiteral("y"),
                                     cdcAppNewest, d);
    // 1 + 127 × 2 = 255 bytes. The next 年 would need 257, and the trailing y is dropped along with
    // it.
    EXPECT_EQ(odd, QStringLiteral("x") + nen.repeated(127));
    EXPECT_EQ(fb::cp932Length(odd), 255);

    // Token output is cut at the same limit.
    const QString tokens = FormatWareki(nen.repeated(127) + QStringLiteral("ggg"), cdcAppNewest, d);
    // 127 × 2 = 254 bytes leaves room for only one two-byte character of the full era name.
    EXPECT_EQ(tokens, nen.repeated(127) + u8s("平"));

    // The opening quote never closes, so all 300 x are literal text, and 256 single-byte
    // characters fill the cap.
    const QString ascii = FormatWareki(QStringLiteral("'") + QString(300, QLatin1Char('x')), cdcAppNewest, d);
    EXPECT_EQ(ascii, QString(256, QLatin1Char('x')));

    // A run of e tokens writing Heisei 30 is also cut at 256 bytes.
    const QString longEra = FormatWareki(QString(300, QLatin1Char('e')), cdcAppNewest, d);
    EXPECT_EQ(fb::cp932Length(longEra), 256);
    EXPECT_TRUE(longEra.endsWith(QStringLiteral("030")));
}

} // namespace
