// Ctrl+C (or SIGTERM) sent to tesorin-cli while it backs up or restores: it ends at
// once with 128 + the signal, says so, and leaves nothing half-written behind.

#include "data/maindm.h"
#include "data/maintenancejob.h"
#include "fb/query.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <memory>

namespace {

// How long a run may take to show its first progress line, and to end after the signal; the
// work itself takes longer than the first (a progress line comes after a second of work).
constexpr int kStartBoundMs = 120000;
constexpr int kEndBoundMs = 60000;

QString cliPath()
{
    return testsupport::binDir() + QStringLiteral("/tesorin-cli");
}

int runCli(const QStringList &args)
{
    QProcess p;
    p.start(cliPath(), args);
    EXPECT_TRUE(p.waitForFinished(kStartBoundMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.exitCode();
}

// The check of this file may end within the second before its first progress line on a fast
// machine, so it has no case here: a signal before the tool has its handlers would only test
// the system's default.
enum class Command { Backup, Restore };

struct StopCase
{
    const char *name;
    Command command;
    int signal;
    friend void PrintTo(const StopCase &c, std::ostream *os) { *os << c.name; }
};

class MaintenanceStopTest : public ::testing::TestWithParam<StopCase>
{
protected:
    // A database large enough that each command works for seconds, and its backup. Made in
    // the case rather than the suite's set-up, so that a failure here fails the case.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare()); }

    static void prepare()
    {
        if (s_folder)
            return;
        s_folder = std::make_unique<testsupport::TempFolder>();
        ASSERT_EQ(runCli({QStringLiteral("--db"), database(), QStringLiteral("init"), QStringLiteral("--sample")}), 0);
        {
            testsupport::ProgramFolder program;
            TMainDM dm(testsupport::session(), program.exeDir(), database());
            ASSERT_TRUE(dm.ConnectionOpen()) << dm.LastConnectError().toStdString();
            fb::Query q(dm.IBDatabase(), dm.IBTransaction());
            // No variables in the block (a colon would be taken for a parameter): a sequence counts.
            q.setSql(QStringLiteral("create sequence STOP_TEST_ROWS"));
            q.execute();
            dm.CommitIfActive();
            q.setSql(QStringLiteral(
                "execute block as begin while (gen_id(STOP_TEST_ROWS, 0) < 800000) do "
                "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
                "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values "
                "(100000 + gen_id(STOP_TEST_ROWS, 1), 1, 'F', 5, 'setagaya youga kyoudou juutaku shinchiku kouji', "
                "'tokyo setagaya youga', '2019-04-01', '2019-10-31', 10000000, 0, 0, 10000000, 23, 2300000, 2018, 'F'); end"));
            q.execute();
            dm.CommitIfActive();
        }
        ASSERT_EQ(runCli({QStringLiteral("--db"), database(), QStringLiteral("backup"), QStringLiteral("--out"), backup()}), 0);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static QString database() { return s_folder->file(QStringLiteral("large.fdb")); }
    static QString backup() { return s_folder->file(QStringLiteral("large.fbk")); }

    static std::unique_ptr<testsupport::TempFolder> s_folder;
};

std::unique_ptr<testsupport::TempFolder> MaintenanceStopTest::s_folder;

TEST_P(MaintenanceStopTest, EndsAtOnceLeavingNothingHalfWritten)
{
    const StopCase &c = GetParam();
    testsupport::TempFolder work;
    QStringList args;
    QString marker;
    switch (c.command) {
    case Command::Backup:
        args = {QStringLiteral("--db"), database(), QStringLiteral("backup"), QStringLiteral("--out"), work.file(QStringLiteral("out.fbk"))};
        marker = QStringLiteral("@progress ");
        break;
    case Command::Restore:
        args = {QStringLiteral("--db"), work.file(QStringLiteral("restored.fdb")), QStringLiteral("restore"), QStringLiteral("--from"), backup()};
        marker = QStringLiteral("@progress ");
        break;
    }
    QProcess tool;
    // Progress lines from the first round with the service, as the program asks of its child:
    // a fast machine may finish before the first line a person would see.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(maintenancejob::ProgressLinesVariable), QStringLiteral("1"));
    tool.setProcessEnvironment(env);
    tool.start(cliPath(), args);
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!QString::fromUtf8(err).contains(marker) && tool.state() != QProcess::NotRunning && clock.elapsed() < kStartBoundMs) {
        tool.waitForReadyRead(100);
        err += tool.readAllStandardError();
    }
    ASSERT_EQ(tool.state(), QProcess::Running) << "the command ended before the stop: " << err.toStdString();
    // To the tool's own process, as Ctrl+C in its terminal would.
    ::kill(pid_t(tool.processId()), c.signal);
    EXPECT_TRUE(tool.waitForFinished(kEndBoundMs)) << "still running";
    err += tool.readAllStandardError();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(tool.exitCode(), 128 + c.signal) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(err).contains(QStringLiteral("中断しました"))) << err.toStdString();
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList())
        << "something was left half-written";
}

INSTANTIATE_TEST_SUITE_P(Commands, MaintenanceStopTest,
                         ::testing::Values(StopCase{"ctrl_c_during_backup", Command::Backup, SIGINT},
                                           StopCase{"term_during_restore", Command::Restore, SIGTERM}),
                         [](const ::testing::TestParamInfo<StopCase> &p) { return std::string(p.param.name); });

} // namespace
