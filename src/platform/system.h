#pragma once

// The operating system calls of the program, behind one small interface. The POSIX
// implementation is system_posix.cpp; README.md lists what a Windows one has to do.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace platform {

// A short text naming the user running the program (the numeric user id on POSIX), for
// folders that must not be shared between users.
QString userKey();

// Makes `path` (and its parents) and lets only the running user into it. False when the folder
// cannot be made or made private, or belongs to another user (or is a link).
bool makePrivateFolder(const QString &path);

// Makes the C library's character type UTF-8 when the process runs under the plain "C" locale,
// where a Japanese file name handed to a C function would not survive.
void useUtf8CharacterType();

// Makes the console show the UTF-8 the tool writes (Windows: its output code page, put back
// when the process ends through exitNow or exitImmediately).
void prepareConsoleOutput();

// Gives the embedded database engine a lock folder of the user's own before it first loads,
// unless FIREBIRD_LOCK already names one: the engine's default is shared by every user. One in
// the temporary folder that another user made is refused for one in the user's home.
void prepareDatabaseLockFolder();

// Gives Qt a private runtime folder when the session has none, so that a program run from a
// script or a service does not warn about picking one itself.
void prepareRuntimeFolder();

// Whether an error code of the operating system (errno on POSIX) means that another program
// holds the file locked.
bool isFileInUseError(std::intptr_t code);

// The most memory the process has held so far, in kilobytes; -1 when the system does not tell.
long peakMemoryKilobytes();

// Lets the C library keep freed blocks of up to a few dozen megabytes for the next request
// instead of giving them back to the system at once: every PDF file copies the same large font
// tables again, and fresh pages from the system cost more than the copy.
void keepLargeFreedBlocks();

// What a server said to a request on a new TCP connection.
enum class TcpAnswer {
    Answered,   // it sent something back: a program is at work there
    Refused,    // nothing listens on the port (or the host said it is unreachable)
    Silent,     // no answer within the time, or the connection closed without one: host gone,
                // network cut, server hung, or only a relay in front of a server that is gone
    Unresolved, // the host name has no address
};

// Connects to `host` (a name or an address) at `service` (a port number or a service name),
// sends `request` and waits for the first answer, all within about timeoutMs (the name lookup
// excepted: give an address where that must be bounded too). On success `address`, when
// given, receives the numeric address that answered. Safe on any thread; never throws.
TcpAnswer askTcpServer(const QString &host, const QString &service, const QByteArray &request, int timeoutMs,
                       QString *address = nullptr);

} // namespace platform
