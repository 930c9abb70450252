#pragma once

// The operating system calls of the program, behind one small interface. The POSIX
// implementation is system_posix.cpp; README.md lists what a Windows one has to do.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform {

// A short text naming the user running the program (the numeric user id on POSIX), for
// folders that must not be shared between users.
QString userKey();

// Makes `path` (and its parents) and lets only the running user into it. False when the folder
// cannot be made or cannot be made private.
bool makePrivateFolder(const QString &path);

// Makes the C library's character type UTF-8 when the process runs under the plain "C" locale,
// where a Japanese file name handed to a C function would not survive.
void useUtf8CharacterType();

// Gives the embedded database engine a lock folder of the user's own before it first loads,
// unless FIREBIRD_LOCK already names one: the engine's default is shared by every user.
void prepareDatabaseLockFolder();

// Gives Qt a private runtime folder when the session has none, so that a program run from a
// script or a service does not warn about picking one itself.
void prepareRuntimeFolder();

// Whether an operating system error the database engine reports (the kind of its status
// vector entry, e.g. isc_arg_unix, and the code) means another program holds the file locked.
bool isFileInUseError(std::intptr_t kind, std::intptr_t code);

// The most memory the process has held so far, in kilobytes; -1 when the system does not tell.
long peakMemoryKilobytes();

// What a server said to a request on a new TCP connection.
enum class TcpAnswer {
    Answered,   // it sent something back or closed the connection in order: a program is at work there
    Refused,    // nothing listens on the port (or the host said it is unreachable)
    Silent,     // no connection or no answer within the time: host gone, network cut, server hung
    Unresolved, // the host name has no address
};

// Connects to `host` (a name or an address) at `service` (a port number or a service name),
// sends `request` and waits for the first answer, all within about timeoutMs (the name lookup
// excepted: give an address where that must be bounded too). On success `address`, when
// given, receives the numeric address that answered. Safe on any thread; never throws.
TcpAnswer askTcpServer(const QString &host, const QString &service, const QByteArray &request, int timeoutMs,
                       QString *address = nullptr);

// The sockets of this process connected to `address` (numeric, as askTcpServer gives it) at
// `service` (a port number), as descriptors. For finding the connection a library opened.
std::vector<std::intptr_t> connectedSockets(const QString &address, const QString &service);

// Ends the traffic of a connected socket both ways, so that whoever waits on it is woken with
// an error; the descriptor itself stays with its owner. Safe on any thread; never throws.
void shutDownSocket(std::intptr_t socket);

} // namespace platform
