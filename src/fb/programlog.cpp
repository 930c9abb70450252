/*
 * Appends entries to the program's log, one writer at a time under a process-wide mutex. FilePath
 * prefers TESORIN.LOG beside the executable when that folder is writable, else Tesorin/TESORIN.LOG
 * under the generic data location or the home folder. Write resolves the path anew on each call,
 * creates its folder, and once the file exceeds MaxBytes renames it to "<path>.1", replacing the
 * older copy, so at most two files remain.
 */
#include "fb/programlog.h"

#include "fb/cp932.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace ProgramLog {
namespace {

QString exeDir()
{
    // Without an application object the empty result sends FilePath to its fallback location.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

QString FilePath()
{
    const QString beside = exeDir();
    if (!beside.isEmpty() && QFileInfo(beside).isWritable())
        return QDir(beside).filePath(QStringLiteral("TESORIN.LOG"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data.isEmpty() ? QDir::homePath() : data).filePath(QStringLiteral("Tesorin/TESORIN.LOG"));
}

void Write(const QString &text)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    const QString path = FilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).size() > MaxBytes) {
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    QFile file(path);
    // An entry that cannot be written is dropped without a report.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QString entry = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ')
                    + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char('[')
                    + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ");
    // Continuation lines are indented four spaces, so each entry stays recognisable under its
    // timestamp, executable name and process id.
    entry += QString(text).replace(QLatin1Char('\n'), QStringLiteral("\n    ")) + QLatin1Char('\n');
    // Shift-JIS like every text file of the program; what has no Shift-JIS form becomes '?'.
    file.write(fb::toCp932Lenient(entry));
}

} // namespace ProgramLog
