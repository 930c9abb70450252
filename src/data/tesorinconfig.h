#pragma once

#include "data/apppaths.h"
#include "fb/database.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// What the program is told before it opens anything: its folders (AppPaths), the database named
// in "Tesorin.ini", the user and password of a server (the environment's TESORIN_DB_USER and
// TESORIN_DB_PASSWORD before the file's), the option switches of TESORINOPT and the addresses of
// the update server and the support page. A plain value: reading it opens no database, and
// copies are independent.
struct TesorinConfig
{
    // The defaults for the program in `paths`: the default database, SYSDBA, no options.
    explicit TesorinConfig(AppPaths programPaths);

    // The configuration of the program in `exeDir` for the user running it: the user's folders
    // are prepared (AppPaths::Prepare), then "Tesorin.ini" and the environment are read. A
    // missing or unreadable file reads as the defaults.
    static TesorinConfig Load(const QString &exeDir);
    // The same, for the folders given.
    static TesorinConfig Read(const AppPaths &paths);
    // Writes what the user changes within the program (the database name) into "Tesorin.ini",
    // leaving every other line of it as it was. Returns false when the file cannot be written.
    bool Save() const;

    // The file the connection opens: databaseName with a relative name taken from the folder
    // of the default database.
    QString DatabasePath() const { return ResolveDatabasePath(paths.DataDir(), databaseName); }
    // User and password of this configuration for `database` (a path as given, resolved as
    // DatabasePath resolves it), without a role.
    fb::ConnectParams ParamsFor(const QString &database) const;
    QString SqlDir() const;
    // kind 0: DAISAN, 1: KAISHI_IO; case does not matter.
    bool HasOption(int kind) const;
    // "[Help] SupportURL", else the manual beside the executable.
    QUrl SupportPageUrl() const;

    // `name` with a relative file name taken from `dataDir`; a server path (host:path) and an
    // empty name stay as they are.
    static QString ResolveDatabasePath(const QString &dataDir, const QString &name);
    static QStringList ParseOptions(const QString &value);
    // TESORINOPT of this process, parsed.
    static QStringList EnvironmentOptions();

    AppPaths paths;
    // As configured (and saved): a relative name is kept as typed.
    QString databaseName;
    QString user;
    // The password to use; the engine's usual one when none is configured (the embedded
    // engine does not check it).
    QString password;
    // Whether a password came from the environment or the file: on a server without one, staff
    // sign in.
    bool passwordConfigured = false;
    QStringList options;
    // "[Update] URL": the update server; empty means no update check.
    QString updateUrl;
    // "[Help] SupportURL" as written.
    QString supportUrl;
    // "[Backup]" as written, for the backup at close (autobackup::Load reads them): Auto ("0"
    // turns it off), Folder and Keep.
    QString backupAuto;
    QString backupFolder;
    QString backupKeep;
};
