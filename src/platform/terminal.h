#pragma once

// The terminal of the tool: whether a descriptor is one, and lines typed without echo.
//
// A stop signal (Ctrl+C at a prompt) must not leave the terminal without echo: the echo is
// restored by the signal handler itself (stopsignals), and the prompt's read wakes up and
// throws Interrupted.

#include <string>

namespace platform {

bool isTerminal(int fd);

// Turns the echo of `fd` off while it lives, when `fd` is a terminal; the settings before are
// put back by the destructor, and by the stop-signal handler if a signal comes first.
class EchoOff
{
public:
    explicit EchoOff(int fd);
    ~EchoOff();
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

    bool active() const { return m_active; }

private:
    int m_fd;
    bool m_active = false;
};

// Reads one line from `fd` (without its line end), a byte at a time so that nothing after it
// is taken from the descriptor. Returns false at the end of input with nothing read. Throws
// Interrupted when a stop signal comes while it waits.
bool readLine(int fd, std::string &line);

// For the stop-signal handler: puts back the settings an EchoOff changed. Async-signal-safe.
void restoreTerminalFromSignal() noexcept;

} // namespace platform
