#include "data/autobackup.h"

#include "config/inifile.h"
#include "data/apppaths.h"
#include "data/maindm.h"
#include "fb/service.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace autobackup {
namespace {

const QString kSection = QStringLiteral("Backup");

QString baseName(const QString &databasePath)
{
    QString name = QFileInfo(fb::Service::fileOnEngine(databasePath)).completeBaseName();
    // A server path may use the other kind of separator.
    name = name.section(QLatin1Char('\\'), -1);
    return name.isEmpty() ? QStringLiteral("TESORINDB") : name;
}

} // namespace

QString DefaultFolder(const QString &dataDir, const QString &databasePath)
{
    if (TMainDM::IsServerPath(databasePath) || databasePath.isEmpty())
        return QDir(dataDir).filePath(QStringLiteral("backup"));
    return QFileInfo(TMainDM::ResolveDatabasePath(dataDir, databasePath)).dir().filePath(QStringLiteral("backup"));
}

Settings Load(const QString &exeDir, const QString &databasePath)
{
    const AppPaths paths = AppPaths::forProgram(exeDir);
    IniFile ini(paths.IniPath());
    ini.load();
    Settings s;
    s.enabled = ini.value(kSection, QStringLiteral("Auto"), QStringLiteral("1")).trimmed() != QLatin1String("0");
    const QString folder = ini.value(kSection, QStringLiteral("Folder")).trimmed();
    s.folder = folder.isEmpty() ? DefaultFolder(paths.DataDir(), databasePath)
                                : QDir::cleanPath(QDir(paths.DataDir()).absoluteFilePath(folder));
    bool ok = false;
    const int keep = ini.value(kSection, QStringLiteral("Keep")).trimmed().toInt(&ok);
    s.keep = ok ? std::max(keep, 1) : DefaultKeep;
    return s;
}

QString FileName(const QString &databasePath, const QDateTime &at)
{
    return QStringLiteral("%1-%2.fbk").arg(baseName(databasePath), at.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QStringList Existing(const QString &folder, const QString &databasePath)
{
    const QRegularExpression ours(QStringLiteral("^%1-(\\d{8}-\\d{6})(?:-(\\d+))?\\.fbk$")
                                      .arg(QRegularExpression::escape(baseName(databasePath))),
                                  QRegularExpression::CaseInsensitiveOption);
    // The name carries the moment; a second backup within the same second carries "-2".
    QList<std::pair<std::pair<QString, int>, QString>> found;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (const auto m = ours.match(name); m.hasMatch())
            found.append({{m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()}, QDir(folder).filePath(name)});
    std::sort(found.begin(), found.end());
    QStringList paths;
    for (const auto &f : found)
        paths << f.second;
    return paths;
}

QString Run(const fb::ConnectParams &database, const Settings &settings, const QDateTime &now,
            const dbmaintenance::ProgressFn &progress)
{
    if (!QDir().mkpath(settings.folder))
        throw fb::Error(QStringLiteral("バックアップのフォルダを作成できません: %1").arg(QDir::toNativeSeparators(settings.folder)),
                        fb::Error::Kind::FileAccess);
    const QDir dir(settings.folder);
    QString file = dir.filePath(FileName(database.database, now));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.filePath(FileName(database.database, now).replace(QStringLiteral(".fbk"), QStringLiteral("-%1.fbk").arg(n)));
    dbmaintenance::Backup(database, file, progress);
    const QStringList all = Existing(settings.folder, database.database);
    for (qsizetype i = 0; i + settings.keep < all.size(); ++i)
        QFile::remove(all.at(i));
    return file;
}

} // namespace autobackup
