#pragma once

#include "fb/database.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Firebird {
class IService;
}

namespace fb {

// One attachment to the engine's service manager: the embedded engine's for a local file, the
// server's for host[/port]:path. Movable, not copyable; detaches in its destructor.
class Service
{
public:
    // Attaches within `session`, which outlives it. Throws Error (Kind::FileAccess for a
    // server that cannot be reached or a refused login).
    Service(Session &session, const ConnectParams &params);
    ~Service(); // never throws
    Service(Service &&other) noexcept;
    Service &operator=(Service &&other) noexcept;
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Starts an action described by a service parameter block (its first byte the action).
    // Throws Error.
    void start(const QByteArray &spb);
    // One round of questions: `send` items (a timeout, data for the service's input) and the
    // `receive` items wanted. Returns the engine's answer, at most `bufferSize` bytes. Throws
    // Error, among them the failure of a running action.
    QByteArray query(const QByteArray &send, const QByteArray &receive, unsigned bufferSize);
    // Ends the attachment; a running action is told that nobody listens any more. Never throws.
    void detach() noexcept;

    // "service_mgr", or "host:service_mgr" for a database on a server (DatabasePath).
    static QString managerName(const QString &database);
    // The file part of a database name, as the engine that serves it sees it.
    static QString fileOnEngine(const QString &database);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

// The pieces of a service parameter block.
namespace spb {
QByteArray tag(unsigned char tag);
QByteArray text(unsigned char tag, const QString &value); // UTF-8, two-byte length
QByteArray int32(unsigned char tag, quint32 value);
// Items of a query's answer: the length (2 bytes, little-endian) at `pos`.
quint16 length16(const QByteArray &buffer, qsizetype pos);
quint32 int32At(const QByteArray &buffer, qsizetype pos);
} // namespace spb

} // namespace fb
