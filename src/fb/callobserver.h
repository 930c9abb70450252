#pragma once

// Someone to tell when the program starts waiting for the engine and when it stops: the
// program shows that it waits (a wait cursor, a line that counts the seconds) without the
// database layer knowing of windows.

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace fb {

class CallObserver
{
public:
    virtual ~CallObserver() = default;
    // The first call of a nest begins, and the last one ends; on the thread that makes them.
    virtual void callStarted() = 0;
    virtual void callEnded() = 0;
    // Asked on the thread of an outermost call as it begins: whether the call should run on
    // the database layer's own thread while this one waits, so that stillWaiting() can tell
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

// The observer of every call from now on; nullptr for none. Not owned.
void setCallObserver(CallObserver *observer);

namespace detail {

// Marks a call to the engine for the observer while it lives; nested marks count once.
class ObservedCall
{
public:
    ObservedCall();
    ~ObservedCall();
    ObservedCall(const ObservedCall &) = delete;
    ObservedCall &operator=(const ObservedCall &) = delete;

    // The observer that wants this outermost call run aside; nullptr to run it here.
    CallObserver *aside() const { return m_aside; }

private:
    bool m_outermost;
    CallObserver *m_aside = nullptr;
};

// Runs job on the database layer's own thread while this thread waits for it, telling the
// observer every second; what job throws is thrown here as it was thrown. Calls nested in job
// run on that thread as they come. `databasePath` names the server the observer is told of.
void runAside(CallObserver &observer, const QString &databasePath, const std::function<void()> &job);

// Whether this thread is the one that runs calls aside: the calling thread waits for each
// call, so work that takes several calls may do them in fewer.
bool runningAside();

// Ends the thread of runAside and joins it; the next call run aside starts it again. Call
// with no call running aside. Never throws.
void stopAside() noexcept;

// Runs work as one call for the observer: here, or aside when the observer wants it.
template <typename Work>
auto observed(const QString &databasePath, Work &&work) -> decltype(work())
{
    using Result = decltype(work());
    const ObservedCall mark;
    CallObserver *observer = mark.aside();
    if (!observer)
        return work();
    if constexpr (std::is_void_v<Result>) {
        runAside(*observer, databasePath, [&] { work(); });
    } else {
        std::optional<Result> result;
        runAside(*observer, databasePath, [&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace detail
} // namespace fb
