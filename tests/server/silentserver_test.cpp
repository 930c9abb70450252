// A database server that stops answering without closing its connections (hung, or the
// network cut under them): the program must not wait for the system's TCP time-out.

#include "data/maindm.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/serverwatch.h"
#include "fb/service.h"
#include "fb/session.h"
#include "fb/transaction.h"

#include "clirun.h"

#include "fbserver.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <ibase.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A relay in front of a server that is gone: it takes each connection on a thread of its own
// and closes it in order without a word.
class ClosingListener
{
public:
    ClosingListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            throw std::runtime_error("no listening socket");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0 || m_stop)
                    break;
                ::close(c);
            }
        });
    }
    ~ClosingListener()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST(ServerAnswer, TellsAServerAtWorkFromOneThatIsGoneOrSilent)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    const QString atWork = QStringLiteral("%1/%2").arg(s.host()).arg(s.port());
    // A program that takes connections and never answers them.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    ClosingListener closing;
    // A server that answers does so at once: the long bound only keeps a loaded machine from
    // failing the case. The silent ones spend their bound, which may be short.
    constexpr int Patient = 30000;
    constexpr int Short = 500;
    struct Case {
        const char *name;
        QString server;
        bool freeze;
        int timeoutMs;
        platform::TcpAnswer expected;
    };
    const Case cases[] = {
        {"a server at work", atWork, false, Patient, platform::TcpAnswer::Answered},
        {"a held server", atWork, true, Short, platform::TcpAnswer::Silent},
        {"a port nobody listens on", QStringLiteral("127.0.0.1/%1").arg(testsupport::freeLoopbackPort()), false, Patient,
         platform::TcpAnswer::Refused},
        {"a program that never answers", QStringLiteral("127.0.0.1/%1").arg(mute.serverPort()), false, Short,
         platform::TcpAnswer::Silent},
        {"a relay that closes without a reply", QStringLiteral("127.0.0.1/%1").arg(closing.port()), false, Patient,
         platform::TcpAnswer::Silent},
        {"a host without an address", QStringLiteral("tesorin-no-such-host.invalid/3050"), false, Patient,
         platform::TcpAnswer::Unresolved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.freeze)
            s.freeze();
        QString address;
        const platform::TcpAnswer answer = fb::detail::askServer(c.server, c.timeoutMs, &address);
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

using testsupport::AnswerTimeScope;

TEST(ServerAnswer, AServerThatAnswersIsLeftToFinishACallThatWaitsLongerThanTheWatch)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    // The watch asks after this long, and the colleague lets go after three times as long:
    // the change waits through at least two of the watch's questions. Long enough for a server
    // that answers to answer them on a loaded machine.
    constexpr std::chrono::seconds answer(2);
    const AnswerTimeScope answerTime(answer);
    ServerTestDb db(s, true);
    auto colleague = db.client();

    // The colleague holds a company row; this client's change waits for it (a waiting
    // transaction) past the watch's first question, then the colleague commits.
    fb::Transaction held(colleague->IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query hold(colleague->IBDatabase(), held);
    hold.setSql(QStringLiteral("update M_COMPANY set COMP_NAME = COMP_NAME where COMP_ID = (select min(COMP_ID) from M_COMPANY)"));
    hold.execute();
    std::thread release([&] {
        std::this_thread::sleep_for(3 * answer);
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
    ASSERT_GE(waited, 2 * answer) << "the change did not wait for the colleague";
    // The wait ends in the engine's own verdict on the row, never in a closed connection.
    EXPECT_NE(int(kind), int(fb::Error::Kind::ConnectionLost)) << told.toStdString();
    EXPECT_EQ(companyCount(db.dm()), companyCount(*colleague));
}

// What the give-up handler of the case below was told; it lets the held server go on, as the
// tool's handler ends the process.
std::mutex g_givenUpMutex;
QString g_givenUp;
PrivateFbServer *g_heldServer = nullptr;

void recordGiveUp(const QString &message)
{
    const std::lock_guard lock(g_givenUpMutex);
    g_givenUp = message;
    if (g_heldServer)
        g_heldServer->thaw();
}

// The service manager (backups, checks) gives no way to cancel a call, and its connection is
// the client library's: the watch hands the call to the give-up handler the tool registered.
TEST(ServerAnswer, AServiceCallToAServerThatStopsAnsweringGoesToTheGiveUpHandler)
{
    PrivateFbServer &s = testsupport::sharedFbServer();
    ServerTestDb db(s);
    fb::ConnectParams params;
    params.database = db.database();
    params.user = s.user();
    params.password = s.password();
    const QByteArray version = fb::spb::tag(isc_info_svc_server_version);
    fb::Service service(testsupport::session(), params);
    ASSERT_EQ(service.query({}, version, 256).at(0), char(isc_info_svc_server_version));

    g_heldServer = &s;
    testsupport::session().setServiceGiveUp(recordGiveUp);
    s.freeze();
    const QString told = outcomeOf(s, [&] { service.query({}, version, 256); });
    testsupport::session().setServiceGiveUp(nullptr);
    g_heldServer = nullptr;
    s.thaw();
    EXPECT_EQ(told, QString()) << "the call, let go on by the handler, failed";
    QString givenUp;
    {
        const std::lock_guard lock(g_givenUpMutex);
        givenUp = g_givenUp;
    }
    EXPECT_TRUE(givenUp.contains(QStringLiteral("「%1/%2」").arg(s.host()).arg(s.port())) &&
                givenUp.contains(QStringLiteral("応答しない")))
        << givenUp.toStdString();
    service.detach();

    fb::Service again(testsupport::session(), params);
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
