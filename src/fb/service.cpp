#include "fb/service.h"

#include "fb/engine.h"
#include "fb/handles.h"
#include "fb/serverwatch.h"
#include "fb/session.h"
#include "platform/stopsignals.h"

#include <ibase.h>

using namespace Firebird;

namespace fb {

struct Service::Handle
{
    explicit Handle(Session &owner)
        : session(owner)
    {
    }

    Session &session;
    detail::Owned<IService> service;
    // On a server: where it answered, for the watch of servers that stop answering.
    QString server;
    QString address;
    QString port;

    // Runs a call over the service connection; one the watch ended is told as such.
    template <typename Work>
    void watched(Work work)
    {
        const detail::CallWatch watch(session.watch(), this, server, address, port);
        try {
            work();
        } catch (const Error &e) {
            detail::throwIfClosedByWatch(session.watch(), this, server, e);
            throw;
        }
    }
};

namespace spb {

QByteArray tag(unsigned char tag)
{
    return QByteArray(1, char(tag));
}

QByteArray text(unsigned char tag, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray out;
    out.append(char(tag));
    out.append(char(bytes.size() & 0xFF));
    out.append(char((bytes.size() >> 8) & 0xFF));
    out.append(bytes);
    return out;
}

QByteArray int32(unsigned char tag, quint32 value)
{
    QByteArray out;
    out.append(char(tag));
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
    return out;
}

quint16 length16(const QByteArray &buffer, qsizetype pos)
{
    if (pos + 2 > buffer.size())
        return 0;
    return quint16(quint8(buffer.at(pos)) | (quint8(buffer.at(pos + 1)) << 8));
}

quint32 int32At(const QByteArray &buffer, qsizetype pos)
{
    if (pos + 4 > buffer.size())
        return 0;
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(buffer.at(pos + i));
    return v;
}

} // namespace spb

QString Service::managerName(const QString &database)
{
    return parseDatabasePath(database).serviceManager();
}

QString Service::fileOnEngine(const QString &database)
{
    return parseDatabasePath(database).file;
}

Service::Service(Session &session, const ConnectParams &params)
    : m_handle(std::make_unique<Handle>(session))
{
    const QByteArray attach = detail::call([&](ThrowStatusWrapper *st) {
        const detail::Disposable<IXpbBuilder> b(detail::util()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
        if (!params.user.isEmpty())
            b->insertString(st, isc_spb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            b->insertString(st, isc_spb_password, params.password.toUtf8().constData());
        b->insertTag(st, isc_spb_utf8_filename);
        // A server that does not take the connection is told within seconds.
        if (isRemote(params.database))
            b->insertInt(st, isc_spb_connect_timeout, Database::ConnectTimeoutSeconds);
        return QByteArray(reinterpret_cast<const char *>(b->getBuffer(st)), int(b->getBufferLength(st)));
    });
    const QByteArray name = managerName(params.database).toUtf8();
    Handle &h = *m_handle;
    h.server = serverOf(params.database);
    detail::askBeforeAttach(session.watch(), h.server, h.address, h.port);
    h.watched([&] {
        h.service.reset(detail::call(
            [&](ThrowStatusWrapper *st) {
                return session.provider()->attachServiceManager(
                    st, name.constData(), unsigned(attach.size()), reinterpret_cast<const unsigned char *>(attach.constData()));
            },
            params.database));
    });
    detail::keepStopSignals();
}

Service::~Service()
{
    detach();
}

Service::Service(Service &&other) noexcept = default;

Service &Service::operator=(Service &&other) noexcept
{
    if (this != &other) {
        detach();
        m_handle = std::move(other.m_handle);
    }
    return *this;
}

void Service::start(const QByteArray &spbBytes)
{
    if (!m_handle || !m_handle->service)
        throw Error(QStringLiteral("サービスへの接続は閉じられています。"));
    m_handle->watched([&] {
        detail::call([&](ThrowStatusWrapper *st) {
            m_handle->service->start(st, unsigned(spbBytes.size()),
                                     reinterpret_cast<const unsigned char *>(spbBytes.constData()));
        });
    });
}

QByteArray Service::query(const QByteArray &send, const QByteArray &receive, unsigned bufferSize)
{
    if (!m_handle || !m_handle->service)
        throw Error(QStringLiteral("サービスへの接続は閉じられています。"));
    QByteArray buffer(int(bufferSize), '\0');
    m_handle->watched([&] {
        detail::call([&](ThrowStatusWrapper *st) {
            m_handle->service->query(st, unsigned(send.size()), reinterpret_cast<const unsigned char *>(send.constData()),
                                     unsigned(receive.size()), reinterpret_cast<const unsigned char *>(receive.constData()),
                                     bufferSize, reinterpret_cast<unsigned char *>(buffer.data()));
        });
    });
    return buffer;
}

namespace {

// Reads what the running action still says, ends its input, and returns once the service
// reports it is no longer running (or cannot be asked any more). Detaching while the action
// runs leaves the engine's service thread at work on what the detach and a later engine
// shutdown free under it.
void waitUntilStopped(const Session &session, IService *service)
{
    QByteArray receive;
    receive.append(char(isc_info_svc_running));
    receive.append(char(isc_info_svc_stdin));
    receive.append(char(isc_info_svc_to_eof));
    quint32 wantsInput = 0;
    QByteArray answer(65535, '\0');
    for (;;) {
        QByteArray send = spb::int32(isc_info_svc_timeout, 1);
        send.insert(1, char(4));
        send.insert(2, char(0));
        if (wantsInput > 0) {
            // Input it waits for ends here: an empty line.
            send.append(char(isc_info_svc_line));
            send.append(char(0));
            send.append(char(0));
        }
        send.append(char(isc_info_end));
        try {
            detail::call([&](ThrowStatusWrapper *st) {
                service->query(st, unsigned(send.size()), reinterpret_cast<const unsigned char *>(send.constData()),
                               unsigned(receive.size()), reinterpret_cast<const unsigned char *>(receive.constData()),
                               unsigned(answer.size()), reinterpret_cast<unsigned char *>(answer.data()));
            });
        } catch (...) {
            return; // the connection is gone: nothing runs on it any more
        }
        bool running = false;
        bool more = false;
        wantsInput = 0;
        for (qsizetype p = 0; p < answer.size();) {
            const auto item = quint8(answer.at(p++));
            if (item == isc_info_end)
                break;
            if (item == isc_info_svc_running) {
                running = spb::int32At(answer, p) != 0;
                p += 4;
            } else if (item == isc_info_svc_stdin) {
                wantsInput = spb::int32At(answer, p);
                p += 4;
            } else if (item == isc_info_svc_to_eof) {
                const quint16 n = spb::length16(answer, p);
                p += 2 + n;
                more = more || n > 0;
            } else if (item == isc_info_truncated || item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
                more = true;
            } else {
                break; // not one we asked for: nothing after it can be read safely
            }
        }
        if (!running && !more)
            return;
        // Stopped meanwhile: the process's end ends the action; an engine shutting down
        // reports its services as running to the end.
        if (platform::stopRequested() || session.ended())
            return;
    }
}

} // namespace

void Service::detach() noexcept
{
    if (!m_handle || !m_handle->service)
        return;
    // The detach talks to the server too.
    const detail::CallWatch watch(m_handle->session.watch(), m_handle.get(), m_handle->server, m_handle->address,
                                  m_handle->port);
    // A process being stopped leaves at once; its end ends the action too.
    if (!platform::stopRequested())
        waitUntilStopped(m_handle->session, m_handle->service.get());
    detail::endOrRelease(m_handle->service.release(), [](IService *s, ThrowStatusWrapper *st) { s->detach(st); });
}

} // namespace fb
