/*
 * Holds the program's start-up configuration. The constructor sets defaults; Read lays the ini
 * file, then the environment, over them; Save writes back only the database name. The remaining
 * methods derive paths, connection parameters, options and the support page from these fields,
 * with relative names resolved against the program's folders.
 */
#include "data/tesorinconfig.h"

#include "config/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kDatabaseName = QStringLiteral("DatabaseName");
const QString kDefaultUser = QStringLiteral("SYSDBA");
const QString kDefaultPassword = QStringLiteral("masterkey");

} // namespace

// passwordConfigured stays false here, so a default-built value never counts as configured.
TesorinConfig::TesorinConfig(AppPaths programPaths)
    : paths(std::move(programPaths))
    , databaseName(paths.DefaultDatabasePath())
    , user(kDefaultUser)
    , password(kDefaultPassword)
{
}

// The folders are prepared before the file is read.
TesorinConfig TesorinConfig::Load(const QString &exeDir)
{
    const AppPaths paths = AppPaths::forProgram(exeDir);
    paths.Prepare();
    return Read(paths);
}

TesorinConfig TesorinConfig::Read(const AppPaths &paths)
{
    IniFile ini(paths.IniPath());
    ini.load();
    TesorinConfig c(paths);
    // An empty or missing DatabaseName keeps the default database path.
    if (const QString name = ini.value(kConfig, kDatabaseName); !name.isEmpty())
        c.databaseName = name;
    // qEnvironmentVariable falls back only when the variable is unset; a variable set to empty
    // gives an empty user.
    c.user = qEnvironmentVariable("TESORIN_DB_USER", ini.value(kConfig, QStringLiteral("User"), kDefaultUser));
    const QString configured = qEnvironmentVariable("TESORIN_DB_PASSWORD", ini.value(kConfig, QStringLiteral("Password")));
    // Whether a password is configured depends only on the value being non-empty: a
    // TESORIN_DB_PASSWORD set to empty hides the file's password, and the default password is
    // kept.
    c.passwordConfigured = !configured.isEmpty();
    if (c.passwordConfigured)
        c.password = configured;
    // Options come only from the environment, never from the file.
    c.options = EnvironmentOptions();
    c.updateUrl = ini.value(QStringLiteral("Update"), QStringLiteral("URL"));
    c.supportUrl = ini.value(QStringLiteral("Help"), QStringLiteral("SupportURL"));
    // A missing Auto reads as "1", so the backup at close stays on unless it is turned off.
    c.backupAuto = ini.value(QStringLiteral("Backup"), QStringLiteral("Auto"), QStringLiteral("1"));
    c.backupFolder = ini.value(QStringLiteral("Backup"), QStringLiteral("Folder"));
    c.backupKeep = ini.value(QStringLiteral("Backup"), QStringLiteral("Keep"));
    return c;
}

// The file is reloaded first, so keys written since Read are kept and only DatabaseName changes.
bool TesorinConfig::Save() const
{
    IniFile ini(paths.IniPath());
    ini.load();
    ini.setValue(kConfig, kDatabaseName, databaseName);
    return ini.save();
}

// The database name is resolved the way DatabasePath resolves it; the role is left at
// ConnectParams' default.
fb::ConnectParams TesorinConfig::ParamsFor(const QString &database) const
{
    fb::ConnectParams p;
    p.database = ResolveDatabasePath(paths.DataDir(), database);
    p.user = user;
    p.password = password;
    return p;
}

QString TesorinConfig::SqlDir() const
{
    return paths.ExeDir() + QStringLiteral("/sql");
}

// Any kind other than 0 or 1 is false.
bool TesorinConfig::HasOption(int kind) const
{
    QString wanted;
    if (kind == 0)
        wanted = QStringLiteral("DAISAN");
    else if (kind == 1)
        wanted = QStringLiteral("KAISHI_IO");
    else
        return false;
    for (const QString &o : options)
        if (o.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QUrl TesorinConfig::SupportPageUrl() const
{
    if (!supportUrl.isEmpty()) {
        const QUrl url(supportUrl);
        // A one-letter scheme is a Windows drive.
        if (url.scheme().size() > 1)
            return url;
        return QUrl::fromLocalFile(QDir(paths.ExeDir()).absoluteFilePath(supportUrl));
    }
    return QUrl::fromLocalFile(paths.ExeDir() + QStringLiteral("/manual/index.html"));
}

QString TesorinConfig::ResolveDatabasePath(const QString &dataDir, const QString &name)
{
    // For example, dataDir "/home/u/data" and name "sub/../books.fdb" give
    // "/home/u/data/books.fdb"; an absolute or remote name is returned unchanged.
    if (name.isEmpty() || fb::isRemote(name) || !QFileInfo(name).isRelative())
        return name;
    return QDir::cleanPath(QDir(dataDir).absoluteFilePath(name));
}

QStringList TesorinConfig::EnvironmentOptions()
{
    return ParseOptions(qEnvironmentVariable("TESORINOPT"));
}

QStringList TesorinConfig::ParseOptions(const QString &value)
{
    // Items split at commas and blanks; a double-quoted item may hold either ("" is a quote).
    QStringList items;
    // Trace: `DAISAN, "KAISHI IO" ,,x` gives DAISAN, KAISHI IO and x; the empty item between the
    // commas is dropped. A "blank" is any character up to space, control characters included. An
    // unclosed quote takes the rest of the string.
    const qsizetype n = value.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && value.at(i) <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (value.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (value.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && value.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += value.at(i++);
            }
        } else {
            while (i < n && value.at(i) > QLatin1Char(' ') && value.at(i) != QLatin1Char(','))
                item += value.at(i++);
        }
        if (!item.isEmpty())
            items << item;
        skipBlanks();
        if (i < n && value.at(i) == QLatin1Char(',')) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}
