#include "fb/callobserver.h"

#include "fb/database.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace fb {
namespace {

std::atomic<CallObserver *> g_observer{nullptr};
thread_local int t_depth = 0;

// The thread that runs calls aside, one at a time, and the call it runs.
struct Aside
{
    std::mutex use; // one call aside at a time, whichever thread asks
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    const std::function<void()> *job = nullptr;
    bool done = false;
    bool stopping = false;
    std::exception_ptr error;
    std::thread thread;
};

Aside &aside()
{
    // Never destroyed: a process that ends without stopAside() must not meet a joinable thread
    // among the static destructors.
    static Aside *a = new Aside;
    return *a;
}

void asideLoop()
{
    // Everything this thread runs is nested in a call marked on the thread that waits for it.
    t_depth = 1;
    Aside &a = aside();
    std::unique_lock lock(a.mutex);
    for (;;) {
        a.wake.wait(lock, [&] { return a.job || a.stopping; });
        if (!a.job)
            return;
        const std::function<void()> *job = a.job;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        a.job = nullptr;
        a.error = error;
        a.done = true;
        a.finished.notify_all();
    }
}

} // namespace

void setCallObserver(CallObserver *observer)
{
    g_observer.store(observer);
}

namespace detail {

ObservedCall::ObservedCall()
    : m_outermost(t_depth++ == 0)
{
    if (!m_outermost)
        return;
    if (CallObserver *o = g_observer.load()) {
        o->callStarted();
        if (o->waitsAside())
            m_aside = o;
    }
}

ObservedCall::~ObservedCall()
{
    --t_depth;
    if (m_outermost)
        if (CallObserver *o = g_observer.load())
            o->callEnded();
}

void runAside(CallObserver &observer, const QString &databasePath, const std::function<void()> &job)
{
    using Clock = std::chrono::steady_clock;
    Aside &a = aside();
    const std::lock_guard use(a.use);
    std::unique_lock lock(a.mutex);
    if (!a.thread.joinable()) {
        a.stopping = false;
        a.thread = std::thread(asideLoop);
    }
    a.job = &job;
    a.done = false;
    a.error = nullptr;
    a.wake.notify_all();
    const Clock::time_point began = Clock::now();
    int seconds = 0;
    std::optional<QString> server;
    while (!a.finished.wait_until(lock, began + std::chrono::seconds(seconds + 1), [&] { return a.done; })) {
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
    const std::exception_ptr error = std::exchange(a.error, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void stopAside() noexcept
{
    Aside &a = aside();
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

} // namespace detail
} // namespace fb
