#pragma once

#include "fb/database.h"
#include "fb/error.h"

#include <QString>
#include <QStringList>

#include <functional>

// Backup, restore and check of a database through the engine's own services, for a local file
// (embedded engine) and for a database on a server alike. The backup is Firebird's standard
// backup format (what gbak reads and writes); it always travels through this program, streamed
// from and to the service, so the file lives on this computer even when the database is on a
// server.
namespace dbmaintenance {

// How far an operation has come. `done` and `total` are bytes (total 0 when unknown); `step`
// is what the engine is at (the table under check).
struct Progress
{
    qint64 done = 0;
    qint64 total = 0;
    QString step;
};

// Called between rounds with the service (about once a second at the least); returning false
// cancels the operation.
using ProgressFn = std::function<bool(const Progress &)>;

// The user cancelled: nothing of the operation is left on disk.
class Cancelled : public fb::Error
{
public:
    Cancelled();
};

// Writes a backup of `database` to `outFile`. The file is replaced only when the backup is
// complete: until then it is written under a temporary name, removed again on failure or
// cancel. Throws fb::Error (Cancelled when `progress` said stop).
void Backup(const fb::ConnectParams &database, const QString &outFile, const ProgressFn &progress = {});

// Whether the file starts the way a backup of the standard format does.
bool LooksLikeBackup(const QString &file);

struct RestoreResult
{
    int version = 0;          // the structure version of the backup
    QStringList migrations;   // the step scripts run to bring it up to date
};

// Restores `backupFile` into `target`, which must not exist (an existing file is refused and
// left untouched). A local target is restored under a temporary name beside it and renamed at
// the end, so that a failure or cancel leaves nothing. The restored database then passes the
// start-up check of its structure: an older one is migrated with the scripts of the
// program folder `exeDir`, a newer one refused. Throws fb::Error with a Japanese message (a
// file that is no backup among them), Cancelled when `progress` said stop.
RestoreResult Restore(const QString &backupFile, const fb::ConnectParams &target, const QString &exeDir,
                      const ProgressFn &progress = {});

// What the engine's validation found.
struct CheckResult
{
    struct Table
    {
        QString name;
        int errors = 0;
    };
    QList<Table> damagedTables;
    int pageErrors = 0;    // data, pointer and blob pages
    int indexErrors = 0;
    int recordErrors = 0;
    QString failure;       // the engine gave up (a damage too deep to walk), its message
    QStringList errorLines; // the engine's own lines about each error

    bool sound() const { return failure.isEmpty() && pageErrors == 0 && indexErrors == 0 && recordErrors == 0 && damagedTables.isEmpty(); }
    // For the user, in Japanese: what is damaged and what to do.
    QString summary() const;
};

// Reads the validation service's output lines into a result (the rules are kept apart from the
// service so that they can be tested on their own).
CheckResult ParseValidation(const QStringList &lines);

// Validates the database through the engine's validation service; it runs while the database
// is in use. Throws fb::Error when the service cannot be reached, Cancelled when `progress`
// said stop; damage the engine reports is in the result, not thrown.
CheckResult Check(const fb::ConnectParams &database, const ProgressFn &progress = {});

// The Japanese name of a table of this program, or the name itself for another.
QString TableCaption(const QString &table);

} // namespace dbmaintenance
