#pragma once

// Internal to the database layer: a database server that stops answering.
//
// The engine's client waits for a server's reply as long as the system keeps the connection,
// which for a cut network or a hung server is hours, with the window frozen meanwhile. So an
// attach first asks the server for a sign of life on a connection of its own, bounded in time;
// and while a call over a server connection runs, a watch thread asks again once the call has
// waited Database::AnswerSeconds. When no sign comes, the watch cancels the call's operation,
// which then fails as a lost connection naming the server; a service call, which the engine
// cannot cancel, goes to the give-up handler the tool registered. A server that is only slow
// (a long statement, a lock wait) answers the question and is left to work.

#include "fb/error.h"
#include "platform/system.h"

#include <QString>

#include <chrono>

namespace Firebird {
class IAttachment;
}

namespace fb::detail {

// Ends the watch thread and joins it; a later watched call starts it again. Never throws.
void stopWatch() noexcept;

// How long a server may leave a question unanswered (Database::AnswerSeconds unless a test
// sets it): the bound of the question before an attach, and the wait of a call before the
// server is asked again.
void setAnswerTime(std::chrono::milliseconds time);

// Asks the server `server` ("host" or "host/port", as in a database path) for a sign of life,
// waiting at most timeoutMs besides the name lookup. `address` receives the numeric address
// that answered, for later questions that must not wait on a name lookup.
platform::TcpAnswer askServer(const QString &server, int timeoutMs, QString *address = nullptr);

// Before attaching to `server` (empty for a file: nothing is asked): a server that takes the
// connection but never answers (hung, or its network cut after the name lookup) would hold the
// engine's attach for minutes, so it is asked first, bounded in time. Throws Error
// (Kind::Unreachable) when it does not answer; `address` and `service` receive where it
// answered, for the watch of the calls that follow (empty when it refused: the engine's attach
// then says so in its own words). A host name without an address is told at once, rather than
// looked up again by the engine.
void askBeforeAttach(const QString &server, QString &address, QString &service);

// What the user reads when a server name has no address.
QString unknownHostMessage(const QString &host);

// Marks a call over a server connection as running while it lives; nested marks of one
// connection count as one call. `owner` identifies the connection (its address); a call over
// a file (`remote` false) is not watched. `attachment` is the attachment now (null before the
// attach), `address` the numeric address and `service` the port to ask at; the call is watched
// once both are known (see watchAttachment).
class CallWatch
{
public:
    CallWatch(const void *owner, bool remote, Firebird::IAttachment *attachment, const QString &address,
              const QString &service);
    // A call over a connection the engine gives no way to cancel (the service manager's of
    // `server`; empty for the embedded engine's, which is not watched): when the server stops
    // answering, the give-up handler (fb::setServiceGiveUp) runs; without one the call waits.
    CallWatch(const void *owner, const QString &server, const QString &address, const QString &service);
    ~CallWatch();
    CallWatch(const CallWatch &) = delete;
    CallWatch &operator=(const CallWatch &) = delete;

private:
    const void *m_owner;
};

// Tells the watch of `owner`'s running call that its attachment changed (attached anew, or
// null before it is let go), so that the watch never touches an attachment that is gone.
void watchAttachment(const void *owner, Firebird::IAttachment *attachment, const QString &address,
                     const QString &service);

// When the watch closed the connection under `owner`'s running call, which then failed with
// `e`: notes it in the program's log and throws the error the user reads, naming `server`.
// Returns otherwise.
void throwIfClosedByWatch(const void *owner, const QString &server, const Error &e);

} // namespace fb::detail
