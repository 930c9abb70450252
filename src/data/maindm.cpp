#include "data/maindm.h"

#include "config/inifile.h"
#include "platform/stopsignals.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kCountResourceTable =
    QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'M_RESOURCE'");
const QString kSelectVersion = QStringLiteral("select DATA from M_RESOURCE where ID = 'VERSION'");
const QString kDatabaseName = QStringLiteral("DatabaseName");
const QString kDefaultPassword = QStringLiteral("masterkey");

QString databaseNameIn(const IniFile &ini, const AppPaths &paths)
{
    const QString name = ini.value(kConfig, kDatabaseName);
    return name.isEmpty() ? paths.DefaultDatabasePath() : name;
}

QString userIn(const IniFile &ini)
{
    return qEnvironmentVariable("TESORIN_DB_USER", ini.value(kConfig, QStringLiteral("User"), QStringLiteral("SYSDBA")));
}

QString passwordIn(const IniFile &ini)
{
    return qEnvironmentVariable("TESORIN_DB_PASSWORD", ini.value(kConfig, QStringLiteral("Password"), kDefaultPassword));
}

} // namespace

TMainDM::TMainDM(fb::Session &session, const QString &exeDir, const QString &databaseName)
    : m_paths(AppPaths::forProgram(exeDir))
    , m_database(session)
    , m_transaction(m_database, fb::Transaction::Mode::ConcurrencyNoWait)
    , m_cacheTransaction(m_database, fb::Transaction::Mode::ServerDefault)
    , m_genSql(m_database, m_transaction)
    , m_genScript(m_database, m_transaction)
    , m_cacheQuery(m_database, m_cacheTransaction)
{
    m_connectionOpen = false;
    m_paths.Prepare();
    LoadOptions();
    LoadConfig();
    if (!databaseName.isEmpty())
        m_databaseName = databaseName;
    ApplyDatabaseName();
    SetConnected(true);
}

TMainDM::~TMainDM()
{
    try {
        // A stopped program leaves what is pending to the engine (see fb::Database::detach).
        if (!platform::stopRequested())
            RollbackIfActive();
    } catch (const fb::Error &) {
        // the connection is closed below in any case
    }
    m_genSql.close();
    m_cacheQuery.close();
    m_database.detach();
}

QString TMainDM::SqlDir() const
{
    return m_paths.ExeDir() + QStringLiteral("/sql");
}

QString TMainDM::IniPath() const
{
    return m_paths.IniPath();
}

fb::ConnectParams TMainDM::ConnectionParams() const
{
    fb::ConnectParams p;
    p.database = DatabasePath();
    p.user = m_user;
    p.password = m_password;
    // Staff rights come through the role; a user without it (the administrator) connects
    // without one.
    if (IsServerPath(p.database))
        p.role = StaffRole();
    return p;
}

void TMainDM::SetConnected(bool open)
{
    if (open == m_connectionOpen)
        return;
    if (open) {
        if (NeedsSignIn()) {
            m_lastConnectError = QStringLiteral("データベースサーバーにサインインしていません。");
            return;
        }
        try {
            m_database.attach();
            m_connectionOpen = true;
            m_lastConnectError.clear();
        } catch (const fb::Error &e) {
            m_lastConnectError = e.message();
            m_lastConnectKind = e.kind();
        }
    } else {
        m_genSql.close();
        m_cacheQuery.close();
        m_database.detach(); // transactions end by rolling back
        m_connectionOpen = false;
    }
}

bool TMainDM::NeedsSignIn() const
{
    return IsServerPath(DatabasePath()) && !m_passwordConfigured && !m_signedIn;
}

QString TMainDM::SignIn(const QString &user, const QString &password)
{
    SetConnected(false);
    m_lastConnectKind = fb::Error::Kind::General;
    if (user.trimmed().isEmpty())
        return QStringLiteral("ユーザー名を入力してください。");
    if (password.isEmpty())
        return QStringLiteral("パスワードを入力してください。");
    const QString previousUser = m_user;
    const QString previousPassword = m_password;
    m_user = user.trimmed();
    m_password = password;
    m_database.setParams(ConnectionParams());
    try {
        m_database.attach();
    } catch (const fb::Error &e) {
        m_user = previousUser;
        m_password = previousPassword;
        m_database.setParams(ConnectionParams());
        m_lastConnectError = e.message();
        m_lastConnectKind = e.kind();
        return e.message();
    }
    m_signedIn = true;
    m_connectionOpen = true;
    m_lastConnectError.clear();
    return {};
}

void TMainDM::PasswordChanged(const QString &password)
{
    m_password = password;
    m_database.setParams(ConnectionParams());
}

void TMainDM::ApplyDatabaseName()
{
    const bool wasOpen = m_connectionOpen;
    SetConnected(false);
    // A creation script may have left an attachment of its own behind.
    m_database.detach();
    m_database.setParams(ConnectionParams());
    SetConnected(wasOpen);
}

QString TMainDM::ConfiguredDatabaseName(const QString &exeDir)
{
    const AppPaths paths = AppPaths::forProgram(exeDir);
    paths.Prepare();
    IniFile ini(paths.IniPath());
    ini.load();
    return databaseNameIn(ini, paths);
}

QString TMainDM::ConfiguredDatabasePath(const QString &exeDir)
{
    return ResolveDatabasePath(AppPaths::forProgram(exeDir).DataDir(), ConfiguredDatabaseName(exeDir));
}

fb::ConnectParams TMainDM::ConfiguredParams(const QString &exeDir, const QString &database)
{
    const AppPaths paths = AppPaths::forProgram(exeDir);
    IniFile ini(paths.IniPath());
    ini.load();
    fb::ConnectParams p;
    p.database = ResolveDatabasePath(paths.DataDir(), database);
    p.user = userIn(ini);
    p.password = passwordIn(ini);
    return p;
}

void TMainDM::LoadConfig()
{
    IniFile ini(IniPath());
    ini.load();
    m_databaseName = databaseNameIn(ini, m_paths);
    m_user = userIn(ini);
    const QString configured = qEnvironmentVariable("TESORIN_DB_PASSWORD", ini.value(kConfig, QStringLiteral("Password")));
    m_passwordConfigured = !configured.isEmpty();
    m_password = m_passwordConfigured ? configured : kDefaultPassword;
    m_updateUrl = ini.value(QStringLiteral("Update"), QStringLiteral("URL"));
    m_supportUrl = ini.value(QStringLiteral("Help"), QStringLiteral("SupportURL"));
}

bool TMainDM::SaveConfig()
{
    IniFile ini(IniPath());
    ini.load();
    ini.setValue(kConfig, kDatabaseName, m_databaseName);
    return ini.save();
}

void TMainDM::LoadOptions()
{
    m_options = ParseOptions(qEnvironmentVariable("TESORINOPT"));
}

QStringList TMainDM::ParseOptions(const QString &value)
{
    // Items split at commas and blanks; a double-quoted item may hold either ("" is a quote).
    QStringList items;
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

bool TMainDM::IsServerPath(const QString &name)
{
    return fb::isRemote(name);
}

QString TMainDM::ResolveDatabasePath(const QString &dataDir, const QString &name)
{
    if (name.isEmpty() || IsServerPath(name) || !QFileInfo(name).isRelative())
        return name;
    return QDir::cleanPath(QDir(dataDir).absoluteFilePath(name));
}

bool TMainDM::CheckDatabaseFile(const std::function<bool()> &create)
{
    // A server path cannot be tested here; attaching tells whether it exists.
    const QString path = DatabasePath();
    if (IsServerPath(path) || QFileInfo::exists(path))
        return true;
    if (!create())
        return false;
    ApplyDatabaseName();
    SetConnected(true);
    return true;
}

int TMainDM::GetDBVersion()
{
    m_genSql.setSql(kCountResourceTable);
    m_genSql.open();
    const qint64 count = m_genSql.asInt64(QStringLiteral("COUNT"));
    m_genSql.close();
    if (count == 0)
        return 0;
    m_genSql.setSql(kSelectVersion);
    m_genSql.open();
    const QString data = m_genSql.eof() ? QString() : m_genSql.asText(QStringLiteral("DATA")).trimmed();
    // A prepared statement pins the table; a migration may have to change it.
    m_genSql.setSql(QString());
    bool ok = false;
    const int version = data.toInt(&ok);
    if (!ok)
        throw fb::Error(QStringLiteral("'%1' は有効な整数値ではありません。").arg(data));
    return version;
}

bool TMainDM::SelectDatabase(const std::function<QString(const QString &)> &choose)
{
    const QString chosen = choose(m_databaseName);
    if (chosen.isEmpty() || chosen == m_databaseName)
        return false;
    m_databaseName = chosen;
    if (!SaveConfig())
        throw fb::Error(QStringLiteral("設定ファイル %1 に書き込めません。").arg(IniPath()), fb::Error::Kind::FileAccess);
    SetConnected(false);
    ApplyDatabaseName();
    SetConnected(true);
    return true;
}

void TMainDM::CommitIfActive()
{
    if (m_transaction.isActive())
        m_transaction.commit();
}

void TMainDM::RollbackIfActive()
{
    if (m_transaction.isActive())
        m_transaction.rollback();
}

bool TMainDM::HasOption(int kind) const
{
    QString wanted;
    if (kind == 0)
        wanted = QStringLiteral("DAISAN");
    else if (kind == 1)
        wanted = QStringLiteral("KAISHI_IO");
    else
        return false;
    for (const QString &o : m_options)
        if (o.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QUrl TMainDM::SupportPageUrl() const
{
    if (!m_supportUrl.isEmpty()) {
        const QUrl url(m_supportUrl);
        // A one-letter scheme is a Windows drive.
        if (url.scheme().size() > 1)
            return url;
        return QUrl::fromLocalFile(QDir(m_paths.ExeDir()).absoluteFilePath(m_supportUrl));
    }
    return QUrl::fromLocalFile(m_paths.ExeDir() + QStringLiteral("/manual/index.html"));
}

QString TMainDM::RemoveTabs(QString text)
{
    text.remove(QLatin1Char('\t'));
    return text;
}
