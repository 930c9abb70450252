#pragma once

#include "data/dbmaintenance.h"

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

// "TESORINDB-20261213-081500.fbk" for the database TESORINDB.FDB at that moment.
QString FileName(const QString &databasePath, const QDateTime &at);

// The automatic backups of this database in `folder`, oldest first (other files are never
// counted nor removed).
QStringList Existing(const QString &folder, const QString &databasePath);

// Makes the backup into the folder (created when missing) and removes the oldest automatic
// backups beyond `keep`. Returns the file written. Throws fb::Error (dbmaintenance::Cancelled).
QString Run(const fb::ConnectParams &database, const Settings &settings, const QDateTime &now,
            const dbmaintenance::ProgressFn &progress = {});

} // namespace autobackup
