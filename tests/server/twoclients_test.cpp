// Two clients of one database on a private server: what each sees of the other's work, and
// conflicts that end whole or not at all with a message in Japanese.

#include "company/companystore.h"
#include "company/userstore.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/workstore.h"
#include "works/worksexport.h"

#include "clirun.h"
#include "fbserver.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSet>

#include <iostream>

using testsupport::PrivateFbServer;
using testsupport::ServerTestDb;

namespace {

// Each test shares one server but makes its own ServerTestDb, so tests do not see each other's
// rows.
PrivateFbServer &server()
{
    return testsupport::sharedFbServer();
}

// A store is built on each call over the client's database and its default transaction. Everything
// it reads or writes goes through that client's transaction.
WorkStore works(TMainDM &dm)
{
    return WorkStore(dm.IBDatabase(), dm.IBTransaction());
}

CompanyStore companies(TMainDM &dm)
{
    return CompanyStore(dm.IBDatabase(), dm.IBTransaction());
}

// The count runs in a transaction of its own, apart from the client's default one, and returns the
// first column by its field name. That works for an unaliased count(*).
qint64 countOf(TMainDM &dm, const QString &sql)
{
    fb::Transaction t(dm.IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query q(dm.IBDatabase(), t);
    q.setSql(sql);
    q.open();
    return q.asInt64(q.fieldName(0));
}

// A number of the first company with a new completed work of the fiscal year 2024.
struct Fixture
{
    // Company 901 is given a single number (13101 / 000). The other entries of RouhoRows are left
    // value-initialised. The number's id is read back because insertCompany returns only the
    // company id.
    explicit Fixture(TMainDM &dm)
    {
        CompanyStore::RouhoRows numbers{};
        numbers[0].kikanNum = QStringLiteral("13101");
        numbers[0].edaNum = QStringLiteral("000");
        CompanyStore::CompanyRow company;
        company.compCode = 901;
        company.compName = QStringLiteral("試験建設");
        compId = companies(dm).insertCompany(company, numbers);
        rouId = companies(dm).loadRouho(compId)[0].rouId;
        koujiId = works(dm).insertCompleted(work(QStringLiteral("初めの工事")));
    }
    // The amounts agree with each other: a wage of 230000 is 23% of the contract sum of 1000000,
    // matching roumuRitsu 23. "F" marks the work as completed.
    WorkRow work(const QString &name) const
    {
        WorkRow r;
        r.rouId = rouId;
        r.mikanryou = QStringLiteral("F");
        r.industId = 5;
        r.koujiName = name;
        r.koujiAddress = QStringLiteral("東京都");
        r.begin = 45383; // 2024-04-01
        r.end = 45412;   // 2024-04-30
        r.ukeoiGaku = 1000000;
        r.ukeoi = 1000000;
        r.roumuRitsu = 23;
        r.chingin = 230000;
        r.kaiteiId = 2024;
        r.matome = QStringLiteral("F");
        return r;
    }
    // The filter selects the fixture's number in fiscal year 2024, the year the work's dates fall
    // in.
    WorksExport::KoujiFilter filter() const { return {rouId, 2024}; }

    int compId = 0;
    int rouId = 0;
    int koujiId = 0;
};

// Names are sorted so that two clients' lists compare equal whatever order the rows come in.
QStringList namesOf(const QList<WorkRow> &rows)
{
    QStringList names;
    for (const WorkRow &r : rows)
        names << r.koujiName;
    names.sort(); // works of one day and industry come in any order
    return names;
}

// A conflict must be reported as Conflict, with the message that names another process or user.
// The engine's English words "conflict" and "deadlock" must not appear in any case.
void expectPlainConflict(const fb::Error &e)
{
    EXPECT_EQ(int(e.kind()), int(fb::Error::Kind::Conflict)) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("他の処理（他の利用者）"))) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QLatin1String("conflict"), Qt::CaseInsensitive)) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(QLatin1String("deadlock"), Qt::CaseInsensitive)) << e.message().toStdString();
}

// The other client reads before the first one saves, then reads again through the same connection.
// Its later reads must show both the new work and the new company.
TEST(TwoClients, AListShowsWhatAnotherClientSavedAtTheNextRead)
{
    ServerTestDb db(server());
    auto other = db.client();
    const Fixture f(db.dm());

    // Each list as the windows read it: opened once, then read again after the other saved.
    EXPECT_EQ(namesOf(works(*other).loadCompleted(f.filter())), QStringList{QStringLiteral("初めの工事")});
    const int companiesBefore = int(companies(*other).loadCompanies().size());
    // Only entries with a positive id count as numbers. The new company gets no numbers, so the
    // fixture company's count must stay the same.
    const auto numbersOf = [](const CompanyStore::RouhoRows &rows) {
        return int(std::count_if(rows.begin(), rows.end(), [](const auto &r) { return r.rouId > 0; }));
    };
    const int numbersBefore = numbersOf(companies(*other).loadRouho(f.compId));

    works(db.dm()).insertCompleted(f.work(QStringLiteral("同僚の工事")));
    CompanyStore::RouhoRows numbers{};
    CompanyStore::CompanyRow company;
    company.compCode = 902;
    company.compName = QStringLiteral("同僚の会社");
    companies(db.dm()).insertCompany(company, numbers);

    QStringList both{QStringLiteral("初めの工事"), QStringLiteral("同僚の工事")};
    both.sort();
    // Both names are sorted, the same way namesOf sorts its result.
    EXPECT_EQ(namesOf(works(*other).loadCompleted(f.filter())), both);
    EXPECT_EQ(int(companies(*other).loadCompanies().size()), companiesBefore + 1);
    EXPECT_EQ(numbersOf(companies(*other).loadRouho(f.compId)), numbersBefore);
}

// For each kind of row, both clients read it, then the first one saves. The second client's save
// must fail as a conflict and change nothing. After a new read the second client's save succeeds,
// and the first client sees it.
TEST(TwoClients, TheSecondSaveOfTheSameRowIsToldAndTheNextReadShowsTheFirst)
{
    ServerTestDb db(server());
    auto other = db.client();
    const Fixture f(db.dm());
    // Consultant 1 is saved first so that the consultant case has a row for both clients to read
    // and save.
    UserStore(db.dm().IBDatabase(), db.dm().IBTransaction()).save({1, QStringLiteral("初めの名前"), {}, {}, {}, {}}, true);

    struct Case {
        const char *name;
        std::function<void(TMainDM &)> read;              // the list or form as opened
        std::function<void(TMainDM &, const QString &)> save; // a save of the same row
        std::function<QString(TMainDM &)> shown;          // what a new read shows
    };
    const Case cases[] = {
        {"work",
         [&](TMainDM &dm) { works(dm).loadCompleted(f.filter()); },
         [&](TMainDM &dm, const QString &name) {
             WorkRow r = f.work(name);
             r.koujiId = f.koujiId;
             // The work id is set so the update hits the fixture's work rather than adding a new
             // one.
             works(dm).updateCompleted(r);
         },
         [&](TMainDM &dm) { return works(dm).loadCompleted(f.filter()).value(0).koujiName; }},
        {"company",
         [&](TMainDM &dm) { companies(dm).loadCompanies(); },
         [&](TMainDM &dm, const QString &name) {
             CompanyStore::CompanyRow c;
             c.compId = f.compId;
             c.compCode = 901;
             c.compName = name;
             // The company's numbers are read and passed back, so the update changes only the
             // name.
             CompanyStore::RouhoRows numbers = companies(dm).loadRouho(f.compId);
             companies(dm).updateCompany(c, numbers);
         },
         [&](TMainDM &dm) {
             for (const CompanyStore::CompanyRow &c : companies(dm).loadCompanies())
                 if (c.compId == f.compId)
                     return c.compName;
             return QString();
         }},
        {"consultant",
         [](TMainDM &dm) { UserStore(dm.IBDatabase(), dm.IBTransaction()).load(); },
         [](TMainDM &dm, const QString &name) {
             UserStore(dm.IBDatabase(), dm.IBTransaction()).save({1, name, {}, {}, {}, {}}, false);
         },
         [](TMainDM &dm) { return UserStore(dm.IBDatabase(), dm.IBTransaction()).load()->name; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both clients read before either saves. The conflict depends on the second client's read
        // coming before the first client's save.
        c.read(db.dm());
        c.read(*other);
        c.save(db.dm(), QStringLiteral("先の保存"));
        try {
            c.save(*other, QStringLiteral("後の保存"));
            ADD_FAILURE() << "the second save overwrote the first";
        } catch (const fb::Error &e) {
            expectPlainConflict(e);
        }
        // The failed save left the first client's name in place.
        EXPECT_EQ(c.shown(*other), QStringLiteral("先の保存"));
        // After the new read the second client may save its version.
        c.save(*other, QStringLiteral("後の保存"));
        EXPECT_EQ(c.shown(db.dm()), QStringLiteral("後の保存"));
    }
}

// Each case starts from a new database, since the first case deletes the fixture's company.
TEST(TwoClients, DeletingACompanyAndSavingOneOfItsWorksEndWholeOrNotAtAll)
{
    struct Case {
        const char *name;
        bool deleteFirst; // the company is deleted before the work is saved
    };
    for (const Case c : {Case{"delete, then save the open work", true}, Case{"save the open work, then delete", false}}) {
        SCOPED_TRACE(c.name);
        ServerTestDb db(server());
        auto other = db.client();
        const Fixture f(db.dm());
        // A company's works are counted through its numbers in M_ROUHO.
        const QString worksOfCompany = QStringLiteral("select count(*) from T_KOUJI K join M_ROUHO R on R.ROU_ID = K.ROU_ID "
                                                      "where R.COMP_ID = %1").arg(f.compId);
        const QString company = QStringLiteral("select count(*) from M_COMPANY where COMP_ID = %1").arg(f.compId);
        // The other client reads the works while the first client reads the companies. Each then
        // acts on what it has read.
        works(*other).loadCompleted(f.filter()); // the works window open elsewhere
        companies(db.dm()).loadCompanies();
        WorkRow changed = f.work(QStringLiteral("変えた工事"));
        changed.koujiId = f.koujiId;

        if (c.deleteFirst) {
            // The delete goes first and takes the company's works with it. The other client's save
            // of a work it had read must then fail, and neither the company nor any of its works
            // may remain.
            companies(db.dm()).deleteCompany(f.compId);
            try {
                works(*other).updateCompleted(changed);
                ADD_FAILURE() << "a work of a deleted company was saved";
            } catch (const fb::Error &e) {
                expectPlainConflict(e);
            }
            EXPECT_EQ(countOf(db.dm(), company), 0);
            EXPECT_EQ(countOf(db.dm(), worksOfCompany), 0);
        } else {
            // The save goes first. The delete, based on a company list read before that save, must
            // fail and leave the company and its work in place.
            works(*other).updateCompleted(changed);
            try {
                companies(db.dm()).deleteCompany(f.compId);
                ADD_FAILURE() << "the company went with a work saved after its list was read";
            } catch (const fb::Error &e) {
                expectPlainConflict(e);
            }
            EXPECT_EQ(countOf(db.dm(), company), 1);
            EXPECT_EQ(countOf(db.dm(), worksOfCompany), 1);
        }
    }
}

// The first part deletes the two listed works while the other client adds a third. Only the listed
// ids go. The second part lists two works, the added one and a new one; the other client changes
// one of them, and the delete must fail whole.
TEST(TwoClients, DeletingAllWorksWhileAnotherAddsOrChangesOneEndsWholeOrNotAtAll)
{
    ServerTestDb db(server());
    auto other = db.client();
    const Fixture f(db.dm());
    works(db.dm()).insertCompleted(f.work(QStringLiteral("二つ目の工事")));

    // Another adds a work after the list was read: the listed works go, the new one stays.
    QList<int> ids;
    for (const WorkRow &r : works(db.dm()).loadCompleted(f.filter()))
        ids << r.koujiId;
    works(*other).insertCompleted(f.work(QStringLiteral("同僚が足した工事")));
    // The ids come from the first client's list, so the row the other client added is not among
    // them.
    works(db.dm()).deleteWorks(ids);
    EXPECT_EQ(namesOf(works(db.dm()).loadCompleted(f.filter())), QStringList{QStringLiteral("同僚が足した工事")});

    // Another changes a listed work: nothing is deleted.
    works(db.dm()).insertCompleted(f.work(QStringLiteral("三つ目の工事")));
    ids.clear();
    QList<WorkRow> listed = works(db.dm()).loadCompleted(f.filter());
    for (const WorkRow &r : listed)
        ids << r.koujiId;
    works(*other).loadCompleted(f.filter());
    // The row is taken from the first client's own list, so its id is among those about to be
    // deleted.
    WorkRow changed = listed.constLast();
    changed.koujiName = QStringLiteral("同僚が変えた工事");
    works(*other).updateCompleted(changed);
    try {
        works(db.dm()).deleteWorks(ids);
        ADD_FAILURE() << "deleted over another's change";
    } catch (const fb::Error &e) {
        expectPlainConflict(e);
    }
    // The count is unchanged: after the conflict none of the listed works is gone.
    EXPECT_EQ(works(db.dm()).loadCompleted(f.filter()).size(), listed.size());
}

// Lines of a completed works file: the fixture's work n times.
QString worksFile(TMainDM &dm, const Fixture &f, int lines, const QString &folder)
{
    // Right after the fixture is made there is only one work, so the export's first line is that
    // work. That line is written `lines` times.
    const QString one = folder + QStringLiteral("/one.txt");
    WorksExport::ExportKoujiFile(dm, f.filter(), one);
    QFile in(one);
    in.open(QIODevice::ReadOnly);
    // readLine keeps the line ending, so the copies stay separate lines.
    const QByteArray line = in.readLine();
    const QString path = folder + QStringLiteral("/many.txt");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    for (int i = 0; i < lines; ++i)
        out.write(line);
    return path;
}

// The server's view of the imports: the transactions of the processes `pids` that hold
// inserted rows not yet committed. A read between two looks that share one of them ran while
// that import was under way.
QSet<qint64> importsUnderWay(TMainDM &dm, const QList<qint64> &pids)
{
    // The process ids go into the SQL as a comma list, for example "1234,1235". Only transactions
    // that have inserted rows are returned.
    QStringList list;
    for (qint64 pid : pids)
        list << QString::number(pid);
    // Firebird's monitoring tables show one fixed picture for each transaction. A new transaction
    // on each call gives a fresh view.
    fb::Transaction t(dm.IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query q(dm.IBDatabase(), t);
    q.setSql(QStringLiteral("select T.MON$TRANSACTION_ID as ID from MON$TRANSACTIONS T "
                            "join MON$ATTACHMENTS A on A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                            "join MON$RECORD_STATS R on R.MON$STAT_ID = T.MON$STAT_ID "
                            "where A.MON$REMOTE_PID in (%1) and R.MON$RECORD_INSERTS > 0")
                 .arg(list.join(QLatin1Char(','))));
    QSet<qint64> ids;
    for (q.open(); !q.eof(); q.next())
        ids.insert(q.asInt64(QStringLiteral("ID")));
    return ids;
}

// The caller owns the new process, and it is not waited for. The import runs with the
// administrator's credentials from the environment.
QProcess *startImport(ServerTestDb &db, int rouId, const QString &file)
{
    auto *p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESORIN_DB_USER"), db.server().user());
    env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), db.server().password());
    p->setProcessEnvironment(env);
    p->start(testsupport::binDir() + QStringLiteral("/tesorin-cli"),
             {QStringLiteral("--db"), db.database(), QStringLiteral("import-works"), QStringLiteral("--rou-id"),
              QString::number(rouId), QStringLiteral("--file"), file});
    return p;
}

// Two imports of 3000 lines each go into one number at the same time. Every count of imported
// works that a reader sees must be 0, 3000 or 6000, and the last must be 6000. At least one read
// must provably fall inside an uncommitted import.
TEST(TwoClients, ReportsDuringAnImportSeeAllOfItOrNoneAndTwoImportsIntoOneNumberEndWhole)
{
    ServerTestDb db(server());
    const Fixture f(db.dm());
    testsupport::TempFolder folder;
    constexpr int lines = 3000;
    const QString file = worksFile(db.dm(), f, lines, folder.path());
    // The fixture's own work is subtracted, so the counts cover imported works only.
    const qsizetype existing = works(db.dm()).loadCompleted(f.filter()).size();

    std::unique_ptr<QProcess> first(startImport(db, f.rouId, file));
    std::unique_ptr<QProcess> second(startImport(db, f.rouId, file));
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(second->waitForStarted());
    const QList<qint64> pids{first->processId(), second->processId()};
    // Read as the works list and the report read while the imports run: whole imports only.
    // Each read is bracketed by the server's view of the imports, so that the test knows which
    // reads ran while an import had written and not committed.
    QList<qsizetype> seen;
    int readsDuringAnImport = 0;
    // The loop reads for as long as either import is running.
    while (first->state() != QProcess::NotRunning || second->state() != QProcess::NotRunning) {
        const QSet<qint64> underWay = importsUnderWay(db.dm(), pids);
        const qsizetype n = works(db.dm()).loadCompleted(f.filter()).size() - existing;
        // The same import transaction was holding uncommitted rows both before and after the read,
        // so the read ran while that import was under way.
        if (underWay.intersects(importsUnderWay(db.dm(), pids)))
            ++readsDuringAnImport;
        // Only changes are recorded: for example the reads 0, 0, 3000, 3000 are stored as 0, 3000.
        if (seen.isEmpty() || seen.constLast() != n)
            seen << n;
        // Short waits let QProcess notice that a process has ended. Without an event loop its
        // state is only updated inside a waitFor call.
        first->waitForFinished(5);
        second->waitForFinished(5);
    }
    for (QProcess *p : {first.get(), second.get()})
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    // The count taken after both imports have finished is added, so the last value checked is the
    // final state.
    seen << works(db.dm()).loadCompleted(f.filter()).size() - existing;
    for (qsizetype n : seen)
        EXPECT_TRUE(n == 0 || n == lines || n == 2 * lines) << "a read saw " << n << " imported works";
    // The counts seen are printed, so a run can be judged even when the checks pass.
    std::cerr << "imported works seen while importing:";
    for (qsizetype n : seen)
        std::cerr << ' ' << n;
    std::cerr << "; reads while an import was under way: " << readsDuringAnImport << '\n';
    EXPECT_EQ(seen.constLast(), 2 * lines);
    EXPECT_GT(readsDuringAnImport, 0) << "no read ran while an import was under way";
}

} // namespace
