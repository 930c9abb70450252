// The works editors' store and list model against a fresh sample database: what is written is
// what is read back, the fiscal year holds the works that ended in it, a change leaves P_BEGIN,
// and deleting many works is all or nothing; commenced works and their completion, which is
// written but left uncommitted.
#include "cache/dbkoujilookups.h"
#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/koujicalc.h"
#include "works/worklistmodel.h"
#include "works/workstore.h"

#include "companytestdata.h"
#include "testdb.h"
#include "worktestdata.h"

#include <gtest/gtest.h>

#include <QDate>

#include <ostream>
#include <string>

namespace {

// Company 1 of the sample: its numbers 3 and 4 (ROU_ID 3 and 4) hold no works.
constexpr int Rou = 3;
// Number 4 of company 1 stays empty in every test, so its counts and lists show that reads and
// deletes keep to a single ROU_ID.
constexpr int OtherRou = 4;

using worktest::day;

// Each test gets a fresh sample database and a store on the data module's database and main
// transaction. Members are built in declaration order, so db exists before store uses it.
class WorkStoreTest : public ::testing::Test
{
protected:
    testsupport::TestDb db{true};
    WorkStore store{db.dm().IBDatabase(), db.dm().IBTransaction()};

    // Builds the in-memory row of worktest::completedWork, under number 3 unless another ROU_ID is
    // given; nothing is written until a store call.
    WorkRow work(const QString &name, double begin, double end, int rouId = Rou)
    {
        return worktest::completedWork(name, begin, end, rouId);
    }

    // A year of std::nullopt lists every fiscal year of the number, as the test of the fiscal year
    // shows.
    QList<WorkRow> list(std::optional<int> year, int rouId = Rou) { return store.loadCompleted({rouId, year}); }

    QStringList names(const QList<WorkRow> &rows)
    {
        QStringList out;
        for (const WorkRow &r : rows)
            out << r.koujiName;
        return out;
    }

    // Creates and commits, in a transaction of its own, an exception and a trigger that refuse one
    // KOUJI_NAME. A delete trigger must test old and an insert trigger new. The exception and
    // trigger names are fixed, so this runs at most once per test.
    void failOn(const char *event, const QString &name)
    {
        fb::ScopedTransaction tr(db.dm().IBDatabase());
        fb::Query q(db.dm().IBDatabase(), *tr);
        q.setSql(QStringLiteral("create exception E_TEST_REFUSED 'write refused by the test trigger'"));
        q.execute();
        const bool del = QLatin1String(event) == QLatin1String("delete");
        q.setSql(QStringLiteral("create trigger T_TEST_REFUSED for T_KOUJI before %1 as begin "
                                "if (%2.KOUJI_NAME = '%3') then exception E_TEST_REFUSED; end")
                     .arg(QLatin1String(event), del ? QStringLiteral("old") : QStringLiteral("new"), name));
        q.execute();
        tr.commit();
    }

    // Counts in a transaction of its own, so it sees only committed rows, unlike
    // companytest::countInMain.
    int count(int rouId = Rou)
    {
        return companytest::count(db.dm(), QStringLiteral("select count(*) from T_KOUJI where ROU_ID = :ROU_ID"),
                                  {{QStringLiteral("ROU_ID"), rouId}});
    }
};

TEST_F(WorkStoreTest, WhatIsWrittenIsReadBackAndShownInTheList)
{
    // Wage-based with the wage given directly and MATOME cleared, to check that the ratio is
    // stored as 0 and MATOME as null.
    WorkRow wageBased = work(QStringLiteral("髙橋邸①改修"), day(2020, 4, 1), day(2020, 6, 30));
    wageBased.santei = true;
    wageBased.chingin = 500000;
    wageBased.matome.clear();
    const int id = store.insertCompleted(wageBased);
    EXPECT_GT(id, 0);
    // committed: a transaction of its own sees it
    EXPECT_EQ(companytest::count(db.dm(), QStringLiteral("select count(*) from T_KOUJI where KOUJI_ID = :ID"),
                                 {{QStringLiteral("ID"), id}}),
              1);

    const QList<WorkRow> rows = list(2020);
    ASSERT_EQ(rows.size(), 1);
    const WorkRow &r = rows.first();
    EXPECT_EQ(r.koujiId, id);
    EXPECT_EQ(r.koujiName, QStringLiteral("髙橋邸①改修"));
    EXPECT_EQ(r.begin, day(2020, 4, 1));
    EXPECT_EQ(r.end, day(2020, 6, 30));
    // Read back as stored: 1,000,000 + 200,000 - 50,000 from the helper.
    EXPECT_EQ(r.ukeoi, 1150000);
    EXPECT_TRUE(r.santei);
    EXPECT_FALSE(r.roumuRitsu.has_value()); // stored 0, listed as null
    EXPECT_EQ(r.chingin, 500000);
    // The revision comes from the helper. The industry code 35 is not set on the row; it is read
    // back through INDUST_ID 5.
    EXPECT_EQ(r.kaiteiId, 2018);
    EXPECT_EQ(r.industCode, 35);
    EXPECT_EQ(r.industSub, 0);
    // The helper never sets the commenced-side name, so it reads back as no value.
    EXPECT_FALSE(r.sKoujiName.has_value());
    // The raw column shows that the missing ratio above is how a stored 0 is listed.
    EXPECT_EQ(companytest::scalar(db.dm(), QStringLiteral("select ROUMURITSU from T_KOUJI where KOUJI_ID = :ID"),
                                  {{QStringLiteral("ID"), id}})
                  .toDouble(),
              0.0);
    // A cleared grouping is stored as SQL null, not as an empty string.
    EXPECT_FALSE(companytest::scalar(db.dm(), QStringLiteral("select MATOME from T_KOUJI where KOUJI_ID = :ID"),
                                     {{QStringLiteral("ID"), id}})
                     .isValid());

    // the grid's texts
    WorkListModel model({{WorkListModel::IndustCode, QStringLiteral("業種")},
                         {WorkListModel::UkeoiGaku, QStringLiteral("請負代金の額")},
                         {WorkListModel::RoumuRitsu, QStringLiteral("労務比率")},
                         {WorkListModel::Matome, QStringLiteral("まとめ")},
                         {WorkListModel::Begin, QStringLiteral("期間（自）")}});
    // Built in memory only and never stored. It gives the list an eight-digit amount, a ratio and
    // a grouping to format.
    WorkRow grouped = work(QStringLiteral("まとめ分"), day(2020, 5, 1), day(2020, 5, 2));
    grouped.ukeoiGaku = 12345678;
    model.setRows({r, grouped});
    // Reads the display role of a cell; columns follow the order given to the constructor:
    // industry, amount, ratio, grouping, start.
    const auto text = [&](int row, int column) { return model.data(model.index(row, column)).toString(); };
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("請負代金の額"));
    EXPECT_EQ(text(0, 0), QStringLiteral("35"));
    // The amount column shows ukeoiGaku (1,000,000), not the total of 1,150,000, with thousands
    // separators.
    EXPECT_EQ(text(0, 1), QStringLiteral("1,000,000"));
    // Row 0 has no ratio and no grouping, so both cells are empty. Row 1 has 23.0 and "T", shown
    // as "23" and "1".
    EXPECT_EQ(text(0, 2), QString());
    EXPECT_EQ(text(0, 3), QString());
    EXPECT_EQ(text(0, 4), QStringLiteral("2020/04/01"));
    EXPECT_EQ(text(1, 1), QStringLiteral("12,345,678"));
    EXPECT_EQ(text(1, 2), QStringLiteral("23"));
    EXPECT_EQ(text(1, 3), QStringLiteral("1"));
    // Amounts are right-aligned.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(WorkStoreTest, TheFiscalYearHoldsTheWorksThatEndedInIt)
{
    // Ending on 31 March 2020 puts a work in fiscal 2019, while 1 April 2020 puts it in 2020. The
    // year is taken from the end date and runs April to March.
    store.insertCompleted(work(QStringLiteral("三月末"), day(2019, 3, 1), day(2020, 3, 31)));
    store.insertCompleted(work(QStringLiteral("四月一日"), day(2019, 3, 1), day(2020, 4, 1)));
    WorkRow other = work(QStringLiteral("道路"), day(2019, 5, 1), day(2019, 6, 1));
    other.industId = 2; // 32
    store.insertCompleted(other);
    store.insertCompleted(work(QStringLiteral("他の番号"), day(2019, 3, 1), day(2020, 3, 31), OtherRou));

    // Within a year, code 32 sorts before 35, whatever the start dates.
    EXPECT_EQ(names(list(2019)), (QStringList{QStringLiteral("道路"), QStringLiteral("三月末")}));
    EXPECT_EQ(names(list(2020)), QStringList{QStringLiteral("四月一日")});
    // every year, by industry code, then start date
    EXPECT_EQ(names(list(std::nullopt)),
              (QStringList{QStringLiteral("道路"), QStringLiteral("三月末"), QStringLiteral("四月一日")}));
    // The work under the other number is listed only under that number.
    EXPECT_EQ(names(list(2019, OtherRou)), QStringList{QStringLiteral("他の番号")});
}

TEST_F(WorkStoreTest, AChangeWritesTheWorkAndLeavesTheNoticeMonth)
{
    const int id = store.insertCompleted(work(QStringLiteral("変更前"), day(2020, 4, 1), day(2020, 6, 30)));
    // Written behind the store, so the change below can be seen to leave these columns alone.
    companytest::exec(db.dm(),
                      QStringLiteral("update T_KOUJI set P_BEGIN = '2020-03-01', S_KOUJI_NAME = '開始時の名称' "
                                     "where KOUJI_ID = :ID"),
                      {{QStringLiteral("ID"), id}});
    WorkRow r = list(2020).first();
    EXPECT_EQ(r.sKoujiName, QStringLiteral("開始時の名称"));
    r.koujiName = QStringLiteral("変更後");
    // "T" makes it a commenced work, so it drops out of the completed list.
    r.mikanryou = QStringLiteral("T");
    store.updateCompleted(r);

    EXPECT_TRUE(list(2020).isEmpty()); // now a commenced work
    const auto column = [&](const char *name) {
        return companytest::scalar(db.dm(), QStringLiteral("select %1 from T_KOUJI where KOUJI_ID = :ID").arg(QLatin1String(name)),
                                   {{QStringLiteral("ID"), id}});
    };
    EXPECT_EQ(column("KOUJI_NAME").toString(), QStringLiteral("変更後"));
    EXPECT_EQ(column("MIKANRYOU").toString(), QStringLiteral("T"));
    EXPECT_EQ(column("S_KOUJI_NAME").toString(), QStringLiteral("開始時の名称"));
    EXPECT_EQ(column("P_BEGIN").toString(), QStringLiteral("2020/03/01"));

    // a work deleted meanwhile is not silently recreated
    store.deleteWork(id);
    // The update does not insert; a missing KOUJI_ID raises fb::Error.
    EXPECT_THROW(store.updateCompleted(r), fb::Error);
}

TEST_F(WorkStoreTest, DeletingManyWorksIsAllOrNothing)
{
    QList<int> ids;
    for (const char *name : {"一", "二", "消せない", "四"})
        ids << store.insertCompleted(work(QString::fromUtf8(name), day(2020, 4, 1), day(2020, 6, 30)));
    store.insertCompleted(work(QStringLiteral("他の番号"), day(2020, 4, 1), day(2020, 6, 30), OtherRou));
    // Refuses the third of the four ids.
    failOn("delete", QStringLiteral("消せない"));

    try {
        // One refused delete throws, and the other three deletes are undone with it.
        store.deleteWorks(ids);
        FAIL() << "the trigger should have refused";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("write refused by the test trigger"))) << e.message().toStdString();
    }
    // All four remain, both in a separate transaction and in the main one, so nothing is left
    // pending either.
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(companytest::countInMain(db.dm(), QStringLiteral("select count(*) from T_KOUJI where ROU_ID = 3")), 4);

    // Drops the refused id at index 2 and retries. The other three go, leaving one under number 3,
    // and number 4 is untouched.
    ids.removeAt(2);
    store.deleteWorks(ids);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(OtherRou), 1);
}

TEST_F(WorkStoreTest, ARefusedInsertLeavesNoRow)
{
    failOn("insert", QStringLiteral("拒否"));
    EXPECT_THROW(store.insertCompleted(work(QStringLiteral("拒否"), day(2020, 4, 1), day(2020, 6, 30))), fb::Error);
    // A refused insert leaves nothing pending on the main transaction.
    EXPECT_EQ(companytest::countInMain(db.dm(), QStringLiteral("select count(*) from T_KOUJI where ROU_ID = 3")), 0);
    // After the failure the store can still insert.
    store.insertCompleted(work(QStringLiteral("通る"), day(2020, 4, 1), day(2020, 6, 30)));
    EXPECT_EQ(count(), 1);
}

TEST_F(WorkStoreTest, ACommencedWorkKeepsItsCompletedColumnsThroughAChange)
{
    WorkRow c;
    c.rouId = Rou;
    c.mikanryou = QStringLiteral("T");
    c.sJigyouBangou = QStringLiteral("R2-01");
    c.sKoujiName = QStringLiteral("開始の名称");
    c.sBegin = day(2020, 2, 1);
    c.sEnd = day(2020, 8, 31);
    // An amount of 0 is kept as 0, distinct from null.
    c.sUkeoiGaku = 0;
    c.pBegin = day(2020, 4, 1);
    const int id = store.insertCommenced(c);
    // Completed-side columns are set by hand to check that the commenced update leaves them as
    // they are.
    companytest::exec(db.dm(), QStringLiteral("update T_KOUJI set KOUJI_NAME = '手で入れた名称', MATOME = 'T' "
                                              "where KOUJI_ID = :ID"),
                      {{QStringLiteral("ID"), id}});

    QList<WorkRow> rows = store.loadCommenced({Rou, 2020, 2});
    ASSERT_EQ(rows.size(), 1);
    WorkRow r = rows.first();
    EXPECT_EQ(r.koujiId, id);
    EXPECT_EQ(r.pBegin, day(2020, 4, 1));
    EXPECT_EQ(r.sUkeoiGaku, 0);
    // Never set, so it reads back as no value.
    EXPECT_FALSE(r.sHacchusha.has_value());
    r.sKoujiName = QStringLiteral("変えた名称");
    // A start of 0 is written as SQL null.
    r.pBegin = 0;
    store.updateCommenced(r);

    const auto column = [&](const char *name) {
        return companytest::scalar(db.dm(), QStringLiteral("select %1 from T_KOUJI where KOUJI_ID = :ID").arg(QLatin1String(name)),
                                   {{QStringLiteral("ID"), id}});
    };
    EXPECT_EQ(column("S_KOUJI_NAME").toString(), QStringLiteral("変えた名称"));
    EXPECT_FALSE(column("P_BEGIN").isValid());
    EXPECT_EQ(column("KOUJI_NAME").toString(), QStringLiteral("手で入れた名称"));
    EXPECT_EQ(column("MATOME").toString(), QStringLiteral("T"));
    EXPECT_TRUE(store.loadCommenced({Rou, 2020, 3}).isEmpty());
    store.deleteWork(id);
    // Updating a deleted commenced work raises fb::Error rather than recreating it.
    EXPECT_THROW(store.updateCommenced(r), fb::Error);
}

TEST_F(WorkStoreTest, CompletionIsWrittenButLeftToTheCaller)
{
    WorkRow c;
    c.rouId = Rou;
    c.mikanryou = QStringLiteral("T");
    c.sKoujiName = QStringLiteral("開始の名称");
    c.sBegin = day(2020, 2, 1);
    c.pBegin = day(2020, 3, 1);
    const int id = store.insertCommenced(c);
    companytest::exec(db.dm(), QStringLiteral("update T_KOUJI set MATOME = 'T' where KOUJI_ID = :ID"),
                      {{QStringLiteral("ID"), id}});

    // Reads one work by KOUJI_ID, here a commenced one.
    std::optional<WorkRow> read = store.loadWork(id);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->industId.has_value());
    EXPECT_FALSE(read->santei); // nothing stored yet is not wage-based
    EXPECT_EQ(read->sKoujiName, QStringLiteral("開始の名称"));
    EXPECT_EQ(read->pBegin, day(2020, 3, 1));
    WorkRow done = work(QStringLiteral("完了の名称"), day(2020, 2, 3), day(2020, 9, 30));
    done.koujiId = id;
    done.santei = true; // the ratio goes in as 0
    // The revision is looked up from the start through the store's own database and transaction.
    // For 3 February 2020 it gives 2018, as the check below expects.
    done.kaiteiId = KoujiCalc::StoredKaiteiID(DatabaseKoujiLookups(db.dm().IBDatabase(), db.dm().IBTransaction()), done.begin);
    // Writes the completion on the main transaction without committing it.
    store.postCompletion(done);

    // pending on the main transaction, not committed
    const QString where = QStringLiteral("select count(*) from T_KOUJI where KOUJI_ID = %1 and MIKANRYOU = 'F' "
                                         "and KOUJI_NAME = '完了の名称' and ROUMURITSU = 0 and KAITEI_ID = 2018 "
                                         "and S_KOUJI_NAME = '開始の名称' and P_BEGIN = '2020-03-01' and MATOME = 'T'")
                              .arg(id);
    // The main transaction sees the completed row, and the commenced-side columns and MATOME kept.
    // A separate transaction does not see it.
    EXPECT_EQ(companytest::countInMain(db.dm(), where), 1);
    EXPECT_EQ(companytest::count(db.dm(), where), 0);
    // Drops the pending write: even in the main transaction the work is commenced again.
    store.discardPending();
    EXPECT_EQ(companytest::countInMain(db.dm(), QStringLiteral("select count(*) from T_KOUJI where MIKANRYOU = 'T' "
                                                               "and KOUJI_ID = %1").arg(id)),
              1);
    // An unknown id gives no row, and posting a completion for it raises fb::Error.
    EXPECT_FALSE(store.loadWork(id + 1000).has_value());
    done.koujiId = id + 1000;
    EXPECT_THROW(store.postCompletion(done), fb::Error);
}

// One expected revision and ratio for a start date and INDUST_ID.
struct LookupCase
{
    const char *name;
    QDate date;
    int industId;
    int kaiteiId;
    double ratio;
};

// Lets gtest print a case by its name.
void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

// Inherits the fixture, so each case runs on its own fresh database.
class CompletionLookups : public WorkStoreTest, public ::testing::WithParamInterface<LookupCase>
{
};

// The lookups the completion stores from, on the database as the works store sees it.
TEST_P(CompletionLookups, RevisionOfTheStartAndRatioOfTheIndustry)
{
    const LookupCase &c = GetParam();
    const DatabaseKoujiLookups lookups(db.dm().IBDatabase(), db.dm().IBTransaction());
    // KoujiCalc takes the start as a calendar date value, not a QDate.
    const double begin = calendar::toDateValue(c.date);
    EXPECT_EQ(KoujiCalc::StoredKaiteiID(lookups, begin), c.kaiteiId);
    EXPECT_EQ(KoujiCalc::LookupRoumuRitsu(lookups, begin, c.industId), c.ratio);
}

// Both sides of a period boundary (31 March 2015 gives 2012 at 21, 1 April 2015 gives 2015 at 23).
// A date before every period gives 0 and 0. An industry with no ratio keeps the revision 2018 but
// gives a ratio of 0.
const LookupCase kLookupCases[] = {
    {"last_day_of_a_period", QDate(2015, 3, 31), 5, 2012, 21.0},
    {"first_day_of_the_next", QDate(2015, 4, 1), 5, 2015, 23.0},
    {"before_every_period", QDate(2006, 3, 31), 5, 0, 0.0},
    {"industry_without_a_ratio", QDate(2020, 1, 1), 999, 2018, 0.0},
};

// Each instance is named after its case, so the names must be valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, CompletionLookups, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase> &param) { return std::string(param.param.name); });

} // namespace
