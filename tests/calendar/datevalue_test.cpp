/*
 * Checks the conversion between calendar dates and a floating day count, where the whole part is
 * the day and the fraction is the time of day. It also checks the month-length helper and the
 * testable clock. Known days run both ways through one parameterised test. The remaining tests pin
 * time fractions, negative values, the edges of the valid range and invalid input. The clock test
 * sets a fixed today and must release it, because that setting is shared by every later test.
 */
#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "printing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace calendar;

namespace {

struct DayCase
{
    QDate date;
    double value;

    // gtest finds this PrintTo by argument lookup, so a failing case shows its date and number
    // instead of raw bytes.
    friend void PrintTo(const DayCase &c, std::ostream *os)
    {
        PrintTo(c.date, os);
        *os << " is day " << c.value;
    }
};

class DayCountTest : public ::testing::TestWithParam<DayCase> {};

// Each case must hold in both directions, so a day count that maps to a date but not back fails
// here.
TEST_P(DayCountTest, ConvertsBothWays)
{
    const DayCase c = GetParam();
    EXPECT_EQ(toDateValue(c.date), c.value) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(toQDate(c.value), c.date);
}

// Day numbers as the spreadsheet/Delphi day count has them.
INSTANTIATE_TEST_SUITE_P(KnownDays, DayCountTest,
                         ::testing::Values(DayCase{QDate(1899, 12, 30), 0},
                                           DayCase{QDate(1899, 12, 31), 1},
                                           DayCase{QDate(1900, 3, 1), 61},
                                           DayCase{QDate(1899, 12, 29), -1},
                                           DayCase{QDate(1868, 1, 1), -11686},
                                           DayCase{QDate(2000, 1, 1), 36526},
                                           DayCase{QDate(2018, 4, 1), 43191},
                                           DayCase{QDate(1, 1, 1), -693593},
                                           DayCase{QDate(9999, 12, 31), 2958465}),
                         [](const ::testing::TestParamInfo<DayCase> &p) { return "d" + testsupport::nameOf(p.param.date); });

TEST(DateValue, TimeOfDayIsTheFraction)
{
    const QDateTime noonAndAQuarter(QDate(2018, 4, 1), QTime(12, 15));
    const double v = toDateValue(noonAndAQuarter);
    // 12:15 is 735 minutes, so the value is 43191 + 735/1440, about 43191.5104.
    EXPECT_DOUBLE_EQ(v, 43191.0 + (12 * 60 + 15) / 1440.0);
    EXPECT_EQ(toQDate(v), QDate(2018, 4, 1));
    EXPECT_EQ(toQTime(v), QTime(12, 15));
    EXPECT_EQ(toQDateTime(v), noonAndAQuarter);
}

TEST(DateValue, BeforeDayZeroTheDayIsTruncatedAndTheTimeIsTheMagnitude)
{
    // -1.25 truncates toward zero to day -1, which is 1899-12-29. The 0.25 is read as a positive
    // fraction, 06:00, not as a step back from midnight.
    EXPECT_EQ(toQDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(toQTime(-1.25), QTime(6, 0));
    const QDateTime t(QDate(1868, 1, 1), QTime(18, 0));
    // 1868-01-01 is day -11686 and 18:00 is 0.75, which is subtracted to give -11686.75.
    EXPECT_DOUBLE_EQ(toDateValue(t), -11686.75);
    EXPECT_EQ(toQDateTime(-11686.75), t);
}

TEST(DateValue, AlmostMidnightStaysOnItsDay)
{
    // 1e-10 of a day is under a millisecond, so the time stops at 23:59:59.999 rather than rolling
    // into the next day.
    const double v = 43191.0 + 0.9999999999;
    EXPECT_EQ(toQDate(v), QDate(2018, 4, 1));
    EXPECT_EQ(toQTime(v), QTime(23, 59, 59, 999));
}

TEST(DateValue, NoDateAndOutOfRange)
{
    // NoDate is what toDateValue gives for a null date. toQDate still maps 0 to 1899-12-30, and
    // only toQDateOrNull treats 0 as no date.
    EXPECT_EQ(toDateValue(QDate()), NoDate);
    EXPECT_EQ(toDateValue(QDateTime()), NoDate);
    EXPECT_EQ(toQDate(0), QDate(1899, 12, 30));
    EXPECT_FALSE(toQDateOrNull(0).isValid());
    EXPECT_EQ(toQDateOrNull(1), QDate(1899, 12, 31));
    // 2958466 is one day past 9999-12-31, and -693594 is one day before 0001-01-01.
    EXPECT_FALSE(toQDate(2958466).isValid());
    EXPECT_FALSE(toQDate(-693594).isValid());
    EXPECT_FALSE(toQDate(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(toQDate(std::numeric_limits<double>::infinity()).isValid());
    EXPECT_FALSE(toQDateTime(1e12).isValid());
}

TEST(DateValue, DaysInMonth)
{
    struct Month {
        int year, month, days;
    };
    // 2100 is a century year not divisible by 400, so it has no leap day, while 2000 has one.
    for (const Month m : {Month{2024, 2, 29}, Month{2023, 2, 28}, Month{2100, 2, 28}, Month{2000, 2, 29},
                          Month{2023, 1, 31}, Month{2023, 4, 30}, Month{2023, 12, 31}})
        EXPECT_EQ(calendar::DaysInMonth(m.year, m.month), m.days) << m.year << '/' << m.month;
}

TEST(Clock, TodayCanBeFixedAndReleased)
{
    setTodayForTesting(QDate(2019, 5, 1));
    EXPECT_EQ(today(), QDate(2019, 5, 1));
    // Setting an invalid QDate releases the fixed day.
    setTodayForTesting(QDate());
    // Released: back on the machine's clock (allow for a midnight in between).
    const QDate now = today();
    EXPECT_TRUE(now == QDate::currentDate() || now.addDays(1) == QDate::currentDate());
}

} // namespace
