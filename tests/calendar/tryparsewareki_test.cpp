#include "calendar/noxdateutils.h"
#include "calendartestutil.h"

#include <gtest/gtest.h>

using namespace NoxDateUtils;

namespace {

struct ParseCase
{
    const char *text;
    TNoxCalendarType type;
    QDate expected;  // null: refused
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << '"' << c.text << "\" type " << int(c.type);
}

class TryParseWarekiTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TryParseWarekiTest, ReadsOrRefuses)
{
    const ParseCase c = GetParam();
    const std::optional<double> result = TryParseWareki(u8s(c.text), c.type);
    if (c.expected.isNull()) {
        EXPECT_FALSE(result.has_value()) << "read as " << calendar::toQDate(*result).toString(Qt::ISODate).toStdString();
    } else {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(calendar::toQDate(*result), c.expected);
        EXPECT_EQ(*result, std::trunc(*result));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, TryParseWarekiTest,
    ::testing::Values(
        ParseCase{"R1.5.1", cdcAppNewest, QDate(2019, 5, 1)},
        ParseCase{"H31/4/30", cdcAppNewest, QDate(2019, 4, 30)},
        ParseCase{"H30.4.1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"h30/4/1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"平成30-4-1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"平30 4 1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"S64.1.7", cdcAppNewest, QDate(1989, 1, 7)},
        ParseCase{"m1/1/1", cdcAppNewest, QDate(1868, 1, 1)},
        ParseCase{"H32.1.1", cdcAppNewest, QDate(2020, 1, 1)},      // not held to the era's span
        ParseCase{"30/4/1", cdcAppNewest, QDate(2048, 4, 1)},       // era year of the newest era
        ParseCase{"30/4/1", cdcAppHeisei, QDate(2018, 4, 1)},
        ParseCase{"30/4/1", cdcSystemCalendar, QDate(2048, 4, 1)},
        ParseCase{"30/4/1", cdcDefault, QDate(2048, 4, 1)},
        ParseCase{"999/1/1", cdcAppNewest, QDate(3017, 1, 1)},
        ParseCase{"2018/4/1", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"1000/1/1", cdcAppNewest, QDate(1000, 1, 1)},
        ParseCase{"H2018/4/1", cdcAppNewest, QDate(4006, 4, 1)},
        ParseCase{"300401", cdcAppNewest, QDate(2048, 4, 1)},
        ParseCase{"H300401", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"20180401", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"2018/4/1xyz", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"2018/4/1日", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"2018ｱ4ｱ1", cdcAppNewest, QDate(2018, 4, 1)},     // half-width kana is one byte
        ParseCase{" \t2018/04/01\r\n", cdcAppNewest, QDate(2018, 4, 1)},
        ParseCase{"k2.1.1", cdcAppDebug, QDate(2020, 1, 1)},
        ParseCase{"0002018/4/1", cdcAppNewest, QDate(2018, 4, 1)}));

INSTANTIATE_TEST_SUITE_P(
    Refused, TryParseWarekiTest,
    ::testing::Values(
        ParseCase{"", cdcAppNewest, QDate()},
        ParseCase{"   ", cdcAppNewest, QDate()},
        ParseCase{"H", cdcAppNewest, QDate()},
        ParseCase{"平成30年4月1日", cdcAppNewest, QDate()},
        ParseCase{"2018／4／1", cdcAppNewest, QDate()},
        ParseCase{"2018//4/1", cdcAppNewest, QDate()},
        ParseCase{"2018/13/1", cdcAppNewest, QDate()},
        ParseCase{"2018.13.01", cdcAppNewest, QDate()},
        ParseCase{"2018/2/29", cdcAppNewest, QDate()},
        ParseCase{"2018/4/0", cdcAppNewest, QDate()},
        ParseCase{"2018/4", cdcAppNewest, QDate()},
        ParseCase{"2018/4/", cdcAppNewest, QDate()},
        ParseCase{"/2018/4/1", cdcAppNewest, QDate()},
        ParseCase{"H20180401", cdcAppNewest, QDate()},
        ParseCase{"1234567", cdcAppNewest, QDate()},
        ParseCase{"12345", cdcAppNewest, QDate()},
        ParseCase{"301301", cdcAppNewest, QDate()},
        ParseCase{"2018/4/65536", cdcAppNewest, QDate()},
        ParseCase{"99999999999999999999/1/1", cdcAppNewest, QDate()},
        ParseCase{"R9999/1/1", cdcAppNewest, QDate()},               // beyond the year 9999
        ParseCase{"0/0/0", cdcAppNewest, QDate()},
        ParseCase{"X30.4.1", cdcAppNewest, QDate()},
        ParseCase{"R1.5.1", cdcAppHeisei, QDate()},                  // no 令和 in that list
        ParseCase{"30/4/1", static_cast<TNoxCalendarType>(77), QDate()},
        ParseCase{"300401", static_cast<TNoxCalendarType>(77), QDate()}));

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
    for (const QDate day : {QDate(1868, 1, 1), QDate(1912, 7, 30), QDate(1926, 12, 25), QDate(1989, 1, 7),
                            QDate(1989, 1, 8), QDate(2019, 4, 30), QDate(2019, 5, 1), QDate(2024, 2, 29)}) {
        const double v = calendar::toDateValue(day);
        const QString shown = EraLetterOf(cdcAppNewest, v) + FormatWareki(QStringLiteral("ee/mm/dd"), cdcAppNewest, v);
        const std::optional<double> back = TryParseWareki(shown, cdcAppNewest);
        ASSERT_TRUE(back.has_value()) << shown.toStdString();
        EXPECT_EQ(*back, v) << shown.toStdString();
        EXPECT_NE(FindEraByDate(list, v), nullptr);
    }
}

} // namespace
