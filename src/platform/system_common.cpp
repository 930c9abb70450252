// The part of system.h that is the same on every system, over the calls of system_internal.h.

#include "platform/system_internal.h"

namespace platform {

TcpAnswer askTcpServer(const QString &host, const QString &service, const QByteArray &request, int timeoutMs,
                       QString *address)
{
    // Without usable sockets, the answer is Refused rather than Unresolved.
    if (!detail::startSockets())
        return TcpAnswer::Refused;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), service.toUtf8().constData(), &hints, &found) != 0 || !found)
        return TcpAnswer::Unresolved;
    // One deadline for all addresses, set after the name lookup, so the lookup's time is not
    // bounded by timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    TcpAnswer answer = TcpAnswer::Refused;
    // Addresses are tried in the resolver's order; a Refused one moves on to the next, so the
    // result is Refused only when every address refused.
    for (const addrinfo *ai = found; ai; ai = ai->ai_next) {
        answer = detail::askAddress(*ai, request, deadline);
        if (answer == TcpAnswer::Answered) {
            if (address) {
                char name[NI_MAXHOST];
                // The numeric form of the answering address; if getnameinfo fails, `address` is
                // left as it was.
                if (::getnameinfo(ai->ai_addr, socklen_t(ai->ai_addrlen), name, sizeof name, nullptr, 0, NI_NUMERICHOST) == 0)
                    *address = QString::fromLatin1(name);
            }
            break;
        }
        if (answer == TcpAnswer::Silent)
            break; // the time is spent
    }
    ::freeaddrinfo(found);
    return answer;
}

} // namespace platform
