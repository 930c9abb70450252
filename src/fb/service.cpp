#include "fb/service.h"

#include "fb/engine.h"
#include "fb/handles.h"
#include "fb/serverwatch.h"
#include "platform/system.h"

#include <ibase.h>

#include <algorithm>

using namespace Firebird;

namespace fb {

struct Service::Handle
{
    detail::Owned<IService> service;
    // On a server: where it answered, and the socket of the connection, which the watch of
    // servers that stop answering shuts down (the engine cancels no service call).
    QString server;
    QString address;
    QString port;
    std::intptr_t socket = -1;

    // Runs a call over the service connection; one the watch ended is told as such.
    template <typename Work>
    void watched(Work work)
    {
        const detail::CallWatch watch(this, socket, address, port);
        try {
            work();
        } catch (const Error &e) {
            detail::throwIfClosedByWatch(this, server, e);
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
    // host:path or host/port:path; a single drive letter is not a host.
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    if (colon > 1 && !database.startsWith(QLatin1Char('/')))
        return database.left(colon) + QStringLiteral(":service_mgr");
    return QStringLiteral("service_mgr");
}

QString Service::fileOnEngine(const QString &database)
{
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    if (colon > 1 && !database.startsWith(QLatin1Char('/')))
        return database.mid(colon + 1);
    return database;
}

Service::Service(const ConnectParams &params)
    : m_handle(std::make_unique<Handle>())
{
    const QByteArray attach = detail::call([&](ThrowStatusWrapper *st) {
        const detail::Disposable<IXpbBuilder> b(detail::util()->getXpbBuilder(st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
        if (!params.user.isEmpty())
            b->insertString(st, isc_spb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            b->insertString(st, isc_spb_password, params.password.toUtf8().constData());
        b->insertTag(st, isc_spb_utf8_filename);
        return QByteArray(reinterpret_cast<const char *>(b->getBuffer(st)), int(b->getBufferLength(st)));
    });
    const QByteArray name = managerName(params.database).toUtf8();
    Handle &h = *m_handle;
    h.server = serverOf(params.database);
    detail::askBeforeAttach(h.server, h.address, h.port);
    const std::vector<std::intptr_t> before =
        h.address.isEmpty() ? std::vector<std::intptr_t>{} : platform::connectedSockets(h.address, h.port);
    h.service.reset(detail::call(
        [&](ThrowStatusWrapper *st) {
            return detail::master()->getDispatcher()->attachServiceManager(
                st, name.constData(), unsigned(attach.size()), reinterpret_cast<const unsigned char *>(attach.constData()));
        },
        params.database));
    if (!h.address.isEmpty()) {
        // The one new connection to the server is the service's; with none or several found
        // (another thread attaching meanwhile) its calls go unwatched.
        std::vector<std::intptr_t> opened;
        for (const std::intptr_t s : platform::connectedSockets(h.address, h.port))
            if (std::find(before.begin(), before.end(), s) == before.end())
                opened.push_back(s);
        if (opened.size() == 1)
            h.socket = opened.front();
    }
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

void Service::detach() noexcept
{
    if (!m_handle || !m_handle->service)
        return;
    // The detach talks to the server too.
    const detail::CallWatch watch(m_handle.get(), m_handle->socket, m_handle->address, m_handle->port);
    detail::endOrRelease(m_handle->service.release(), [](IService *s, ThrowStatusWrapper *st) { s->detach(st); });
}

} // namespace fb
