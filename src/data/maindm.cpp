/*
 * Implements the data module that owns one connection together with its main and cache
 * transactions, the shared query, the script runner and the cache query, all bound to the same
 * fb::Database. Construction applies the configured database name and tries to connect silently.
 * SetConnected, SignIn, ApplyDatabaseName and SelectDatabase all rebuild the connection parameters
 * through ConnectionParams from m_config, m_user and m_password before attaching. Connect failures
 * are stored in m_lastConnectError and m_lastConnectKind rather than thrown. GetDBVersion reads
 * the structure version through the shared query on the main transaction.
 */
#include "data/maindm.h"

#include "platform/stopsignals.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCountResourceTable =
    QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'M_RESOURCE'");
const QString kSelectVersion = QStringLiteral("select DATA from M_RESOURCE where ID = 'VERSION'");

// The database name is replaced only when one is given, so an empty name keeps the configured
// file.
TesorinConfig withDatabase(TesorinConfig config, const QString &databaseName)
{
    if (!databaseName.isEmpty())
        config.databaseName = databaseName;
    return config;
}

} // namespace

// Member order matters: m_user and m_password are copied from m_config after it is moved in, and
// the transactions, queries and runner are built on m_database, which is declared before them.
TMainDM::TMainDM(fb::Session &session, TesorinConfig config)
    : m_config(std::move(config))
    , m_user(m_config.user)
    , m_password(m_config.password)
    , m_database(session)
    , m_transaction(m_database, fb::Transaction::Mode::ConcurrencyNoWait)
    , m_cacheTransaction(m_database, fb::Transaction::Mode::ServerDefault)
    , m_genSql(m_database, m_transaction)
    , m_genScript(m_database, m_transaction)
    , m_cacheQuery(m_database, m_cacheTransaction)
{
    // At this point m_connectionOpen is still false, so ApplyDatabaseName only sets the
    // parameters; SetConnected(true) then makes the first attach.
    ApplyDatabaseName();
    SetConnected(true);
}

TMainDM::TMainDM(fb::Session &session, const QString &exeDir, const QString &databaseName)
    : TMainDM(session, withDatabase(TesorinConfig::Load(exeDir), databaseName))
{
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
    // The queries are closed before the detach, the same order SetConnected(false) uses.
    m_genSql.close();
    m_cacheQuery.close();
    m_database.detach();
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
    // Asking for the state already held does nothing, so repeated calls neither reattach nor clear
    // the last error.
    if (open == m_connectionOpen)
        return;
    if (open) {
        // Until SignIn succeeds, a server database without a configured password is not opened;
        // the reason is stored, but m_lastConnectKind is left as it was.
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
            // On failure m_connectionOpen stays false and the exception goes no further.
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
    // All three conditions must hold: a local file never needs sign-in, and once SignIn has
    // succeeded nothing here sets m_signedIn back.
    return IsServerPath(DatabasePath()) && !m_config.passwordConfigured && !m_signedIn;
}

QString TMainDM::SignIn(const QString &user, const QString &password)
{
    // Any open connection is dropped first, so a failed sign-in leaves the module unconnected
    // rather than on the old credentials.
    SetConnected(false);
    m_lastConnectKind = fb::Error::Kind::General;
    // Empty input is refused before any state changes; the user name is trimmed, while the
    // password is taken as typed.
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
        // The previous credentials and their parameters are restored, so later reconnects behave
        // as before the failed attempt.
        m_user = previousUser;
        m_password = previousPassword;
        m_database.setParams(ConnectionParams());
        m_lastConnectError = e.message();
        m_lastConnectKind = e.kind();
        return e.message();
    }
    // The open flag is set directly because attach was called here rather than through
    // SetConnected.
    m_signedIn = true;
    m_connectionOpen = true;
    m_lastConnectError.clear();
    return {};
}

void TMainDM::PasswordChanged(const QString &password)
{
    m_password = password;
    // Only the parameters change; the current attachment stays, and the new password applies at
    // the next attach.
    m_database.setParams(ConnectionParams());
}

void TMainDM::ApplyDatabaseName()
{
    // Remembers whether the module was connected, so that it returns to the same state on the new
    // parameters.
    const bool wasOpen = m_connectionOpen;
    SetConnected(false);
    // A creation script may have left an attachment of its own behind.
    m_database.detach();
    m_database.setParams(ConnectionParams());
    SetConnected(wasOpen);
}

bool TMainDM::IsServerPath(const QString &name)
{
    return fb::isRemote(name);
}

bool TMainDM::CheckDatabaseFile(const std::function<bool()> &create)
{
    // A server path cannot be tested here; attaching tells whether it exists.
    const QString path = DatabasePath();
    // A local file that exists, or any server name, counts as present without calling create.
    if (IsServerPath(path) || QFileInfo::exists(path))
        return true;
    if (!create())
        return false;
    // After create, the parameters are rebuilt and a connection is requested; if that connect
    // fails, the result is still true.
    ApplyDatabaseName();
    SetConnected(true);
    return true;
}

int TMainDM::GetDBVersion()
{
    // Runs the same two queries as dbsetup::ReadVersion, but through the shared m_genSql on the
    // main transaction.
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
    const QString chosen = choose(m_config.databaseName);
    // An empty or unchanged choice returns false with nothing saved or reconnected.
    if (chosen.isEmpty() || chosen == m_config.databaseName)
        return false;
    m_config.databaseName = chosen;
    // The choice is saved before reconnecting, so a failed save throws while the old connection is
    // still open.
    if (!m_config.Save())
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

QString TMainDM::RemoveTabs(QString text)
{
    // Removes every tab character, so "a\tb" becomes "ab".
    text.remove(QLatin1Char('\t'));
    return text;
}
