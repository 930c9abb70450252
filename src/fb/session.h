#pragma once

#include "fb/callobserver.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace Firebird {
class IProvider;
}

namespace fb {

namespace detail {
struct Watch;
}

// What runs, on the watch's thread, when the server of a running service call (backup,
// restore, check) stops answering; `message` is what the user reads, naming the server. The
// engine cannot cancel a service call and its connection belongs to the client library, so
// the handler is to end the process. Without one the call waits.
using ServiceGiveUp = void (*)(const QString &message);

// The program's use of the database engine, from the first call to the end. main() of the
// program and of the tool makes one before anything touches the engine, hands it to what
// attaches (Database, Service, the data module) and ends it on the way out, after the owners
// of the attachments and services have let them go (a service once it reported its action
// finished): the thread of calls run aside and the server watch stop (their threads joined),
// the engine's provider is released, and no attachment is made in this session afterwards. The process then leaves by
// platform::exitNow, which lets go of the engine's files; the engine's own shutdown is not
// called: it unloads its library while a service's thread may still be finishing after it
// reported the action done, and nothing tells when that thread is gone.
class Session
{
public:
    // Prepares the process for the engine (fb::detail::prepareEnvironment) before it loads.
    Session();
    // Ends the session unless end() ran.
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Never throws; a second call does nothing more.
    void end() noexcept;
    // Whether end() ran: every later attach throws.
    bool ended() const noexcept { return m_ended.load(); }

    // The handler for a service call whose server stopped answering (the tool's ends the
    // process); nullptr waits.
    void setServiceGiveUp(ServiceGiveUp handler);
    // How long a server may leave a question unanswered: Database::AnswerSeconds unless set
    // (a test's short bound).
    void setAnswerTime(std::chrono::milliseconds time);

    // The observer of every call made within this session from now on (callobserver.h);
    // nullptr for none. Not owned: it is taken back before it goes.
    void setCallObserver(CallObserver *observer) { m_observer.store(observer); }
    CallObserver *callObserver() const { return m_observer.load(); }

    // Internal to the database layer.
    detail::Watch &watch() const { return *m_watch; }
    // The thread the observer's calls run aside on; joined by end().
    detail::Aside &aside() const { return *m_aside; }
    // The engine's provider, got at the first attach; held until end(). Throws Error.
    Firebird::IProvider *provider();
    // A transaction was left open for the engine to drop when the process ends (a stop
    // signal): no attachment of the session is detached any more, which would undo it first.
    void noteWorkLeftToEngine() noexcept { m_workLeft = true; }
    bool workLeftToEngine() const noexcept { return m_workLeft.load(); }

private:
    std::unique_ptr<detail::Watch> m_watch;
    detail::AsidePtr m_aside;
    std::atomic<CallObserver *> m_observer{nullptr};
    std::mutex m_providerMutex;
    Firebird::IProvider *m_provider = nullptr;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_workLeft{false};
};

} // namespace fb
