// The program and tesorin-cli as real processes stopped from outside: signals, a display that
// goes away, Ctrl+C in the middle of an import or of report-all. Each case checks that the
// process ends (well within the failure bound), that nothing of the interrupted work is stored,
// that the database opens for the next process, and that no SQL reaches the user.

#include "data/maindm.h"
#include "fb/query.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <memory>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::binDir;
using testsupport::TempFolder;

// Far beyond the few seconds a stop may take; only a process that hangs gets near it.
constexpr int kFailureBoundMs = 15000;
// How long the program may take to start and play its steps.
constexpr int kStartBoundMs = 60000;

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

bool hasSql(const QString &text)
{
    for (const char *word : {"INSERT", "SELECT", "T_KOUJI", "VALUES", "GEN_ID"})
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// A program folder of its own (the program keeps its database beside itself): a copy of the
// executable, the scripts, and a sample database made by tesorin-cli, copied fresh per case.
class StopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_program = std::make_unique<testsupport::ProgramFolder>();
        ASSERT_TRUE(QFile::copy(binDir() + QStringLiteral("/tesorin"), s_program->file(QStringLiteral("tesorin"))));
        QFile::setPermissions(s_program->file(QStringLiteral("tesorin")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcess init;
        init.start(binDir() + QStringLiteral("/tesorin-cli"),
                   {QStringLiteral("--db"), pristine(), QStringLiteral("init"), QStringLiteral("--sample")});
        ASSERT_TRUE(init.waitForFinished(120000));
        ASSERT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    }

    static void TearDownTestSuite() { s_program.reset(); }

    void SetUp() override
    {
        QFile::remove(database());
        ASSERT_TRUE(QFile::copy(pristine(), database()));
        QFile::setPermissions(database(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_worksBefore = count(QStringLiteral("select count(*) as N from T_KOUJI"));
    }

    static QString pristine() { return s_program->file(QStringLiteral("pristine.fdb")); }
    static QString database() { return s_program->file(QStringLiteral("TESORINDB.FDB")); }

    // Opens the database as the next process would and counts; -1 when it does not open.
    static qint64 count(const QString &sql)
    {
        try {
            TMainDM dm(testsupport::session(), s_program->exeDir(), database());
            if (!dm.ConnectionOpen()) {
                ADD_FAILURE() << "the database does not open: " << dm.LastConnectError().toStdString();
                return -1;
            }
            fb::Query q(dm.IBDatabase(), dm.IBTransaction());
            q.setSql(sql);
            q.open();
            const qint64 n = q.asInt(QStringLiteral("N"));
            dm.RollbackIfActive();
            return n;
        } catch (const fb::Error &e) {
            ADD_FAILURE() << e.message().toStdString();
            return -1;
        }
    }

    // Starts the program offscreen (or on `display`), plays `steps` and waits until it says so.
    void startProgram(QProcess &program, const QString &steps, const QString &display = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        program.setProcessEnvironment(env);
        program.start(s_program->file(QStringLiteral("tesorin")), {QStringLiteral("--steps"), steps});
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (!out.contains("steps done") && clock.elapsed() < kStartBoundMs && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(1000);
            out += program.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("steps done")) << "the program did not come up: "
                                                << program.readAllStandardError().toStdString();
    }

    static void expectEnds(QProcess &process)
    {
        EXPECT_TRUE(process.waitForFinished(kFailureBoundMs)) << "still running";
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    static std::unique_ptr<testsupport::ProgramFolder> s_program;
    qint64 m_worksBefore = 0;
};

std::unique_ptr<testsupport::ProgramFolder> StopTest::s_program;

// ---- the program ----

struct SignalCase
{
    const char *name;
    int signal;
    friend void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }
};

class ProgramSignalTest : public StopTest, public ::testing::WithParamInterface<SignalCase>
{
};

// The company editor is open with a new company typed and not saved: the signal ends the
// program without a question (one would hang it), the company is not stored, and the file is
// free for the next process.
TEST_P(ProgramSignalTest, EndsAtOnceLeavingNothingHalfSaved)
{
    const qint64 companiesBefore = count(QStringLiteral("select count(*) as N from M_COMPANY"));
    QProcess program;
    startProgram(program, u("CompanyButton,InsertButton,E_COMP_NAME=停止テスト会社"));
    ::kill(pid_t(program.processId()), GetParam().signal);
    expectEnds(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from M_COMPANY")), companiesBefore);
    EXPECT_EQ(count(u("select count(*) as N from M_COMPANY where COMP_NAME = '停止テスト会社'")), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase> &p) { return std::string(p.param.name); });

// The X server goes away under the program: it closes the database and ends instead of spinning.
TEST_F(StopTest, LostDisplayEndsTheProgramWithTheDatabaseClosed)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < kStartBoundMs && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(1000);
        number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start";

    const qint64 companiesBefore = count(QStringLiteral("select count(*) as N from M_COMPANY"));
    QProcess program;
    startProgram(program, u("CompanyButton,InsertButton,E_COMP_NAME=停止テスト会社"),
                 QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    server.terminate(); // by its pid
    EXPECT_TRUE(server.waitForFinished(kFailureBoundMs));
    expectEnds(program);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from M_COMPANY")), companiesBefore);
}

// ---- the tool ----

// A works exchange file of `lines` lines for the sample's first number (Shift-JIS names).
QByteArray worksLines(int lines)
{
    const QByteArray name("\x92\xe2\x8e\x7e\x83\x65\x83\x58\x83\x67\x8d\x48\x8e\x96"); // 停止テスト工事
    const QByteArray place("\x93\x8c\x8b\x9e\x93\x73");                                 // 東京都
    const QByteArray record = "\"35\",\"0\",\"" + name + "\",\"" + place
                              + "\",\"2017/02/06\",\"2017/08/31\",\"28500000\",\"0\",\"0\",\"28500000\",\"23\",\"6555000\",\"\"\r\n";
    QByteArray bytes;
    bytes.reserve(record.size() * lines);
    for (int i = 0; i < lines; ++i)
        bytes += record;
    return bytes;
}

// Bytes the process has read so far (files, pipes, database pages).
qint64 bytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

enum class Stage { ReadingTheFile, StoringTheLines };

struct ImportCase
{
    const char *name;
    Stage stage;
    int signal;
    int exitCode;
    friend void PrintTo(const ImportCase &c, std::ostream *os) { *os << c.name; }
};

class ImportStopTest : public StopTest, public ::testing::WithParamInterface<ImportCase>
{
protected:
    QProcess tool;
    TempFolder folder;

    void startImport(const QString &file)
    {
        tool.start(binDir() + QStringLiteral("/tesorin-cli"),
                   {QStringLiteral("--db"), database(), QStringLiteral("import-works"), QStringLiteral("--rou-id"),
                    QStringLiteral("1"), QStringLiteral("--file"), file});
        ASSERT_TRUE(tool.waitForStarted());
    }

    // The file is a pipe: the tool is certainly in its first pass over the file (the check of
    // its encoding) while it takes what is written, and it is stopped in the middle of it.
    void interruptWhileReading(int signal)
    {
        const QString fifo = folder.file(QStringLiteral("works.txt"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        startImport(fifo);
        int fd = -1;
        QElapsedTimer clock;
        clock.start();
        while (fd < 0 && clock.elapsed() < kStartBoundMs && tool.state() == QProcess::Running) {
            fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK); // ENXIO until the tool opens it
            if (fd < 0)
                tool.waitForFinished(20);
        }
        ASSERT_GE(fd, 0) << "the tool never opened the file";
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const QByteArray chunk = worksLines(600); // about 64 KB
        qint64 written = 0;
        bool signalled = false;
        while (written < 16 * 1024 * 1024) {
            if (!signalled && written >= 1024 * 1024) {
                ::kill(pid_t(tool.processId()), signal);
                signalled = true;
            }
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (n <= 0)
                break; // the tool has gone (EPIPE)
            written += n;
        }
        ::close(fd);
        EXPECT_TRUE(signalled);
    }

    // A regular file read twice: the check, then the lines stored one by one. Past what the
    // first pass and the database can account for, the tool is storing.
    void interruptWhileStoring(int signal)
    {
        const QString path = folder.file(QStringLiteral("works.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(worksLines(300000));
        file.close();
        const qint64 storingFrom = file.size() + QFileInfo(database()).size() + 4 * 1024 * 1024;
        startImport(path);
        QElapsedTimer clock;
        clock.start();
        while (bytesRead(tool.processId()) < storingFrom && tool.state() == QProcess::Running
               && clock.elapsed() < kStartBoundMs)
            tool.waitForFinished(20);
        ASSERT_EQ(tool.state(), QProcess::Running) << "the import ended before it was stopped; make the file longer";
        ::kill(pid_t(tool.processId()), signal);
    }
};

TEST_P(ImportStopTest, StopsAtOnceStoringNothing)
{
    const ImportCase &c = GetParam();
    std::signal(SIGPIPE, SIG_IGN);
    if (c.stage == Stage::ReadingTheFile)
        interruptWhileReading(c.signal);
    else
        interruptWhileStoring(c.signal);
    expectEnds(tool);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), c.exitCode) << err.toStdString();
    EXPECT_TRUE(err.contains(u("中断しました"))) << err.toStdString();
    EXPECT_FALSE(hasSql(err + out)) << (err + out).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) as N from T_KOUJI")), m_worksBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ImportStopTest,
    ::testing::Values(ImportCase{"ctrl_c_while_reading_the_file", Stage::ReadingTheFile, SIGINT, 130},
                      ImportCase{"term_while_reading_the_file", Stage::ReadingTheFile, SIGTERM, 143},
                      ImportCase{"ctrl_c_while_storing", Stage::StoringTheLines, SIGINT, 130},
                      ImportCase{"hangup_while_storing", Stage::StoringTheLines, SIGHUP, 129}),
    [](const ::testing::TestParamInfo<ImportCase> &p) { return std::string(p.param.name); });

// Ctrl+C while the new database's scripts run: the half-built file does not stay behind.
TEST_F(StopTest, InterruptedInitLeavesNoDatabaseFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("new.fdb"));
    QProcess tool;
    tool.start(binDir() + QStringLiteral("/tesorin-cli"),
               {QStringLiteral("--db"), path, QStringLiteral("init"), QStringLiteral("--sample")});
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(path) && tool.state() != QProcess::NotRunning && clock.elapsed() < kStartBoundMs)
        tool.waitForFinished(10);
    ASSERT_EQ(tool.state(), QProcess::Running) << "the scripts ran through before the stop";
    ::kill(pid_t(tool.processId()), SIGINT);
    expectEnds(tool);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(u("中断しました"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Ctrl+C once the first report is out: the run stops before the next number, every PDF that is
// there is whole, and there is no summary of a run that did not finish.
TEST_F(StopTest, ReportAllStopsBetweenNumbers)
{
    TempFolder out;
    QProcess tool;
    tool.start(binDir() + QStringLiteral("/tesorin-cli"),
               {QStringLiteral("--db"), database(), QStringLiteral("report-all"), QStringLiteral("--year"),
                QStringLiteral("2018"), QStringLiteral("--include-empty"), QStringLiteral("--out"), out.path()});
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("[1/") && clock.elapsed() < kStartBoundMs && tool.state() != QProcess::NotRunning) {
        tool.waitForReadyRead(100);
        err += tool.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("[1/")) << "no report was written: " << err.toStdString();
    ::kill(pid_t(tool.processId()), SIGINT);
    expectEnds(tool);
    err += tool.readAllStandardError();
    const QString errText = QString::fromUtf8(err);
    EXPECT_EQ(tool.exitCode(), 130) << errText.toStdString();
    EXPECT_TRUE(errText.contains(u("中断しました"))) << errText.toStdString();
    const int total = errText.section(QLatin1String("[1/"), 1).section(QLatin1Char(']'), 0, 0).toInt();

    const QDir dir(out.path());
    EXPECT_FALSE(dir.exists(QStringLiteral("summary.csv")));
    const QStringList files = dir.entryList(QDir::Files);
    const QStringList pdfs = dir.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_EQ(files, pdfs) << "something besides whole reports was left: " << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(pdfs.size(), 1);
    EXPECT_LT(pdfs.size(), total) << "the run was not stopped";
    for (const QString &name : pdfs) {
        QFile pdf(dir.filePath(name));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pdf.readAll().trimmed().endsWith("%%EOF")) << name.toStdString() << " is cut short";
    }
}

} // namespace
