// Backup, restore and check of a database on the office's server: what staff may do, what a
// refused restore leaves, and checks that could not look.

#include "data/dbmaintenance.h"
#include "data/maindm.h"
#include "data/maintenancejob.h"
#include "data/staffusers.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "clirun.h"
#include "fbserver.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

using testsupport::PrivateFbServer;

PrivateFbServer &server()
{
    return testsupport::sharedFbServer();
}

fb::ConnectParams admin(const QString &database)
{
    fb::ConnectParams p;
    p.database = database;
    p.user = server().user();
    p.password = server().password();
    return p;
}

fb::ConnectParams staff(const QString &database)
{
    fb::ConnectParams p;
    p.database = database;
    p.user = QStringLiteral("CLERK");
    p.password = QStringLiteral("clerk's secret");
    p.role = TMainDM::StaffRole();
    return p;
}

// tesorin-cli with the credentials in its environment.
testsupport::CliRun cliAs(const fb::ConnectParams &who, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESORIN_DB_USER"), who.user);
    env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), who.password);
    p.setProcessEnvironment(env);
    p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), QStringList{QStringLiteral("--db"), who.database} + args);
    EXPECT_TRUE(p.waitForFinished(120000)) << "tesorin-cli did not finish";
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// The engine's English must not reach the user.
bool hasEnglishSentence(const QString &text)
{
    static const QRegularExpression words(QStringLiteral("[A-Za-z]{3,} [A-Za-z]{3,} [A-Za-z]{2,}"));
    return words.match(text).hasMatch();
}

// A database on the server with a member of staff who may work with it.
struct OfficeDb
{
    OfficeDb()
        : db(server(), true)
    {
        try {
            staffusers::AddUser(db.dm(), QStringLiteral("clerk"), QStringLiteral("clerk's secret"));
        } catch (const fb::Error &e) {
            // added by an earlier case on the shared server; the role is granted on this database
            staffusers::GrantStaffRole(db.dm());
        }
    }
    testsupport::ServerTestDb db;
};

int staffRights(const fb::ConnectParams &params, const QString &table)
{
    fb::Database database{testsupport::session()};
    database.setParams(params);
    database.attach();
    fb::Transaction t(database, fb::Transaction::Mode::ServerDefault);
    fb::Query q(database, t);
    q.setSql(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = :ROLE and RDB$RELATION_NAME = :T"));
    q.setText(QStringLiteral("ROLE"), TMainDM::StaffRole());
    q.setText(QStringLiteral("T"), table);
    q.open();
    return int(q.asInt64(QStringLiteral("COUNT")));
}

TEST(ServerSafety, StaffAreToldTheAdministratorBacksUpRestoresAndChecks)
{
    OfficeDb office;
    testsupport::TempFolder folder;
    const QString out = folder.file(QStringLiteral("staff.fbk"));
    struct Case
    {
        const char *name;
        QStringList args;
        int exitCode;
    };
    testsupport::TempFolder local;
    const QString adminBackup = local.file(QStringLiteral("admin.fbk"));
    dbmaintenance::Backup(testsupport::session(), admin(office.db.database()), adminBackup);
    const Case cases[] = {
        {"backup", {QStringLiteral("backup"), QStringLiteral("--out"), out}, 1},
        {"check", {QStringLiteral("check")}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::CliRun r = cliAs(staff(office.db.database()), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("管理者"))) << r.err.toStdString();
        EXPECT_FALSE(hasEnglishSentence(r.err)) << r.err.toStdString();
        EXPECT_FALSE(QString::fromUtf8(r.out).contains(QStringLiteral("損傷"))) << r.out.toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A restore onto the server by staff: refused in Japanese, nothing made there.
    fb::ConnectParams target = staff(server().database(QStringLiteral("staff-restored.fdb")));
    try {
        dbmaintenance::Restore(testsupport::session(), adminBackup, target, testsupport::binDir());
        ADD_FAILURE() << "a member of staff restored onto the server";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("管理者"))) << e.message().toStdString();
        EXPECT_FALSE(hasEnglishSentence(e.message())) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(server().dataDir() + QStringLiteral("/staff-restored.fdb")));
}

// A backup of a newer program's database is refused after the engine made the database: it
// is dropped again, and a second try meets the same refusal rather than an existing database.
TEST(ServerSafety, RefusedRestoreLeavesNothingOnTheServer)
{
    testsupport::TempFolder folder;
    const QString db = folder.file(QStringLiteral("newer.fdb"));
    ASSERT_EQ(testsupport::runCli(db, {QStringLiteral("init")}).exitCode, 0);
    {
        testsupport::ProgramFolder program;
        TMainDM dm(testsupport::session(), program.exeDir(), db);
        ASSERT_TRUE(dm.ConnectionOpen());
        fb::Query q(dm.IBDatabase(), dm.IBTransaction());
        q.setSql(QStringLiteral("update M_RESOURCE set DATA = '11' where ID = 'VERSION'"));
        q.execute();
        dm.CommitIfActive();
    }
    const QString backup = folder.file(QStringLiteral("newer.fbk"));
    ASSERT_EQ(testsupport::runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), backup}).exitCode, 0);

    const fb::ConnectParams target = admin(server().database(QStringLiteral("from-newer.fdb")));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            dbmaintenance::Restore(testsupport::session(), backup, target, testsupport::binDir());
            ADD_FAILURE() << "a newer program's backup was restored";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("新しいバージョン"))) << e.message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(server().dataDir() + QStringLiteral("/from-newer.fdb")));
    }
    // The same through tesorin-cli.
    const testsupport::CliRun r = cliAs(target, {QStringLiteral("restore"), QStringLiteral("--from"), backup});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("新しいバージョン"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(server().dataDir() + QStringLiteral("/from-newer.fdb")));
}

// A restore opens the database without its triggers and gives the staff role its rights anew.
TEST(ServerSafety, RestoreRunsNoTriggerAndRenewsTheStaffRights)
{
    OfficeDb office;
    const fb::ConnectParams source = admin(office.db.database());
    {
        fb::Database database{testsupport::session()};
        database.setParams(source);
        database.attach();
        for (const QString &sql :
             {QStringLiteral("create exception E_NOBODY 'nobody may connect'"),
              QStringLiteral("create trigger T_ON_CONNECT on connect as begin if (current_user <> 'NOBODY') then exception E_NOBODY; end"),
              QStringLiteral("revoke all on T_KOUJI from ") + TMainDM::StaffRole()}) {
            fb::Transaction t(database, fb::Transaction::Mode::ServerDefault);
            fb::Query q(database, t);
            q.setSql(sql);
            q.execute();
            t.commit();
        }
    }
    testsupport::TempFolder folder;
    const QString backup = folder.file(QStringLiteral("triggered.fbk"));
    dbmaintenance::Backup(testsupport::session(), source, backup);

    const fb::ConnectParams target = admin(server().database(QStringLiteral("restored-untriggered.fdb")));
    const dbmaintenance::RestoreResult result = dbmaintenance::Restore(testsupport::session(), backup, target, testsupport::binDir());
    EXPECT_EQ(result.version, TMainDM::RequiredDBVersion);
    fb::ConnectParams quiet = target;
    quiet.withoutDatabaseTriggers = true;
    EXPECT_GT(staffRights(quiet, QStringLiteral("T_KOUJI")), 0);
}

// A colleague's unfinished work holds a lock the check needs, and a server that does not
// answer: neither is called damage.
TEST(ServerSafety, CheckThatCouldNotFinishIsNotDamage)
{
    OfficeDb office;
    const fb::ConnectParams who = admin(office.db.database());
    ASSERT_EQ(cliAs(who, {QStringLiteral("check")}).exitCode, 0);
    {
        // A colleague's window after a refused save: the transaction still holds its changes.
        std::unique_ptr<TMainDM> colleague = office.db.client();
        fb::Query q(colleague->IBDatabase(), colleague->IBTransaction());
        q.setSql(QStringLiteral("update T_KOUJI set KOUJI_NAME = KOUJI_NAME where KOUJI_ID = 21"));
        q.execute();
        const testsupport::CliRun r = cliAs(who, {QStringLiteral("check"), QStringLiteral("--details")});
        EXPECT_EQ(r.exitCode, 2) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("使用中"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("閉じてから"))) << r.err.toStdString();
        EXPECT_FALSE(hasEnglishSentence(r.err)) << r.err.toStdString();
        EXPECT_FALSE(QString::fromUtf8(r.out).contains(QStringLiteral("損傷"))) << r.out.toStdString();
        colleague->RollbackIfActive();
    }
    {
        // Only a colleague attached, nothing locked: what can be checked online is, and said so.
        std::unique_ptr<TMainDM> colleague = office.db.client();
        const testsupport::CliRun r = cliAs(who, {QStringLiteral("check")});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("全員が Tesorin を閉じてから"))) << r.out.toStdString();
    }
    server().freeze();
    const testsupport::CliRun held = cliAs(who, {QStringLiteral("check")});
    server().thaw();
    EXPECT_EQ(held.exitCode, 2) << held.out.toStdString() << held.err.toStdString();
    EXPECT_FALSE(QString::fromUtf8(held.out).contains(QStringLiteral("損傷"))) << held.out.toStdString();
    EXPECT_FALSE(hasEnglishSentence(held.err)) << held.err.toStdString();
    // Once the others are gone (the data modules of this test included) the full check runs.
    office.db.dm().SetConnected(false);
    const testsupport::CliRun full = cliAs(who, {QStringLiteral("check")});
    EXPECT_EQ(full.exitCode, 0) << full.out.toStdString() << full.err.toStdString();
    EXPECT_FALSE(QString::fromUtf8(full.out).contains(QStringLiteral("閉じてから"))) << full.out.toStdString();
}

// The program's runner: a child tesorin-cli that reports progress, and is ended when the user
// cancels or the server stops answering, leaving no temporary file.
TEST(ServerSafety, ChildJobBacksUpAndIsEndedWithoutLeftovers)
{
    OfficeDb office;
    office.db.dm().SetConnected(false);
    testsupport::TempFolder folder;
    const QString out = folder.file(QStringLiteral("child.fbk"));
    maintenancejob::Job job;
    job.program = testsupport::binDir() + QStringLiteral("/tesorin-cli");
    job.arguments = {QStringLiteral("--db"), office.db.database(), QStringLiteral("backup"), QStringLiteral("--out"), out};
    job.credentials = admin(office.db.database());
    job.targets = {out};
    int lines = 0;
    const maintenancejob::Outcome done = maintenancejob::Run(job, [&](const dbmaintenance::Progress &) {
        ++lines;
        return true;
    });
    EXPECT_EQ(done.exitCode, 0) << done.message.toStdString();
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(dbmaintenance::LooksLikeBackup(out));
    EXPECT_FALSE(job.arguments.join(QLatin1Char(' ')).contains(server().password()));

    // Cancelled at the first line.
    QFile::remove(out);
    const maintenancejob::Outcome cancelled = maintenancejob::Run(job, [](const dbmaintenance::Progress &) { return false; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_NE(cancelled.exitCode, 0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The server held: the child is ended after the silence the job allows.
    job.silentMs = 2000;
    server().freeze();
    const maintenancejob::Outcome silent = maintenancejob::Run(job);
    server().thaw();
    EXPECT_TRUE(silent.silent || silent.exitCode != 0);
    EXPECT_NE(silent.exitCode, 0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
