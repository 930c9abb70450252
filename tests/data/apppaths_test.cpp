// Where the program keeps its configuration, database and update files.

#include "data/apppaths.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

using testsupport::TempFolder;

namespace {

// An ASSERT failure here returns only from this helper, so the calling test goes on and its later
// expectations show what the missing file caused.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The user's folders inside a temporary home.
struct UserFolders {
    // Declared first because members are built in declaration order: the three paths below call
    // home.file() and need the folder to exist already.
    TempFolder home;
    QString config = home.file(QStringLiteral("config/Tesorin"));
    QString data = home.file(QStringLiteral("data/Tesorin"));
    QString cache = home.file(QStringLiteral("cache/Tesorin"));

    // Only the program folder varies between tests; the user's config, data and cache folders are
    // passed in so that AppPaths never touches the real home of the user who runs the tests.
    AppPaths pathsFor(const QString &exeDir) const { return AppPaths(exeDir, config, data, cache); }
};

TEST(AppPaths, AProgramFolderTheUserMayWriteToKeepsEverythingBesideTheProgram)
{
    struct Case {
        const char *name;
        QByteArray ini; // empty: no configuration beside the program
    };
    // Both cases give the same portable paths, so the choice depends on whether the program folder
    // can be written to, not on whether a configuration is already there.
    const Case cases[] = {
        {"no configuration yet", {}},
        {"configuration beside the program", "[Config]\nDatabaseName=MY.FDB\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder program;
        if (!c.ini.isEmpty())
            writeAll(program.file(QStringLiteral("Tesorin.ini")), c.ini);
        UserFolders user;
        const AppPaths paths = user.pathsFor(program.path());
        EXPECT_TRUE(paths.Portable());
        EXPECT_EQ(paths.IniPath(), program.file(QStringLiteral("Tesorin.ini")));
        EXPECT_EQ(paths.DataDir(), program.path());
        EXPECT_EQ(paths.DefaultDatabasePath(), program.file(QStringLiteral("TESORINDB.FDB")));
        EXPECT_EQ(paths.UpdateLogPath(), program.file(QStringLiteral("WUPDATE.LOG")));
        EXPECT_EQ(paths.UpdateStagingDir(), program.path());
        EXPECT_TRUE(paths.Prepare());
        EXPECT_FALSE(QFileInfo::exists(user.config)) << "nothing is made in the user's folders";
        EXPECT_FALSE(QFileInfo::exists(user.data));
        // The check of the folder leaves nothing behind.
        const QStringList expected = c.ini.isEmpty() ? QStringList() : QStringList{QStringLiteral("Tesorin.ini")};
        // Hidden files are listed too, so a probe file left by the writability check would make
        // the lists differ.
        EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden), expected);
    }
}

// A folder the running user cannot write to; none when the user may write anywhere (root).
bool makeReadOnly(const QString &folder)
{
    // Read and search rights only, for the owner and others, so that creating a file inside should
    // fail.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    // The probe decides the result: if a file can still be created (as root can), the folder is
    // not read-only for this user and the caller skips. QTemporaryFile removes the probe when it
    // goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return !probe.open();
}

TEST(AppPaths, AReadOnlyProgramFolderSendsTheUsersFilesToTheUsersFolders)
{
    struct Case {
        const char *name;
        QByteArray sharedIni; // left beside the program by the administrator; empty: none
    };
    const Case cases[] = {
        {"no configuration beside the program", {}},
        {"the administrator's configuration", "[Config]\nDatabaseName=server:/srv/TESORINDB.FDB\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder program;
        if (!c.sharedIni.isEmpty())
            writeAll(program.file(QStringLiteral("Tesorin.ini")), c.sharedIni);
        // GTEST_SKIP returns from the whole test, so the remaining cases are skipped as well.
        if (!makeReadOnly(program.path()))
            GTEST_SKIP() << "this user may write into any folder; the read-only install test covers it";
        UserFolders user;
        const AppPaths paths = user.pathsFor(program.path());
        EXPECT_FALSE(paths.Portable());
        EXPECT_EQ(paths.IniPath(), user.config + QStringLiteral("/Tesorin.ini"));
        EXPECT_EQ(paths.ConfigDir(), user.config);
        EXPECT_EQ(paths.DefaultDatabasePath(), user.data + QStringLiteral("/TESORINDB.FDB"));
        EXPECT_EQ(paths.UpdateLogPath(), user.data + QStringLiteral("/WUPDATE.LOG"));
        // Unlike the log, staged updates go to an "update" folder under the cache folder, not into
        // the data folder.
        EXPECT_EQ(paths.UpdateStagingDir(), user.cache + QStringLiteral("/update"));
        EXPECT_EQ(paths.ExeDir(), program.path());

        ASSERT_TRUE(paths.Prepare());
        EXPECT_TRUE(QFileInfo(user.data).isDir());
        EXPECT_TRUE(QFileInfo(paths.UpdateStagingDir()).isDir());
        // Prepare copies the administrator's configuration into the user's config folder only when
        // one exists; without it no configuration file is made.
        EXPECT_EQ(QFileInfo::exists(paths.IniPath()), !c.sharedIni.isEmpty());
        if (!c.sharedIni.isEmpty()) {
            QFile copy(paths.IniPath());
            // Opening for writing shows that the copy can be saved even though its source is in a
            // read-only folder.
            ASSERT_TRUE(copy.open(QIODevice::ReadWrite)) << "the user's copy can be saved";
            EXPECT_EQ(copy.readAll(), c.sharedIni);
        }
        // Gives the owner write access back, which makeReadOnly took away, before the next case
        // starts.
        QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// An existing configuration in the user's folder must win over the one beside the program, even
// though Prepare would otherwise copy that one in.
TEST(AppPaths, TheUsersOwnConfigurationIsNotReplacedByTheAdministrators)
{
    TempFolder program;
    writeAll(program.file(QStringLiteral("Tesorin.ini")), "[Config]\nDatabaseName=shared.fdb\n");
    if (!makeReadOnly(program.path()))
        GTEST_SKIP() << "this user may write into any folder; the read-only install test covers it";
    UserFolders user;
    // The user's config folder does not exist yet in a fresh temporary home, so it is made before
    // writing into it.
    QDir().mkpath(user.config);
    writeAll(user.config + QStringLiteral("/Tesorin.ini"), "[Config]\nDatabaseName=mine.fdb\n");
    const AppPaths paths = user.pathsFor(program.path());
    ASSERT_TRUE(paths.Prepare());
    QFile ini(paths.IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), QByteArray("[Config]\nDatabaseName=mine.fdb\n"));
    QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
