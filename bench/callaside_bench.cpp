// Cost of running the database calls of the program's window aside (the GUI thread waits while
// the database layer's thread makes the call, so that a line can tell the user what it waits
// for): a list of 20,000 works read row by row, each fetch a call, once in the calling thread
// and once aside. Prints the median times and their ratio; exits 1 when reading aside costs
// 1.3 plain reads or more.
//
//   callaside_bench [--server]   --server reads over a private Firebird server on the loopback

#include "fb/callobserver.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/session.h"
#include "fb/transaction.h"
#include "fbserver.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int Rows = 20000;
constexpr int Rounds = 7;
constexpr double Limit = 1.3;

// Has every outermost call run aside, as the program's wait cursor does on the GUI thread.
struct Aside : fb::CallObserver
{
    void callStarted() override {}
    void callEnded() override {}
    bool waitsAside() override { return true; }
};

void fill(fb::Database &db)
{
    fb::Transaction t(db, fb::Transaction::Mode::ServerDefault);
    fb::Query ddl(db, t);
    ddl.setSql(QStringLiteral("create table W (ID int not null primary key, NAME varchar(60), AMOUNT bigint)"));
    ddl.execute();
    t.commit();
    fb::Query q(db, t);
    q.setSql(QStringLiteral("insert into W (ID, NAME, AMOUNT) values (:ID, :NAME, :AMOUNT)"));
    for (int i = 1; i <= Rows; ++i) {
        q.setInt(QStringLiteral("ID"), i);
        q.setText(QStringLiteral("NAME"), QStringLiteral("工事%1").arg(i));
        q.setInt(QStringLiteral("AMOUNT"), qint64(i) * 1000);
        q.execute();
    }
    t.commit();
}

double readAll(fb::Database &db)
{
    QElapsedTimer clock;
    clock.start();
    fb::Transaction t(db, fb::Transaction::Mode::ServerDefault);
    fb::Query q(db, t);
    q.setSql(QStringLiteral("select ID, NAME, AMOUNT from W order by ID"));
    q.open();
    qint64 sum = 0;
    int rows = 0;
    while (!q.eof()) {
        sum += q.asInt64(QStringLiteral("AMOUNT")) + q.asText(QStringLiteral("NAME")).size();
        ++rows;
        q.next();
    }
    if (rows != Rows || sum <= 0)
        std::fprintf(stderr, "read %d rows\n", rows);
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool overServer = argc > 1 && std::strcmp(argv[1], "--server") == 0;
    testsupport::TempFolder folder;
    std::unique_ptr<testsupport::PrivateFbServer> server;
    fb::ConnectParams params;
    if (overServer) {
        server = std::make_unique<testsupport::PrivateFbServer>();
        params.database = server->database(QStringLiteral("aside.fdb"));
        params.user = server->user();
        params.password = server->password();
    } else {
        params.database = folder.file(QStringLiteral("aside.fdb"));
    }
    fb::Session session;
    fb::Database db(session);
    db.setParams(params);
    db.create(8192, QStringLiteral("NONE"));
    fill(db);
    readAll(db); // warm the cache

    std::vector<double> here;
    std::vector<double> aside;
    Aside observer;
    for (int round = 0; round < Rounds; ++round) {
        here.push_back(readAll(db));
        session.setCallObserver(&observer);
        aside.push_back(readAll(db));
        session.setCallObserver(nullptr);
    }
    const double ratio = median(aside) / median(here);
    std::printf("%d rows%s: here %.1f ms, aside %.1f ms, ratio %.2f (limit %.2f)\n", Rows, overServer ? " over a server" : "",
                median(here), median(aside), ratio, Limit);
    db.detach();
    return ratio < Limit ? 0 : 1;
}
