#pragma once

// Stopping when the system asks, and leaving without the exit handlers of the libraries.
//
// On Windows (stopsignals_windows.cpp) the console's control events take the signals' place:
// Ctrl+C and Ctrl+Break stand for SIGINT, the console closed for SIGHUP, log-off and shutdown
// for SIGTERM, and stopFd() is a loopback socket.
//
// On POSIX (stopsignals_posix.cpp) "the system asks" means SIGTERM (log-out, shutdown, kill),
// SIGINT (Ctrl+C) and SIGHUP (the terminal went away). The handler only records the signal
// and wakes stopFd(); everything else happens on the main thread, where the program checks
// stopRequested() or watches stopFd(), or on the watchdog thread when the main thread does not
// come back in time.
//
// The database client puts its own handlers for SIGINT and SIGTERM in place on the first
// attachment; they would shut every attachment down while the program goes on as if nothing
// happened. reclaimStopSignals() takes the signals back and is called after each attachment.

#include <cstddef>
#include <exception>
#include <functional>

namespace platform {

// Installs the handlers. Call once, first thing in main, before any thread is started. A
// SIGHUP ignored from the start (nohup) stays ignored.
void installStopSignals();
// Asks for a stop as the signal `signal` would (for a stop that the window system rather than a
// signal brings); does nothing unless installed.
void requestStop(int signal);
// Whether the end of the user's session reaches a window program through the window system
// (Windows: the end-session messages, which Qt hands on as commitDataRequest) rather than as a
// stop signal.
bool sessionEndComesByWindowSystem();
// The stop number for the end of the user's session (SIGTERM's).
int sessionEndSignal();

// Whether installStopSignals() ran in this process.
bool ownsStopSignals();
// Puts our handlers back where a library replaced them; does nothing unless installed.
void reclaimStopSignals();

// The signal that asked the process to stop; 0 while none came.
int stopSignal();
inline bool stopRequested() { return stopSignal() != 0; }
// Forgets the stop asked so far, stopFd() drained: for a process that dealt with it and goes
// on (the next case of a test). A later signal is kept, and bounded, as the first was.
void forgetStopRequest();
// A descriptor that becomes readable when a stop is asked (for an event loop's notifier).
int stopFd();
// The exit status of a tool stopped by `signal`: 128 + its number (130 for SIGINT, 143 for
// SIGTERM, 129 for SIGHUP).
int exitCodeForSignal(int signal);

// Thrown at the checkpoints of long work (between lines of an import, between reports) once a
// stop was asked; whatever is pending is rolled back by the unwinding.
class Interrupted : public std::exception
{
public:
    const char *what() const noexcept override;
};
void throwIfStopRequested();

// The bound on the way out after a stop signal. If the process still lives `graceMs` after the
// signal, lastResort(signal) runs on the watchdog thread (it should let go of what the program
// holds, such as the database, without waiting for the main thread); the process then ends
// with exitCode(signal), at the latest `limitMs` after the signal whatever lastResort does.
struct StopWatchdog
{
    int graceMs = 2500;
    int limitMs = 4000;
    int (*exitCode)(int signal) = nullptr;
    void (*lastResort)(int signal) = nullptr;
};
void setStopWatchdog(const StopWatchdog &watchdog);

// Clean-up that must happen even when the program is stopped from inside a nested event loop
// and leaves without unwinding (a download's temporary files): registered for the object's
// lifetime, run by runStopCleanups() on the way out. Its destructor waits while the clean-ups
// run on another thread; declare it last in its owner, so that it goes first.
class StopCleanup
{
public:
    explicit StopCleanup(std::function<void()> cleanup);
    ~StopCleanup();
    StopCleanup(const StopCleanup &) = delete;
    StopCleanup &operator=(const StopCleanup &) = delete;

private:
    std::function<void()> m_cleanup;
    friend void runStopCleanups() noexcept;
};
// Runs the registered clean-ups, newest first, each once (on the main thread, or on the
// thread that ends the process).
void runStopCleanups() noexcept;

// Ends the process with `code` if it still lives `ms` from now (a bound on a clean-up that may
// hang in a library), as exitImmediately does.
void exitDeadline(int ms, int code);

// Ends the process now: the standard streams are flushed, then it leaves without exit handlers
// and static destructors (the database client's exit handler may wait for ever on an engine it
// already shut down). A second caller waits for the first. For the main thread's way out.
[[noreturn]] void exitNow(int code);

// Ends the process now without touching the standard streams, whose lock another thread may
// hold (a full pipe): for the watchdog and other threads that end the process. Never waits.
[[noreturn]] void exitImmediately(int code) noexcept;

// Writes `text` to the standard error descriptor without the C library's streams (no lock, no
// buffer): safe on any thread, and in a signal handler. Never throws.
void writeError(const char *text, std::size_t length) noexcept;

// Runs `handler` when the process leaves through exit() without going by exitNow(): a library
// giving up (the window system's connection broke) rather than the program ending. Called after
// the libraries are loaded, it runs before their exit handlers; `handler` should end with exitNow().
void onUnplannedExit(void (*handler)());

} // namespace platform
