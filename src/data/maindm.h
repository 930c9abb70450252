#pragma once

#include "data/apppaths.h"
#include "data/tesorinconfig.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/scriptrunner.h"
#include "fb/transaction.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>


// The program's data module, made by main() (the program's or the tool's) from the configuration
// (TesorinConfig) and handed to what works on the database: the connection, the main and cache
// transactions, the shared query and script runner.
class TMainDM
{
public:
    // The structure version this program works with.
    static constexpr int RequiredDBVersion = 10;

    // Connects silently to the database `config` names; the module reads no file itself. The
    // connection is made within `session`, which outlives the module.
    TMainDM(fb::Session &session, TesorinConfig config);
    // The same with the configuration of the program in `exeDir` (TesorinConfig::Load). A
    // non-empty `databaseName` replaces the configured one before anything is opened, so that
    // no other file is touched.
    TMainDM(fb::Session &session, const QString &exeDir, const QString &databaseName = {});
    // Rolls back what is uncommitted and closes the connection; never throws.
    ~TMainDM();
    TMainDM(const TMainDM &) = delete;
    TMainDM &operator=(const TMainDM &) = delete;

    // The configuration as the module uses it: the database name follows SelectDatabase.
    const TesorinConfig &Config() const { return m_config; }
    const QString &ExeDir() const { return m_config.paths.ExeDir(); }
    const AppPaths &Paths() const { return m_config.paths; }
    QString SqlDir() const { return m_config.SqlDir(); }
    const QString &IniPath() const { return m_config.paths.IniPath(); }

    // The database as configured (and saved) by the user: a relative name is kept as typed.
    const QString &DatabaseName() const { return m_config.databaseName; }
    // The file the connection uses: DatabaseName with a relative name taken from the folder of
    // the default database.
    QString DatabasePath() const { return m_config.DatabasePath(); }
    bool ConnectionOpen() const { return m_connectionOpen; }
    const QStringList &Options() const { return m_config.options; }
    // Replaces the option switches (TesorinConfig::options) for what is shown from now on.
    void SetOptions(const QStringList &options) { m_config.options = options; }
    bool DatabaseUsable() const { return m_databaseUsable; }
    void SetDatabaseUsable(bool usable) { m_databaseUsable = usable; }
    // "[Update] URL": the update server; empty means no update check.
    const QString &UpdateURL() const { return m_config.updateUrl; }
    // "[Help] SupportURL", else the manual beside the executable.
    QUrl SupportPageUrl() const { return m_config.SupportPageUrl(); }
    // The engine's text of the last failed connect (kept for diagnostics; no message is shown).
    const QString &LastConnectError() const { return m_lastConnectError; }
    // What kind of failure that was (Login: the server refused the user or password).
    fb::Error::Kind LastConnectErrorKind() const { return m_lastConnectKind; }

    fb::Database &IBDatabase() { return m_database; }
    // The session the connection belongs to, for the other connections and services of the
    // same program (backup, restore, check).
    fb::Session &DatabaseSession() const { return m_database.session(); }
    fb::Transaction &IBTransaction() { return m_transaction; }
    fb::Transaction &CacheTransaction() { return m_cacheTransaction; }
    fb::Query &GenSQL() { return m_genSql; }
    fb::ScriptRunner &GenScript() { return m_genScript; }
    fb::Query &CacheQuery() { return m_cacheQuery; }

    // Opens or closes the connection. Opening never throws: on failure the module stays
    // unconnected and LastConnectError() says why.
    void SetConnected(bool open);
    void ApplyDatabaseName();
    // Creates the database through `create` when the file is missing, then reconnects.
    // `create` returns false when the user gave up; so does this, leaving nothing created.
    bool CheckDatabaseFile(const std::function<bool()> &create);
    // Throws fb::Error when the query fails or the VERSION row is missing or not a number.
    int GetDBVersion();
    // `choose` gets the current path and returns the newly chosen one, or an empty text when
    // the user kept the path. The choice is saved with the configuration (TesorinConfig::Save);
    // throws fb::Error when it cannot be. Returns whether the database changed.
    bool SelectDatabase(const std::function<QString(const QString &)> &choose);
    void CommitIfActive();
    void RollbackIfActive();
    bool HasOption(int kind) const { return m_config.HasOption(kind); }

    static bool IsServerPath(const QString &name);
    static QString RemoveTabs(QString text);

    // User and password of the connection: the configured ones (TesorinConfig), else those
    // given by SignIn.
    fb::ConnectParams ConnectionParams() const;

    // The role that holds the program's rights on a server database; staff connect in it.
    static QString StaffRole() { return QStringLiteral("TESORIN_USER"); }
    // A server database with no password configured: the user signs in (SignIn) before the
    // connection is opened; SetConnected does not try the default password on a server.
    bool NeedsSignIn() const;
    // The user name configured or last signed in with (for the sign-in dialog).
    const QString &UserName() const { return m_user; }
    // Connects with these credentials, kept in memory only. Returns the failure's message
    // (naming the server and the user, never the password), or an empty text when connected.
    QString SignIn(const QString &user, const QString &password);
    // Whether the user signed in through SignIn (rather than a configured password).
    bool SignedIn() const { return m_signedIn; }
    // The user's own password was changed on the server: later connects use the new one.
    void PasswordChanged(const QString &password);
    // Whether `password` is the one this connection was opened with (asked before a change).
    bool IsCurrentPassword(const QString &password) const { return !password.isEmpty() && password == m_password; }

private:

    TesorinConfig m_config;
    bool m_connectionOpen = false;
    bool m_databaseUsable = true;
    QString m_lastConnectError;
    fb::Error::Kind m_lastConnectKind = fb::Error::Kind::General;
    QString m_user;
    QString m_password;
    bool m_signedIn = false;

    fb::Database m_database;
    fb::Transaction m_transaction;
    fb::Transaction m_cacheTransaction;
    fb::Query m_genSql;
    fb::ScriptRunner m_genScript;
    fb::Query m_cacheQuery;
};
