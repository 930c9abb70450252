/*
 * Checks NoxDateUtils date arithmetic on date values: completed years of age, same-day
 * anniversaries, fiscal year era labels and the parts of today's date. The cases run as
 * parameterised suites, named through nameOf and signedName and printed in failure messages by
 * their PrintTo. Tests that depend on today fix it with calendar::setTodayForTesting and share
 * TodayFixture, which clears it again afterwards.
 */
#include "calendar/clock.h"
#include "calendar/noxdateutils.h"
#include "calendartestutil.h"

#include <gtest/gtest.h>

using namespace NoxDateUtils;
using testsupport::nameOf;

namespace {

// Test names may not hold a minus sign, so -1 becomes minus1; negating as qint64 keeps the
// smallest int from overflowing.
std::string signedName(int n)
{
    return n < 0 ? "minus" + std::to_string(-qint64(n)) : std::to_string(n);
}

struct AgeCase
{
    QDate birth;
    QDate reference;
    int age;

    friend void PrintTo(const AgeCase &c, std::ostream *os)
    {
        *os << "born ";
        PrintTo(c.birth, os);
        *os << ", on ";
        PrintTo(c.reference, os);
        *os << ": " << c.age;
    }
};

class AgeAtTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(AgeAtTest, CompletedYears)
{
    const AgeCase c = GetParam();
    // Both dates go in as date values, and the answer is the number of whole years completed by
    // the reference day.
    EXPECT_EQ(AgeAt(calendar::toDateValue(c.birth), calendar::toDateValue(c.reference)), c.age)
        << c.birth.toString(Qt::ISODate).toStdString() << " on " << c.reference.toString(Qt::ISODate).toStdString();
}

// A 29 February birthday is completed on 1 March in a common year, giving 0 on 2001-02-28 and 1 on
// 2001-03-01, and on the day itself in a leap year. The day before a birthday still gives the
// lower age, and a birthday falling on the reference day counts.
INSTANTIATE_TEST_SUITE_P(Birthdays, AgeAtTest,
                         ::testing::Values(AgeCase{QDate(2000, 2, 29), QDate(2001, 2, 28), 0},
                                           AgeCase{QDate(2000, 2, 29), QDate(2001, 3, 1), 1},
                                           AgeCase{QDate(2000, 2, 29), QDate(2004, 2, 29), 4},
                                           AgeCase{QDate(1960, 4, 2), QDate(2020, 4, 1), 59},
                                           AgeCase{QDate(1960, 4, 2), QDate(2020, 4, 2), 60},
                                           AgeCase{QDate(1960, 12, 31), QDate(2021, 1, 1), 60},
                                           AgeCase{QDate(2000, 6, 15), QDate(2000, 6, 15), 0},
                                           AgeCase{QDate(1850, 1, 1), QDate(1899, 12, 31), 49}),
                         [](const ::testing::TestParamInfo<AgeCase> &p) {
                             return "born" + nameOf(p.param.birth) + "_on" + nameOf(p.param.reference);
                         });

class TodayFixture : public ::testing::Test
{
protected:
    // Clears the fixed today with a null date, so no later test inherits it.
    void TearDown() override { calendar::setTodayForTesting(QDate()); }
};

TEST_F(TodayFixture, AgeOnDayZeroMeansToday)
{
    calendar::setTodayForTesting(QDate(2030, 2, 28));
    // A reference of 0 is read as today: on 2030-02-28 the 1 March birthday is not yet reached,
    // giving 29, and a day later it is, giving 30.
    EXPECT_EQ(AgeAt(dateValue(2000, 3, 1), 0), 29);
    calendar::setTodayForTesting(QDate(2030, 3, 1));
    EXPECT_EQ(AgeAt(dateValue(2000, 3, 1), 0), 30);
}

struct AnniversaryCase
{
    int years;
    QDate from;
    QDate expected;  // null: no date (0)

    friend void PrintTo(const AnniversaryCase &c, std::ostream *os)
    {
        PrintTo(c.from, os);
        *os << " " << (c.years < 0 ? "" : "+") << c.years << " years: ";
        PrintTo(c.expected, os);
    }
};

class AddYearsKeepDayTest : public ::testing::TestWithParam<AnniversaryCase> {};

TEST_P(AddYearsKeepDayTest, SameDayYearsLater)
{
    const AnniversaryCase c = GetParam();
    // The year count comes first and the date second.
    const double result = AddYearsKeepDay(c.years, calendar::toDateValue(c.from));
    if (c.expected.isNull())
        EXPECT_EQ(result, 0.0);
    else
        EXPECT_EQ(calendar::toQDate(result), c.expected);
}

// A 29 February start moves to 1 March in any common target year, forwards or backwards, including
// 2100, which is not a leap year. Results beyond the date range answer 0, the no-date value: year
// 10000, year 0, or a step of the largest int.
INSTANTIATE_TEST_SUITE_P(Anniversaries, AddYearsKeepDayTest,
                         ::testing::Values(AnniversaryCase{1, QDate(2000, 2, 29), QDate(2001, 3, 1)},
                                           AnniversaryCase{4, QDate(2000, 2, 29), QDate(2004, 2, 29)},
                                           AnniversaryCase{100, QDate(2000, 2, 29), QDate(2100, 3, 1)},
                                           AnniversaryCase{-1, QDate(2000, 2, 29), QDate(1999, 3, 1)},
                                           AnniversaryCase{60, QDate(1960, 4, 2), QDate(2020, 4, 2)},
                                           AnniversaryCase{0, QDate(2018, 12, 31), QDate(2018, 12, 31)},
                                           AnniversaryCase{1, QDate(9999, 1, 1), QDate()},
                                           AnniversaryCase{-2018, QDate(2018, 4, 1), QDate()},
                                           AnniversaryCase{2147483647, QDate(2018, 4, 1), QDate()}),
                         [](const ::testing::TestParamInfo<AnniversaryCase> &p) {
                             return nameOf(p.param.from) + "_" + signedName(p.param.years);
                         });

TEST(AddYearsKeepDay, DropsTheTimeOfDay)
{
    // The half day is dropped, so the result is the plain date a year on.
    EXPECT_EQ(AddYearsKeepDay(1, dateValue(2018, 4, 1) + 0.5), dateValue(2019, 4, 1));
}

struct FiscalCase
{
    int year;
    const char *label;

    friend void PrintTo(const FiscalCase &c, std::ostream *os) { *os << "FY" << c.year << " \"" << c.label << '"'; }
};

class FiscalYearEraLabelTest : public ::testing::TestWithParam<FiscalCase> {};

TEST_P(FiscalYearEraLabelTest, Label)
{
    // Labels wrap the era year in brackets. 2018 is the first era's year 30 and 2019 the second
    // era's year 1, while years before 2000 or after 2100 get no label.
    EXPECT_EQ(FiscalYearEraLabel(GetParam().year), u8s(GetParam().label)) << GetParam().year;
}

INSTANTIATE_TEST_SUITE_P(Years, FiscalYearEraLabelTest,
                         ::testing::Values(FiscalCase{1999, ""}, FiscalCase{2000, "(平成12年度)"},
                                           FiscalCase{2018, "(平成30年度)"}, FiscalCase{2019, "(令和1年度)"},
                                           FiscalCase{2020, "(令和2年度)"}, FiscalCase{2100, "(令和82年度)"},
                                           FiscalCase{2101, ""}),
                         [](const ::testing::TestParamInfo<FiscalCase> &p) { return "FY" + std::to_string(p.param.year); });

struct TodayPartCase
{
    QDate today;
    int part;
    int value;
    const char *text;

    friend void PrintTo(const TodayPartCase &c, std::ostream *os)
    {
        *os << "part " << c.part << " of ";
        PrintTo(c.today, os);
        *os << ": " << c.value << " \"" << c.text << '"';
    }
};

// Takes the fixture's TearDown, so the fixed today is cleared after every case.
class CurrentDatePartTest : public TodayFixture, public ::testing::WithParamInterface<TodayPartCase> {};

TEST_P(CurrentDatePartTest, PartOfToday)
{
    const TodayPartCase c = GetParam();
    calendar::setTodayForTesting(c.today);
    EXPECT_EQ(CurrentDatePart(c.part), c.value);
    // Each part is read both as a number and as text.
    EXPECT_EQ(CurrentDatePartText(c.part), u8s(c.text));
}

// Part 0 is the year, 1 the era number with its one-letter text, 2 the era year, 3 the month and 4
// the day; any other part answers 0 and empty text. The era changes between 2019-04-30 and
// 2019-05-01, where the era year drops from 31 to 1.
INSTANTIATE_TEST_SUITE_P(Parts, CurrentDatePartTest,
                         ::testing::Values(TodayPartCase{QDate(2019, 5, 1), 0, 2019, "2019"},
                                           TodayPartCase{QDate(2019, 5, 1), 1, 5, "令"},
                                           TodayPartCase{QDate(2019, 4, 30), 1, 4, "平"},
                                           TodayPartCase{QDate(1989, 1, 7), 1, 3, "昭"},
                                           TodayPartCase{QDate(2019, 5, 1), 2, 1, "1"},
                                           TodayPartCase{QDate(2019, 4, 30), 2, 31, "31"},
                                           TodayPartCase{QDate(2024, 11, 9), 3, 11, "11"},
                                           TodayPartCase{QDate(2024, 11, 9), 4, 9, "9"},
                                           TodayPartCase{QDate(2024, 11, 9), 5, 0, ""},
                                           TodayPartCase{QDate(2024, 11, 9), -1, 0, ""}),
                         [](const ::testing::TestParamInfo<TodayPartCase> &p) {
                             return "part" + signedName(p.param.part) + "_of" + nameOf(p.param.today);
                         });

} // namespace
