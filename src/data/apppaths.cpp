/*
 * Decides where the configuration, the database and update files go: beside the executable when
 * that folder can be written to, otherwise in per-user folders. forProgram supplies those folders
 * from QStandardPaths, the constructor makes the choice once, and Prepare must run before the
 * per-user folders are used, because it creates them and seeds the user's INI from the shared copy
 * beside the executable.
 */
#include "data/apppaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString kIniName = QStringLiteral("Tesorin.ini");
const QString kFolderName = QStringLiteral("Tesorin");

// Trying is the only answer that holds for ACLs, read-only mounts and root alike.
bool canWriteIn(const QString &folder)
{
    // A path that is not a folder, or does not exist, counts as not writable.
    if (!QFileInfo(folder).isDir())
        return false;
    // The probe file is deleted when the QTemporaryFile goes out of scope on return.
    QTemporaryFile probe(folder + QStringLiteral("/.tesorin-write-XXXXXX"));
    return probe.open();
}

} // namespace

AppPaths AppPaths::forProgram(const QString &exeDir)
{
    const auto user = [](QStandardPaths::StandardLocation location) {
        return QStandardPaths::writableLocation(location) + QLatin1Char('/') + kFolderName;
    };
    return AppPaths(exeDir, user(QStandardPaths::GenericConfigLocation), user(QStandardPaths::GenericDataLocation),
                    user(QStandardPaths::GenericCacheLocation));
}

AppPaths::AppPaths(const QString &exeDir, const QString &userConfigDir, const QString &userDataDir,
                   const QString &userCacheDir)
    : m_exeDir(QDir(exeDir).absolutePath())
    , m_sharedIniPath(m_exeDir + QLatin1Char('/') + kIniName)
{
    // The configuration is saved by replacing the file, so its folder must take new files.
    const QFileInfo ini(m_sharedIniPath);
    // Portable needs a writable folder and an INI file beside the executable that is either absent
    // or writable itself.
    m_portable = canWriteIn(m_exeDir) && (!ini.exists() || ini.isWritable());
    if (m_portable) {
        m_iniPath = m_sharedIniPath;
        m_dataDir = m_exeDir;
        m_stagingDir = m_exeDir;
    } else {
        // The per-user folders are cleaned, and the update staging folder lies in the cache
        // folder's "update" subfolder.
        m_iniPath = QDir::cleanPath(userConfigDir) + QLatin1Char('/') + kIniName;
        m_dataDir = QDir::cleanPath(userDataDir);
        m_stagingDir = QDir::cleanPath(userCacheDir) + QStringLiteral("/update");
    }
}

QString AppPaths::ConfigDir() const
{
    // The folder of whichever INI path was chosen, so in portable mode this is the executable's
    // folder.
    return QFileInfo(m_iniPath).absolutePath();
}

QString AppPaths::DefaultDatabasePath() const
{
    return m_dataDir + QStringLiteral("/TESORINDB.FDB");
}

QString AppPaths::UpdateLogPath() const
{
    return m_dataDir + QStringLiteral("/WUPDATE.LOG");
}

bool AppPaths::Prepare() const
{
    // In portable mode every path is the executable's folder, which has already been found
    // writable, so nothing is created.
    if (m_portable)
        return true;
    // The && chain stops at the first folder that cannot be created.
    bool ok = QDir().mkpath(ConfigDir()) && QDir().mkpath(m_dataDir) && QDir().mkpath(m_stagingDir);
    // The shared file is copied only when the user has no INI yet, so an existing user INI is
    // never overwritten.
    if (ok && !QFileInfo::exists(m_iniPath) && QFileInfo::exists(m_sharedIniPath)) {
        ok = QFile::copy(m_sharedIniPath, m_iniPath);
        // The copy keeps the administrator's read-only mode; the user saves into it.
        QFile::setPermissions(m_iniPath, QFile::permissions(m_iniPath) | QFileDevice::WriteOwner);
    }
    // The setPermissions result does not count; only the folders and the copy decide the return
    // value.
    return ok;
}
