// The stop handling that is the same on every system: the clean-up register, the watchdog's
// setting, the exit status of a signal.

#include "platform/stopsignals.h"
#include "platform/stopsignals_internal.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex g_watchdogMutex;
StopWatchdog g_watchdog;

// Recursive because a clean-up runs with this lock held and may destroy another StopCleanup, whose
// destructor takes the lock again on the same thread.
std::recursive_mutex g_cleanupMutex;
std::vector<StopCleanup *> g_cleanups;

} // namespace

StopWatchdog detail::currentStopWatchdog()
{
    const std::lock_guard lock(g_watchdogMutex);
    return g_watchdog;
}

int exitCodeForSignal(int signal)
{
    return 128 + signal;
}

const char *Interrupted::what() const noexcept
{
    return "中断しました";
}

void throwIfStopRequested()
{
    if (stopRequested())
        throw Interrupted();
}

void setStopWatchdog(const StopWatchdog &watchdog)
{
    const std::lock_guard lock(g_watchdogMutex);
    g_watchdog = watchdog;
}

StopCleanup::StopCleanup(std::function<void()> cleanup)
    : m_cleanup(std::move(cleanup))
{
    const std::lock_guard lock(g_cleanupMutex);
    g_cleanups.push_back(this);
}

StopCleanup::~StopCleanup()
{
    // While runStopCleanups holds the lock on another thread, this waits; once erased, the
    // clean-up can no longer be run for a destroyed object.
    const std::lock_guard lock(g_cleanupMutex);
    std::erase(g_cleanups, this);
}

void runStopCleanups() noexcept
{
    const std::lock_guard lock(g_cleanupMutex);
    while (!g_cleanups.empty()) {
        // Popped before the call, so each clean-up runs once even if it ends its own or another
        // StopCleanup; exceptions are swallowed to keep the noexcept promise.
        StopCleanup *cleanup = g_cleanups.back();
        g_cleanups.pop_back();
        try {
            cleanup->m_cleanup();
        } catch (...) {
        }
    }
}

} // namespace platform
