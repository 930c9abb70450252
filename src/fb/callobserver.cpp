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
thread_local bool t_aside = false;

// The thread that runs calls aside, one at a time, and the call it runs. A list is read one
// call per row: waking a sleeping thread for each would cost more than the call, so each side
// first looks for the other's answer a short while before it sleeps.
struct Aside
{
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
    t_aside = true;
    Aside &a = aside();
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

bool runningAside()
{
    return t_aside;
}

void runAside(CallObserver &observer, const QString &databasePath, const std::function<void()> &job)
{
    using Clock = std::chrono::steady_clock;
    Aside &a = aside();
    const std::lock_guard use(a.use);
    const Clock::time_point began = Clock::now();
    {
        const std::lock_guard lock(a.mutex);
        if (!a.thread.joinable()) {
            a.stopping = false;
            a.thread = std::thread(asideLoop);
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
