#pragma once

// Someone to tell when the program starts waiting for the engine and when it stops: the
// program shows that it waits (a wait cursor, a line that counts the seconds) without the
// database layer knowing of windows. Each session has its own observer and its own thread for
// calls run aside (Session::setCallObserver); a call finds them through the session its
// database belongs to.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace fb {

class Session;

class CallObserver
{
public:
    virtual ~CallObserver() = default;
    // The first call of a nest begins, and the last one ends; on the thread that makes them.
    virtual void callStarted() = 0;
    virtual void callEnded() = 0;
    // Asked on the thread of an outermost call as it begins: whether the call should run on
    // its session's own thread while this one waits, so that stillWaiting() can tell
    // the user meanwhile. The waiting thread runs nothing else (no events, no timers).
    virtual bool waitsAside() { return false; }
    // A call run aside still runs after `seconds` whole seconds (1, 2, ...); `server` is the
    // database server it waits for, empty for a database on this PC. On the waiting thread.
    virtual void stillWaiting(int seconds, const QString &server)
    {
        static_cast<void>(seconds);
        static_cast<void>(server);
    }
};

namespace detail {

// The thread a session runs calls aside on, started at the first such call; one call at a time,
// whichever thread asks.
class Aside;
// Ends the thread of `aside` and joins it; the next call run aside starts it again. Call with
// no call running aside. Never throws.
void stopAside(Aside &aside) noexcept;
// Stops the thread, then frees it.
struct AsideDeleter
{
    void operator()(Aside *aside) const noexcept;
};
using AsidePtr = std::unique_ptr<Aside, AsideDeleter>;
AsidePtr makeAside();
// The thread aside of `session`.
Aside &sessionAside(Session &session);

// Marks a call to the engine made within `session` for the session's observer while it lives;
// nested marks count once.
class ObservedCall
{
public:
    explicit ObservedCall(Session &session);
    ~ObservedCall();
    ObservedCall(const ObservedCall &) = delete;
    ObservedCall &operator=(const ObservedCall &) = delete;

    // The observer that wants this outermost call run aside; nullptr to run it here.
    CallObserver *aside() const { return m_aside; }

private:
    Session &m_session;
    bool m_outermost;
    CallObserver *m_aside = nullptr;
};

// Runs job on the thread of `aside` while this thread waits for it, telling the observer every
// second; what job throws is thrown here as it was thrown. Calls nested in job run on that
// thread as they come. `databasePath` names the server the observer is told of.
void runAside(Aside &aside, CallObserver &observer, const QString &databasePath, const std::function<void()> &job);

// Whether this thread is one that runs calls aside: the calling thread waits for each call, so
// work that takes several calls may do them in fewer.
bool runningAside();

// Runs work as one call within `session` for its observer: here, or on the session's thread
// aside when the observer wants it.
template <typename Work>
auto observed(Session &session, const QString &databasePath, Work &&work) -> decltype(work())
{
    using Result = decltype(work());
    const ObservedCall mark(session);
    CallObserver *observer = mark.aside();
    if (!observer)
        return work();
    Aside &aside = sessionAside(session);
    if constexpr (std::is_void_v<Result>) {
        runAside(aside, *observer, databasePath, [&] { work(); });
    } else {
        std::optional<Result> result;
        runAside(aside, *observer, databasePath, [&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace detail
} // namespace fb
