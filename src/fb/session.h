#pragma once

#include <QString>

namespace fb {

// What runs, on the watch's thread, when the server of a running service call (backup,
// restore, check) stops answering; `message` is what the user reads, naming the server. The
// engine cannot cancel a service call and its connection belongs to the client library, so
// the handler is to end the process. Without one the call waits.
using ServiceGiveUp = void (*)(const QString &message);
void setServiceGiveUp(ServiceGiveUp handler);

// The program's use of the database engine, from the first call to the end. main() of the
// program and of the tool makes one before anything touches the engine and ends it on the way
// out, after the owners of the attachments and services have let them go (a service once it
// reported its action finished): the server watch stops (its thread joined), and the engine is
// closed for the rest of the process. The process then leaves by platform::exitNow, which lets
// go of the engine's files; the engine's own shutdown is not called (see fb::closeEngine).
class Session
{
public:
    Session();
    // Ends the session unless end() ran.
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Never throws; a second call does nothing more.
    void end() noexcept;

private:
    bool m_ended = false;
};

} // namespace fb
