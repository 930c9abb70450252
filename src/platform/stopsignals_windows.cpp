// The Windows side of stopsignals.h: the console's control handler, which Windows runs on a
// thread of its own, in place of the signal handler.
//
// Ctrl+C and Ctrl+Break ask as SIGINT does (exit status 130), the console being closed as SIGHUP
// (129), log-off and shutdown as SIGTERM (143). For the last three Windows ends the process
// as soon as the handler returns, so the handler waits there until the main thread or the
// watchdog has ended it; Windows' own bound (about five seconds for a closed console) is above
// the watchdog's limit.

#include "platform/stopsignals.h"
#include "platform/stopsignals_internal.h"

#include "platform/terminal.h"
#include "platform/windows_internal.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace platform {
namespace {

// The numbers the stop is told by: those of the POSIX signals the events stand for.
constexpr int kInterrupt = 2;  // SIGINT
constexpr int kHangUp = 1;     // SIGHUP
constexpr int kTerminate = 15; // SIGTERM

std::atomic<int> g_signal{0};
std::atomic<bool> g_installed{false};
HANDLE g_wake = nullptr;     // the watchdog's
HANDLE g_stopEvent = nullptr; // set once a stop is asked, for the console reads
SOCKET g_readEnd = INVALID_SOCKET;
SOCKET g_writeEnd = INVALID_SOCKET;


void (*g_unplannedExit)() = nullptr;


// A connected pair of loopback sockets: an event loop watches the read end with a socket
// notifier, as it watches the self-pipe on POSIX.
void makeWakeSockets()
{
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return;
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::listen(listener, 1) == 0
        && ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        g_writeEnd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (g_writeEnd != INVALID_SOCKET
            && ::connect(g_writeEnd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            g_readEnd = ::accept(listener, nullptr, nullptr);
        if (g_readEnd == INVALID_SOCKET && g_writeEnd != INVALID_SOCKET) {
            ::closesocket(g_writeEnd);
            g_writeEnd = INVALID_SOCKET;
        }
    }
    ::closesocket(listener);
    if (g_readEnd != INVALID_SOCKET) {
        u_long nonBlocking = 1;
        ::ioctlsocket(g_readEnd, FIONBIO, &nonBlocking);
        ::ioctlsocket(g_writeEnd, FIONBIO, &nonBlocking);
    }
}

void noteStop(int signal)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    restoreTerminalFromSignal();
    wakeConsoleReader();
    ::SetEvent(g_stopEvent);
    if (g_writeEnd != INVALID_SOCKET) {
        const char byte = 1;
        ::send(g_writeEnd, &byte, 1, 0); // would block: already woken
    }
    ::SetEvent(g_wake);
}

BOOL WINAPI onControlEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        noteStop(kInterrupt);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        noteStop(type == CTRL_CLOSE_EVENT ? kHangUp : kTerminate);
        // Returning would end the process at once: the main thread or the watchdog ends it.
        ::Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

void runWatchdog()
{
    while (g_signal.load() == 0)
        ::WaitForSingleObject(g_wake, INFINITE);
    const int signal = g_signal.load();
    const StopWatchdog watchdog = detail::currentStopWatchdog();
    if (!watchdog.exitCode)
        return;
    const int code = watchdog.exitCode(signal);
    if (watchdog.graceMs > 0)
        ::Sleep(DWORD(watchdog.graceMs));
    if (watchdog.lastResort) {
        std::thread([watchdog, signal, code] {
            watchdog.lastResort(signal);
            exitImmediately(code);
        }).detach();
    }
    if (watchdog.limitMs > watchdog.graceMs)
        ::Sleep(DWORD(watchdog.limitMs - watchdog.graceMs));
    exitImmediately(code);
}

void atExit()
{
    if (g_unplannedExit)
        g_unplannedExit();
}

} // namespace

void *stopEventHandle()
{
    return g_stopEvent;
}

void installStopSignals()
{
    if (g_installed.exchange(true))
        return;
    g_wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    makeWakeSockets();
    std::thread(runWatchdog).detach();
    // A program started with Ctrl+C turned off (a new process group) keeps it off: the flag
    // is not touched here.
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

bool sessionEndComesByWindowSystem()
{
    return true;
}

int sessionEndSignal()
{
    return kTerminate;
}

bool ownsStopSignals()
{
    return g_installed.load();
}

void reclaimStopSignals()
{
    if (!g_installed.load())
        return;
    // The handler added last is asked first: ours goes to the front again.
    ::SetConsoleCtrlHandler(onControlEvent, FALSE);
    ::SetConsoleCtrlHandler(onControlEvent, TRUE);
}

int stopSignal()
{
    return g_signal.load();
}

void forgetStopRequest()
{
    g_signal = 0;
    if (g_stopEvent)
        ::ResetEvent(g_stopEvent);
    if (g_readEnd == INVALID_SOCKET)
        return;
    char bytes[64];
    while (::recv(g_readEnd, bytes, sizeof bytes, 0) > 0) {
    }
}

int stopFd()
{
    return g_readEnd == INVALID_SOCKET ? -1 : int(g_readEnd);
}

void exitDeadline(int ms, int code)
{
    std::thread([ms, code] {
        if (ms > 0)
            ::Sleep(DWORD(ms));
        exitImmediately(code);
    }).detach();
}

void requestStop(int signal)
{
    if (g_installed.load())
        noteStop(signal);
}

void exitNow(int code)
{
    static std::mutex once;
    once.lock(); // never released: a second caller waits here until the process is gone
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    exitImmediately(code);
}

void exitImmediately(int code) noexcept
{
    restoreConsoleCodePage();
    // Not ExitProcess: that would run the libraries' detach routines, and the database
    // client's may wait for ever on a connection it already gave up.
    ::TerminateProcess(::GetCurrentProcess(), UINT(code));
    for (;;)
        ::Sleep(INFINITE);
}

void writeError(const char *text, std::size_t length) noexcept
{
    const HANDLE handle = ::GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    while (length > 0) {
        DWORD written = 0;
        if (!::WriteFile(handle, text, DWORD(length), &written, nullptr) || written == 0)
            return;
        text += written;
        length -= written;
    }
}

void onUnplannedExit(void (*handler)())
{
    static std::once_flag registered;
    g_unplannedExit = handler;
    std::call_once(registered, [] { std::atexit(atExit); });
}

} // namespace platform
