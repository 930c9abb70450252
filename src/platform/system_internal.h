#pragma once

// What the socket code of each system shares with the part common to both.

#include "platform/system.h"

#include <QByteArray>

#include <chrono>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

namespace platform::detail {

// Makes the system's sockets usable (Winsock); false when they cannot be.
bool startSockets();

// Connects to one address of askTcpServer's host, sends `request` and waits for a reply, all
// before `deadline`.
TcpAnswer askAddress(const addrinfo &ai, const QByteArray &request, std::chrono::steady_clock::time_point deadline);

} // namespace platform::detail
