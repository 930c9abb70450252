// Configuration, option switches and the small services of the data module.

#include "config/inifile.h"
#include "data/tesorinconfig.h"
#include "data/maindm.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testsupport::ProgramFolder;
using testsupport::TempFolder;

namespace {

// Reads a whole file and decodes it as UTF-8.
QString readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Writes the bytes exactly as given, with no encoding or line-end conversion. The file is closed
// when f goes out of scope.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// With no Tesorin.ini, the module names TESORINDB.FDB beside the program. Connecting fails because
// that file does not exist, and the error is kept. The folder must still hold no file afterwards:
// neither an ini nor a database is created.
TEST(DataModule, FirstStartUsesTheDefaultFileBesideTheProgramAndWritesNothing)
{
    ProgramFolder program;
    TMainDM dm(testsupport::session(), program.exeDir());
    EXPECT_EQ(dm.DatabaseName(), program.exeDir() + QStringLiteral("/TESORINDB.FDB"));
    EXPECT_FALSE(dm.ConnectionOpen());
    EXPECT_FALSE(dm.LastConnectError().isEmpty());
    EXPECT_EQ(QDir(program.exeDir()).entryList(QDir::Files), QStringList());
}

// The [Other] section placed before [Config] checks that the key is still found in its own
// section. DatabaseName reports the text as written in the ini, while DatabasePath is the file
// that is actually opened.
TEST(DataModule, ConfiguredPathIsKeptAsTyped)
{
    testsupport::TestDb db;
    ProgramFolder program;
    db.dm().SetConnected(false); // one process may hold the file only once
    ASSERT_TRUE(QFile::copy(db.path(), program.file(QStringLiteral("COPY.FDB"))));
    struct Case {
        const char *name;
        QString configured;
        QString used; // the file the connection opens
    };
    const Case cases[] = {
        {"full path elsewhere", db.path(), db.path()},
        {"relative name: beside the program", QStringLiteral("COPY.FDB"), program.file(QStringLiteral("COPY.FDB"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(program.file(QStringLiteral("Tesorin.ini")),
                 QStringLiteral("[Other]\nKey=1\n[Config]\nDatabaseName=%1\n").arg(c.configured).toUtf8());
        TMainDM dm(testsupport::session(), program.exeDir());
        EXPECT_EQ(dm.DatabaseName(), c.configured);
        EXPECT_EQ(dm.DatabasePath(), c.used);
        EXPECT_TRUE(dm.ConnectionOpen()) << dm.LastConnectError().toStdString();
        EXPECT_EQ(dm.GetDBVersion(), 10);
    }
}

// ResolveDatabasePath joins relative names to the program folder and normalises "..", so
// "../shared/MY.FDB" becomes /opt/shared/MY.FDB. Absolute paths and host-prefixed names are
// returned unchanged, and an empty name stays empty.
TEST(DataModule, RelativeDatabaseNameIsTakenFromTheProgramFolder)
{
    struct Case {
        const char *name;
        QString configured;
        QString used;
    };
    const QString exe = QStringLiteral("/opt/tesorin");
    const Case cases[] = {
        {"file name only", QStringLiteral("MY.FDB"), QStringLiteral("/opt/tesorin/MY.FDB")},
        {"sub folder", QStringLiteral("data/MY.FDB"), QStringLiteral("/opt/tesorin/data/MY.FDB")},
        {"dot dot", QStringLiteral("../shared/MY.FDB"), QStringLiteral("/opt/shared/MY.FDB")},
        {"full path", QStringLiteral("/srv/MY.FDB"), QStringLiteral("/srv/MY.FDB")},
        {"server path", QStringLiteral("dbhost:/srv/MY.FDB"), QStringLiteral("dbhost:/srv/MY.FDB")},
        {"server and port", QStringLiteral("dbhost/3051:MY.FDB"), QStringLiteral("dbhost/3051:MY.FDB")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TesorinConfig::ResolveDatabasePath(exe, c.configured), c.used);
    }
}

// Per these cases, TESORINOPT items are separated by commas or spaces, matched without regard to
// case and stripped of quotes. An item must match whole, so DAISANX and KAISHI match nothing.
// HasOption(0) follows DAISAN, HasOption(1) follows KAISHI_IO, and index 2 is always false here.
TEST(DataModule, OptionSwitches)
{
    struct Case {
        const char *value;
        bool daisan;
        bool kaishiIo;
    };
    const Case cases[] = {
        {"", false, false},
        {"kaishi_io", false, true},
        {"DAISAN,KAISHI_IO", true, true},
        {"daisan KAISHI_IO", true, true},
        {"\"DAISAN\" , other", true, false},
        {"DAISANX,KAISHI", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Set before the module is built, since each case builds a new TMainDM to read it.
        qputenv("TESORINOPT", c.value);
        ProgramFolder program;
        TMainDM dm(testsupport::session(), program.exeDir());
        EXPECT_EQ(dm.HasOption(0), c.daisan);
        EXPECT_EQ(dm.HasOption(1), c.kaishiIo);
        EXPECT_FALSE(dm.HasOption(2));
    }
    // ParseOptions: a quoted field may contain spaces, a doubled quote inside quotes stands for
    // one quote, and empty fields are dropped.
    qunsetenv("TESORINOPT");
    EXPECT_EQ(TesorinConfig::ParseOptions(QStringLiteral("\"A B\",\"C\"\"D\",,E")),
              (QStringList{QStringLiteral("A B"), QStringLiteral("C\"D"), QStringLiteral("E")}));
}

// Lookup ignores case. Save rewrites the changed line in place and puts a new key after the last
// key of its section, before the blank line. A new section goes at the end. The comment and the CR
// LF line ends are kept.
TEST(IniFile, SavingChangesOnlyTheKeySet)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.ini"));
    writeAll(path, "; comment\r\n[Config]\r\nOther=keep me\r\nDatabaseName=old\r\n\r\n[Window]\r\nLeft=10\r\n");
    IniFile ini(path);
    ini.load();
    EXPECT_EQ(ini.value(QStringLiteral("config"), QStringLiteral("databasename")), QStringLiteral("old"));
    ini.setValue(QStringLiteral("Config"), QStringLiteral("DatabaseName"), QStringLiteral("D:\\data\\TESORINDB.FDB"));
    ini.setValue(QStringLiteral("Config"), QStringLiteral("New"), QStringLiteral("1"));
    ini.setValue(QStringLiteral("Added"), QStringLiteral("K"), QStringLiteral("v"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path), QStringLiteral("; comment\r\n[Config]\r\nOther=keep me\r\n"
                                            "DatabaseName=D:\\data\\TESORINDB.FDB\r\nNew=1\r\n\r\n"
                                            "[Window]\r\nLeft=10\r\n\r\n[Added]\r\nK=v\r\n"));
}

TEST(IniFile, ReadsAWindowsFileInShiftJis)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("w.ini"));
    // The value's non-ASCII bytes are not valid UTF-8. The test expects load() to read them as
    // Shift-JIS, matching the text in the comparison below.
    writeAll(path, "[Config]\r\nDatabaseName=C:\\\x8D\x48\x8E\x96\\DB.FDB\r\n"); // 工事
    IniFile ini(path);
    ini.load();
    EXPECT_EQ(ini.value(QStringLiteral("Config"), QStringLiteral("DatabaseName")),
              QString::fromUtf8("C:\\工事\\DB.FDB"));
}

// GetDBVersion reads the VERSION row of M_RESOURCE as a number. A non-numeric value or a missing
// row throws fb::Error. Without the table at all it reports 0, the value an empty database has.
// Each case works on a fresh database.
TEST(DataModule, StructureVersion)
{
    struct Case {
        const char *sql;
        int version; // -1: an error is expected
    };
    const Case cases[] = {
        {nullptr, 10},
        {"update M_RESOURCE set DATA = '12' where ID = 'VERSION'", 12},
        {"update M_RESOURCE set DATA = 'x' where ID = 'VERSION'", -1},
        {"delete from M_RESOURCE where ID = 'VERSION'", -1},
        {"drop table M_RESOURCE", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql ? c.sql : "as created");
        testsupport::TestDb db;
        TMainDM &dm = db.dm();
        if (c.sql) {
            fb::Query q(dm.IBDatabase(), dm.IBTransaction());
            q.setSql(QString::fromUtf8(c.sql));
            q.execute();
            dm.IBTransaction().commit();
        }
        if (c.version < 0)
            EXPECT_THROW(dm.GetDBVersion(), fb::Error);
        else
            EXPECT_EQ(dm.GetDBVersion(), c.version);
    }
}

// Choosing the path already in use returns false, writes no ini and keeps the connection. Choosing
// another path returns true and saves it to Tesorin.ini. The connection then closes, because the
// chosen file does not exist.
TEST(DataModule, SelectingTheSamePathChangesNothing)
{
    testsupport::TestDb db;
    TMainDM &dm = db.dm();
    const QString ini = db.exeDir() + QStringLiteral("/Tesorin.ini");
    EXPECT_FALSE(dm.SelectDatabase([](const QString &current) { return current; }));
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(dm.ConnectionOpen());

    const QString other = db.exeDir() + QStringLiteral("/other.fdb");
    EXPECT_TRUE(dm.SelectDatabase([&](const QString &) { return other; }));
    EXPECT_EQ(dm.DatabaseName(), other);
    IniFile saved(ini);
    saved.load();
    EXPECT_EQ(saved.value(QStringLiteral("Config"), QStringLiteral("DatabaseName")), other);
    EXPECT_FALSE(dm.ConnectionOpen()); // the new file does not exist yet
}

TEST(DataModule, SmallServices)
{
    // Every tab is removed wherever it stands, while CR and LF are kept.
    EXPECT_EQ(TMainDM::RemoveTabs(QStringLiteral("\tA\tB\r\nC\t\t")), QStringLiteral("AB\r\nC"));
}

// The insert is never committed. After reopen the table must be empty, so closing the module rolls
// back open work instead of committing it.
TEST(DataModule, UncommittedWorkIsRolledBackAtTheEnd)
{
    testsupport::TestDb db;
    {
        fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_USER (USER_ID, NAME) values (1, :NAME)"));
        q.setText(QStringLiteral("NAME"), QStringLiteral("x"));
        q.execute();
    }
    db.reopen();
    fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
    q.setSql(QStringLiteral("select count(*) as N from M_USER"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("N")), 0);
}

} // namespace
