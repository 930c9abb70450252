// The program's database on a Firebird server: several clients, a server that goes away.

#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "fbserver.h"

#include <gtest/gtest.h>

#include <csignal>

using testsupport::PrivateFbServer;
using testsupport::ServerTestDb;

namespace {

// One server for the cases of this process; a case that stops it starts it again.
PrivateFbServer &server()
{
    static PrivateFbServer s;
    if (!s.isRunning())
        s.start();
    return s;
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

TEST(PrivateServer, ShiftJisTextCrossesTheServerBetweenTwoClients)
{
    ServerTestDb db(server());
    auto other = db.client();
    {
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
    const qint64 pid = s.pid();
    ASSERT_GT(pid, 0);
    s.stop();
    EXPECT_FALSE(s.isRunning());
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the server process is still there";
    EXPECT_THROW(db.client(), std::runtime_error);
    s.start();
    auto again = db.client();
    EXPECT_EQ(again->GetDBVersion(), TMainDM::RequiredDBVersion);
}

} // namespace
