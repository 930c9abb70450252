/*
 * Tests the three master data caches over the sample database, both one at a time and through the
 * CacheKoujiLookups adapter. It covers period lookup with both ends inclusive, ratio and industry
 * lookups answering -1 when nothing matches, SetActive loading only once until deactivated, and
 * what a failed load leaves behind. Table changes run in committed transactions of their own
 * before a cache is activated, since a cache reads its table only when it becomes active. The
 * fixture builds the caches inactive, and each test activates what it needs.
 */
#include "cache/cachekoujilookups.h"
#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"
#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/koujicalc.h"

#include "testdb.h"

#include <gtest/gtest.h>

namespace {

double day(int y, int m, int d)
{
    return calendar::toDateValue(QDate(y, m, d));
}

// Runs statements in a transaction of their own and commits them.
void runSql(TMainDM &dm, std::initializer_list<const char *> statements)
{
    fb::ScopedTransaction tr(dm.IBDatabase());
    fb::Query q(dm.IBDatabase(), *tr);
    for (const char *sql : statements) {
        q.setSql(QString::fromUtf8(sql));
        q.execute();
    }
    tr.commit();
}

class MasterCacheTest : public ::testing::Test
{
protected:
    testsupport::TestDb db;
    // Declared after db, so the data module exists when each cache takes its address.
    TMKaiteiDateCache kaitei{&db.dm()};
    TMRitsuHistoryCache ritsu{&db.dm()};
    TMIndustryCache industry{&db.dm()};

    void activateAll()
    {
        kaitei.SetActive(true);
        ritsu.SetActive(true);
        industry.SetActive(true);
    }
};

struct KaiteiCase
{
    const char *what;
    double date;
    int expected;
};

TEST_F(MasterCacheTest, RevisionOfADateIsInclusiveAtBothEndsOfThePeriod)
{
    activateAll();
    ASSERT_TRUE(kaitei.Active());
    EXPECT_EQ(kaitei.Records().size(), 7u);
    const KaiteiCase cases[] = {
        {"day before the first period", day(2006, 3, 31), -1},
        {"first day of the first period", day(2006, 4, 1), 2006},
        {"last day of 2015 period", day(2018, 3, 31), 2015},
        {"first day of 2018 period", day(2018, 4, 1), 2018},
        {"last day of 2018 period", day(2024, 3, 31), 2018},
        {"noon of the last day is past the period", day(2024, 3, 31) + 0.5, -1},
        {"first day of 2024 period", day(2024, 4, 1), 2024},
        {"last day of the open-ended period", day(9999, 12, 31), 2024},
        {"no date", 0.0, -1},
    };
    // The case text goes into each failure message, so a miss names the date that was checked.
    for (const KaiteiCase &c : cases)
        EXPECT_EQ(kaitei.FindKaiteiID(c.date), c.expected) << c.what;
}

TEST_F(MasterCacheTest, RateAndIndustryLookupsAnswerFirstMatchOrNotFound)
{
    activateAll();
    EXPECT_DOUBLE_EQ(ritsu.FindRoumuhiRitsu(2015, 5), 23.0);
    EXPECT_DOUBLE_EQ(ritsu.FindRoumuhiRitsu(2018, 7), 38.0);
    EXPECT_DOUBLE_EQ(ritsu.FindRoumuhiRitsu(2024, 9), 23.0);
    EXPECT_DOUBLE_EQ(ritsu.FindRoumuhiRitsu(2018, 99), -1.0);
    EXPECT_DOUBLE_EQ(ritsu.FindRoumuhiRitsu(0, 5), -1.0);

    EXPECT_EQ(industry.FindIndustID(31, 0), 1);
    EXPECT_EQ(industry.FindIndustID(36, 1), 7);
    EXPECT_EQ(industry.FindIndustID(36, 2), 8);
    // Code 36 has only subdivided rows, so sub 0 finds nothing; code 31 has only its undivided
    // row, so sub 1 finds nothing.
    EXPECT_EQ(industry.FindIndustID(36, 0), -1);
    EXPECT_EQ(industry.FindIndustID(31, 1), -1);
    EXPECT_EQ(industry.FindIndustID(99, 0), -1);

    // Industries load in category order, not key order: 38 (key 6) before 36-1 (key 7).
    const auto &first = static_cast<const TMIndustry &>(*industry.Records().at(0));
    EXPECT_EQ(first.IndustCode, 31);
    EXPECT_EQ(first.IndustSummary, QStringLiteral("水力発電施設、ずい道等新設事業"));
    // Index 8 is the last of the nine rows, which in category order is code 37.
    const auto &eighth = static_cast<const TMIndustry &>(*industry.Records().at(8));
    EXPECT_EQ(eighth.IndustCode, 37);
}

TEST_F(MasterCacheTest, OverlappingPeriodsAnswerTheOneThatBeginsFirstAndEmptyDatesNeverMatch)
{
    runSql(db.dm(), {"insert into M_KAITEIDATE values (3000, '2015-01-01', '2015-12-31')",
                     "insert into M_KAITEIDATE values (1000, '2019-01-01', '2019-12-31')",
                     "insert into M_KAITEIDATE values (5000, null, null)"});
    // Activated only after the inserts, so the load includes the three new rows.
    kaitei.SetActive(true);
    EXPECT_EQ(kaitei.FindKaiteiID(day(2015, 6, 1)), 3000); // begins before the 2015 period
    EXPECT_EQ(kaitei.FindKaiteiID(day(2019, 6, 1)), 2018); // the 2018 period begins first
    EXPECT_EQ(kaitei.FindKaiteiID(day(2015, 3, 1)), 2012); // 2012 period begins before 3000
    const auto &empty = static_cast<const TMKaiteiDate &>(*kaitei.Records().front());
    EXPECT_EQ(empty.KaiteiID, 5000); // nulls sort first and read as 0
    EXPECT_EQ(empty.KaiteiBegin, 0.0);
    EXPECT_EQ(empty.KaiteiEnd, 0.0);
}

TEST_F(MasterCacheTest, SetActiveLoadsOnceAndReloadsOnlyAfterDeactivation)
{
    industry.SetActive(true);
    ASSERT_EQ(industry.Records().size(), 9u);
    // The row is deleted behind the cache's back, to see whether a second activation reads the
    // table again.
    runSql(db.dm(), {"delete from M_INDUSTRY where INDUST_CODE = 31"});

    industry.SetActive(true); // already active: no reload
    EXPECT_EQ(industry.Records().size(), 9u);
    EXPECT_EQ(industry.FindIndustID(31, 0), 1);

    // Deactivating empties the records, and lookups on an empty cache answer -1.
    industry.SetActive(false);
    EXPECT_FALSE(industry.Active());
    EXPECT_TRUE(industry.Records().empty());
    EXPECT_EQ(industry.FindIndustID(32, 0), -1);

    industry.SetActive(true);
    EXPECT_TRUE(industry.Active());
    // The reload sees the deletion: eight rows, with code 31 gone and code 32 still found.
    EXPECT_EQ(industry.Records().size(), 8u);
    EXPECT_EQ(industry.FindIndustID(31, 0), -1);
    EXPECT_EQ(industry.FindIndustID(32, 0), 2);
}

TEST_F(MasterCacheTest, FailedLoadLeavesAnEmptyInactiveCacheAndTheOthersWork)
{
    runSql(db.dm(), {"drop table M_KAITEIDATE"});
    // After the drop, the period cache fails to load while the other two still load on their own.
    activateAll();
    EXPECT_FALSE(kaitei.Active());
    EXPECT_TRUE(kaitei.Records().empty());
    EXPECT_EQ(kaitei.FindKaiteiID(day(2019, 4, 1)), -1);
    EXPECT_TRUE(ritsu.Active());
    EXPECT_TRUE(industry.Active());
    // why, for the user; the caches that loaded have nothing to say
    EXPECT_FALSE(kaitei.LoadError().isEmpty());
    EXPECT_TRUE(ritsu.LoadError().isEmpty());

    // The editors' reading of a missing period: revision 0, no ratio.
    CacheKoujiLookups lookups(kaitei, ritsu, industry);
    // The adapter counts as loaded only when all its caches are, and it passes on the failing
    // cache's message.
    EXPECT_FALSE(lookups.Loaded());
    EXPECT_EQ(lookups.LoadError(), kaitei.LoadError());
    EXPECT_EQ(KoujiCalc::StoredKaiteiID(lookups, day(2019, 4, 1)), 0);
    EXPECT_DOUBLE_EQ(KoujiCalc::LookupRoumuRitsu(lookups, day(2019, 4, 1), 5), 0.0);

    // A later load on a working table succeeds: the failure left nothing behind.
    runSql(db.dm(), {"create table M_KAITEIDATE (KAITEI_ID integer not null, KAITEI_BEGIN date, KAITEI_END date)"});
    runSql(db.dm(), {"insert into M_KAITEIDATE values (2018, '2018-04-01', '2024-03-31')"});
    kaitei.SetActive(true);
    EXPECT_TRUE(kaitei.Active());
    EXPECT_TRUE(kaitei.LoadError().isEmpty());
    // The adapter, built before the reload, now reports loaded, so it follows the caches' current
    // state rather than the state at its construction.
    EXPECT_TRUE(lookups.Loaded());
    EXPECT_TRUE(lookups.LoadError().isEmpty());
    EXPECT_EQ(kaitei.FindKaiteiID(day(2019, 4, 1)), 2018);
}

TEST(MasterCacheWithoutDatabase, LoadFailureIsSwallowed)
{
    testsupport::ProgramFolder program; // no database file there
    // Building the data module over a folder without a database does not throw; the failure comes
    // at each cache's load.
    TMainDM dm(testsupport::session(), program.exeDir());
    TMKaiteiDateCache kaitei(&dm);
    TMRitsuHistoryCache ritsu(&dm);
    TMIndustryCache industry(&dm);
    kaitei.SetActive(true);
    ritsu.SetActive(true);
    industry.SetActive(true);
    EXPECT_FALSE(kaitei.Active());
    EXPECT_FALSE(ritsu.Active());
    EXPECT_FALSE(industry.Active());
    CacheKoujiLookups lookups(kaitei, ritsu, industry);
    EXPECT_FALSE(lookups.Loaded());
    // With every cache failed, the adapter still has a message to give, and each lookup answers
    // not found.
    EXPECT_FALSE(lookups.LoadError().isEmpty());
    EXPECT_EQ(lookups.FindKaiteiID(day(2019, 4, 1)), -1);
    EXPECT_DOUBLE_EQ(lookups.FindRoumuhiRitsu(2018, 5), -1.0);
    EXPECT_EQ(lookups.FindIndustID(35, 0), -1);
}

TEST_F(MasterCacheTest, AdapterAnswersAsTheCachesDo)
{
    // These caches are separate from the fixture's, and all three are loaded before the adapter is
    // built.
    TMKaiteiDateCache k(&db.dm());
    TMRitsuHistoryCache r(&db.dm());
    TMIndustryCache i(&db.dm());
    k.SetActive(true);
    r.SetActive(true);
    i.SetActive(true);
    ASSERT_TRUE(k.Active() && r.Active() && i.Active());
    CacheKoujiLookups lookups(k, r, i);
    // The lookups are asked through the KoujiLookups base reference, so the answers come through
    // the interface rather than the concrete adapter.
    const KoujiLookups &base = lookups;
    EXPECT_EQ(base.FindKaiteiID(day(2019, 4, 1)), 2018);
    EXPECT_DOUBLE_EQ(base.FindRoumuhiRitsu(2018, 5), 23.0);
    EXPECT_EQ(base.FindIndustID(36, 2), 8);
    EXPECT_DOUBLE_EQ(KoujiCalc::LookupRoumuRitsu(base, day(2015, 3, 31), 7), 38.0); // 2012 period
}

} // namespace
