#include "calendar/noxdateutils.h"
#include "calendartestutil.h"
#include "fb/cp932.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace NoxDateUtils;

namespace {

double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return calendar::toDateValue(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

struct PatternCase
{
    const char *pattern;
    TNoxCalendarType type;
    double date;
    const char *expected;
};

void PrintTo(const PatternCase &c, std::ostream *os)
{
    *os << "pattern \"" << c.pattern << "\" type " << int(c.type) << " date " << c.date;
}

class FormatWarekiTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FormatWarekiTest, WritesThePattern)
{
    const PatternCase c = GetParam();
    EXPECT_EQ(FormatWareki(u8s(c.pattern), c.type, c.date), u8s(c.expected));
}

// 2018-04-01 was a Sunday.
const double Apr2018 = at(2018, 4, 1, 9, 5, 3, 7);
const double Apr2018Evening = at(2018, 4, 1, 21, 30);
const double Reiwa1 = at(2019, 5, 1);

INSTANTIATE_TEST_SUITE_P(
    EraTokens, FormatWarekiTest,
    ::testing::Values(
        PatternCase{"ggge年m月d日", cdcSystemCalendar, Apr2018, "平成30年4月1日"},
        PatternCase{"ggge年m月d日", cdcAppNewest, Apr2018, "平成30年4月1日"},
        PatternCase{"gg", cdcSystemCalendar, Apr2018, "平成"},
        PatternCase{"e", cdcSystemCalendar, Apr2018, "30"},
        PatternCase{"ggg e", cdcSystemCalendar, Apr2018, "平成 30"},
        PatternCase{"(ggge年m月)", cdcSystemCalendar, at(2018, 1, 1), "(平成30年1月)"},
        PatternCase{"g", cdcAppNewest, Apr2018, "平"},
        PatternCase{"gg", cdcAppNewest, Apr2018, "平成"},
        PatternCase{"ggg", cdcAppNewest, Apr2018, "平成"},
        PatternCase{"gggg", cdcAppNewest, Apr2018, "H"},
        PatternCase{"ggggg", cdcAppNewest, Apr2018, "平成"},
        PatternCase{"GGGG", cdcAppNewest, Apr2018, "H"},
        PatternCase{"Gg", cdcAppNewest, Apr2018, "平平"},  // different characters: two tokens
        PatternCase{"gggg", cdcSystemCalendar, Apr2018, "平成"},
        PatternCase{"g", cdcSystemCalendar, Apr2018, "平"},
        PatternCase{"gggg", cdcDefault, Reiwa1, "R"},
        PatternCase{"e", cdcAppNewest, Reiwa1, "1"},
        PatternCase{"ee", cdcAppNewest, Reiwa1, "01"},
        PatternCase{"eee", cdcAppNewest, Reiwa1, "001"},
        PatternCase{"ee", cdcSystemCalendar, Reiwa1, "01"},
        PatternCase{"eee", cdcSystemCalendar, Reiwa1, "01"},
        PatternCase{"gge", cdcAppHeisei, at(2020, 1, 1), "平成32"},
        PatternCase{"gggge", cdcAppDebug, at(2020, 1, 1), "K2"},
        PatternCase{"gge", cdcAppNewest, 0, "明治32"},
        PatternCase{"[g]", cdcAppNewest, at(1867, 12, 31), "[]"},
        PatternCase{"[gggg]", cdcAppNewest, at(1867, 12, 31), "[]"},
        PatternCase{"ggge", cdcSystemCalendar, at(1867, 12, 31), "1867"},
        PatternCase{"ggge", static_cast<TNoxCalendarType>(9), Apr2018, "2018"}));

INSTANTIATE_TEST_SUITE_P(
    DateTokens, FormatWarekiTest,
    ::testing::Values(
        PatternCase{"y", cdcAppNewest, Apr2018, "18"},
        PatternCase{"yy", cdcAppNewest, at(2005, 1, 2), "05"},
        PatternCase{"yyy", cdcAppNewest, Apr2018, "2018"},
        PatternCase{"yyyy", cdcAppNewest, at(5, 3, 4), "0005"},
        PatternCase{"yy", cdcAppNewest, at(5, 3, 4), "05"},
        PatternCase{"YYYY/MM/DD", cdcAppNewest, Apr2018, "2018/04/01"},
        PatternCase{"m.mm.mmm.mmmm", cdcAppNewest, Apr2018, "4.04.4月.4月"},
        PatternCase{"d.dd", cdcAppNewest, Apr2018, "1.01"},
        PatternCase{"ddd", cdcAppNewest, Apr2018, "日"},
        PatternCase{"dddd", cdcAppNewest, at(2018, 4, 7), "土曜日"},
        PatternCase{"ddddd", cdcAppNewest, Apr2018, "2018/04/01"},
        PatternCase{"dddddd", cdcAppNewest, Apr2018, "2018年4月1日"},
        PatternCase{"ddddddd", cdcAppNewest, Apr2018, "2018年4月1日"},
        PatternCase{"aaa aaaa", cdcAppNewest, at(2018, 4, 2), "月 月曜日"},
        PatternCase{"'yyyy'yyyy", cdcAppNewest, Apr2018, "yyyy2018"},
        PatternCase{"\"m\"m", cdcAppNewest, Apr2018, "m4"},
        PatternCase{"\"it's\"", cdcAppNewest, Apr2018, "it's"},
        PatternCase{"'unclosed d", cdcAppNewest, Apr2018, "unclosed d"},
        PatternCase{"ｇｇ年度", cdcAppNewest, Apr2018, "ｇｇ年度"},
        PatternCase{"x-q!b", cdcAppNewest, Apr2018, "x-q!b"},
        PatternCase{"ｶﾞ", cdcAppNewest, Apr2018, "ｶﾞ"}));

INSTANTIATE_TEST_SUITE_P(
    TimeTokens, FormatWarekiTest,
    ::testing::Values(
        PatternCase{"h:mm:ss", cdcAppNewest, Apr2018, "9:05:03"},
        PatternCase{"hh:nn:s", cdcAppNewest, Apr2018, "09:05:3"},
        PatternCase{"hhmm", cdcAppNewest, Apr2018, "0905"},
        PatternCase{"mm hh", cdcAppNewest, Apr2018, "04 09"},
        PatternCase{"hhh:mmm", cdcAppNewest, Apr2018, "09:05"},
        PatternCase{"z zzz zzzz", cdcAppNewest, Apr2018, "7 007 007"},
        PatternCase{"t|tt", cdcAppNewest, Apr2018, "9:05|9:05:03"},
        PatternCase{"h", cdcAppNewest, Apr2018Evening, "21"},
        PatternCase{"h:nn am/pm", cdcAppNewest, Apr2018Evening, "9:30 pm"},
        PatternCase{"hh AM/PM", cdcAppNewest, Apr2018, "09 AM"},
        PatternCase{"h a/p", cdcAppNewest, Apr2018Evening, "9 p"},
        PatternCase{"h:nn ampm", cdcAppNewest, Apr2018Evening, "9:30 午後"},
        PatternCase{"ampm h", cdcAppNewest, Apr2018, "午前 9"},
        PatternCase{"h AM/PM", cdcAppNewest, at(2018, 4, 1, 0, 10), "12 AM"},
        PatternCase{"h 'am/pm'", cdcAppNewest, Apr2018Evening, "21 am/pm"},
        PatternCase{"h a", cdcAppNewest, Apr2018Evening, "21 a"},
        PatternCase{"c", cdcAppNewest, Apr2018, "2018/04/01 9:05:03"},
        PatternCase{"c", cdcAppNewest, at(2018, 4, 1), "2018/04/01"},
        PatternCase{"", cdcAppNewest, Apr2018Evening, "2018/04/01 21:30:00"},
        PatternCase{"", cdcAppNewest, at(2018, 4, 1), "2018/04/01"}));

TEST(FormatWareki, OutOfRangeDateGivesEmptyText)
{
    EXPECT_EQ(FormatWareki(QStringLiteral("yyyy"), cdcAppNewest, 3e6), QString());
    EXPECT_EQ(FormatWareki(QStringLiteral("yyyy"), cdcAppNewest, std::numeric_limits<double>::quiet_NaN()),
              QString());
}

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
    EXPECT_EQ(odd, QStringLiteral("x") + nen.repeated(127));
    EXPECT_EQ(fb::cp932Length(odd), 255);

    // Token output is cut at the same limit.
    const QString tokens = FormatWareki(nen.repeated(127) + QStringLiteral("ggg"), cdcAppNewest, d);
    EXPECT_EQ(tokens, nen.repeated(127) + u8s("平"));

    const QString ascii = FormatWareki(QStringLiteral("'") + QString(300, QLatin1Char('x')), cdcAppNewest, d);
    EXPECT_EQ(ascii, QString(256, QLatin1Char('x')));

    const QString longEra = FormatWareki(QString(300, QLatin1Char('e')), cdcAppNewest, d);
    EXPECT_EQ(fb::cp932Length(longEra), 256);
    EXPECT_TRUE(longEra.endsWith(QStringLiteral("030")));
}

} // namespace
