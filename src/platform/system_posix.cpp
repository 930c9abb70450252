#include "platform/system.h"

#include "platform/system_internal.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <netdb.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString userKey()
{
    return QString::number(::getuid());
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // A folder of that name made first by another user (the temporary folder is everyone's),
    // or a link put in its place, is not ours whatever its permissions say.
    const QByteArray name = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
}

void useUtf8CharacterType()
{
    const char *ctype = std::setlocale(LC_CTYPE, nullptr);
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void prepareConsoleOutput()
{
    // The terminal takes the UTF-8 the tool writes.
}

void prepareDatabaseLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    // The engine's default lock folder (/tmp/firebird) may belong to another user, and so may
    // ours in the temporary folder: then one in the user's home is taken.
    QString lockDir = QDir::tempPath() + QStringLiteral("/tesorin-firebird-") + userKey();
    if (!makePrivateFolder(lockDir)) {
        lockDir = QDir::homePath() + QStringLiteral("/.cache/tesorin-firebird-lock");
        if (!makePrivateFolder(lockDir))
            return;
    }
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
}

void prepareRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    QString dir = QDir::tempPath() + QStringLiteral("/runtime-") + userKey();
    if (!makePrivateFolder(dir)) {
        dir = QDir::homePath() + QStringLiteral("/.cache/tesorin-runtime");
        if (!makePrivateFolder(dir))
            return;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

bool isFileInUseError(std::intptr_t code)
{
    // flock() refuses a file another process holds with EWOULDBLOCK, which is EAGAIN here.
    return code == EAGAIN || code == EWOULDBLOCK;
}

long peakMemoryKilobytes()
{
    // The high-water mark of the resident set; Linux counts ru_maxrss in kilobytes.
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        return usage.ru_maxrss;
    return -1;
}

void keepLargeFreedBlocks()
{
#ifdef __GLIBC__
    // Below these sizes glibc serves blocks from its heap and keeps what is freed at its top.
    ::mallopt(M_MMAP_THRESHOLD, 16 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 32 << 20);
#endif
}

namespace {

// A socket closed when the object goes.
struct Socket
{
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Waits for `events` on the socket until the deadline; the events seen, 0 on time-out.
short waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return 0;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left.count()));
        if (n > 0)
            return p.revents;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return POLLERR;
    }
}

} // namespace

namespace detail {

bool startSockets()
{
    return true;
}

TcpAnswer askAddress(const addrinfo &ai, const QByteArray &request, std::chrono::steady_clock::time_point deadline)
{
    Socket s;
    s.fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (s.fd < 0)
        return TcpAnswer::Refused;
    if (::connect(s.fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return errno == ETIMEDOUT ? TcpAnswer::Silent : TcpAnswer::Refused;
        if (!waitFor(s.fd, POLLOUT, deadline))
            return TcpAnswer::Silent;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return error == ETIMEDOUT ? TcpAnswer::Silent : TcpAnswer::Refused;
    }
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(s.fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return TcpAnswer::Silent; // it closed the connection before hearing the request
        if (!waitFor(s.fd, POLLOUT, deadline))
            return TcpAnswer::Silent;
    }
    // Only a reply counts: a relay in front of a server that is gone may take the connection
    // and close it in order without one.
    char buffer[4096];
    for (;;) {
        if (!waitFor(s.fd, POLLIN, deadline))
            return TcpAnswer::Silent;
        const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
        if (n > 0)
            break;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return TcpAnswer::Silent;
    }
    // Read what came and say goodbye in order, so that the server sees a plain end of
    // connection rather than a reset.
    while (::recv(s.fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::shutdown(s.fd, SHUT_WR);
    const auto drain = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    while (waitFor(s.fd, POLLIN, drain) && ::recv(s.fd, buffer, sizeof buffer, 0) > 0) {
    }
    return TcpAnswer::Answered;
}

} // namespace detail

} // namespace platform
