// tesorin-cli as a script sees it: output, one-line errors and exit codes.

#include "data/dbsetup.h"
#include "data/maindm.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Exit code plus standard output and standard error of one run, decoded as UTF-8.
struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

// Runs the built tool from the test binaries' folder and waits up to two minutes; a timeout
// records a failure but the function still returns what the process gave.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A byte snapshot used to prove a file unchanged; a file that fails to open records a failure and
// gives an empty array.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(Cli, InitVersionAndRefusalToOverwrite)
{
    testsupport::TempFolder folder;
    const QString db = folder.file(QStringLiteral("new.fdb"));
    const CliRun init = cli({QStringLiteral("--db"), db, QStringLiteral("init")});
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    const CliRun version = cli({QStringLiteral("--db"), db, QStringLiteral("version")});
    EXPECT_EQ(version.exitCode, 0);
    // 10 matches the last migration, mig9to10.sql, that MigrateSaysWhatRan expects migrate to
    // report.
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("10"));

    // An existing file is refused before anything opens it: not a byte changes, not even the
    // header an attach would write to; a file that is no database is left alone as well.
    QFile text(folder.file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database\n");
    text.close();
    // Both a valid database and a plain text file must be refused with exit code 1, the "will not
    // overwrite" message and every byte left as it was.
    for (const QString &existing : {db, text.fileName()}) {
        SCOPED_TRACE(existing.toStdString());
        const QByteArray before = contentsOf(existing);
        const CliRun again = cli({QStringLiteral("--db"), existing, QStringLiteral("init"), QStringLiteral("--sample")});
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_TRUE(again.err.contains(QString::fromUtf8("上書きしません"))) << again.err.toStdString();
        EXPECT_EQ(contentsOf(existing), before);
    }
}

// --db names the one database the command works on; the configured one is not even attached
// (an attach writes to its header, and an embedded file in use elsewhere would fail).
TEST(Cli, DbOptionLeavesTheConfiguredDatabaseAlone)
{
    testsupport::TempFolder folder;
    const QString configured = folder.file(QStringLiteral("configured.fdb"));
    const QString chosen = folder.file(QStringLiteral("chosen.fdb"));
    for (const QString &db : {configured, chosen})
        ASSERT_EQ(cli({QStringLiteral("--db"), db, QStringLiteral("init")}).exitCode, 0);

    // A copy of the program whose Tesorin.ini names the configured database.
    const QString program = folder.file(QStringLiteral("tesorin-cli"));
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + QStringLiteral("/tesorin-cli"), program));
    QFile ini(folder.file(QStringLiteral("Tesorin.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The ini uses CRLF line ends, and encodeName gives the path in the local 8-bit encoding the
    // file is read with.
    ini.write("[Config]\r\nDatabaseName=" + QFile::encodeName(configured) + "\r\n");
    ini.close();

    const QByteArray before = contentsOf(configured);
    QProcess p;
    p.start(program, {QStringLiteral("--db"), chosen, QStringLiteral("version")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("10"));
    // A byte-for-byte comparison catches even the header write an attach would make.
    EXPECT_TRUE(contentsOf(configured) == before) << "the configured database was attached";

    // Without --db the configured one is used.
    p.start(program, {QStringLiteral("version")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A relative DatabaseName means a file in the program's data folder (here the program's own
// folder), wherever the tool is started from.
TEST(Cli, ARelativeConfiguredNameIsTheFileInTheDataFolder)
{
    // ProgramFolder, unlike TempFolder, is what this test uses as the folder the relative name
    // resolves against.
    testsupport::ProgramFolder program;
    const QString tool = program.file(QStringLiteral("tesorin-cli"));
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + QStringLiteral("/tesorin-cli"), tool));
    QFile ini(program.file(QStringLiteral("Tesorin.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Config]\nDatabaseName=rel.fdb\n");
    ini.close();
    testsupport::TempFolder elsewhere;
    const QString expected = program.file(QStringLiteral("rel.fdb"));

    QProcess p;
    // Starting the tool from another folder shows the name is resolved against the program's
    // folder, not the working directory.
    p.setWorkingDirectory(elsewhere.path());
    p.start(tool, {QStringLiteral("init")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(expected)) << "the message names the file made";
    EXPECT_TRUE(QFileInfo::exists(expected));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.file(QStringLiteral("rel.fdb"))));

    const QByteArray before = contentsOf(expected);
    // A second init on the file just made must refuse with the full path in the message and leave
    // its bytes untouched.
    p.start(tool, {QStringLiteral("init")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("ファイルが既にあります（上書きしません）: %1").arg(expected))) << err.toStdString();
    EXPECT_TRUE(contentsOf(expected) == before);
}

TEST(Cli, MigrateSaysWhatRan)
{
    testsupport::ProgramFolder program;
    QString path;
    {
        TMainDM dm(testsupport::session(), program.exeDir());
        path = dm.DatabaseName();
        dm.GenScript().setScript(dbsetup::creationScript(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey")));
        dm.GenScript().run();
        dm.ApplyDatabaseName();
        dm.SetConnected(true);
        // The creation script is followed by eight migration scripts in turn, leaving a file where
        // migrate has exactly mig8to9.sql and mig9to10.sql left to run.
        for (int n = 0; n < 8; ++n) {
            dm.GenScript().loadFile(dm.SqlDir() + QLatin1Char('/') + dbsetup::MigrationScriptName(n));
            dm.GenScript().run();
        }
    }
    const CliRun migrate = cli({QStringLiteral("--db"), path, QStringLiteral("migrate")});
    EXPECT_EQ(migrate.exitCode, 0) << migrate.err.toStdString();
    EXPECT_TRUE(migrate.out.contains(QStringLiteral("mig8to9.sql")));
    EXPECT_TRUE(migrate.out.contains(QStringLiteral("mig9to10.sql")));
    EXPECT_FALSE(migrate.out.contains(QStringLiteral("mig7to8.sql")));
    EXPECT_EQ(cli({QStringLiteral("--db"), path, QStringLiteral("version")}).out.trimmed(), QStringLiteral("10"));
}

TEST(Cli, ErrorsAreOneLineWithExitCodes)
{
    testsupport::TempFolder folder;
    struct Case {
        QStringList args;
        int exitCode;
        const char *says;
    };
    // Exit code 1 marks a runtime failure such as a missing file or folder, 2 a usage error such
    // as an unknown command, an unknown option or no arguments at all.
    const Case cases[] = {
        {{QStringLiteral("--db"), folder.file(QStringLiteral("none.fdb")), QStringLiteral("version")}, 1, "見つかりません"},
        {{QStringLiteral("--db"), folder.file(QStringLiteral("no/dir/a.fdb")), QStringLiteral("init")}, 1, "フォルダがありません"},
        {{QStringLiteral("frobnicate")}, 2, "不明なコマンド"},
        {{QStringLiteral("version"), QStringLiteral("--bogus")}, 2, "bogus"},
        {{}, 2, "使い方"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        if (c.exitCode == 1) {
            // trimmed drops the final newline, so any newline still present means the error took
            // more than one line; this is required only for exit code 1.
            EXPECT_EQ(r.err.trimmed().count(QLatin1Char('\n')), 0) << r.err.toStdString();
        }
    }
    // --help after a command exits 0 and prints that command's usage to standard output, not to
    // standard error.
    const CliRun help = cli({QStringLiteral("init"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("init [--sample]")));
}

} // namespace
