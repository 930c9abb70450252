#pragma once

// Internal to the database layer: a database server that stops answering.
//
// The engine's client waits for a server's reply as long as the system keeps the connection,
// which for a cut network or a hung server is hours, with the window frozen meanwhile. So an
// attach first asks the server for a sign of life on a connection of its own, bounded in time;
// and while a call over a server connection runs, a watch thread asks again once the call has
// waited Database::AnswerSeconds. When no sign comes, the watch cancels the call's operation,
// which then fails as a lost connection naming the server; a service call, which the engine
// cannot cancel, goes to the give-up handler the tool gave its session. A server that is only slow
// (a long statement, a lock wait) answers the question and is left to work.

#include "fb/error.h"
#include "fb/session.h"
#include "platform/system.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Firebird {
class IAttachment;
}

namespace fb::detail {

// A call over a server connection, as the watch keeps it.
struct Call
{
    // What the watch closes: the attachment. A service connection has none; the give-up
    // handler ends the call instead.
    Firebird::IAttachment *attachment = nullptr;
    bool serviceCall = false;
    QString server;
    QString address;
    QString service;
    std::chrono::steady_clock::time_point since;
    std::chrono::steady_clock::time_point lastAsked;
    unsigned long long ticket = 0;
    int depth = 0;
    bool closed = false;
};

// The watch of one session (fb::Session owns it): the calls running now over server
// connections, one per connection, and the thread that watches them, started by the first
// watched call and joined by stop().
struct Watch
{
    Watch();
    ~Watch(); // stops
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    // Ends the watch thread and joins it; a later watched call starts it again. Never throws.
    void stop() noexcept;
    // How long a server may leave a question unanswered (Database::AnswerSeconds unless a test
    // sets it): the bound of the question before an attach, and the wait of a call before the
    // server is asked again.
    void setAnswerTime(std::chrono::milliseconds time);
    std::chrono::milliseconds answerTime() const;
    void setServiceGiveUp(ServiceGiveUp handler);

    std::mutex mutex;
    std::condition_variable wake;
    std::map<const void *, Call> calls;
    unsigned long long tickets = 0;
    std::thread thread;
    bool stopping = false;
    std::atomic<long long> answerMs;
    std::atomic<ServiceGiveUp> serviceGiveUp{nullptr};
};

// Asks the server `server` ("host" or "host/port", as in a database path) for a sign of life,
// waiting at most timeoutMs besides the name lookup. `address` receives the numeric address
// that answered, for later questions that must not wait on a name lookup.
platform::TcpAnswer askServer(const QString &server, int timeoutMs, QString *address = nullptr);

// Before attaching to `server` (empty for a file: nothing is asked): a server that takes the
// connection but never answers (hung, or its network cut after the name lookup) would hold the
// engine's attach for minutes, so it is asked first, bounded by the watch's answer time.
// Throws Error (Kind::Unreachable) when it does not answer; `address` and `service` receive
// where it answered, for the watch of the calls that follow (empty when it refused: the
// engine's attach then says so in its own words). A host name without an address is told at
// once, rather than looked up again by the engine.
void askBeforeAttach(const Watch &watch, const QString &server, QString &address, QString &service);

// What the user reads when a server name has no address.
QString unknownHostMessage(const QString &host);

// Marks a call over a server connection as running while it lives; nested marks of one
// connection count as one call. `owner` identifies the connection (its address); a call over
// a file (`remote` false) is not watched, nor one without a watch. `attachment` is the
// attachment now (null before the attach), `address` the numeric address and `service` the
// port to ask at; the call is watched once both are known (see watchAttachment).
class CallWatch
{
public:
    CallWatch(Watch *watch, const void *owner, bool remote, Firebird::IAttachment *attachment, const QString &address,
              const QString &service);
    // A call over a connection the engine gives no way to cancel (the service manager's of
    // `server`; empty for the embedded engine's, which is not watched): when the server stops
    // answering, the session's give-up handler runs; without one the call waits.
    CallWatch(Watch &watch, const void *owner, const QString &server, const QString &address, const QString &service);
    ~CallWatch();
    CallWatch(const CallWatch &) = delete;
    CallWatch &operator=(const CallWatch &) = delete;

private:
    Watch *m_watch;
    const void *m_owner;
};

// Tells the watch of `owner`'s running call that its attachment changed (attached anew, or
// null before it is let go), so that the watch never touches an attachment that is gone.
void watchAttachment(Watch &watch, const void *owner, Firebird::IAttachment *attachment, const QString &address,
                     const QString &service);

// When the watch closed the connection under `owner`'s running call, which then failed with
// `e`: notes it in the program's log and throws the error the user reads, naming `server`.
// Returns otherwise.
void throwIfClosedByWatch(Watch &watch, const void *owner, const QString &server, const Error &e);

} // namespace fb::detail
