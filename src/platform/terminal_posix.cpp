// The POSIX side of terminal.h.

#include "platform/terminal.h"

#include "platform/terminal_internal.h"

#include "platform/stopsignals.h"

#include <atomic>
#include <cerrno>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// What the handler restores: written before g_echoFd is set, cleared after it is reset.
termios g_saved{};
// Set to -1 when no echo is off. Both the destructor and restoreTerminalFromSignal() take the
// descriptor with exchange(-1), so only whichever runs first puts the saved settings back.
std::atomic<int> g_echoFd{-1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

} // namespace

bool isTerminal(int fd)
{
    return ::isatty(fd) != 0;
}

EchoOff::EchoOff(int fd)
    : m_fd(fd)
{
    termios saved{};
    if (!isTerminal(fd) || ::tcgetattr(fd, &saved) != 0)
        return;
    // g_saved is filled before g_echoFd is stored, so a handler that sees the descriptor always
    // finds complete settings to restore.
    g_saved = saved;
    g_echoFd.store(fd);
    termios quiet = saved;
    // Only ECHO is cleared, so canonical input and signal keys stay on. TCSAFLUSH also drops
    // anything typed but not yet read.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    m_active = true;
}

EchoOff::~EchoOff()
{
    if (!m_active)
        return;
    const int fd = g_echoFd.exchange(-1);
    if (fd >= 0)
        ::tcsetattr(fd, TCSANOW, &g_saved);
}

void restoreTerminalFromSignal() noexcept
{
    const int fd = g_echoFd.exchange(-1);
    if (fd >= 0)
        ::tcsetattr(fd, TCSANOW, &g_saved); // async-signal-safe
}

bool readLine(int fd, std::string &line)
{
    line.clear();
    bool any = false;
    for (;;) {
        throwIfStopRequested();
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd(), POLLIN, 0}};
        // The stop descriptor is polled with the input so that a stop wakes the wait. When
        // stopFd() is negative, only the input is polled. A timeout of -1 waits without limit.
        const int ready = ::poll(fds, stopFd() >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return any;
        }
        throwIfStopRequested();
        // POLLHUP and POLLERR also go on to read(), which then reports the end or the error.
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // On end of input or error, a partly typed line still counts: it returns true with what
        // was read.
        if (n <= 0)
            return any;
        any = true;
        if (detail::takeLineByte(line, c))
            return true;
    }
}

} // namespace platform
