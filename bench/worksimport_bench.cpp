// Times the import of 10,000 completed works with recalculation against inserting the same rows
// with one prepared statement in one transaction. Prints both times and their ratio; exits 1
// when the import costs 1.15 plain runs or more.
#include "cache/cachekoujilookups.h"
#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"
#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/cp932.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/importfilereader.h"
#include "works/worksimport.h"

#include "fbserver.h"
#include "testdb.h"

#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

// Alternates plain inserts and the import on one database, either embedded or on the loopback
// server, and keeps the best time of each side.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // [rows] [--server]: --server runs both sides over a private Firebird server on the loopback
    // interface.
    const bool overServer = app.arguments().contains(QStringLiteral("--server"));
    // The row count is the first argument when it is a positive number; "--server" alone as the
    // first argument reads as 0, so 10000 rows are used.
    const int rows = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 10000;
    std::unique_ptr<testsupport::PrivateFbServer> server;
    std::unique_ptr<testsupport::ServerTestDb> serverDb;
    std::unique_ptr<testsupport::TestDb> localDb;
    // Only one of serverDb and localDb is made; the holder below takes the data module of
    // whichever exists.
    if (overServer) {
        server = std::make_unique<testsupport::PrivateFbServer>();
        serverDb = std::make_unique<testsupport::ServerTestDb>(*server, true);
    } else {
        localDb = std::make_unique<testsupport::TestDb>(true);
    }
    // A pointer to the data module that it does not own, so both timed sides reach the same
    // database through db.dm() on either path.
    struct {
        TMainDM *m;
        TMainDM &dm() { return *m; }
    } db{overServer ? &serverDb->dm() : &localDb->dm()};
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("bench.csv"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Every line is encoded with fb::toCp932 and ends in CRLF; row i carries the name ベンチ工事i
        // and the amount 1000000+i in two columns, for example i = 7 gives ベンチ工事7 and 1000007.
        for (int i = 0; i < rows; ++i)
            f.write(fb::toCp932(QStringLiteral("\"35\",\"0\",\"ベンチ工事%1\",\"東京都世田谷区用賀三丁目\",\"2019/04/01\",\"2019/06/30\","
                                               "\"%2\",\"0\",\"0\",\"%2\",\"23\",\"0\",\"\"\r\n").arg(i).arg(1000000 + i)));
    }
    TMKaiteiDateCache kaitei(&db.dm());
    TMRitsuHistoryCache ritsu(&db.dm());
    TMIndustryCache industry(&db.dm());
    // The caches are filled before any timing starts, so loading them counts against neither side;
    // lookups borrows all three, which must outlive it.
    kaitei.SetActive(true);
    ritsu.SetActive(true);
    industry.SetActive(true);
    const CacheKoujiLookups lookups(kaitei, ritsu, industry);

    QElapsedTimer timer;
    // The time includes opening the file and its encoding check; the result is -1 when the reader
    // reports a problem, the import did not commit, or fewer than all rows succeeded.
    const auto runImport = [&]() -> qint64 {
    timer.restart();
    ImportFileReader reader(path);
    if (!reader.Open().isEmpty())
        return -1;
    std::printf("  encoding check %lld ms\n", static_cast<long long>(timer.elapsed()));
    const WorksImport::Result r = WorksImport::ImportKoujiFile(db.dm(), 3, lookups, true, reader);
    if (!r.committed || r.successCount != rows) {
        std::printf("import failed: %s\n", r.error.toUtf8().constData());
        return -1;
    }
    return timer.elapsed();
    };
    // One transaction and one prepared statement with its parameters set again for each row; the
    // two dates are converted once, outside the loop.
    const auto runPlain = [&]() -> qint64 {
    timer.restart();
    {
        fb::ScopedTransaction tr(db.dm().IBDatabase());
        fb::Query q(db.dm().IBDatabase(), *tr);
        q.setSql(QStringLiteral(
            "INSERT INTO T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
            "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) "
            "VALUES (GEN_ID(KOUJI_ID_GEN, 1), :ROU_ID, 'F', 5, :N, :A, :B, :E, :G, 0, 0, :G, 23, :C, 2018, 'F')"));
        const double b = calendar::toDateValue(QDate(2019, 4, 1));
        const double e = calendar::toDateValue(QDate(2019, 6, 30));
        for (int i = 0; i < rows; ++i) {
            q.setInt(QStringLiteral("ROU_ID"), 4);
            q.setText(QStringLiteral("N"), QStringLiteral("ベンチ工事%1").arg(i));
            q.setText(QStringLiteral("A"), QStringLiteral("東京都世田谷区用賀三丁目"));
            q.setDate(QStringLiteral("B"), b);
            q.setDate(QStringLiteral("E"), e);
            q.setInt(QStringLiteral("G"), 1000000 + i);
            // Integer arithmetic truncates: for i = 0 this gives 1000000 * 23 / 100 = 230000.
            q.setInt(QStringLiteral("C"), (1000000 + i) * 23 / 100);
            q.execute();
        }
        tr.commit();
    }
    return timer.elapsed();
    };
    // The sides alternate, five times each; the fastest run of each counts, which leaves out
    // what other work on the machine added to a run.
    constexpr int Rounds = 5;
    qint64 importMs = -1;
    qint64 plainMs = -1;
    for (int round = 0; round < Rounds; ++round) {
        // The plain side runs first in every round; a failed import ends the benchmark with 1 at
        // once.
        const qint64 p = runPlain();
        const qint64 i = runImport();
        if (i < 0)
            return 1;
        // The first round sets both values; each later round keeps the smaller time.
        importMs = importMs < 0 ? i : std::min(importMs, i);
        plainMs = plainMs < 0 ? p : std::min(plainMs, p);
    }
    std::printf("%s rows %d (best of %d): import %lld ms, plain inserts %lld ms, ratio %.2f (limit 1.15)\n",
                overServer ? "loopback server," : "embedded,", rows, Rounds,
                static_cast<long long>(importMs), static_cast<long long>(plainMs),
                plainMs > 0 ? double(importMs) / double(plainMs) : 0.0);
    // A plain time of 0 ms gives no ratio and fails the run; otherwise the run passes only while
    // the import takes less than 1.15 times the plain inserts.
    return plainMs > 0 && double(importMs) / double(plainMs) < 1.15 ? 0 : 1;
}
