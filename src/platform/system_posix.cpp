#include "platform/system.h"

#include <ibase.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <sys/resource.h>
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
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void useUtf8CharacterType()
{
    const char *ctype = std::setlocale(LC_CTYPE, nullptr);
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void prepareDatabaseLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    // The engine's default lock folder (/tmp/firebird) may belong to another user.
    const QString lockDir = QDir::tempPath() + QStringLiteral("/tesorin-firebird-") + userKey();
    makePrivateFolder(lockDir);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
}

void prepareRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString dir = QDir::tempPath() + QStringLiteral("/runtime-") + userKey();
    makePrivateFolder(dir);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

bool isFileInUseError(std::intptr_t kind, std::intptr_t code)
{
    // flock() refuses a file another process holds with EWOULDBLOCK, which is EAGAIN here.
    return kind == isc_arg_unix && (code == EAGAIN || code == EWOULDBLOCK);
}

long peakMemoryKilobytes()
{
    // The high-water mark of the resident set; Linux counts ru_maxrss in kilobytes.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
    }
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        return usage.ru_maxrss;
    return -1;
}

} // namespace platform
