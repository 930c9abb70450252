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
// server. Each attaches within the session it is given.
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
// cancel. An existing `outFile` is replaced only when it is a backup itself (BackupRefusal).
// Throws fb::Error with a Japanese message (the engine's text goes to the program's log),
// Cancelled when `progress` said stop.
void Backup(fb::Session &session, const fb::ConnectParams &database, const QString &outFile,
            const ProgressFn &progress = {});

// Why `outFile` must not receive a backup of `database`, in Japanese; empty when it may: a
// file that does not exist yet, or an older backup. The database itself (the same file
// however it is named) and any other existing file are refused.
QString BackupRefusal(const fb::ConnectParams &database, const QString &outFile);

// The start of the temporary names a process `pid` writes a backup or restore to `target`
// under (beside it), for removing what a killed process left.
QString TemporaryPrefix(const QString &target, qint64 pid);

// Whether the file starts the way a backup of the standard format does.
bool LooksLikeBackup(const QString &file);

// "1.5 MB", or "35 KB" below a megabyte.
QString SizeText(qint64 bytes);

// The Japanese message for a failure of the engine while `doing` (e.g. "バックアップ"); the
// engine's own text is written to the program's log, never into the message.
QString FailureMessage(const fb::Error &e, const QString &doing);

struct RestoreResult
{
    int version = 0;          // the structure version of the backup
    QStringList migrations;   // the step scripts run to bring it up to date
};

// Restores `backupFile` into `target`, which must not exist (an existing file is refused and
// left untouched). A local target is restored under a temporary name beside it and renamed at
// the end; one on a server is dropped again when anything fails after the engine made it, so
// that a failure or cancel leaves nothing. The restored database then passes the start-up
// check of its structure (opened without its database triggers): an older one is migrated
// with the scripts of the program folder `exeDir`, a newer one refused; the staff role's
// rights are granted anew. Throws fb::Error with a Japanese message (a file that is no backup
// among them), Cancelled when `progress` said stop.
RestoreResult Restore(fb::Session &session, const QString &backupFile, const fb::ConnectParams &target, const QString &exeDir,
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
    int otherErrors = 0;   // counted by the full validation without a kind of ours
    bool uncounted = false; // the engine said it found damage without counting it
    QString failure;       // the file cannot be read as a database at all (in Japanese)
    QStringList errorLines; // the engine's own lines about each error
    // Only what the engine validates while others work with the database was checked.
    bool partial = false;
    // Tables the online validation could not lock (others were writing them).
    QStringList lockedTables;

    bool sound() const
    {
        return failure.isEmpty() && pageErrors == 0 && indexErrors == 0 && recordErrors == 0 && otherErrors == 0
            && !uncounted && damagedTables.isEmpty();
    }
    // For the user, in Japanese: what is damaged and what to do.
    QString summary() const;
};

// Reads the validation service's output lines into a result (the rules are kept apart from the
// service so that they can be tested on their own).
CheckResult ParseValidation(const QStringList &lines);

// The numbers of the full validation's summary ("Number of data page errors : 1").
CheckResult ParseValidationSummary(const QString &summary);

// The check could not be made; it says nothing about damage. The message is Japanese and
// says what to do.
class CheckNotDone : public fb::Error
{
public:
    enum class Reason {
        InUse,        // others work with the database (or hold a lock the check needs)
        ServerLost,   // the server cannot be reached or stopped answering
        Missing,      // no such database
        Refused,      // user name or password refused
        NoPermission, // the user may not check it (the administrator does), or no file rights
        Other,
    };
    CheckNotDone(Reason reason, const QString &message, const QString &engineMessage = {});
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Checks the database. With nobody attached (the program lets go of its own connection
// first) the engine's full validation reads every page, mending nothing. With others attached
// to a database on a server, the validation the engine allows while the database is in use
// runs instead and the result says it was partial. A file that cannot be read as a database
// is damage. Throws CheckNotDone when no answer about damage can be given, Cancelled when
// `progress` said stop.
CheckResult Check(fb::Session &session, const fb::ConnectParams &database, const ProgressFn &progress = {});

// The Japanese name of a table of this program, or the name itself for another.
QString TableCaption(const QString &table);

} // namespace dbmaintenance
