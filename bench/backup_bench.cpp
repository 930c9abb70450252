// Backup and restore of a database of 200,000 works through the engine's services (as the
// program and tesorin-cli make them) next to gbak -b / gbak -c of the same file. Prints the
// median times and the ratios; exits 1 when the backup costs 1.2 times gbak's or more, or the
// restore 1.1 times.

#include "data/dbmaintenance.h"
#include "data/tesorinconfig.h"
#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Number of T_KOUJI rows fill inserts, IDs 1 to 200000, all under the one M_ROUHO row with ROU_ID
// 1.
constexpr int WorkCount = 200000;
// Each measurement runs this many times and medianMs takes the middle one; with 3 rounds that is
// the second of the sorted times.
constexpr int Rounds = 3;
// Upper bounds on the ours/gbak time ratios; main compares with <=, so a ratio equal to the bound
// still passes.
constexpr double BackupLimit = 1.2;
constexpr double RestoreLimit = 1.1;

void fill(TMainDM &dm)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, MERIT_USE, MERIT_RATE) values (1, 1, 1, 'T', -15)"));
    q.execute();
    q.setSql(QStringLiteral(
        "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
        "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values (:ID, 1, 'F', :INDUST_ID, "
        ":NAME, :ADDRESS, '2019-04-01', '2020-03-31', :UKEOI, 0, 0, :UKEOI, 23, :CHINGIN, 2018, 'F')"));
    for (int i = 0; i < WorkCount; ++i) {
        // Contract amount from 1,000,000 to 9,999,000 in steps of 1,000; for i = 1, 7919 % 9000 =
        // 7919 gives 8,919,000.
        const qint32 ukeoi = 1000000 + (i * 7919 % 9000) * 1000;
        q.setInt(QStringLiteral("ID"), i + 1);
        q.setInt(QStringLiteral("INDUST_ID"), 1 + i % 9);
        q.setText(QStringLiteral("NAME"), QStringLiteral("ベンチマーク工事%1号").arg(i));
        q.setText(QStringLiteral("ADDRESS"), QStringLiteral("東京都千代田区%1丁目").arg(i % 50));
        q.setInt(QStringLiteral("UKEOI"), ukeoi);
        // Wage as 23 % of the amount, worked in 64 bits and truncated: 8,919,000 * 23 / 100 =
        // 2,051,370.
        q.setInt(QStringLiteral("CHINGIN"), qint32(qint64(ukeoi) * 23 / 100));
        q.execute();
    }
    // All rows go in one transaction, committed once here after the last insert.
    dm.CommitIfActive();
}

// before runs untimed ahead of each round, so clean-up such as removing an output file does not
// count toward the time.
double medianMs(const std::function<void()> &run, const std::function<void()> &before = {})
{
    std::vector<double> times;
    for (int r = 0; r < Rounds; ++r) {
        if (before)
            before();
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // Rounds is odd, so the middle index of the sorted times is the true median.
    return times[times.size() / 2];
}

void gbak(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits with no time limit; a process that fails to start or exits nonzero stops the whole
    // benchmark with status 2 and gbak's error output.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "gbak failed: %s\n", p.readAllStandardError().constData());
        std::exit(2);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString gbakProgram = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    // Without gbak there is nothing to compare against, so the run stops with 2, apart from the
    // pass/fail status 1.
    if (gbakProgram.isEmpty()) {
        std::fprintf(stderr, "gbak (firebird3.0-utils) is needed for the comparison\n");
        return 2;
    }
    testsupport::TempFolder folder;
    QString db;
    {
        testsupport::TestDb test;
        fill(test.dm());
        db = folder.file(QStringLiteral("bench.fdb"));
        // The connection is dropped before the file is copied, so the copy is taken of a closed
        // database; the test database itself goes away when this block ends.
        test.dm().SetConnected(false);
        QFile::copy(test.dm().DatabasePath(), db);
    }
    // Connection settings for the copy; gbak is given only their user, our services the whole set.
    const fb::ConnectParams params = TesorinConfig::Load(testsupport::binDir()).ParamsFor(db);
    const QString ours = folder.file(QStringLiteral("ours.fbk"));
    const QString theirs = folder.file(QStringLiteral("theirs.fbk"));
    const QString restored = folder.file(QStringLiteral("restored.fdb"));
    // Run before every restore round of both tools, so each restore writes to a path that does not
    // exist yet.
    auto removeRestored = [&] { QFile::remove(restored); };

    // theirs is removed before each gbak backup round, so every round writes a new file.
    const double gbakBackup = medianMs([&] { gbak(gbakProgram, {QStringLiteral("-b"), QStringLiteral("-user"), params.user, db, theirs}); },
                                       [&] { QFile::remove(theirs); });
    const double ourBackup = medianMs([&] { dbmaintenance::Backup(testsupport::session(), params, ours); });
    const double gbakRestore = medianMs(
        [&] { gbak(gbakProgram, {QStringLiteral("-c"), QStringLiteral("-user"), params.user, theirs, restored}); }, removeRestored);
    fb::ConnectParams target = params;
    target.database = restored;
    // Restores into target, the same settings pointed at restored, from the backup our own Backup
    // wrote.
    const double ourRestore = medianMs([&] { dbmaintenance::Restore(testsupport::session(), ours, target, testsupport::binDir()); }, removeRestored);

    // A ratio above 1 means ours is slower: 1,300 ms against 1,000 ms gives 1.30.
    const double backupRatio = ourBackup / gbakBackup;
    const double restoreRatio = ourRestore / gbakRestore;
    // Sizes in MiB, 1,048,576 bytes each.
    std::printf("works: %d, database %.1f MB, backup %.1f MB\n", WorkCount, double(QFile(db).size()) / 1048576.0,
                double(QFile(ours).size()) / 1048576.0);
    std::printf("backup:  ours %.0f ms, gbak -b %.0f ms, ratio %.2f\n", ourBackup, gbakBackup, backupRatio);
    std::printf("restore: ours %.0f ms, gbak -c %.0f ms, ratio %.2f\n", ourRestore, gbakRestore, restoreRatio);
    // Returns 1 when either ratio is above its limit; a backup ratio of exactly 1.2 still passes.
    return backupRatio <= BackupLimit && restoreRatio <= RestoreLimit ? 0 : 1;
}
