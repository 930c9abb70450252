// Many tesorin-cli processes at once doing backup, restore and check, as scripts on a busy
// machine would: every one ends by itself with the exit code of its command, none by a signal
// (a crash of the database client while the engine shuts down would show here).

#include "data/maindm.h"
#include "fb/query.h"

#include "fbserver.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>
#include <vector>

namespace {

// Each test runs kRounds rounds of kParallel processes started together.
constexpr int kRounds = 4;
constexpr int kParallel = 6;

// The command-line tool is expected beside the test binaries, in testsupport::binDir().
QString cliPath()
{
    return testsupport::binDir() + QStringLiteral("/tesorin-cli");
}

// One process of a round: what labels its failures through SCOPED_TRACE, args go to the tool, and
// expectedCode is compared with its exit code.
struct Job
{
    QString what;
    QStringList args;
    int expectedCode;
};

// A copy with pages in the middle overwritten, as a failing disk leaves it: the check walks
// past the damage and reports it (exit code 1).
void damage(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages are taken as 4096 bytes here. For a file of 300 such pages the loop overwrites pages
    // 200 to 211 with one fixed byte value.
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    for (qint64 page = pages * 2 / 3; page < pages * 2 / 3 + 12; ++page) {
        file.seek(page * pageSize);
        file.write(QByteArray(int(pageSize), char(0x5A)));
    }
}

// Runs the jobs of a round at once and checks how each ended.
void runRound(const std::vector<Job> &jobs)
{
    std::vector<std::unique_ptr<QProcess>> running;
    for (const Job &job : jobs) {
        auto p = std::make_unique<QProcess>();
        p->start(cliPath(), job.args);
        running.push_back(std::move(p));
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        QProcess &p = *running[i];
        SCOPED_TRACE(jobs[i].what.toStdString());
        // A timeout is fatal and returns from runRound, so the caller checks HasFatalFailure.
        // Processes not yet waited on are killed when their QProcess is destroyed.
        ASSERT_TRUE(p.waitForFinished(180000)) << "still running";
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A process ended by a signal reports CrashExit, not NormalExit, whatever its exit code
        // reads.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by a signal; stderr: " << err.toStdString();
        EXPECT_EQ(p.exitCode(), jobs[i].expectedCode) << err.toStdString();
        // Even with the right exit code, these runtime crash texts in stderr fail the job.
        for (const char *word : {"Segmentation", "core dumped", "Aborted", "terminate called"})
            EXPECT_FALSE(err.contains(QLatin1String(word))) << err.toStdString();
    }
}

TEST(ParallelRuns, BackupRestoreAndCheckOfEmbeddedFilesEndWithoutACrash)
{
    testsupport::TempFolder folder;
    const QString base = folder.file(QStringLiteral("base.fdb"));
    {
        QProcess init;
        init.start(cliPath(), {QStringLiteral("--db"), base, QStringLiteral("init"), QStringLiteral("--sample")});
        ASSERT_TRUE(init.waitForFinished(120000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    }
    testsupport::addWorks(base, 6000);
    const QString damaged = folder.file(QStringLiteral("damaged.fdb"));
    ASSERT_TRUE(QFile::copy(base, damaged));
    // The damaged copy is taken after the rows are added, so it differs from base only in the
    // overwritten pages.
    damage(damaged);
    // One backup of base, made before the rounds, is the source of every restore job.
    const QString backup = folder.file(QStringLiteral("base.fbk"));
    {
        QProcess b;
        b.start(cliPath(), {QStringLiteral("--db"), base, QStringLiteral("backup"), QStringLiteral("--out"), backup});
        ASSERT_TRUE(b.waitForFinished(120000));
        ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    }

    for (int round = 0; round < kRounds; ++round) {
        // The embedded engine holds a file for one process: each job works on a copy of its own.
        std::vector<Job> jobs;
        for (int i = 0; i < kParallel; ++i) {
            const QString tag = QStringLiteral("%1-%2").arg(round).arg(i);
            // The file name comes from the round and index, e.g. round 2, job 5 gives "w2-5.fdb",
            // so no two processes ever open the same file.
            const QString own = folder.file(QStringLiteral("w%1.fdb").arg(tag));
            // With six jobs, i % 4 runs 0, 1, 2, 3, 0, 1. Each round therefore has two checks of
            // good copies, two checks of damaged copies, one backup and one restore.
            switch (i % 4) {
            case 0:
                QFile::copy(base, own);
                jobs.push_back({QStringLiteral("check ") + tag, {QStringLiteral("--db"), own, QStringLiteral("check")}, 0});
                break;
            case 1:
                QFile::copy(damaged, own);
                jobs.push_back({QStringLiteral("check of a damaged file ") + tag, {QStringLiteral("--db"), own, QStringLiteral("check")}, 1});
                break;
            case 2:
                QFile::copy(base, own);
                jobs.push_back({QStringLiteral("backup ") + tag,
                                {QStringLiteral("--db"), own, QStringLiteral("backup"), QStringLiteral("--out"),
                                 folder.file(QStringLiteral("b%1.fbk").arg(tag))},
                                0});
                break;
            // Nothing is copied to own for a restore, so the tool creates that file.
            default:
                jobs.push_back({QStringLiteral("restore ") + tag,
                                {QStringLiteral("--db"), own, QStringLiteral("restore"), QStringLiteral("--from"), backup},
                                0});
                break;
            }
        }
        runRound(jobs);
        // A fatal failure inside runRound only leaves runRound, so the test stops here instead of
        // starting another round.
        if (HasFatalFailure())
            return;
    }
}

TEST(ParallelRuns, BackupRestoreAndCheckOnAServerEndWithoutACrash)
{
    testsupport::PrivateFbServer &server = testsupport::sharedFbServer();
    testsupport::ServerTestDb db(server, true);
    // The child processes get these credentials through the environment, which QProcess passes on
    // by default.
    qputenv("TESORIN_DB_USER", server.user().toUtf8());
    qputenv("TESORIN_DB_PASSWORD", server.password().toUtf8());
    testsupport::TempFolder folder;
    const QString backup = folder.file(QStringLiteral("base.fbk"));
    {
        QProcess b;
        b.start(cliPath(), {QStringLiteral("--db"), db.database(), QStringLiteral("backup"), QStringLiteral("--out"), backup});
        ASSERT_TRUE(b.waitForFinished(120000));
        ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    }
    // Unlike the embedded test, every check and backup here uses the same server database at once.
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Job> jobs;
        for (int i = 0; i < kParallel; ++i) {
            const QString tag = QStringLiteral("%1-%2").arg(round).arg(i);
            // i % 3 over six jobs gives two checks, two backups and two restores per round.
            switch (i % 3) {
            case 0:
                jobs.push_back({QStringLiteral("check ") + tag, {QStringLiteral("--db"), db.database(), QStringLiteral("check")}, 0});
                break;
            case 1:
                jobs.push_back({QStringLiteral("backup ") + tag,
                                {QStringLiteral("--db"), db.database(), QStringLiteral("backup"), QStringLiteral("--out"),
                                 folder.file(QStringLiteral("b%1.fbk").arg(tag))},
                                0});
                // Starts every job of the round before waiting on any, so all of them overlap;
                // QProcess objects cannot be moved, so each is held through a unique_ptr. Each is
                // then waited on in turn for up to 180 seconds, so the round's total wait can add
                // up.
                break;
            default:
                // Each restore goes to a server database named by round and index, so no two
                // restores share a target.
                jobs.push_back({QStringLiteral("restore ") + tag,
                                {QStringLiteral("--db"), server.database(QStringLiteral("restored%1.fdb").arg(tag)),
                                 QStringLiteral("restore"), QStringLiteral("--from"), backup},
                                0});
                break;
            }
        }
        runRound(jobs);
        // This uses break, not return, so the credential variables below are still removed.
        if (HasFatalFailure())
            break;
    }
    qunsetenv("TESORIN_DB_USER");
    qunsetenv("TESORIN_DB_PASSWORD");
}

} // namespace
