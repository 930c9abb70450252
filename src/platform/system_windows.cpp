// The Windows side of system.h.

#include "platform/system.h"

#include "platform/system_internal.h"
#include "platform/windows_internal.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <mutex>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <psapi.h>
#include <sddl.h>

namespace platform {
namespace {

std::atomic<UINT> g_consoleOutputCp{0};

} // namespace

QString userKey()
{
    // The SID: a user name alone is not unique across domains.
    HANDLE token = nullptr;
    QString key;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        QByteArray buffer(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            LPWSTR text = nullptr;
            if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text)) {
                key = QString::fromWCharArray(text);
                ::LocalFree(text);
            }
        }
        ::CloseHandle(token);
    }
    if (key.isEmpty()) {
        wchar_t name[256];
        DWORD length = 256;
        if (::GetUserNameW(name, &length) && length > 1)
            key = QString::fromWCharArray(name, int(length - 1));
    }
    return key;
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // A link (junction) put in the folder's place is not ours. The folders asked for lie
    // under the user's profile, which only the user (and the administrators) may enter.
    const DWORD attributes = ::GetFileAttributesW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
           && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void useUtf8CharacterType()
{
    const char *ctype = std::setlocale(LC_CTYPE, nullptr);
    if (!ctype || std::strcmp(ctype, "C") == 0)
        std::setlocale(LC_CTYPE, ".UTF-8");
}

void prepareConsoleOutput()
{
    // The tool writes UTF-8: a console left at the system's code page (932) would show it garbled.
    static std::once_flag once;
    std::call_once(once, [] {
        DWORD mode = 0;
        if (::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)
            || ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) {
            const UINT before = ::GetConsoleOutputCP();
            if (before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
                g_consoleOutputCp.store(before);
        }
    });
}

void restoreConsoleCodePage() noexcept
{
    if (const UINT before = g_consoleOutputCp.exchange(0))
        ::SetConsoleOutputCP(before);
}

void prepareDatabaseLockFolder()
{
    // The Windows engine keeps its locks in %ProgramData%\firebird (or FIREBIRD_LOCK), not in a
    // folder shared through the temporary one.
}

void prepareRuntimeFolder()
{
}

bool isFileInUseError(std::intptr_t code)
{
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

long peakMemoryKilobytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return long(counters.PeakWorkingSetSize / 1024);
    return -1;
}

void keepLargeFreedBlocks()
{
    // The Windows heap keeps freed blocks for reuse on its own.
}

namespace {

bool startWinsock()
{
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

struct Socket
{
    SOCKET s = INVALID_SOCKET;
    ~Socket()
    {
        if (s != INVALID_SOCKET)
            ::closesocket(s);
    }
};

// Waits for `events` until the deadline; the events seen, 0 on time-out.
short waitFor(SOCKET s, short events, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return 0;
    WSAPOLLFD p{s, events, 0};
    const int n = ::WSAPoll(&p, 1, int(left.count()));
    if (n > 0)
        return p.revents;
    return n == 0 ? 0 : POLLERR;
}

bool isTimeout(int error)
{
    return error == WSAETIMEDOUT;
}

} // namespace

namespace detail {

bool startSockets()
{
    return startWinsock();
}

TcpAnswer askAddress(const addrinfo &ai, const QByteArray &request, std::chrono::steady_clock::time_point deadline)
{
    Socket sock;
    sock.s = ::socket(ai.ai_family, ai.ai_socktype, ai.ai_protocol);
    if (sock.s == INVALID_SOCKET)
        return TcpAnswer::Refused;
    u_long nonBlocking = 1;
    ::ioctlsocket(sock.s, FIONBIO, &nonBlocking);
    if (::connect(sock.s, ai.ai_addr, int(ai.ai_addrlen)) != 0) {
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS)
            return isTimeout(error) ? TcpAnswer::Silent : TcpAnswer::Refused;
        const short seen = waitFor(sock.s, POLLOUT, deadline);
        if (!seen)
            return TcpAnswer::Silent;
        int soError = 0;
        int length = sizeof soError;
        if (::getsockopt(sock.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&soError), &length) != 0)
            return TcpAnswer::Refused;
        if (soError != 0 || (seen & (POLLERR | POLLHUP)))
            return isTimeout(soError) ? TcpAnswer::Silent : TcpAnswer::Refused;
    }
    qsizetype sent = 0;
    while (sent < request.size()) {
        const int n = ::send(sock.s, request.constData() + sent, int(request.size() - sent), 0);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && ::WSAGetLastError() != WSAEWOULDBLOCK)
            return TcpAnswer::Silent; // it closed the connection before hearing the request
        if (!waitFor(sock.s, POLLOUT, deadline))
            return TcpAnswer::Silent;
    }
    // Only a reply counts: a relay in front of a server that is gone may take the connection
    // and close it in order without one.
    char buffer[4096];
    for (;;) {
        if (!waitFor(sock.s, POLLIN, deadline))
            return TcpAnswer::Silent;
        const int n = ::recv(sock.s, buffer, sizeof buffer, 0);
        if (n > 0)
            break;
        if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK)
            return TcpAnswer::Silent;
    }
    while (::recv(sock.s, buffer, sizeof buffer, 0) > 0) {
    }
    ::shutdown(sock.s, SD_SEND);
    const auto drain = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    while ((waitFor(sock.s, POLLIN, drain) & POLLIN) && ::recv(sock.s, buffer, sizeof buffer, 0) > 0) {
    }
    return TcpAnswer::Answered;
}

} // namespace detail

} // namespace platform
