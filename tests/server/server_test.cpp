// The program's database on a Firebird server: several clients, a server that goes away.

#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "reports/reportall.h"
#include "reports/reportprompts.h"

#include "clirun.h"

#include "fbserver.h"

#include <gtest/gtest.h>

#include <csignal>

using testsupport::PrivateFbServer;
using testsupport::ServerTestDb;

namespace {

PrivateFbServer &server()
{
    return testsupport::sharedFbServer();
}

QString companyName(TMainDM &dm, int id)
{
    fb::Transaction t(dm.IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query q(dm.IBDatabase(), t);
    q.setSql(QStringLiteral("select COMP_NAME from M_COMPANY where COMP_ID = :ID"));
    q.setInt(QStringLiteral("ID"), id);
    q.open();
    return q.eof() ? QStringLiteral("<none>") : q.asText(QStringLiteral("COMP_NAME"));
}

// One client writes text with characters outside plain Shift JIS, such as 髙 and ①, and a second
// client of the same server reads it back, so the text has to cross the server intact both ways.
TEST(PrivateServer, ShiftJisTextCrossesTheServerBetweenTwoClients)
{
    ServerTestDb db(server());
    auto other = db.client();
    {
        // The insert is committed before the other client reads, because another connection's
        // transaction does not see rows that are still uncommitted.
        fb::ScopedTransaction t(db.dm().IBDatabase());
        fb::Query q(db.dm().IBDatabase(), *t);
        q.setSql(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_NAME) values (7, :NAME)"));
        q.setText(QStringLiteral("NAME"), QStringLiteral("株式会社髙橋工務店①"));
        q.execute();
        t.commit();
    }
    EXPECT_EQ(companyName(*other, 7), QStringLiteral("株式会社髙橋工務店①"));
}

TEST(PrivateServer, StopsByItsPidAndAnswersAgainAfterARestart)
{
    PrivateFbServer &s = server();
    ServerTestDb db(s);
    // The pid is taken before stopping, so the kill probe below checks the process that was
    // actually running.
    const qint64 pid = s.pid();
    ASSERT_GT(pid, 0);
    s.stop();
    EXPECT_FALSE(s.isRunning());
    // Signal 0 sends nothing and only tests whether the process exists, so a nonzero result means
    // the process is gone.
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the server process is still there";
    // While the server is down, a new client cannot attach, and this shows up as
    // std::runtime_error.
    EXPECT_THROW(db.client(), std::runtime_error);
    s.start();
    auto again = db.client();
    // Reading the version through a fresh client shows that the restarted server serves the same
    // database again, at the version the program requires.
    EXPECT_EQ(again->GetDBVersion(), TMainDM::RequiredDBVersion);
}

// Whether a message shown to the user carries a statement.
bool showsSql(const QString &message)
{
    // The words carry a space, so "selected" does not match but "COMP_NAME from M_COMPANY" does.
    // Only all-lowercase and all-uppercase forms are caught, so "Select " slips through.
    for (const char *word : {"select ", "insert ", "update ", "delete ", "SELECT ", "INSERT ", "UPDATE ", "DELETE ",
                             " from ", " FROM "})
        if (message.contains(QLatin1String(word)))
            return true;
    return false;
}

TEST(ServerConnection, EachRefusalHasItsOwnMessageNamingTheServer)
{
    PrivateFbServer &s = server();
    ServerTestDb db(s);
    // Takes the text after the last '/' of the test database, for example "t.fdb" from
    // ".../t.fdb", and puts it under the server's data directory. The host-prefixed cases can then
    // spoil only the host or port part.
    const QString path = s.dataDir() + QStringLiteral("/") + db.database().section(QLatin1Char('/'), -1);
    struct Case {
        const char *name;
        QString database;
        QString user;
        QString password;
        fb::Error::Kind kind;
        QStringList says; // parts the message must hold
    };
    // Uses a loopback port from freeLoopbackPort, so the attach reaches a machine that answers but
    // no server on that port.
    const QString refusedServer = QStringLiteral("127.0.0.1/%1").arg(testsupport::freeLoopbackPort());
    // Each case spoils one part of an otherwise working connection and names the kind of error and
    // the message parts it expects.
    const Case cases[] = {
        {"wrong password", db.database(), s.user(), QStringLiteral("not-the-password"), fb::Error::Kind::Login,
         {QStringLiteral("パスワード"), QStringLiteral("「SYSDBA」"), QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port())}},
        {"unknown user", db.database(), QStringLiteral("NOBODY"), s.password(), fb::Error::Kind::Login,
         {QStringLiteral("ユーザー名「NOBODY」")}},
        {"unknown host", QStringLiteral("nosuchhost.invalid:") + path, s.user(), s.password(),
         fb::Error::Kind::Unreachable, {QStringLiteral("「nosuchhost.invalid」が見つかりません"), QStringLiteral("Tesorin.ini")}},
        {"refused port", refusedServer + QLatin1Char(':') + path, s.user(), s.password(), fb::Error::Kind::Unreachable,
         {QStringLiteral("「%1」に接続できません").arg(refusedServer), QStringLiteral("ポート番号")}},
        {"no such file on the server", s.database(QStringLiteral("missing.fdb")), s.user(), s.password(),
         fb::Error::Kind::FileAccess, {QStringLiteral("データベースファイルを開けません")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh Database, so nothing from one failed attach carries into the next
        // case.
        fb::Database database{testsupport::session()};
        fb::ConnectParams params;
        params.database = c.database;
        params.user = c.user;
        params.password = c.password;
        database.setParams(params);
        try {
            // A successful attach is itself a failure. Any exception that is not an fb::Error
            // escapes the loop and fails the whole test.
            database.attach();
            ADD_FAILURE() << "attached";
        } catch (const fb::Error &e) {
            EXPECT_EQ(int(e.kind()), int(c.kind)) << e.message().toStdString();
            for (const QString &part : c.says)
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString() << " lacks " << part.toStdString();
            // With an empty password, "\x01" is searched for instead, since every message contains
            // the empty string and the check would fail for no reason.
            EXPECT_FALSE(e.message().contains(c.password.isEmpty() ? QStringLiteral("\x01") : c.password))
                << "the password is shown";
        }
    }
}

// Answers the build's questions the same way each time.
class NoPrompts : public ReportPrompts
{
public:
    // Returns a fixed 0.05, so a build that asks for this rate never waits on a person.
    double SelectIppanKyoshutsukinRitsu() override { return 0.05; }
};

TEST(ServerConnection, AServerThatGoesAwayEndsTheRunWithAMessageAndTheNextRunWorksAfterARestart)
{
    struct Case {
        const char *name;
        bool abrupt; // killed, as a crashed or unplugged server, or shut down
    };
    // Each case builds its own ServerTestDb and runner. "shut down" stops the server normally,
    // while "killed" stops it abruptly.
    for (const Case c : {Case{"shut down", false}, Case{"killed", true}}) {
        SCOPED_TRACE(c.name);
        PrivateFbServer &s = server();
        ServerTestDb db(s, true);
        TMainDM &dm = db.dm();
        ReportAll::Options options;
        options.FiscalYear = 2024;
        options.IncludeEmpty = true; // every number builds a report
        NoPrompts prompts;
        int written = 0;
        // The callback counts each report handed to it and returns 1.
        ReportAll::Runner runner(dm, options,
                                 [&](const ReportData &, const ReportParty &, const ReportPrintInfo &, const QString &) {
                                     ++written;
                                     return 1;
                                 },
                                 prompts);
        const std::vector<ReportAll::Target> targets = ReportAll::ListTargets(dm);
        // Two targets are needed: the first is written while the server is up, and the second is
        // tried while it is down.
        ASSERT_GE(targets.size(), 2u);
        testsupport::TempFolder out;
        // The first write succeeds before the stop, so the failure that follows can come only from
        // losing the server.
        EXPECT_EQ(runner.Write(targets[0], out.path()).outcome, ReportAll::Result::Outcome::Written);

        s.stop(c.abrupt);
        try {
            runner.Write(targets[1], out.path());
            ADD_FAILURE() << "the run went on without the server";
        } catch (const fb::Error &e) {
            // Either kind passes, because the runner may see the link drop or may fail to reach
            // the server again.
            EXPECT_TRUE(e.kind() == fb::Error::Kind::ConnectionLost || e.kind() == fb::Error::Kind::Unreachable)
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port())))
                << e.message().toStdString();
            EXPECT_FALSE(showsSql(e.message())) << e.message().toStdString();
        }

        // The same runner writes again after the restart, showing it works without being rebuilt.
        s.start();
        // Reset so that the expected 1 counts only the write of the second target.
        written = 0;
        EXPECT_EQ(runner.Write(targets[1], out.path()).outcome, ReportAll::Result::Outcome::Written);
        EXPECT_EQ(written, 1);
    }
}

TEST(ServerConnection, TheCommandLineToolWithoutItsServerSaysSoInJapaneseWithoutSql)
{
    PrivateFbServer &s = server();
    ServerTestDb db(s, true);
    // The server is stopped before the tool starts, so the tool meets no server at its first
    // attach.
    s.stop();
    testsupport::TempFolder out;
    // Credentials go through the environment, and are unset right after the run so later tests do
    // not inherit them.
    qputenv("TESORIN_DB_USER", s.user().toUtf8());
    qputenv("TESORIN_DB_PASSWORD", s.password().toUtf8());
    const testsupport::CliRun run =
        testsupport::runCli(db.database(), {QStringLiteral("report-all"), QStringLiteral("--year"), QStringLiteral("2024"),
                                            QStringLiteral("--out"), out.path()});
    qunsetenv("TESORIN_DB_USER");
    qunsetenv("TESORIN_DB_PASSWORD");
    // The server is restarted before the checks, so the shared server is running for the tests
    // that follow.
    s.start();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port()))) << run.err.toStdString();
    EXPECT_FALSE(showsSql(run.err)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(s.password())) << "the password is shown";
}

} // namespace
