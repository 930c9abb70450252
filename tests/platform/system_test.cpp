// The engine's lock folder in the temporary folder, which every user can write to: one that is
// not the user's own (made first by another user, or a link put in its place) is refused.

#include "platform/system.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LockCase
{
    const char *name;
    // What stands at the expected name in the temporary folder before the program starts.
    enum class Before { Nothing, OtherUsersFolder, Link, OwnOpenFolder } before;
    bool takenThere; // whether the folder in the temporary folder is used
};

TEST(LockFolder, OneThatIsNotTheUsersOwnIsRefusedForAPrivateOne)
{
    const LockCase cases[] = {
        {"nothing there yet", LockCase::Before::Nothing, true},
        {"the user's own folder, open to others", LockCase::Before::OwnOpenFolder, true},
        {"another user's folder", LockCase::Before::OtherUsersFolder, false},
        {"a link to another folder", LockCase::Before::Link, false},
    };
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    for (const LockCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder tmp;
        testsupport::TempFolder home;
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("FIREBIRD_LOCK");
        const QString expected = tmp.file(QStringLiteral("tesorin-firebird-") + platform::userKey());
        const QByteArray name = QFile::encodeName(expected);
        testsupport::TempFolder elsewhere;
        switch (c.before) {
        case LockCase::Before::Nothing:
            break;
        case LockCase::Before::OwnOpenFolder:
            ASSERT_EQ(::mkdir(name.constData(), 0777), 0);
            ASSERT_EQ(::chmod(name.constData(), 0777), 0);
            break;
        case LockCase::Before::OtherUsersFolder:
            ASSERT_EQ(::mkdir(name.constData(), 0777), 0);
            if (::chown(name.constData(), 65534, 65534) != 0)
                GTEST_SKIP() << "making a folder of another user needs root";
            break;
        case LockCase::Before::Link:
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), name.constData()), 0);
            break;
        }

        platform::prepareDatabaseLockFolder();
        const QString taken = qEnvironmentVariable("FIREBIRD_LOCK");
        ASSERT_FALSE(taken.isEmpty());
        EXPECT_EQ(taken == expected, c.takenThere) << taken.toStdString();
        struct stat st{};
        ASSERT_EQ(::lstat(QFile::encodeName(taken).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    qputenv("TMPDIR", savedTmp);
    qputenv("HOME", savedHome);
    if (savedLock.isEmpty())
        qunsetenv("FIREBIRD_LOCK");
    else
        qputenv("FIREBIRD_LOCK", savedLock);
}

} // namespace
