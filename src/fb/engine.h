#pragma once

// Internal to the database layer: the engine's entry points and error translation.

#include "fb/error.h"
#include "fb/handles.h"

#include <firebird/Interface.h>

#include <QString>

namespace fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();
// The engine's dispatcher, for one attach: let go when the handle goes (the engine counts it).
Owned<Firebird::IProvider> dispatcher();

// Whether closeEngine() ran: no attachment is made afterwards.
bool engineShutDown();

// Whether the program is being stopped by a signal: transactions that end implicitly (a guard
// unwinding, a detach) are then left open for the engine to drop when the process ends,
// instead of being undone, and the connection holding them is not detached.
bool leavingToEngine();
void noteWorkLeftToEngine();
bool workLeftToEngine();

// The client library puts its own handlers for SIGINT and SIGTERM in place when it first
// connects (a database or a service): they would shut every attachment down while the program
// goes on. Called after each attach, this takes the signals back for the program (one place,
// platform/stopsignals.h), which ends on its own terms.
void keepStopSignals();

// Sets FIREBIRD_LOCK to a per-user folder when unset, before the engine first loads.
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
