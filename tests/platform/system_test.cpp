// The engine's lock folder in the temporary folder, which every user can write to: one that is
// not the user's own (made first by another user, or a link put in its place) is refused. And
// the lines the tool reads from a descriptor (a password typed or piped in).

#include "platform/system.h"
#include "platform/terminal.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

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

namespace {

// A pipe holding `bytes`, its writing end closed: what follows them is the end of input.
struct FilledPipe
{
    explicit FilledPipe(const std::string &bytes)
    {
        if (::pipe(fds) != 0)
            return;
        written = ::write(fds[1], bytes.data(), bytes.size()) == ssize_t(bytes.size());
        ::close(fds[1]);
    }
    ~FilledPipe() { ::close(fds[0]); }
    int fds[2] = {-1, -1};
    bool written = false;
};

TEST(Terminal, ReadLineGivesEachLineWithoutItsEnd)
{
    struct Case {
        const char *name;
        std::string input;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Windows line end", "secret\r\nnext", {"secret", "next"}},
        {"empty line between", "a\n\nb\n", {"a", "", "b"}},
        {"nothing", "", {}},
        {"a line end alone", "\r\n", {""}},
        {"a carriage return inside stays", "x\ry\n", {"x\ry"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FilledPipe pipe(c.input);
        ASSERT_TRUE(pipe.written);
        std::vector<std::string> read;
        std::string line;
        while (platform::readLine(pipe.fds[0], line))
            read.push_back(line);
        EXPECT_EQ(read, c.lines);
    }
}

TEST(Terminal, ReadLineTakesNothingAfterItsLine)
{
    FilledPipe pipe("first\r\nrest");
    ASSERT_TRUE(pipe.written);
    std::string line;
    ASSERT_TRUE(platform::readLine(pipe.fds[0], line));
    EXPECT_EQ(line, "first");
    char rest[16] = {};
    EXPECT_EQ(::read(pipe.fds[0], rest, sizeof rest), 4);
    EXPECT_EQ(std::string(rest), "rest");
}

} // namespace
