// The stop signals as the database layer meets them: the client library's own handlers are
// taken back after an attachment, so a SIGTERM is the program's to handle and the attachment
// stays usable. The cases share one process (gtest_shuffle, one binary): each starts with no
// stop asked and leaves the handlers as it found them.

#include "fb/database.h"
#include "fb/query.h"
#include "fb/service.h"
#include "fb/transaction.h"
#include "platform/stopsignals.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <ibase.h>

#include <csignal>
#include <poll.h>
#include <vector>

namespace {

bool stopFdReadable()
{
    pollfd p{platform::stopFd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

void otherHandler(int) {}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Our handlers in place, no stop asked; what a case did to the handlers is undone after it.
class StopSignalsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::installStopSignals();
        platform::forgetStopRequest();
        for (int i = 0; i < 3; ++i)
            ::sigaction(kStopSignals[i], nullptr, &m_saved[i]);
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            ::sigaction(kStopSignals[i], &m_saved[i], nullptr);
        platform::forgetStopRequest();
    }

private:
    struct sigaction m_saved[3] = {};
};

struct SignalCase
{
    const char *name;
    int signal;
    friend void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }
};

class StopSignalTest : public StopSignalsFixture, public ::testing::WithParamInterface<SignalCase>
{
};

// The client library installs handlers for SIGINT and SIGTERM on the first attachment, which
// would shut the attachment down; after attach() the signal is ours and the attachment lives.
TEST_P(StopSignalTest, AfterAnAttachmentTheSignalIsTheProgramsAndTheConnectionLives)
{
    testsupport::TempFolder folder;
    fb::Database db{testsupport::session()};
    fb::ConnectParams p;
    p.database = folder.file(QStringLiteral("s.fdb"));
    p.password = QStringLiteral("masterkey");
    db.setParams(p);
    db.create(4096, QStringLiteral("NONE"));
    db.detach();
    db.attach();
    ASSERT_EQ(platform::stopSignal(), 0);

    ::raise(GetParam().signal);
    EXPECT_EQ(platform::stopSignal(), GetParam().signal);
    EXPECT_TRUE(stopFdReadable());
    EXPECT_THROW(platform::throwIfStopRequested(), platform::Interrupted);

    fb::Transaction tr(db, fb::Transaction::Mode::ConcurrencyNoWait);
    fb::Query q(db, tr);
    q.setSql(QStringLiteral("select 1 as ONE from RDB$DATABASE"));
    q.open(); // "connection shutdown" here when the client's handler acted
    EXPECT_EQ(q.asInt(QStringLiteral("ONE")), 1);
    // The program goes on: the query, transaction and attachment end as usual, rather than
    // being left to the process's end, which this one, running more cases, is not.
    platform::forgetStopRequest();
}

// backup, restore and check attach the service manager alone: the signal is the program's
// after that attachment too, and the service still answers.
TEST_P(StopSignalTest, AfterAServiceAttachmentTheSignalIsTheProgramsAndTheServiceLives)
{
    testsupport::TempFolder folder;
    fb::ConnectParams p;
    p.database = folder.file(QStringLiteral("s.fdb"));
    p.password = QStringLiteral("masterkey");
    fb::Service service(testsupport::session(), p);
    ASSERT_EQ(platform::stopSignal(), 0);

    ::raise(GetParam().signal);
    EXPECT_EQ(platform::stopSignal(), GetParam().signal);
    EXPECT_TRUE(stopFdReadable());
    const QByteArray answer = service.query({}, fb::spb::tag(isc_info_svc_server_version), 256);
    EXPECT_EQ(answer.at(0), char(isc_info_svc_server_version));
    platform::forgetStopRequest(); // the service is detached as usual
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase> &p) { return std::string(p.param.name); });

using StopSignals = StopSignalsFixture;

TEST_F(StopSignals, ReclaimPutsTheHandlerBackOverAnotherOnesButKeepsAnIgnoredSignal)
{
    std::signal(SIGTERM, otherHandler);
    std::signal(SIGINT, SIG_IGN);
    platform::reclaimStopSignals();
    ::raise(SIGINT); // ignored on purpose by someone: stays ignored
    EXPECT_EQ(platform::stopSignal(), 0);
    ::raise(SIGTERM);
    EXPECT_EQ(platform::stopSignal(), SIGTERM);
    ::raise(SIGHUP); // the first signal is the one kept
    EXPECT_EQ(platform::stopSignal(), SIGTERM);
}

TEST_F(StopSignals, AForgottenStopIsGoneAndTheNextOneIsKept)
{
    ::raise(SIGTERM);
    ASSERT_EQ(platform::stopSignal(), SIGTERM);
    platform::forgetStopRequest();
    EXPECT_EQ(platform::stopSignal(), 0);
    EXPECT_FALSE(stopFdReadable());
    EXPECT_NO_THROW(platform::throwIfStopRequested());
    ::raise(SIGINT);
    EXPECT_EQ(platform::stopSignal(), SIGINT);
    EXPECT_TRUE(stopFdReadable());
}

TEST_F(StopSignals, ExitCodesFollowTheShellConvention)
{
    EXPECT_EQ(platform::exitCodeForSignal(SIGINT), 130);
    EXPECT_EQ(platform::exitCodeForSignal(SIGTERM), 143);
    EXPECT_EQ(platform::exitCodeForSignal(SIGHUP), 129);
}

TEST_F(StopSignals, CleanupsRunNewestFirstAndOnlyWhileRegistered)
{
    std::vector<int> ran;
    platform::StopCleanup first([&] { ran.push_back(1); });
    {
        platform::StopCleanup gone([&] { ran.push_back(99); });
    }
    platform::StopCleanup second([&] { ran.push_back(2); });
    platform::runStopCleanups();
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
    platform::runStopCleanups(); // each runs once
    EXPECT_EQ(ran, (std::vector<int>{2, 1}));
}

} // namespace
