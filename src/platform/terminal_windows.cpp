// The Windows side of terminal.h: the console's input mode, and reads that a stop wakes.

#include "platform/terminal.h"

#include "platform/terminal_internal.h"

#include "platform/stopsignals.h"
#include "platform/windows_internal.h"

#include <atomic>

#include <io.h>
#include <windows.h>

namespace platform {
namespace {

// What the control handler restores: written before g_echoHandle is set.
DWORD g_savedMode = 0;
std::atomic<HANDLE> g_echoHandle{nullptr};
// The thread blocked in readLine(), for the handler to cancel its read.
std::atomic<HANDLE> g_reader{nullptr};

HANDLE handleOf(int fd)
{
    const intptr_t h = ::_get_osfhandle(fd);
    return h == -1 ? nullptr : reinterpret_cast<HANDLE>(h);
}

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle && ::GetConsoleMode(handle, &mode) != 0;
}

} // namespace

bool isTerminal(int fd)
{
    // Not _isatty alone: it also says yes for the NUL device.
    return ::_isatty(fd) != 0 && isConsole(handleOf(fd));
}

EchoOff::EchoOff(int fd)
    : m_fd(fd)
{
    const HANDLE handle = handleOf(fd);
    DWORD saved = 0;
    if (!isTerminal(fd) || !::GetConsoleMode(handle, &saved))
        return;
    g_savedMode = saved;
    g_echoHandle.store(handle);
    // Line input stays on (the line is read at Enter) and so does processed input (Ctrl+C
    // still reaches the control handler).
    ::SetConsoleMode(handle, saved & ~DWORD(ENABLE_ECHO_INPUT));
    m_active = true;
}

EchoOff::~EchoOff()
{
    if (!m_active)
        return;
    if (const HANDLE handle = g_echoHandle.exchange(nullptr))
        ::SetConsoleMode(handle, g_savedMode);
}

void restoreTerminalFromSignal() noexcept
{
    if (const HANDLE handle = g_echoHandle.exchange(nullptr))
        ::SetConsoleMode(handle, g_savedMode);
}

void wakeConsoleReader() noexcept
{
    if (const HANDLE thread = g_reader.load())
        ::CancelSynchronousIo(thread);
}

bool readLine(int fd, std::string &line)
{
    line.clear();
    const HANDLE handle = handleOf(fd);
    if (!handle)
        return false;
    HANDLE self = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    struct Registration
    {
        HANDLE thread;
        explicit Registration(HANDLE t) : thread(t) { g_reader.store(t); }
        ~Registration()
        {
            g_reader.store(nullptr);
            if (thread)
                ::CloseHandle(thread);
        }
    } registration(self);

    const bool console = isConsole(handle);
    bool any = false;
    for (;;) {
        throwIfStopRequested();
        char c = 0;
        DWORD n = 0;
        const BOOL ok = ::ReadFile(handle, &c, 1, &n, nullptr);
        if (!ok || n == 0) {
            // Ctrl+C ends a console read with nothing, before the handler's thread may have
            // noted the stop: it is given a moment to do so.
            if (console || ::GetLastError() == ERROR_OPERATION_ABORTED)
                ::WaitForSingleObject(static_cast<HANDLE>(stopEventHandle()), 500);
            throwIfStopRequested();
            if (!ok && ::GetLastError() == ERROR_OPERATION_ABORTED)
                continue;
            return any;
        }
        any = true;
        if (detail::takeLineByte(line, c))
            return true;
    }
}

} // namespace platform
