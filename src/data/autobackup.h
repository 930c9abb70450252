#pragma once

#include "data/dbmaintenance.h"
#include "data/tesorinconfig.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The backup made when the program closes normally: "[Backup]" of Tesorin.ini says whether
// (Auto, default 1), where (Folder) and how many are kept (Keep, default 10).
namespace autobackup {

struct Settings
{
    bool enabled = true;
    QString folder;   // absolute
    int keep = 10;
};

constexpr int DefaultKeep = 10;

// The folder when Tesorin.ini names none: "backup" beside an embedded database; for a database
// on a server (whose backup is streamed to this computer) "backup" in the data folder `dataDir`
// (AppPaths::DataDir, from which a relative database name is taken as well).
QString DefaultFolder(const QString &dataDir, const QString &databasePath);

// "[Backup]" of the program in `exeDir` (its Tesorin.ini where AppPaths keeps it); a relative
// Folder is taken from the data folder, a Keep below 1 counts as 1.
Settings Load(const QString &exeDir, const QString &databasePath);
// The same from a configuration already read.
Settings Load(const TesorinConfig &config, const QString &databasePath);

// What tells the database apart from another of the same name: its full path (the file's
// real path when it exists) or, on a server, host and path.
QString Identity(const QString &databasePath);

// "TESORINDB-1a2b3c4d": the readable base name and a short hash of the identity; every
// automatic backup of the database starts with it.
QString SetName(const QString &databasePath);

// "TESORINDB-1a2b3c4d-20261213-081500-000007.fbk": the set's name, the moment and the
// backup's number in the set, which orders the set (a clock set back does not).
QString FileName(const QString &databasePath, const QDateTime &at, int number);

// A name for a backup made by hand ("TESORINDB-20261213-081500-手動.fbk"), outside the set.
QString ManualFileName(const QString &databasePath, const QDateTime &at);

// The automatic backups of this database in `folder`, oldest first (other files, another
// database's set and backups named the way older versions did are never counted nor removed).
QStringList Existing(const QString &folder, const QString &databasePath);

// The file the next automatic backup goes to: the folder is created when missing (throws
// fb::Error, Kind::FileAccess, when it cannot be), the name is one not taken yet.
QString NextFile(const QString &databasePath, const Settings &settings, const QDateTime &now);

// Removes the oldest automatic backups beyond `keep`; `written`, the one just made, is never
// among them.
void RemoveOld(const QString &databasePath, const Settings &settings, const QString &written);

// Makes the backup into the folder (NextFile) and removes the oldest automatic backups beyond
// `keep` (RemoveOld). Returns the file written. Throws fb::Error (dbmaintenance::Cancelled).
QString Run(fb::Session &session, const fb::ConnectParams &database, const Settings &settings, const QDateTime &now,
            const dbmaintenance::ProgressFn &progress = {});

} // namespace autobackup
