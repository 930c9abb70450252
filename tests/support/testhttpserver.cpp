#include "testhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace testsupport {

TestHttpServer::TestHttpServer()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the test server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString TestHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestHttpServer::add(const QByteArray &path, const QByteArray &body, int status, Behaviour behaviour)
{
    m_entries.insert(path, {body, status, behaviour});
}

QList<QByteArray> TestHttpServer::paths() const
{
    QList<QByteArray> result;
    for (const Request &r : m_requests)
        result << r.path;
    return result;
}

void TestHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    const QList<QByteArray> lines = head.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request{first.value(1), {}};
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "user-agent")
            request.userAgent = line.mid(colon + 1).trimmed();
    }
    m_requests << request;

    Entry entry{"not found", 404, m_default};
    if (const auto found = m_entries.constFind(request.path); found != m_entries.constEnd())
        entry = *found;
    if (entry.behaviour == Behaviour::Silent)
        return;
    QByteArray reply;
    if (entry.behaviour == Behaviour::Redirect) {
        reply = "HTTP/1.1 302 Found\r\nLocation: " + entry.body + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else {
        const QByteArray reason = entry.status == 200 ? "OK" : "Error";
        reply = "HTTP/1.1 " + QByteArray::number(entry.status) + ' ' + reason
            + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(entry.body.size())
            + "\r\nConnection: close\r\n\r\n";
        reply += entry.behaviour == Behaviour::Cut ? entry.body.left(entry.body.size() / 2) : entry.body;
    }
    socket->write(reply);
    if (entry.behaviour == Behaviour::Cut) {
        socket->flush();
        socket->abort();
        return;
    }
    socket->disconnectFromHost();
}

} // namespace testsupport
