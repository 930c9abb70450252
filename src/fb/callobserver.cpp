#include "fb/callobserver.h"

#include "fb/database.h"
#include "fb/session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace fb {
namespace detail {

// The thread that runs calls aside, one at a time, and the call it runs. A list is read one
// call per row: waking a sleeping thread for each would cost more than the call, so each side
// first looks for the other's answer a short while before it sleeps.
class Aside
{
public:
    std::mutex use; // one call aside at a time, whichever thread asks
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::atomic<const std::function<void()> *> job{nullptr};
    std::atomic<bool> done{false};
    bool stopping = false;
    std::exception_ptr error;
    std::thread thread;
};

} // namespace detail

namespace {

using detail::Aside;

// The nest of calls and whether the thread runs calls aside are facts about a thread, not
// about a session or the process: a call nested in another (on this thread, or on the thread
// aside that runs the outer one) is part of it, whatever session it is made in.
thread_local int t_depth = 0;
thread_local bool t_aside = false;

// How long the thread aside looks for the next call before it sleeps, and how long the caller
// looks for the end of its call.
constexpr auto NextCallSpin = std::chrono::microseconds(300);
constexpr auto EndSpin = std::chrono::microseconds(200);

// Whether `ready` became true within `time`, yielding the processor meanwhile.
template <typename Ready>
bool spinFor(std::chrono::microseconds time, Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + time;
    do {
        if (ready())
            return true;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return ready();
}

void asideLoop(Aside &a)
{
    // Everything this thread runs is nested in a call marked on the thread that waits for it.
    t_depth = 1;
    t_aside = true;
    for (;;) {
        if (!spinFor(NextCallSpin, [&] { return a.job.load() != nullptr; })) {
            std::unique_lock lock(a.mutex);
            a.wake.wait(lock, [&] { return a.job.load() || a.stopping; });
            if (!a.job.load())
                return;
        }
        const std::function<void()> *job = a.job.load();
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(a.mutex);
            a.job.store(nullptr);
            a.error = error;
            a.done.store(true);
        }
        a.finished.notify_all();
    }
}

} // namespace

namespace detail {

AsidePtr makeAside()
{
    return AsidePtr(new Aside);
}

void AsideDeleter::operator()(Aside *aside) const noexcept
{
    if (!aside)
        return;
    stopAside(*aside);
    delete aside;
}

void stopAside(Aside &a) noexcept
{
    const std::lock_guard use(a.use);
    std::thread thread;
    {
        const std::lock_guard lock(a.mutex);
        a.stopping = true;
        thread.swap(a.thread);
    }
    a.wake.notify_all();
    if (thread.joinable())
        thread.join();
}

Aside &sessionAside(Session &session)
{
    return session.aside();
}

ObservedCall::ObservedCall(Session &session)
    : m_session(session)
    , m_outermost(t_depth++ == 0)
{
    if (!m_outermost)
        return;
    if (CallObserver *o = m_session.callObserver()) {
        o->callStarted();
        if (o->waitsAside())
            m_aside = o;
    }
}

ObservedCall::~ObservedCall()
{
    --t_depth;
    if (m_outermost)
        if (CallObserver *o = m_session.callObserver())
            o->callEnded();
}

bool runningAside()
{
    return t_aside;
}

void runAside(Aside &a, CallObserver &observer, const QString &databasePath, const std::function<void()> &job)
{
    using Clock = std::chrono::steady_clock;
    const std::lock_guard use(a.use);
    const Clock::time_point began = Clock::now();
    {
        const std::lock_guard lock(a.mutex);
        if (!a.thread.joinable()) {
            a.stopping = false;
            a.thread = std::thread(asideLoop, std::ref(a));
        }
        a.error = nullptr;
        a.done.store(false);
        a.job.store(&job);
    }
    a.wake.notify_one();
    if (!spinFor(EndSpin, [&] { return a.done.load(); })) {
        std::unique_lock lock(a.mutex);
        int seconds = 0;
        std::optional<QString> server;
        while (!a.finished.wait_until(lock, began + std::chrono::seconds(seconds + 1), [&] { return a.done.load(); })) {
            seconds = int(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began).count());
            lock.unlock();
            if (!server)
                server = serverOf(databasePath);
            // The call goes on whatever the observer does; leaving now would free what it uses.
            try {
                observer.stillWaiting(seconds, *server);
            } catch (...) {
            }
            lock.lock();
        }
    }
    std::exception_ptr error;
    {
        const std::lock_guard lock(a.mutex);
        error = std::exchange(a.error, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace detail
} // namespace fb
