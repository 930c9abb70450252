// Every answer of the master data lookups the work rules use, from each implementation: the
// caches of the completed works editor and the queries of the completion dialog and the report.
#include "cache/cachekoujilookups.h"
#include "cache/dbkoujilookups.h"
#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"
#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {

// Gives the whole-day date value the lookups take; adding 0.5 to it gives noon of that day, as one
// case does.
double day(int y, int m, int d)
{
    return calendar::toDateValue(QDate(y, m, d));
}

enum class Ask { Kaitei, Ratio, Industry };

// Holds one lookup and its answer. expected is a double so that one field can hold the ratio and,
// cast to int, the ids, with -1 meaning not found.
struct LookupCase
{
    const char *name;
    Ask ask;
    double date; // Kaitei
    int a;       // Ratio: KAITEI_ID, Industry: INDUST_CODE
    int b;       // Ratio: INDUST_ID, Industry: INDUST_SUB
    double expected;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

// The sample's periods 2006, 2009, 2012, 2015 (from 2015-04-01), 2018 (to 2024-03-31) and 2024
// (open-ended), with three more rows: 3000 overlapping the start of 2015, 1000 inside 2018,
// and 5000 without dates.
const LookupCase kCases[] = {
    {"kaitei_day_before_the_first_period", Ask::Kaitei, day(2006, 3, 31), 0, 0, -1},
    {"kaitei_first_day_of_the_first_period", Ask::Kaitei, day(2006, 4, 1), 0, 0, 2006},
    {"kaitei_last_day_of_a_period", Ask::Kaitei, day(2018, 3, 31), 0, 0, 2015},
    {"kaitei_first_day_of_the_next", Ask::Kaitei, day(2018, 4, 1), 0, 0, 2018},
    {"kaitei_noon_of_the_last_day_is_past_it", Ask::Kaitei, day(2024, 3, 31) + 0.5, 0, 0, -1},
    {"kaitei_last_day_of_the_open_ended_period", Ask::Kaitei, day(9999, 12, 31), 0, 0, 2024},
    {"kaitei_no_date", Ask::Kaitei, 0.0, 0, 0, -1},
    {"kaitei_overlap_answers_the_one_begun_first", Ask::Kaitei, day(2015, 6, 1), 0, 0, 3000},
    {"kaitei_overlap_inside_a_longer_period", Ask::Kaitei, day(2019, 6, 1), 0, 0, 2018},
    {"kaitei_overlap_begun_later_loses", Ask::Kaitei, day(2015, 3, 1), 0, 0, 2012},
    {"ratio_of_2015_industry_5", Ask::Ratio, 0, 2015, 5, 23.0},
    {"ratio_of_2018_industry_7", Ask::Ratio, 0, 2018, 7, 38.0},
    {"ratio_unknown_industry", Ask::Ratio, 0, 2018, 99, -1.0},
    {"ratio_of_no_period", Ask::Ratio, 0, 0, 5, -1.0},
    {"industry_31", Ask::Industry, 0, 31, 0, 1},
    {"industry_36_1", Ask::Industry, 0, 36, 1, 7},
    {"industry_36_2", Ask::Industry, 0, 36, 2, 8},
    {"industry_36_without_sub", Ask::Industry, 0, 36, 0, -1},
    {"industry_31_with_a_sub", Ask::Industry, 0, 31, 1, -1},
    {"industry_unknown_code", Ask::Industry, 0, 99, 0, -1},
};

// One implementation over the test database.
struct Implementation
{
    const char *name;
    // make builds the lookups over the test database; the returned pointer keeps alive whatever
    // owns the object that answers.
    std::function<std::shared_ptr<const KoujiLookups>(TMainDM &)> make;
};

// Holds three master caches and the adapter over them. The caches are declared before lookups, so
// they already exist when the adapter is built from them.
struct Caches
{
    explicit Caches(TMainDM &dm)
        : kaitei(&dm), ritsu(&dm), industry(&dm), lookups(kaitei, ritsu, industry)
    {
        // Activating loads each table; a failed load shows up at the Loaded check in the factory
        // below.
        kaitei.SetActive(true);
        ritsu.SetActive(true);
        industry.SetActive(true);
    }
    TMKaiteiDateCache kaitei;
    TMRitsuHistoryCache ritsu;
    TMIndustryCache industry;
    CacheKoujiLookups lookups;
};

void PrintTo(const Implementation &i, std::ostream *os)
{
    *os << i.name;
}

const Implementation kImplementations[] = {
    {"caches",
     [](TMainDM &dm) {
         auto caches = std::make_shared<Caches>(dm);
         EXPECT_TRUE(caches->lookups.Loaded());
         // This aliasing constructor shares ownership of the whole Caches object while pointing at
         // its adapter, so the caches live as long as the returned pointer.
         return std::shared_ptr<const KoujiLookups>(caches, &caches->lookups);
     }},
    {"database",
     [](TMainDM &dm) {
         // Answers by querying through the data module's database and transaction instead of from
         // loaded rows.
         return std::shared_ptr<const KoujiLookups>(
             std::make_shared<DatabaseKoujiLookups>(dm.IBDatabase(), dm.IBTransaction()));
     }},
};

using Param = std::tuple<Implementation, LookupCase>;

class KoujiLookupsTable : public ::testing::TestWithParam<Param>
{
protected:
    testsupport::TestDb db;
};

TEST_P(KoujiLookupsTable, AnswersAsEveryOtherImplementation)
{
    {
        // The three extra rows are committed in a transaction of their own before either
        // implementation is built, so the caches load them and the queries see them.
        fb::ScopedTransaction tr(db.dm().IBDatabase());
        fb::Query q(db.dm().IBDatabase(), *tr);
        for (const char *sql : {"insert into M_KAITEIDATE values (3000, '2015-01-01', '2015-12-31')",
                                "insert into M_KAITEIDATE values (1000, '2019-01-01', '2019-12-31')",
                                "insert into M_KAITEIDATE values (5000, null, null)"}) {
            q.setSql(QString::fromUtf8(sql));
            q.execute();
        }
        tr.commit();
    }
    const auto &[implementation, c] = GetParam();
    const std::shared_ptr<const KoujiLookups> lookups = implementation.make(db.dm());
    switch (c.ask) {
    case Ask::Kaitei:
        // The case's double answer is cast back to an id for the id lookups.
        EXPECT_EQ(lookups->FindKaiteiID(c.date), int(c.expected));
        break;
    case Ask::Ratio:
        EXPECT_DOUBLE_EQ(lookups->FindRoumuhiRitsu(c.a, c.b), c.expected);
        break;
    case Ask::Industry:
        EXPECT_EQ(lookups->FindIndustID(c.a, c.b), int(c.expected));
        break;
    }
}

// Every implementation is crossed with every case, forty tests named implementation_case, so any
// disagreement between them shows as one named failure.
INSTANTIATE_TEST_SUITE_P(Cases, KoujiLookupsTable,
                         ::testing::Combine(::testing::ValuesIn(kImplementations), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<Param> &param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

} // namespace
