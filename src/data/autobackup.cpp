/*
 * Names, finds and prunes the automatic backups of one database. Load turns the configuration's
 * backup settings into a Settings with an absolute folder and a keep count of at least 1. SetName
 * joins the file's base name to 8 hex digits of the SHA-256 of Identity, so two databases with the
 * same file name in different places get different sets. FileName adds the moment and a six-digit
 * number, and numbered() finds the set again by matching that pattern. Run calls NextFile, then
 * dbmaintenance::Backup, then RemoveOld, so the new file is counted when pruning and is never
 * removed.
 */
#include "data/autobackup.h"

#include "data/apppaths.h"
#include "data/maindm.h"
#include "fb/service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace autobackup {
namespace {

QString baseName(const QString &databasePath)
{
    // completeBaseName drops only the last suffix: "data.v2.fdb" gives "data.v2".
    QString name = QFileInfo(fb::Service::fileOnEngine(databasePath)).completeBaseName();
    // A server path may use the other kind of separator.
    name = name.section(QLatin1Char('\\'), -1);
    return name.isEmpty() ? QStringLiteral("TESORINDB") : name;
}

} // namespace

QString DefaultFolder(const QString &dataDir, const QString &databasePath)
{
    // Both server paths and an empty path use dataDir/backup; only a local file keeps its backups
    // beside itself.
    if (TMainDM::IsServerPath(databasePath) || databasePath.isEmpty())
        return QDir(dataDir).filePath(QStringLiteral("backup"));
    return QFileInfo(TesorinConfig::ResolveDatabasePath(dataDir, databasePath)).dir().filePath(QStringLiteral("backup"));
}

Settings Load(const QString &exeDir, const QString &databasePath)
{
    // Read afresh: what the administrator changed while the program ran holds at its close.
    return Load(TesorinConfig::Read(AppPaths::forProgram(exeDir)), databasePath);
}

Settings Load(const TesorinConfig &config, const QString &databasePath)
{
    const QString &dataDir = config.paths.DataDir();
    Settings s;
    // Only "0" turns backups off; an empty or any other value leaves them on.
    s.enabled = config.backupAuto.trimmed() != QLatin1String("0");
    const QString folder = config.backupFolder.trimmed();
    s.folder = folder.isEmpty() ? DefaultFolder(dataDir, databasePath)
                                : QDir::cleanPath(QDir(dataDir).absoluteFilePath(folder));
    bool ok = false;
    const int keep = config.backupKeep.trimmed().toInt(&ok);
    // "-3" gives 1, "abc" or an empty value gives DefaultKeep (10).
    s.keep = ok ? std::max(keep, 1) : DefaultKeep;
    return s;
}

QString Identity(const QString &databasePath)
{
    if (TMainDM::IsServerPath(databasePath)) {
        // The host's name is not case-sensitive; the path on the server may be.
        const qsizetype colon = databasePath.indexOf(QLatin1Char(':'));
        // "Host:/db/x.fdb" becomes "host:/db/x.fdb": only the part before the first colon is
        // lowered.
        return databasePath.left(colon).toLower() + databasePath.mid(colon);
    }
    const QFileInfo info(databasePath);
    const QString real = info.canonicalFilePath();
    // canonicalFilePath resolves links but is empty for a file that does not exist, so a missing
    // file falls back to its cleaned absolute path.
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

QString SetName(const QString &databasePath)
{
    const QByteArray hash = QCryptographicHash::hash(Identity(databasePath).toUtf8(), QCryptographicHash::Sha256).toHex();
    // The first 8 hex characters are 32 bits of the hash.
    return QStringLiteral("%1-%2").arg(baseName(databasePath), QString::fromLatin1(hash.left(8)));
}

QString FileName(const QString &databasePath, const QDateTime &at, int number)
{
    // The number is padded to six digits, so 7 gives "000007"; larger numbers simply grow wider.
    return QStringLiteral("%1-%2-%3.fbk")
        .arg(SetName(databasePath), at.toString(QStringLiteral("yyyyMMdd-HHmmss")))
        .arg(number, 6, 10, QLatin1Char('0'));
}

QString ManualFileName(const QString &databasePath, const QDateTime &at)
{
    // This name has no hash and no number, so the pattern in numbered() never matches it and
    // RemoveOld never deletes it.
    return QStringLiteral("%1-%2-手動.fbk").arg(baseName(databasePath), at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

namespace {

// The set's files in `folder` with their numbers, in the order of the numbers.
QList<std::pair<int, QString>> numbered(const QString &folder, const QString &databasePath)
{
    // At most 9 digits are captured, so toInt cannot overflow an int.
    const QRegularExpression ours(QStringLiteral("^%1-\\d{8}-\\d{6}-(\\d{1,9})\\.fbk$").arg(QRegularExpression::escape(SetName(databasePath))),
                                  QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<int, QString>> found;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        if (const auto m = ours.match(name); m.hasMatch())
            found.append({m.captured(1).toInt(), dir.filePath(name)});
    // Pairs sort by number first, so the order follows the numbers and not the timestamps in the
    // names.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

QStringList Existing(const QString &folder, const QString &databasePath)
{
    QStringList paths;
    for (const auto &f : numbered(folder, databasePath))
        paths << f.second;
    return paths;
}

QString NextFile(const QString &databasePath, const Settings &settings, const QDateTime &now)
{
    if (!QDir().mkpath(settings.folder))
        throw fb::Error(QStringLiteral("バックアップのフォルダを作成できません: %1").arg(QDir::toNativeSeparators(settings.folder)),
                        fb::Error::Kind::FileAccess);
    const QDir dir(settings.folder);
    const auto before = numbered(settings.folder, databasePath);
    // Numbers 3 and 7 in the folder give 8; an empty folder gives 1.
    int number = before.isEmpty() ? 1 : before.last().first + 1;
    QString file = dir.filePath(FileName(databasePath, now, number));
    // If a name is taken anyway, the number is raised until a free name is found.
    while (QFileInfo::exists(file))
        file = dir.filePath(FileName(databasePath, now, ++number));
    return file;
}

void RemoveOld(const QString &databasePath, const Settings &settings, const QString &written)
{
    const QStringList all = Existing(settings.folder, databasePath);
    // With 12 files and keep 10, i takes the values 0 and 1, so the two lowest-numbered files are
    // removed.
    for (qsizetype i = 0; i + settings.keep < all.size(); ++i)
        if (all.at(i) != written)
            QFile::remove(all.at(i));
}

QString Run(fb::Session &session, const fb::ConnectParams &database, const Settings &settings, const QDateTime &now,
            const dbmaintenance::ProgressFn &progress)
{
    const QString file = NextFile(database.database, settings, now);
    dbmaintenance::Backup(session, database, file, progress);
    RemoveOld(database.database, settings, file);
    return file;
}

} // namespace autobackup
