// The POSIX side of stopsignals.h: a self-pipe and a semaphore woken by the signal handler.

#include "platform/stopsignals.h"
#include "platform/stopsignals_internal.h"

#include "platform/terminal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_signal{0};
std::atomic<bool> g_installed{false};
int g_pipe[2] = {-1, -1};
sem_t g_wake;


void (*g_unplannedExit)() = nullptr;

// Held while the clean-ups run: a clean-up whose object is being destroyed on another thread
// either ran before or is not run at all. Recursive, as a clean-up may end another one.

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

// Only async-signal-safe calls here: the first signal is kept, every one wakes both readers.
void onStopSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    // A prompt without echo must not leave the terminal that way, however the process ends.
    restoreTerminalFromSignal();
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1); // full pipe: already woken
    ::sem_post(&g_wake);
    errno = savedErrno;
}

void setHandler(int signal)
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

void sleepMs(int ms)
{
    if (ms <= 0)
        return;
    timespec left{ms / 1000, long(ms % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void runWatchdog()
{
    // The stop signals go to the other threads, where the main thread notices them.
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);

    int signal = 0;
    StopWatchdog watchdog;
    for (;;) {
        ::sem_wait(&g_wake); // EINTR, or a wake-up of a stop since forgotten: look again
        signal = g_signal.load();
        if (signal == 0)
            continue;
        watchdog = detail::currentStopWatchdog();
        if (watchdog.exitCode)
            break;
        // Nobody asked for a bound: the process handles the stop, or forgets it and goes on.
    }
    const int code = watchdog.exitCode(signal);
    sleepMs(watchdog.graceMs);
    if (watchdog.lastResort) {
        std::thread([watchdog, signal, code] {
            watchdog.lastResort(signal);
            exitImmediately(code);
        }).detach();
    }
    sleepMs(watchdog.limitMs - watchdog.graceMs);
    exitImmediately(code);
}

void atExit()
{
    if (g_unplannedExit)
        g_unplannedExit();
}

} // namespace

void installStopSignals()
{
    if (g_installed.exchange(true))
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
    ::sem_init(&g_wake, 0, 0);
    std::thread(runWatchdog).detach();
    for (int s : kSignals) {
        // Started by nohup: the terminal going away is meant not to end the process.
        struct sigaction inherited = {};
        ::sigaction(s, nullptr, &inherited);
        if (s == SIGHUP && !(inherited.sa_flags & SA_SIGINFO) && inherited.sa_handler == SIG_IGN)
            continue;
        setHandler(s);
    }
}

void requestStop(int signal)
{
    if (g_installed.load())
        onStopSignal(signal);
}

bool sessionEndComesByWindowSystem()
{
    return false;
}

int sessionEndSignal()
{
    return SIGTERM;
}

bool ownsStopSignals()
{
    return g_installed.load();
}

void reclaimStopSignals()
{
    if (!g_installed.load())
        return;
    for (int s : kSignals) {
        struct sigaction current = {};
        ::sigaction(s, nullptr, &current);
        if (current.sa_flags & SA_SIGINFO || (current.sa_handler != onStopSignal && current.sa_handler != SIG_IGN))
            setHandler(s);
    }
}

int stopSignal()
{
    return g_signal.load();
}

void forgetStopRequest()
{
    g_signal = 0;
    if (g_pipe[0] < 0)
        return;
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

int stopFd()
{
    return g_pipe[0];
}

void exitDeadline(int ms, int code)
{
    std::thread([ms, code] {
        sleepMs(ms);
        exitImmediately(code);
    }).detach();
}

namespace {

void flushStandardStreams()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

} // namespace

void exitNow(int code)
{
    static std::mutex once;
    once.lock(); // never released: a second caller waits here until the process is gone
    flushStandardStreams();
    ::_exit(code);
}

void exitImmediately(int code) noexcept
{
    ::_exit(code);
}

void writeError(const char *text, std::size_t length) noexcept
{
    while (length > 0) {
        const ssize_t n = ::write(2, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= std::size_t(n);
    }
}

void onUnplannedExit(void (*handler)())
{
    static std::once_flag registered;
    g_unplannedExit = handler;
    std::call_once(registered, [] { std::atexit(atExit); });
}

} // namespace platform
