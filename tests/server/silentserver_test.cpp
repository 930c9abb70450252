// A database server that stops answering without closing its connections (hung, or the
// network cut under them): the program must not wait for the system's TCP time-out.

#include "data/maindm.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/serverwatch.h"
#include "fb/service.h"
#include "fb/transaction.h"

#include "clirun.h"

#include "fbserver.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <ibase.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using testsupport::PrivateFbServer;
using testsupport::ServerTestDb;

namespace {

// Generous: the watch gives a server twice Database::AnswerSeconds. Without it the calls
// below wait for hours.
constexpr auto Bound = std::chrono::seconds(60);

int companyCount(TMainDM &dm, fb::Transaction::Mode mode = fb::Transaction::Mode::ServerDefault)
{
    fb::Transaction t(dm.IBDatabase(), mode);
    fb::Query q(dm.IBDatabase(), t);
    q.setSql(QStringLiteral("select count(*) as N from M_COMPANY"));
    q.open();
    return q.asInt(QStringLiteral("N"));
}

// What `work` threw (empty when it returned), run on a thread of its own so that a hang is a
// failure rather than a test that never ends; the server is let go on if it hangs.
QString outcomeOf(PrivateFbServer &server, const std::function<void()> &work, fb::Error::Kind *kind = nullptr)
{
    std::packaged_task<QString()> task([&] {
        try {
            work();
            return QString();
        } catch (const fb::Error &e) {
            if (kind)
                *kind = e.kind();
            return e.message();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    });
    std::future<QString> result = task.get_future();
    std::thread runner(std::move(task));
    if (result.wait_for(Bound) != std::future_status::ready) {
        ADD_FAILURE() << "the call still waits for the silent server";
        server.thaw();
    }
    runner.join();
    return result.get();
}

bool showsSql(const QString &message)
{
    for (const char *word : {"select ", "SELECT ", " from ", " FROM ", "M_COMPANY"})
        if (message.contains(QLatin1String(word)))
            return true;
    return false;
}

TEST(ServerAnswer, TellsAServerAtWorkFromOneThatIsGoneOrSilent)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    const QString atWork = QStringLiteral("%1/%2").arg(s.host()).arg(s.port());
    // A program that takes connections and never answers them.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    struct Case {
        const char *name;
        QString server;
        bool freeze;
        platform::TcpAnswer expected;
    };
    const Case cases[] = {
        {"a server at work", atWork, false, platform::TcpAnswer::Answered},
        {"a held server", atWork, true, platform::TcpAnswer::Silent},
        {"a port nobody listens on", QStringLiteral("127.0.0.1/%1").arg(testsupport::freeLoopbackPort()), false,
         platform::TcpAnswer::Refused},
        {"a program that never answers", QStringLiteral("127.0.0.1/%1").arg(mute.serverPort()), false,
         platform::TcpAnswer::Silent},
        {"a host without an address", QStringLiteral("tesorin-no-such-host.invalid/3050"), false,
         platform::TcpAnswer::Unresolved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freeze)
            s.freeze();
        QString address;
        const platform::TcpAnswer answer = fb::detail::askServer(c.server, 1000, &address);
        s.thaw();
        EXPECT_EQ(int(answer), int(c.expected));
        if (answer == platform::TcpAnswer::Answered) {
            EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
        }
    }
}

TEST(ServerAnswer, ACallToAServerThatStopsAnsweringEndsWithAMessageAndTheNextOneWorksWhenItAnswersAgain)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    ServerTestDb db(s, true);
    TMainDM &dm = db.dm();
    const int companies = companyCount(dm);
    ASSERT_GT(companies, 0);
    const QString server = QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port());
    // A colleague's program with its unit of work open, closed while the server is held.
    std::unique_ptr<TMainDM> colleague = db.client();
    {
        fb::Query q(colleague->IBDatabase(), colleague->IBTransaction());
        q.setSql(QStringLiteral("select count(*) as N from M_COMPANY"));
        q.open();
    }

    s.freeze();
    fb::Error::Kind kind = fb::Error::Kind::General;
    const QString told = outcomeOf(s, [&] { companyCount(dm); }, &kind);
    EXPECT_EQ(int(kind), int(fb::Error::Kind::ConnectionLost)) << told.toStdString();
    EXPECT_TRUE(told.contains(server) && told.contains(QStringLiteral("応答しない"))) << told.toStdString();
    EXPECT_FALSE(showsSql(told)) << told.toStdString();

    // Another PC starting the program meanwhile is told as much instead of waiting.
    const QString toldAtStart = outcomeOf(s, [&] { db.client(); });
    EXPECT_TRUE(toldAtStart.contains(server) && toldAtStart.contains(QStringLiteral("応答しません")))
        << toldAtStart.toStdString();

    EXPECT_EQ(outcomeOf(s, [&] { colleague.reset(); }), QString()) << "closing the program threw";

    s.thaw();
    int again = 0;
    EXPECT_EQ(outcomeOf(s, [&] { again = companyCount(dm); }), QString());
    EXPECT_EQ(again, companies);
}

TEST(ServerAnswer, AServerThatAnswersIsLeftToFinishACallThatWaitsLongerThanTheWatch)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    ServerTestDb db(s, true);
    auto colleague = db.client();

    // The colleague holds a company row; this client's change waits for it (a waiting
    // transaction) past the watch's first question, then the colleague commits.
    fb::Transaction held(colleague->IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query hold(colleague->IBDatabase(), held);
    hold.setSql(QStringLiteral("update M_COMPANY set COMP_NAME = COMP_NAME where COMP_ID = (select min(COMP_ID) from M_COMPANY)"));
    hold.execute();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::seconds(fb::Database::AnswerSeconds + 3));
        held.commit();
    });
    fb::Error::Kind kind = fb::Error::Kind::General;
    const auto began = std::chrono::steady_clock::now();
    const QString told = outcomeOf(s, [&] {
        fb::Transaction t(db.dm().IBDatabase(), fb::Transaction::Mode::ServerDefault);
        fb::Query q(db.dm().IBDatabase(), t);
        q.setSql(QStringLiteral("update M_COMPANY set COMP_NAME = COMP_NAME where COMP_ID = (select min(COMP_ID) from M_COMPANY)"));
        q.execute();
        t.commit();
    }, &kind);
    const auto waited = std::chrono::steady_clock::now() - began;
    release.join();
    ASSERT_GE(waited, std::chrono::seconds(fb::Database::AnswerSeconds + 1)) << "the change did not wait for the colleague";
    // The wait ends in the engine's own verdict on the row, never in a closed connection.
    EXPECT_NE(int(kind), int(fb::Error::Kind::ConnectionLost)) << told.toStdString();
    EXPECT_EQ(companyCount(db.dm()), companyCount(*colleague));
}

// The service manager (backups, checks) gives no way to cancel a call: the watch shuts the
// connection's socket down instead.
TEST(ServerAnswer, AServiceCallToAServerThatStopsAnsweringEndsWithAMessage)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    ServerTestDb db(s);
    fb::ConnectParams params;
    params.database = db.database();
    params.user = s.user();
    params.password = s.password();
    const QByteArray version = fb::spb::tag(isc_info_svc_server_version);
    fb::Service service(params);
    ASSERT_EQ(service.query({}, version, 256).at(0), char(isc_info_svc_server_version));

    s.freeze();
    fb::Error::Kind kind = fb::Error::Kind::General;
    const QString told = outcomeOf(s, [&] { service.query({}, version, 256); }, &kind);
    s.thaw();
    EXPECT_EQ(int(kind), int(fb::Error::Kind::ConnectionLost)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port())) &&
                told.contains(QStringLiteral("応答しない")))
        << told.toStdString();
    service.detach();

    fb::Service again(params);
    EXPECT_EQ(again.query({}, version, 256).at(0), char(isc_info_svc_server_version));
}

TEST(ServerAnswer, TheCommandLineToolSaysAHeldServerDoesNotAnswer)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    ServerTestDb db(s, true);
    testsupport::TempFolder out;
    struct Case {
        const char *name;
        QStringList args;
    };
    const Case cases[] = {
        {"reports", {QStringLiteral("report-all"), QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--out"),
                     out.path()}},
        {"a backup, through the service manager", {QStringLiteral("backup"), QStringLiteral("--out"), out.file(QStringLiteral("b.fbk"))}},
    };
    qputenv("TESORIN_DB_USER", s.user().toUtf8());
    qputenv("TESORIN_DB_PASSWORD", s.password().toUtf8());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.freeze();
        const testsupport::CliRun run = testsupport::runCli(db.database(), c.args);
        s.thaw();
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port())) &&
                    run.err.contains(QStringLiteral("応答しません")))
            << run.err.toStdString();
        EXPECT_FALSE(showsSql(run.err)) << run.err.toStdString();
    }
    qunsetenv("TESORIN_DB_USER");
    qunsetenv("TESORIN_DB_PASSWORD");
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("b.fbk"))));
}

} // namespace
