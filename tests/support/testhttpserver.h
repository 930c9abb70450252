#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace testsupport {

// A small HTTP server on 127.0.0.1 for the update tests: it answers GET requests from a table
// of paths and notes every request it got.
class TestHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray path;
        QByteArray userAgent;
    };

    enum class Behaviour {
        Answer,  // the body with its status
        Cut,     // announces the full length, sends half, closes
        Silent,  // accepts the connection and never answers
        Redirect // 302 to the body as address
    };

    TestHttpServer();

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString url() const;
    // No server listens on the port any more.
    void close() { m_server.close(); }
    // Every path not in the table answers this way (default 404).
    void setDefault(Behaviour behaviour) { m_default = behaviour; }

    void add(const QByteArray &path, const QByteArray &body, int status = 200, Behaviour behaviour = Behaviour::Answer);
    const QList<Request> &requests() const { return m_requests; }
    QList<QByteArray> paths() const;

private:
    struct Entry
    {
        QByteArray body;
        int status = 200;
        Behaviour behaviour = Behaviour::Answer;
    };
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    QMap<QByteArray, Entry> m_entries;
    QList<Request> m_requests;
    Behaviour m_default = Behaviour::Answer;
};

} // namespace testsupport
