#pragma once

#include "data/dbmaintenance.h"
#include "fb/database.h"

#include <QString>
#include <QStringList>

// Backup, restore and check of a database on a server, run by a child tesorin-cli: the engine
// cancels no service call over the network, so a server that stops answering (or a user who
// cancels) ends the child instead of holding the program. The child reports its progress on
// its error output ("@progress DONE TOTAL STEP", see ProgressLineFor), at least once a second
// while the server answers.
namespace maintenancejob {

struct Job
{
    QString program;                // tesorin-cli; Program() when empty
    QStringList arguments;          // everything after the program's name
    fb::ConnectParams credentials;  // user and password go to the child's environment only
    // Files the child writes a temporary copy of beside them (backup's or restore's target):
    // what a killed child left of them is removed.
    QStringList targets;
    // Ended as a silent server when no line came for this long; 0 waits for ever.
    int silentMs = 15000;
    // After a cancel the child is asked to stop (SIGTERM) and killed after this long.
    int stopGraceMs = 5000;
};

struct Outcome
{
    int exitCode = -1;       // the child's exit code; -1 when it was ended or did not start
    bool started = false;
    bool cancelled = false;  // ended because `progress` said stop
    bool silent = false;     // ended because nothing came for silentMs
    QString out;             // its standard output
    QString message;         // its messages for the user ("tesorin-cli: " and progress left out)
};

// The tesorin-cli beside the running executable.
QString Program();

// Runs the job, handing each progress line to `progress` (false cancels: the child is asked
// to stop and killed when it does not). Events are processed meanwhile. Never throws.
Outcome Run(const Job &job, const dbmaintenance::ProgressFn &progress = {});

// Why the child's `doing` (e.g. "バックアップ") failed, in Japanese; empty when it succeeded
// (exit 0). A cancel is not a failure of this kind: look at Outcome::cancelled first.
QString FailureMessage(const Outcome &o, const QString &doing);

// The line a child writes for `p`, and back.
QString ProgressLineFor(const dbmaintenance::Progress &p);
bool ParseProgressLine(const QString &line, dbmaintenance::Progress *p);

// The environment variable that makes tesorin-cli write progress lines for a parent.
inline constexpr char ProgressLinesVariable[] = "TESORIN_PROGRESS_LINES";

} // namespace maintenancejob
