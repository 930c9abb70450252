// Backup, restore and check of the database, through tesorin-cli as a script uses them and
// through the core functions the program's windows call.

#include "data/autobackup.h"
#include "data/tesorinconfig.h"
#include "data/dbmaintenance.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "fbserver.h"

#include "clirun.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <memory>

namespace {

using testsupport::runCli;

// EXPECT rather than ASSERT so that a value can be returned; when the file cannot be opened,
// readAll gives an empty array and the failure is already recorded.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// An ASSERT failure returns only from this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The report figures of the sample company's first number in 2024, as a script reads them.
QByteArray reportJson(const QString &db)
{
    // The report is written as JSON to standard output ("-"), so two databases can be compared by
    // the exact bytes of their reports.
    const testsupport::CliRun r = runCli(db, {QStringLiteral("report"), QStringLiteral("--company"), QStringLiteral("1"),
                                              QStringLiteral("--number"), QStringLiteral("1"), QStringLiteral("--year"),
                                              QStringLiteral("2024"), QStringLiteral("--json"), QStringLiteral("-")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// The sample data is made by the command-line tool itself; the path is returned even when init
// fails, whose failure is already recorded.
QString sampleDatabase(const testsupport::TempFolder &folder, const QString &name = QStringLiteral("office.fdb"))
{
    const QString db = folder.file(name);
    const testsupport::CliRun init = runCli(db, {QStringLiteral("init"), QStringLiteral("--sample")});
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    return db;
}

// Runs statements on the database through a data module of its own, committed.
void changeData(const QString &db, const QStringList &statements)
{
    // A data module with a program folder of its own connects the way the windows do; all
    // statements run in the module's one transaction.
    testsupport::ProgramFolder program;
    TMainDM dm(testsupport::session(), program.exeDir(), db);
    ASSERT_TRUE(dm.ConnectionOpen()) << dm.LastConnectError().toStdString();
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    for (const QString &sql : statements) {
        q.setSql(sql);
        q.execute();
    }
    // Committed before returning so that a command-line run started afterwards sees the change.
    dm.CommitIfActive();
}

// The connection settings that the configuration in the build's bin folder gives for this database
// file, as the core backup and restore functions take them.
fb::ConnectParams paramsOf(const QString &db)
{
    return TesorinConfig::Load(testsupport::binDir()).ParamsFor(db);
}

// Files of a folder other than those named.
QStringList strayFiles(const QString &folder, const QStringList &expected)
{
    // Hidden files are included so that a temporary file left behind by a backup or restore is
    // counted as stray.
    QStringList stray;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!expected.contains(name))
            stray << name;
    return stray;
}

TEST(BackupCli, RestoreGivesTheReportOfTheBackupMoment)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    // Taken before the backup and the changes, so that it is the figure the restored copy must
    // give back.
    const QByteArray atBackup = reportJson(db);
    const QString backup = folder.file(QStringLiteral("office.fbk"));
    const testsupport::CliRun made = runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), backup});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // A work of the year goes and another changes its amount: the report moves on.
    changeData(db, {QStringLiteral("delete from T_KOUJI where KOUJI_ID = 21"),
                    QStringLiteral("update T_KOUJI set UKEOI = UKEOI + 1000000, CHINGIN = CHINGIN + 230000 "
                                   "where ROU_ID = 1 and \"END\" >= '2024-04-01' and \"END\" < '2025-04-01'")});
    // Without a visible change the final equality would pass even if the restore gave back the
    // changed data.
    ASSERT_NE(reportJson(db), atBackup) << "the change did not reach the report";

    const QString restored = folder.file(QStringLiteral("restored.fdb"));
    // The restore goes into a new file; the changed database is left as it is.
    const testsupport::CliRun back = runCli(restored, {QStringLiteral("restore"), QStringLiteral("--from"), backup});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(reportJson(restored), atBackup);
    // Only the three expected files may remain; a temporary file from the backup or restore would
    // show up here.
    EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("office.fdb"), QStringLiteral("office.fbk"), QStringLiteral("restored.fdb")}),
              QStringList());
}

// Our backups are the engine's standard format: its own tool reads them, and we read its.
TEST(BackupCli, GbakReadsOurBackupAndWeReadGbaks)
{
    // Looked up on PATH; without it the test is skipped rather than failed.
    const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty())
        GTEST_SKIP() << "gbak (firebird3.0-utils) is not installed";
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    const QByteArray expected = reportJson(db);
    const QString ours = folder.file(QStringLiteral("ours.fbk"));
    ASSERT_EQ(runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), ours}).exitCode, 0);

    QProcess p;
    const QString byGbak = folder.file(QStringLiteral("by-gbak.fdb"));
    // "-c" makes gbak create a database from our backup file.
    p.start(gbak, {QStringLiteral("-c"), ours, byGbak});
    // Waits up to two minutes for gbak to finish.
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(reportJson(byGbak), expected);

    const QString theirs = folder.file(QStringLiteral("theirs.fbk"));
    // "-b" makes gbak back up the sample database, which our restore then has to read.
    p.start(gbak, {QStringLiteral("-b"), db, theirs});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString fromGbak = folder.file(QStringLiteral("from-gbak.fdb"));
    const testsupport::CliRun back = runCli(fromGbak, {QStringLiteral("restore"), QStringLiteral("--from"), theirs});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(reportJson(fromGbak), expected);
}

TEST(BackupCli, RestoreRefusesWhatItMustNotTouch)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    const QString backup = folder.file(QStringLiteral("good.fbk"));
    ASSERT_EQ(runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), backup}).exitCode, 0);
    // Kept whole so that half of it can make a backup cut off in the middle.
    const QByteArray whole = contentsOf(backup);
    writeFile(folder.file(QStringLiteral("junk.fbk")), "this is a shopping list, not a backup\n");
    writeFile(folder.file(QStringLiteral("cut.fbk")), whole.left(whole.size() / 2));
    writeFile(folder.file(QStringLiteral("existing.fdb")), "someone's file\n");

    struct Case
    {
        const char *name;
        QString target;
        QString from;
        QString message; // a part of the Japanese message
    };
    // Each case names a target and a source for the restore; the message is matched as a part of
    // standard error, not whole.
    const Case cases[] = {
        {"an existing database", db, backup, QStringLiteral("上書きしません")},
        {"an existing other file", folder.file(QStringLiteral("existing.fdb")), backup, QStringLiteral("上書きしません")},
        {"a file that is no backup", folder.file(QStringLiteral("new1.fdb")), folder.file(QStringLiteral("junk.fbk")),
         QStringLiteral("バックアップファイルではありません")},
        {"a backup cut in half", folder.file(QStringLiteral("new2.fdb")), folder.file(QStringLiteral("cut.fbk")),
         QStringLiteral("復元できませんでした")},
        {"a backup that is not there", folder.file(QStringLiteral("new3.fdb")), folder.file(QStringLiteral("missing.fbk")),
         QStringLiteral("開けません")},
    };
    // Listed once before all cases: every refused restore must leave the folder as it found it,
    // with no target and no temporary file.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = QFileInfo::exists(c.target);
        // The bytes of a target that already exists are saved so the case can show they were not
        // changed.
        const QByteArray was = existed ? contentsOf(c.target) : QByteArray();
        // The target database is passed where runCli takes the database, with the backup given by
        // --from.
        const testsupport::CliRun r = runCli(c.target, {QStringLiteral("restore"), QStringLiteral("--from"), c.from});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        if (existed) {
            EXPECT_EQ(contentsOf(c.target), was);
        }
        // Nothing half-made is left: no target, no temporary file.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
}

// A backup's target is a new file or an older backup; never a database, whatever its name.
TEST(BackupCli, BackupNeverReplacesADatabase)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    const QString other = sampleDatabase(folder, QStringLiteral("other.fdb"));
    const QString older = folder.file(QStringLiteral("older.fbk"));
    ASSERT_EQ(runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), older}).exitCode, 0);
    const QByteArray expected = reportJson(db);
    const QByteArray otherExpected = reportJson(other);
    ASSERT_FALSE(expected.isEmpty());
    // A symbolic link with a backup's extension that points at the database; the backup must see
    // through it.
    ASSERT_TRUE(QFile::link(db, folder.file(QStringLiteral("link.fbk"))));
    // The subfolder exists so that "sub/../office.fdb" resolves to the database by a different
    // spelling.
    QDir().mkpath(folder.file(QStringLiteral("sub")));
    writeFile(folder.file(QStringLiteral("notes.txt")), "someone's notes\n");

    struct Case
    {
        const char *name;
        QString out;
        int exitCode;
        QString says; // a part of the message on refusal
    };
    // Every refusal exits with 1 and leaves the file unchanged; only an older backup of the same
    // name may be replaced, with exit 0.
    const Case cases[] = {
        {"the database itself", db, 1, QStringLiteral("データベースそのもの")},
        {"the database by another way to its name", folder.file(QStringLiteral("sub/../office.fdb")), 1,
         QStringLiteral("データベースそのもの")},
        {"the database by a link", folder.file(QStringLiteral("link.fbk")), 1, QStringLiteral("データベースそのもの")},
        {"another database", other, 1, QStringLiteral("バックアップファイルではありません")},
        {"a file that is no backup", folder.file(QStringLiteral("notes.txt")), 1, QStringLiteral("バックアップファイルではありません")},
        {"an older backup of the same name", older, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the backup, so a refused case can show the file kept every byte.
        const QByteArray before = contentsOf(c.out);
        const testsupport::CliRun r = runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), c.out});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
            EXPECT_EQ(contentsOf(c.out), before);
        } else {
            // The replaced file must now be a backup itself.
            EXPECT_TRUE(dbmaintenance::LooksLikeBackup(c.out));
        }
        // Both databases still open and give their reports.
        EXPECT_EQ(reportJson(db), expected);
        EXPECT_EQ(reportJson(other), otherExpected);
    }
    // The refused attempts must leave no temporary files beside the databases.
    EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("office.fdb"), QStringLiteral("other.fdb"), QStringLiteral("older.fbk"),
                                         QStringLiteral("link.fbk"), QStringLiteral("notes.txt")}),
              QStringList());

    // The same through the core while both are open in this process.
    testsupport::ProgramFolder program;
    // Both databases stay open through data modules while the core is asked to write onto them.
    TMainDM mine(testsupport::session(), program.exeDir(), db);
    ASSERT_TRUE(mine.ConnectionOpen());
    auto theirs = std::make_unique<TMainDM>(testsupport::session(), program.exeDir(), other);
    ASSERT_TRUE(theirs->ConnectionOpen());
    // Writing onto the other open database and onto the database being backed up are both refused
    // with fb::Error.
    EXPECT_THROW(dbmaintenance::Backup(testsupport::session(), paramsOf(db), other), fb::Error);
    EXPECT_THROW(dbmaintenance::Backup(testsupport::session(), paramsOf(db), db), fb::Error);
    // The version read afterwards shows that each database is still readable and in the form the
    // program needs.
    EXPECT_EQ(theirs->GetDBVersion(), TMainDM::RequiredDBVersion);
    EXPECT_EQ(mine.GetDBVersion(), TMainDM::RequiredDBVersion);
}

// The data pages of `table` in a database file: pages of the data type whose relation is the
// table's (the page size and the relation's number come from the engine).
QList<qint64> dataPagesOf(const QString &db, const QString &table, qint64 *pageSize)
{
    // Stays -1 if the table is not found, which then matches no page.
    qint64 relationId = -1;
    {
        testsupport::ProgramFolder program;
        TMainDM dm(testsupport::session(), program.exeDir(), db);
        EXPECT_TRUE(dm.ConnectionOpen()) << dm.LastConnectError().toStdString();
        fb::Query q(dm.IBDatabase(), dm.IBTransaction());
        // The page size comes from the monitoring table, so page offsets in the file are computed
        // with the size the engine uses.
        q.setSql(QStringLiteral("select MON$PAGE_SIZE as PS from MON$DATABASE"));
        q.open();
        *pageSize = q.asInt64(QStringLiteral("PS"));
        q.close();
        // The table's relation number, looked up by name in the system table, is what data pages
        // of that table carry.
        q.setSql(QStringLiteral("select RDB$RELATION_ID as ID from RDB$RELATIONS where RDB$RELATION_NAME = :NAME"));
        q.setText(QStringLiteral("NAME"), table);
        q.open();
        relationId = q.asInt64(QStringLiteral("ID"));
        q.close();
        // Nothing was changed; the transaction is only ended.
        dm.RollbackIfActive();
    }
    QList<qint64> pages;
    // Only whole pages are scanned: a file of 10.5 pages gives pages 0 to 9, and the partial page
    // at the end is ignored.
    const QByteArray bytes = contentsOf(db);
    // A page begins with its type (5: data); a data page holds its relation at byte 20.
    for (qint64 page = 0; (page + 1) * *pageSize <= bytes.size(); ++page) {
        const char *at = bytes.constData() + page * *pageSize;
        // Two bytes, low byte first: 0x88 at byte 20 and 0x00 at byte 21 give relation 136.
        const int relation = quint8(at[20]) | (quint8(at[21]) << 8);
        if (at[0] == 5 && relation == relationId)
            pages << page;
    }
    return pages;
}

// Each listed page is filled with one repeated byte, so its type and relation fields no longer
// hold what the engine wrote.
void overwritePages(const QString &file, const QList<qint64> &pages, qint64 pageSize)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (const qint64 page : pages) {
        // The page's offset in the file: page 3 with 8192-byte pages begins at byte 24576.
        f.seek(page * pageSize);
        f.write(QByteArray(int(pageSize), char(0x5A)));
    }
}

// Damage the engine's own tables hold is damage too, and a file that is no database any more.
TEST(BackupCli, CheckFindsDamageWhereverItIs)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    // Two thousand more works spread the works over enough data pages for the ASSERT below to find
    // at least ten.
    testsupport::addWorks(db, 2000);
    // The file must pass the check before any copy is damaged, so a failure later comes from the
    // damage alone.
    ASSERT_EQ(runCli(db, {QStringLiteral("check")}).exitCode, 0);
    qint64 pageSize = 0;
    // Both calls write the same page size through the out-parameter.
    const QList<qint64> systemPages = dataPagesOf(db, QStringLiteral("RDB$RELATION_FIELDS"), &pageSize);
    const QList<qint64> workPages = dataPagesOf(db, QStringLiteral("T_KOUJI"), &pageSize);
    ASSERT_GT(pageSize, 0);
    // The first case overwrites the second page of the system table, so at least two are needed.
    ASSERT_GE(systemPages.size(), 2);
    ASSERT_GE(workPages.size(), 10);

    struct Case
    {
        const char *name;
        std::function<void(const QString &)> damage;
        QString names; // what the summary names, when it can
    };
    // Each case damages its own copy of the sound file; the expected name in the summary is
    // matched as a part of standard output.
    const Case cases[] = {
        {"a page of the engine's own table", [&](const QString &f) { overwritePages(f, {systemPages.at(1)}, pageSize); },
         QStringLiteral("管理領域")},
        {"a page of the works", [&](const QString &f) { overwritePages(f, {workPages.at(workPages.size() / 2)}, pageSize); },
         QStringLiteral("工事")},
        {"the header page", [&](const QString &f) { overwritePages(f, {0}, pageSize); }, QStringLiteral("データベースとして読めません")},
        {"the file cut in half",
         [&](const QString &f) {
             // Cutting the file leaves its header intact but takes away the second half of its
             // pages.
             QFile file(f);
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         QStringLiteral("データベースとして読めません")},
    };
    // Numbers the copies damaged1.fdb, damaged2.fdb and so on, one per case.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString copy = folder.file(QStringLiteral("damaged%1.fdb").arg(++n));
        ASSERT_TRUE(QFile::copy(db, copy));
        c.damage(copy);
        const testsupport::CliRun r = runCli(copy, {QStringLiteral("check")});
        const QString summary = QString::fromUtf8(r.out);
        // Exit code 1 is the answer that damage was found, as opposed to 0 for none and 2 for a
        // check that could not look.
        EXPECT_EQ(r.exitCode, 1) << summary.toStdString() << r.err.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("損傷が見つかりました"))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(c.names)) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("最新のバックアップ"))) << summary.toStdString();
    }
}

// No answer about damage is given when the check could not look: exit 2 and why.
TEST(BackupCli, CheckThatCannotLookSaysWhy)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    {
        // The program has the file open (the embedded engine keeps it to itself).
        testsupport::ProgramFolder program;
        // While this module holds the database open, the command-line check cannot attach to it.
        TMainDM open(testsupport::session(), program.exeDir(), db);
        ASSERT_TRUE(open.ConnectionOpen());
        const testsupport::CliRun r = runCli(db, {QStringLiteral("check")});
        // 2 means no verdict: the check could not run, which is neither sound nor damaged.
        EXPECT_EQ(r.exitCode, 2) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("使用中"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("閉じてから"))) << r.err.toStdString();
        // Standard output must not say that the file is damaged when the check never read it.
        EXPECT_FALSE(QString::fromUtf8(r.out).contains(QStringLiteral("損傷"))) << r.out.toStdString();
    }
    // A database path that does not exist also gives exit code 2.
    const testsupport::CliRun missing = runCli(folder.file(QStringLiteral("nowhere.fdb")), {QStringLiteral("check")});
    EXPECT_EQ(missing.exitCode, 2) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(QStringLiteral("見つかりません"))) << missing.err.toStdString();
    // The failed check must not create an empty database at that path.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("nowhere.fdb"))));
}

// A copy whose pages in the middle of the works are overwritten, as a failing disk leaves it.
TEST(BackupCli, CheckPassesASoundFileAndFailsADamagedOne)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    // More works make the file large enough that twelve pages from two thirds on lie inside the
    // works.
    testsupport::addWorks(db, 4000);
    const testsupport::CliRun sound = runCli(db, {QStringLiteral("check")});
    EXPECT_EQ(sound.exitCode, 0) << sound.out.toStdString() << sound.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(sound.out).contains(QStringLiteral("異常は見つかりませんでした")));

    const QString damaged = folder.file(QStringLiteral("damaged.fdb"));
    ASSERT_TRUE(QFile::copy(db, damaged));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A fixed page size is used here, unlike dataPagesOf, which asks the engine.
        const qint64 pageSize = 4096;
        // A file of 3000 pages has pages 2000 to 2011 overwritten by the loop below.
        const qint64 pages = file.size() / pageSize;
        // The works were written last: the pages from two thirds on are theirs.
        for (qint64 page = pages * 2 / 3; page < pages * 2 / 3 + 12; ++page) {
            file.seek(page * pageSize);
            file.write(QByteArray(int(pageSize), char(0x5A)));
        }
    }
    const testsupport::CliRun broken = runCli(damaged, {QStringLiteral("check")});
    EXPECT_EQ(broken.exitCode, 1) << broken.out.toStdString() << broken.err.toStdString();
    const QString summary = QString::fromUtf8(broken.out);
    EXPECT_TRUE(summary.contains(QStringLiteral("損傷が見つかりました"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("工事"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("バックアップを新しいファイルに復元"))) << summary.toStdString();
}

TEST(Backup, CancelLeavesNoPartialFile)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    // Enough works for the backup to report progress several times, so it can be stopped part way.
    testsupport::addWorks(db, 6000);
    const QString out = folder.file(QStringLiteral("older.fbk"));
    // The first backup becomes the older file that the cancelled second backup must leave intact.
    dbmaintenance::Backup(testsupport::session(), paramsOf(db), out);
    const QByteArray lastWeek = contentsOf(out);

    int calls = 0;
    qint64 seen = 0;
    // The callback returns true to go on; it returns false at the first report with data done,
    // which cancels the backup into the same file.
    EXPECT_THROW(dbmaintenance::Backup(testsupport::session(), paramsOf(db), out,
                                       [&](const dbmaintenance::Progress &p) {
                                           ++calls;
                                           seen = p.done;
                                           return p.done == 0; // stop once data has come
                                       }),
                 dbmaintenance::Cancelled);
    // A progress value above zero shows the cancellation came during the backup, not after it had
    // already finished.
    EXPECT_GT(seen, 0) << "the backup ended before it could be cancelled";
    // The older file is as it was and nothing else is left beside it.
    EXPECT_EQ(contentsOf(out), lastWeek);
    EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("office.fdb"), QStringLiteral("older.fbk")}), QStringList());

    // The same for a restore cancelled half way: no target, no temporary database.
    const QString good = folder.file(QStringLiteral("good.fbk"));
    dbmaintenance::Backup(testsupport::session(), paramsOf(db), good);
    const QString target = folder.file(QStringLiteral("restored.fdb"));
    // The restore goes on while less than half is done: with a total of 1000 it stops at the first
    // report of 500 or more.
    EXPECT_THROW(dbmaintenance::Restore(testsupport::session(), good, paramsOf(target), testsupport::binDir(),
                                        [](const dbmaintenance::Progress &p) { return p.done < p.total / 2; }),
                 dbmaintenance::Cancelled);
    EXPECT_EQ(strayFiles(folder.path(), {QStringLiteral("office.fdb"), QStringLiteral("older.fbk"), QStringLiteral("good.fbk")}),
              QStringList());
    // The database is still in working order for the next backup.
    EXPECT_NO_THROW(dbmaintenance::Restore(testsupport::session(), good, paramsOf(target), testsupport::binDir()));
    // The restore after the cancelled one succeeds and creates the target, so the cancellation
    // left nothing in its way.
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(AutoBackup, KeepsTheNewestAndLeavesOtherFilesAlone)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder, QStringLiteral("TESORINDB.FDB"));
    autobackup::Settings s;
    s.folder = folder.file(QStringLiteral("backup"));
    // Three are kept, and four plus one backups are written, so the oldest two must be removed.
    s.keep = 3;
    QDir().mkpath(s.folder);
    // Files outside this database's set: a file of another name, another database's dated backup,
    // and one named without a sequence number.
    writeFile(s.folder + QStringLiteral("/notes.fbk"), "mine\n");
    writeFile(s.folder + QStringLiteral("/OTHER-20200101-000000.fbk"), "another database's\n");
    // Named the way an older version did: not ours to remove.
    writeFile(s.folder + QStringLiteral("/TESORINDB-20200101-000000.fbk"), "an old version's backup\n");

    // The time of each run is passed in rather than read from the clock, so the expected names can
    // be written out.
    const QDateTime start(QDate(2026, 12, 13), QTime(9, 0, 0));
    QStringList written;
    // Four runs an hour apart: 09:00, 10:00, 11:00 and 12:00; one more at 12:00 follows.
    for (int i = 0; i < s.keep + 1; ++i)
        written << QFileInfo(autobackup::Run(testsupport::session(), paramsOf(db), s, start.addSecs(i * 3600))).fileName();
    // Two closings within the same second keep both.
    written << QFileInfo(autobackup::Run(testsupport::session(), paramsOf(db), s, start.addSecs(s.keep * 3600))).fileName();
    // The set name begins with the database's file name and, as the next test shows, differs
    // between databases of the same file name.
    const QString set = autobackup::SetName(db);
    EXPECT_TRUE(set.startsWith(QStringLiteral("TESORINDB-"))) << set.toStdString();
    // A name is the set name, the given time and a six-digit sequence number; the fifth run at
    // 12:00 gets 000005, so two runs in the same second do not clash.
    EXPECT_EQ(written.at(0), set + QStringLiteral("-20261213-090000-000001.fbk"));
    EXPECT_EQ(written.last(), set + QStringLiteral("-20261213-120000-000005.fbk"));

    // Existing lists only this database's set, with the newest last; the three kept must be the
    // last three written.
    QStringList kept;
    for (const QString &path : autobackup::Existing(s.folder, db))
        kept << QFileInfo(path).fileName();
    EXPECT_EQ(kept, written.mid(written.size() - s.keep));
    // None of the three files outside the set is removed by the pruning.
    for (const char *other : {"/notes.fbk", "/OTHER-20200101-000000.fbk", "/TESORINDB-20200101-000000.fbk"})
        EXPECT_TRUE(QFileInfo::exists(s.folder + QLatin1String(other))) << other;
    // What is kept restores.
    const QString target = folder.file(QStringLiteral("back.fdb"));
    // The newest kept backup is restored into a new database.
    EXPECT_NO_THROW(dbmaintenance::Restore(testsupport::session(), autobackup::Existing(s.folder, db).last(), paramsOf(target), testsupport::binDir()));
}

// Two databases named alike (a PC's own and a copy elsewhere) backing up into one folder, and a
// clock set back between two closings.
TEST(AutoBackup, EachDatabaseKeepsItsOwnSetWhateverTheClockSays)
{
    testsupport::TempFolder folder;
    QDir().mkpath(folder.file(QStringLiteral("a")));
    QDir().mkpath(folder.file(QStringLiteral("b")));
    const QString first = sampleDatabase(folder, QStringLiteral("a/TESORINDB.FDB"));
    const QString second = sampleDatabase(folder, QStringLiteral("b/TESORINDB.FDB"));
    // The two files share a name but lie in different folders, so their sets must be told apart.
    ASSERT_NE(autobackup::SetName(first), autobackup::SetName(second));
    autobackup::Settings s;
    s.folder = folder.file(QStringLiteral("backup"));
    s.keep = 2;

    struct Closing
    {
        const char *name;
        QString db;
        QDateTime at;
    };
    // Closings include times earlier than those before them, as when the computer's clock is set
    // back.
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0, 0));
    const Closing closings[] = {
        {"first, noon", first, noon},
        {"second, noon", second, noon},
        {"first, an hour later", first, noon.addSecs(3600)},
        {"second, an hour later", second, noon.addSecs(3600)},
        {"first, after the clock was set back a day", first, noon.addDays(-1)},
        {"second, after the clock was set back a day", second, noon.addDays(-1)},
        {"first, the clock set back further", first, noon.addDays(-2)},
    };
    for (const Closing &c : closings) {
        SCOPED_TRACE(c.name);
        // Run returns the path of the backup it wrote.
        const QString written = autobackup::Run(testsupport::session(), paramsOf(c.db), s, c.at);
        const QStringList set = autobackup::Existing(s.folder, c.db);
        // The backup just written is the newest of its set and kept, whatever its date.
        ASSERT_FALSE(set.isEmpty());
        // The set is ordered so that the backup just written comes last even when its time is
        // earlier than the others', and pruning therefore never removes it.
        EXPECT_EQ(set.last(), written);
        EXPECT_TRUE(QFileInfo::exists(written));
        // Each run prunes its own set down to the number kept.
        EXPECT_LE(set.size(), s.keep);
        // The name still carries the time given, even when that time is earlier than the set's
        // other files.
        EXPECT_TRUE(written.contains(c.at.toString(QStringLiteral("yyyyMMdd-HHmmss")))) << written.toStdString();
    }
    // Each kept its own two; neither removed the other's.
    EXPECT_EQ(autobackup::Existing(s.folder, first).size(), 2);
    // The two sets of two each make the four backups in the folder.
    EXPECT_EQ(autobackup::Existing(s.folder, second).size(), 2);
    EXPECT_EQ(QDir(s.folder).entryList({QStringLiteral("*.fbk")}, QDir::Files).size(), 4);
    // The server's database of the same name has a set of its own too.
    EXPECT_NE(autobackup::SetName(QStringLiteral("officepc:") + first), autobackup::SetName(first));
}

// A timer on the server: a dated backup into a folder, the newest N of this database kept.
TEST(BackupCli, BackupIntoAFolderKeepsTheNewest)
{
    testsupport::TempFolder folder;
    const QString db = sampleDatabase(folder);
    const QString into = folder.file(QStringLiteral("nightly"));
    QDir().mkpath(into);
    writeFile(into + QStringLiteral("/readme.txt"), "the office's notes\n");
    QStringList written;
    for (int night = 0; night < 3; ++night) {
        // With a folder as --out, each run writes a dated backup into it and keeps only the newest
        // two of this database.
        const testsupport::CliRun r = runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), into, QStringLiteral("--keep"), QStringLiteral("2")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The tool reports the size of the backup in kilobytes.
        EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral(" KB)"))) << r.out.toStdString();
    }
    const QStringList kept = autobackup::Existing(into, db);
    ASSERT_EQ(kept.size(), 2);
    // The sequence numbers count up across the three nights, so the newest kept one is the third.
    EXPECT_TRUE(kept.last().endsWith(QStringLiteral("-000003.fbk"))) << kept.last().toStdString();
    // Files in the folder that are not this database's backups are left in place.
    EXPECT_TRUE(QFileInfo::exists(into + QStringLiteral("/readme.txt")));
    // --keep belongs to a folder; a missing folder is not made.
    EXPECT_EQ(runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), folder.file(QStringLiteral("one.fbk")), QStringLiteral("--keep"),
                          QStringLiteral("2")})
                  .exitCode,
              2);
    // Keeping none is refused with exit code 2, as is --keep with a single file as --out.
    EXPECT_EQ(runCli(db, {QStringLiteral("backup"), QStringLiteral("--out"), into, QStringLiteral("--keep"), QStringLiteral("0")}).exitCode, 2);
}

TEST(Backup, SizesBelowAMegabyteInKilobytes)
{
    // Sizes below a megabyte are shown in whole kilobytes; 1572864 bytes give "1.5 MB".
    EXPECT_EQ(dbmaintenance::SizeText(35 * 1024), QStringLiteral("35 KB"));
    // A single byte is shown as 1 KB, not as 0.
    EXPECT_EQ(dbmaintenance::SizeText(1), QStringLiteral("1 KB"));
    EXPECT_EQ(dbmaintenance::SizeText(3 * 1024 * 1024 / 2), QStringLiteral("1.5 MB"));
}

TEST(AutoBackup, SettingsFromTesorinIni)
{
    struct Case
    {
        const char *name;
        QByteArray ini;
        bool enabled;
        QString folder; // relative to the program folder
        int keep;
    };
    // Without settings the defaults are on, "data/backup" and 10; a keep below one becomes 1, and
    // a keep that is no number falls back to 10.
    const Case cases[] = {
        {"no file", {}, true, QStringLiteral("data/backup"), 10},
        {"switched off", "[Backup]\nAuto=0\n", false, QStringLiteral("data/backup"), 10},
        {"a folder of its own, relative", "[Backup]\nFolder=saved\nKeep=3\n", true, QStringLiteral("saved"), 3},
        {"keep below one", "[Backup]\nKeep=0\n", true, QStringLiteral("data/backup"), 1},
        {"keep not a number", "[Backup]\nKeep=many\n", true, QStringLiteral("data/backup"), 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder program;
        if (!c.ini.isEmpty())
            writeFile(program.file(QStringLiteral("Tesorin.ini")), c.ini);
        // Loaded from the program folder's Tesorin.ini, with the database's path given beside it.
        const autobackup::Settings s = autobackup::Load(program.path(), program.file(QStringLiteral("data/TESORINDB.FDB")));
        EXPECT_EQ(s.enabled, c.enabled);
        // Both sides go through cleanPath, so separators and dots in the folder do not make them
        // differ.
        EXPECT_EQ(s.folder, QDir::cleanPath(program.file(c.folder)));
        EXPECT_EQ(s.keep, c.keep);
    }
    {
        // From a configuration already read: its values, whatever the file says by now.
        testsupport::TempFolder program;
        // The values are set on the configuration as strings, as they are read from the file.
        TesorinConfig config(AppPaths::forProgram(program.path()));
        config.backupAuto = QStringLiteral("0");
        config.backupFolder = QStringLiteral("kept");
        config.backupKeep = QStringLiteral("4");
        // The file says something else on purpose: Load from a configuration must not read the
        // file again.
        writeFile(program.file(QStringLiteral("Tesorin.ini")), "[Backup]\nAuto=1\nFolder=other\nKeep=9\n");
        const autobackup::Settings s = autobackup::Load(config, program.file(QStringLiteral("data/TESORINDB.FDB")));
        EXPECT_FALSE(s.enabled);
        // A relative folder is resolved against the data folder of the configuration's paths.
        EXPECT_EQ(s.folder, QDir::cleanPath(QDir(config.paths.DataDir()).absoluteFilePath(QStringLiteral("kept"))));
        EXPECT_EQ(s.keep, 4);
    }
    // A database on a server: its backups come to this computer, beside the program.
    EXPECT_EQ(autobackup::DefaultFolder(QStringLiteral("/opt/tesorin"), QStringLiteral("dbhost:/srv/TESORINDB.FDB")),
              QStringLiteral("/opt/tesorin/backup"));
}

TEST(Check, ValidationLinesMakeTheSummary)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        bool sound;
        int pages;
        int indexes;
        QStringList tables;
    };
    // Lines as the engine's validation writes them, with or without a time in front; table names
    // come from the "Relation N (NAME)" lines.
    const Case cases[] = {
        {"all well", {QStringLiteral("Validation started"), QStringLiteral("Relation 128 (T_KOUJI)"),
                      QStringLiteral("  process pointer page    0 of    1"), QStringLiteral("Relation 128 (T_KOUJI) is ok"),
                      QStringLiteral("Validation finished")},
         true, 0, 0, {}},
        {"data pages overwritten",
         {QStringLiteral("08:05:47.37 Relation 136 (T_KOUJI)"),
          QStringLiteral("08:05:47.37 Error: Page 367 wrong type (expected data encountered unknown (90))"),
          QStringLiteral("08:05:47.37 Error: Data page 367 {sequence 127} is confused"),
          QStringLiteral("08:05:47.37 Warning: Pointer page 224 {sequence 0} bits {0x01 full} are not consistent"),
          QStringLiteral("08:05:47.38 Relation 136 (T_KOUJI) : 2 ERRORS found")},
         false, 2, 0, {QStringLiteral("T_KOUJI")}},
        {"an index only",
         {QStringLiteral("Error: Index 2 is corrupt (page 402) in table M_COMPANY (130)"),
          QStringLiteral("Relation 130 (M_COMPANY) : 1 ERRORS found")},
         false, 0, 1, {QStringLiteral("M_COMPANY")}},
    };
    // A table another transaction holds was not read: not damage, but no answer for it either.
    {
        // The engine counts the lock failure as an error, but the result stays sound and the table
        // is listed as locked instead.
        const dbmaintenance::CheckResult locked = dbmaintenance::ParseValidation(
            {QStringLiteral("17:55:52.27 Relation 136 (T_KOUJI) "), QStringLiteral("17:55:55.01 Acquire relation lock failed "),
             QStringLiteral("17:55:55.01 Relation 136 (T_KOUJI) : 1 ERRORS found ")});
        EXPECT_TRUE(locked.sound());
        // Locked tables are kept by their caption, the name the summary shows for a table.
        EXPECT_EQ(locked.lockedTables, QStringList{dbmaintenance::TableCaption(QStringLiteral("T_KOUJI"))});
    }
    // The full validation's summary, as the engine's error carries it.
    {
        // Data page errors and database page errors add up to the page errors, 12 + 3 = 15; the
        // pointer page warnings are not counted.
        const dbmaintenance::CheckResult summary = dbmaintenance::ParseValidationSummary(
            QStringLiteral("Summary of validation errors\n-\tNumber of data page errors\t: 12\n-\tNumber of database page errors\t: 3\n"
                           "-\tNumber of pointer page warnings\t: 12\n-\tNumber of index page errors\t: 2\n"));
        EXPECT_FALSE(summary.sound());
        EXPECT_EQ(summary.pageErrors, 15);
        EXPECT_EQ(summary.indexErrors, 2);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In the data-page case the two "Error" lines count as two page errors; the "Warning" line
        // does not count.
        const dbmaintenance::CheckResult r = dbmaintenance::ParseValidation(c.lines);
        EXPECT_EQ(r.sound(), c.sound);
        EXPECT_EQ(r.pageErrors, c.pages);
        EXPECT_EQ(r.indexErrors, c.indexes);
        QStringList tables;
        for (const auto &t : r.damagedTables)
            tables << t.name;
        EXPECT_EQ(tables, c.tables);
        if (!c.sound) {
            // The summary names the damaged table by its caption.
            EXPECT_TRUE(r.summary().contains(dbmaintenance::TableCaption(c.tables.first())));
        }
    }
    // Index damage alone is mended by a backup and restore; page damage needs the last backup.
    EXPECT_TRUE(dbmaintenance::ParseValidation(cases[2].lines).summary().contains(QStringLiteral("索引が作り直されます")));
    // cases[1] is the overwritten data pages, for which the summary points to the newest backup.
    EXPECT_TRUE(dbmaintenance::ParseValidation(cases[1].lines).summary().contains(QStringLiteral("最新のバックアップ")));
}

// What the works of a database add up to: their number, their amounts and their names.
QString worksFingerprint(const fb::ConnectParams &params)
{
    // Attached directly through the client library with default server transaction settings, not
    // through a data module, so that it works for a database on the server too.
    fb::Database database{testsupport::session()};
    database.setParams(params);
    database.attach();
    fb::Transaction t(database, fb::Transaction::Mode::ServerDefault);
    fb::Query q(database, t);
    // Count, total amount and greatest name together change when any work is removed or its amount
    // changed.
    q.setSql(QStringLiteral("select count(*) as N, sum(UKEOI) as S, max(KOUJI_NAME) as M from T_KOUJI"));
    q.open();
    // Joined as "count/sum/name" so that two databases can be compared as one string.
    return QStringLiteral("%1/%2/%3").arg(q.asInt64(QStringLiteral("N"))).arg(q.asInt64(QStringLiteral("S"))).arg(q.asText(QStringLiteral("M")));
}

// A database on a server: its backup is streamed to this computer, restores here and on the
// server, and the check runs there.
TEST(BackupServer, BackupComesToThisComputerAndRestoresHereAndThere)
{
    // A server run for this test alone; the database is created on it.
    testsupport::PrivateFbServer server;
    testsupport::ServerTestDb db(server, true);
    fb::ConnectParams onServer;
    onServer.database = db.database();
    onServer.user = server.user();
    onServer.password = server.password();
    const QString expected = worksFingerprint(onServer);
    // The server's sample holds 82 works; the fingerprint begins with that count.
    ASSERT_TRUE(expected.startsWith(QStringLiteral("82/"))) << expected.toStdString();

    testsupport::TempFolder folder;
    const QString local = folder.file(QStringLiteral("from-server.fbk"));
    // The backup is written to a file on this computer, with the database on the server.
    dbmaintenance::Backup(testsupport::session(), onServer, local);
    EXPECT_TRUE(dbmaintenance::LooksLikeBackup(local));
    // The backup must not leave a file in the server's data folder on the way.
    EXPECT_TRUE(QDir(server.dataDir()).entryList({QStringLiteral("*.fbk")}, QDir::Files).isEmpty())
        << "the backup was left on the server";

    // Settings for a new local database file, as the configuration gives them for a path on this
    // computer.
    const fb::ConnectParams here = TesorinConfig::Load(testsupport::binDir()).ParamsFor(folder.file(QStringLiteral("here.fdb")));
    dbmaintenance::Restore(testsupport::session(), local, here, testsupport::binDir());
    EXPECT_EQ(worksFingerprint(here), expected);

    fb::ConnectParams there = onServer;
    // A second restore of the same backup creates a new database on the server.
    there.database = server.database(QStringLiteral("restored.fdb"));
    dbmaintenance::Restore(testsupport::session(), local, there, testsupport::binDir());
    EXPECT_EQ(worksFingerprint(there), expected);
    // The server refuses to restore over a database it has (the server itself writes to the
    // file's header now and then, so what it holds is compared, not its bytes).
    changeData(here.database, {QStringLiteral("delete from T_KOUJI where KOUJI_ID = 21")});
    // A backup of the changed local copy, which differs from what the server's restored database
    // holds.
    dbmaintenance::Backup(testsupport::session(), here, folder.file(QStringLiteral("changed.fbk")));
    // Restoring over a database the server already has is refused with fb::Error.
    EXPECT_THROW(dbmaintenance::Restore(testsupport::session(), folder.file(QStringLiteral("changed.fbk")), there, testsupport::binDir()), fb::Error);
    // The fingerprint, not the file's bytes, shows that the database on the server was left as it
    // was.
    EXPECT_EQ(worksFingerprint(there), expected);

    // The check runs against the database on the server and finds it sound.
    EXPECT_TRUE(dbmaintenance::Check(testsupport::session(), onServer).sound());
}

} // namespace
