#pragma once

// Internal to the database layer: the engine's entry points and error translation.

#include "fb/error.h"
#include "fb/handles.h"

#include <firebird/Interface.h>

#include <QString>

namespace fb::detail {

// The client library's master interface and its utilities: one per process, made by the
// library itself (fb_get_master_interface hands out the same object every time), so they are
// asked for where needed and nothing of them is kept here. What belongs to one use of the
// engine (the provider, the watch) is the Session's.
Firebird::IMaster *master();
Firebird::IUtil *util();

// Whether the program is being stopped by a signal: transactions that end implicitly (a guard
// unwinding, a detach) are then left open for the engine to drop when the process ends,
// instead of being undone, and the connection holding them is not detached
// (Session::noteWorkLeftToEngine).
bool leavingToEngine();

// The client library puts its own handlers for SIGINT and SIGTERM in place when it first
// connects (a database or a service): they would shut every attachment down while the program
// goes on. Called after each attach, this takes the signals back for the program (one place,
// platform/stopsignals.h), which ends on its own terms.
void keepStopSignals();

// Sets FIREBIRD_LOCK to a per-user folder when unset, before the engine first loads, and the
// character type the engine reads file names in. Both are the process's environment; a second
// call changes nothing.
void prepareEnvironment();

// What the user reads when the server went away (`server` as the connection names it, or
// empty) and when another client changed or deleted the row first.
QString lostConnectionMessage(const QString &server);
QString conflictMessage();

// Converts an engine status into our Error, with a Japanese lead where the cause is known.
// `context` names what was being done (e.g. the file being opened) and is shown; `statement`
// is the SQL that failed, which goes to the program's log and into Error::statement() only.
// The statement with every quoted password replaced by ***, for the log and the error.
QString withoutSecrets(const QString &statement);

[[noreturn]] void raise(const Firebird::IStatus *status, const QString &context = {},
                        const QString &statement = {});

// Runs f with a throwing status wrapper and turns engine exceptions into fb::Error.
template <typename F>
auto call(F &&f, const QString &context = {}, const QString &statement = {})
{
    Firebird::ThrowStatusWrapper status(master()->getStatus());
    struct Disposer {
        Firebird::ThrowStatusWrapper &s;
        ~Disposer() { s.dispose(); }
    } disposer{status};
    try {
        return f(&status);
    } catch (const Firebird::FbException &e) {
        raise(e.getStatus(), context, statement);
    }
}

// Ends an engine object through end (detach, rollback, close, free), which lets its interface
// go when it succeeds; where the engine refuses (its connection or transaction is gone) the
// interface is released all the same. Never throws.
template <typename Interface, typename End>
void endOrRelease(Interface *object, End end) noexcept
{
    try {
        call([&](Firebird::ThrowStatusWrapper *st) { end(object, st); });
        return;
    } catch (...) {
    }
    object->release();
}

} // namespace fb::detail
