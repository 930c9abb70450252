// The Windows side of the platform folder and of the database client, run under Wine (or on
// Windows) by tests/windows/run.sh; the server cases use the server it names in the environment.

#include "fb/cp932.h"
#include "fb/cp932table.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "platform/stopsignals.h"
#include "platform/system.h"
#include "platform/terminal.h"

#include "fbserver.h"
#include "testdb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <thread>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

using testsupport::TempFolder;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// What Windows itself makes of CP932 bytes.
QString windowsDecode(const QByteArray &bytes)
{
    wchar_t out[8];
    const int n = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()), out, 8);
    return n > 0 ? QString::fromWCharArray(out, n) : QString();
}

QByteArray windowsEncode(const QString &text)
{
    char out[8];
    BOOL defaulted = FALSE;
    const std::wstring w = wide(text);
    const int n = ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.data(), int(w.size()), out, 8, nullptr, &defaulted);
    return n > 0 && !defaulted ? QByteArray(out, n) : QByteArray();
}

// Every double-byte code Windows' own code page 932 knows reads the same through our table, and
// every character it gives back is written as the code Windows writes for it.
TEST(Cp932AgainstWindows, EveryDoubleByteCodeReadsAndWritesAsWindowsDoes)
{
    int compared = 0;
    QStringList differences;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue; // single bytes (half-width katakana), not lead bytes
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            QByteArray bytes;
            bytes.append(char(lead)).append(char(trail));
            const QString windows = windowsDecode(bytes);
            if (windows.isEmpty() || (windows == QString(QChar(0x30FB)) && bytes != QByteArray("\x81\x45")))
                continue; // no character there
            ++compared;
            const QString ours = fb::fromCp932(bytes);
            if (ours != windows) {
                differences << QStringLiteral("%1 read: Windows U+%2, ours U+%3")
                                   .arg(QString::fromLatin1(bytes.toHex()), QString::number(windows.at(0).unicode(), 16),
                                        QString::number(ours.at(0).unicode(), 16));
                continue;
            }
            // Windows writes the NEC and IBM duplicates as one of their codes; so must we.
            const QByteArray written = fb::toCp932(windows);
            if (written != windowsEncode(windows))
                differences << QStringLiteral("%1 written: Windows %2, ours %3")
                                   .arg(windows, QString::fromLatin1(windowsEncode(windows).toHex()),
                                        QString::fromLatin1(written.toHex()));
        }
    }
    EXPECT_GT(compared, 7000) << "Windows' code page 932 is not there to compare with";
    EXPECT_TRUE(differences.isEmpty()) << differences.mid(0, 20).join(QLatin1Char('\n')).toStdString();
}

TEST(Cp932AgainstWindows, EverySingleByteReadsAsWindowsReadsIt)
{
    QStringList differences;
    for (int b = 0x20; b <= 0xDF; ++b) {
        if (b >= 0x80 && b < 0xA1)
            continue; // lead bytes and the codes Windows leaves undefined
        const QByteArray bytes(1, char(b));
        if (fb::fromCp932(bytes) != windowsDecode(bytes))
            differences << QString::fromLatin1(bytes.toHex());
    }
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char(' ')).toStdString();
}

// Japanese folder names: the C runtime, Qt and Win32 agree on the file.
TEST(WindowsPaths, JapaneseFolderNamesWorkForEveryWayIn)
{
    TempFolder folder;
    const QString dir = folder.path() + u("/髙橋工務店　データ/①現場");
    ASSERT_TRUE(platform::makePrivateFolder(dir));
    const QString file = dir + u("/報告書～㈱.txt");

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("abc");
    written.close();

    // Win32 by its wide name.
    const std::wstring native = wide(QDir::toNativeSeparators(file));
    EXPECT_NE(::GetFileAttributesW(native.c_str()), INVALID_FILE_ATTRIBUTES);
    // The C runtime by the wide name (the engine converts the UTF-8 name it is given to one).
    FILE *f = ::_wfopen(native.c_str(), L"rb");
    ASSERT_NE(f, nullptr) << "the C runtime does not take the wide name";
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(buffer, "abc");
}

TEST(WindowsPaths, APrivateFolderIsNotALink)
{
    TempFolder folder;
    const QString target = folder.path() + u("/本物");
    ASSERT_TRUE(QDir().mkpath(target));
    const QString link = folder.path() + u("/リンク");
    ASSERT_TRUE(QFile::link(target, link + QStringLiteral(".lnk"))); // a shortcut is a file
    EXPECT_FALSE(platform::makePrivateFolder(link + QStringLiteral(".lnk")));
    EXPECT_TRUE(platform::makePrivateFolder(target));
}

TEST(WindowsSystem, UserKeyIsTheUsersSid)
{
    const QString key = platform::userKey();
    EXPECT_TRUE(key.startsWith(QStringLiteral("S-1-"))) << key.toStdString();
    EXPECT_EQ(key, platform::userKey());
    EXPECT_GT(platform::peakMemoryKilobytes(), 0);
}

// Another process holding the file: the errors Windows gives are what the program calls "in use".
TEST(WindowsSystem, SharingAndLockViolationsAreFileInUse)
{
    TempFolder folder;
    const std::wstring path = wide(QDir::toNativeSeparators(folder.file(QStringLiteral("held.fdb"))));
    const HANDLE holder = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const HANDLE second = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    const DWORD sharing = ::GetLastError();
    EXPECT_EQ(second, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(platform::isFileInUseError(std::intptr_t(sharing))) << sharing;
    ::CloseHandle(holder);

    const HANDLE shared = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(shared, "0123456789", 10, &written, nullptr));
    ASSERT_TRUE(::LockFile(shared, 0, 0, 10, 0));
    const HANDLE other = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // The region another handle holds.
    EXPECT_FALSE(::LockFile(other, 0, 0, 4, 0));
    const DWORD locked = ::GetLastError();
    EXPECT_TRUE(platform::isFileInUseError(std::intptr_t(locked))) << locked;
    EXPECT_FALSE(platform::isFileInUseError(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(platform::isFileInUseError(ERROR_ACCESS_DENIED));
    ::CloseHandle(other);
    ::UnlockFile(shared, 0, 0, 10, 0);
    ::CloseHandle(shared);
}

// The terminal functions on what is not a console: no echo to turn off, lines read as they come.
TEST(WindowsTerminal, PipesAreNotTerminalsAndTheirLinesAreRead)
{
    int fds[2];
    ASSERT_EQ(::_pipe(fds, 256, _O_BINARY), 0);
    EXPECT_FALSE(platform::isTerminal(fds[0]));
    {
        platform::EchoOff quiet(fds[0]);
        EXPECT_FALSE(quiet.active());
    }
    ASSERT_EQ(::_write(fds[1], "secret\r\nnext", 12), 12);
    ::_close(fds[1]);
    std::string line;
    ASSERT_TRUE(platform::readLine(fds[0], line));
    EXPECT_EQ(line, "secret");
    ASSERT_TRUE(platform::readLine(fds[0], line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(platform::readLine(fds[0], line));
    ::_close(fds[0]);

    const int nul = ::_open("NUL", _O_RDONLY);
    ASSERT_GE(nul, 0);
    EXPECT_FALSE(platform::isTerminal(nul)) << "the NUL device is a character device, not a console";
    ::_close(nul);
}

// A loopback listener that answers, says nothing and closes, or never answers.
class Listener
{
public:
    enum class Mode { Answer, CloseSilently, Hold };

    explicit Listener(Mode mode)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof a;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_socket, 4);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, mode] {
            const SOCKET c = ::accept(m_socket, nullptr, nullptr);
            if (c == INVALID_SOCKET)
                return;
            char buffer[64];
            ::recv(c, buffer, sizeof buffer, 0);
            if (mode == Mode::Answer)
                ::send(c, "hello", 5, 0);
            if (mode == Mode::Hold) {
                while (!m_done.load())
                    ::Sleep(20);
            }
            ::closesocket(c);
        });
    }
    ~Listener()
    {
        m_done.store(true);
        ::closesocket(m_socket);
        m_thread.join();
    }
    QString port() const { return QString::number(m_port); }

private:
    SOCKET m_socket = INVALID_SOCKET;
    quint16 m_port = 0;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST(WindowsServerProbe, EveryKindOfAnswerOnWinsock)
{
    WSADATA data;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    {
        Listener answering(Listener::Mode::Answer);
        QString address;
        EXPECT_EQ(platform::askTcpServer(QStringLiteral("127.0.0.1"), answering.port(), "hi", 5000, &address),
                  platform::TcpAnswer::Answered);
        EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
    }
    {
        Listener closing(Listener::Mode::CloseSilently);
        EXPECT_EQ(platform::askTcpServer(QStringLiteral("127.0.0.1"), closing.port(), "hi", 5000),
                  platform::TcpAnswer::Silent);
    }
    {
        // The time-out comes from here: a listener that never answers is silent however long.
        Listener holding(Listener::Mode::Hold);
        EXPECT_EQ(platform::askTcpServer(QStringLiteral("127.0.0.1"), holding.port(), "hi", 300),
                  platform::TcpAnswer::Silent);
    }
    const QString nobody = QString::number(testsupport::freeLoopbackPort());
    EXPECT_EQ(platform::askTcpServer(QStringLiteral("127.0.0.1"), nobody, "hi", 5000), platform::TcpAnswer::Refused);
    EXPECT_EQ(platform::askTcpServer(QStringLiteral("no-such-host.invalid"), nobody, "hi", 5000),
              platform::TcpAnswer::Unresolved);
}

// The Windows client against the server: the characters a Japanese office writes every day
// survive a save and a read, stored as their CP932 bytes.
TEST(WindowsClient, JapaneseTextSurvivesASaveAndARead)
{
    testsupport::PrivateFbServer &server = testsupport::sharedFbServer();
    fb::ConnectParams params;
    params.database = server.database(QStringLiteral("wintext.fdb"));
    params.user = server.user();
    params.password = server.password();
    const QString text = u("①㈱髙～ｱｲｳ髙橋工務店");
    {
        fb::Database db(testsupport::session());
        db.setParams(params);
        db.create(4096, QStringLiteral("NONE"));
        fb::Transaction ddl(db, fb::Transaction::Mode::ServerDefault);
        fb::Query create(db, ddl);
        create.setSql(QStringLiteral("create table T (ID int not null primary key, NAME varchar(100))"));
        create.execute();
        ddl.commit();
        fb::Transaction tr(db, fb::Transaction::Mode::ServerDefault);
        fb::Query insert(db, tr);
        insert.setSql(QStringLiteral("insert into T (ID, NAME) values (1, :NAME)"));
        insert.setText(QStringLiteral("NAME"), text);
        insert.execute();
        tr.commit();
    }
    // Read back on a connection of its own.
    fb::Database again(testsupport::session());
    again.setParams(params);
    again.attach();
    {
        fb::Transaction tr(again, fb::Transaction::Mode::ServerDefault);
        fb::Query q(again, tr);
        q.setSql(QStringLiteral("select NAME, octet_length(NAME) as BYTES from T where ID = 1"));
        q.open();
        EXPECT_EQ(q.asText(QStringLiteral("NAME")), text);
        EXPECT_EQ(q.asInt(QStringLiteral("BYTES")), fb::toCp932(text).size());
    }
    again.dropDatabase();
}

} // namespace
