#include "fb/serverwatch.h"

#include "fb/database.h"
#include "fb/engine.h"
#include "platform/programlog.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace fb::detail {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto AnswerTime = std::chrono::seconds(Database::AnswerSeconds);

// The port a server path names ("host/port"), else the engine's own.
QString serviceOf(const QString &server)
{
    const QString port = server.section(QLatin1Char('/'), 1);
    return port.isEmpty() ? QStringLiteral("3050") : port;
}

// The first bytes a client sends to a database server: a request for a connection offering
// the oldest protocol that still speaks it. Any reply, even a refusal, shows a server at work.
QByteArray connectRequest()
{
    QByteArray bytes;
    const auto put = [&](quint32 v) {
        const char be[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        bytes.append(be, 4);
    };
    put(1);  // connect
    put(19); // to attach a database
    put(3);  // connect packet version 3
    put(1);  // generic architecture
    put(0);  // no file name
    put(1);  // one protocol offered
    put(0);  // no user identification
    put(10); // protocol 10: generic architecture, remote procedure calls up to lazy send, weight 1
    put(1);
    put(2);
    put(5);
    put(1);
    return bytes;
}

QString notAnsweringMessage(const QString &server)
{
    return QStringLiteral("データベースサーバー「%1」が応答しません。\n"
                          "サーバーのコンピューターとデータベースサーバーが動いているか、ネットワークにつながっているかを確かめてください。"
                          "応答するようになったら、もう一度操作してください。")
        .arg(server);
}

QString stoppedAnsweringMessage(const QString &server)
{
    return QStringLiteral("データベースサーバー「%1」が%2秒以上応答しないため、接続を切りました。\n"
                          "サーバーのコンピューターとデータベースサーバーが動いているか、ネットワークにつながっているかを確かめてください。"
                          "応答するようになったら、もう一度操作してください（保存していない変更は保存し直してください。"
                          "つながらないときはプログラムを再起動してください）。")
        .arg(server)
        .arg(2 * Database::AnswerSeconds);
}

struct Call
{
    // What the watch closes: the attachment, or for a service connection its socket.
    Firebird::IAttachment *attachment = nullptr;
    std::intptr_t socket = -1;
    QString address;
    QString service;
    Clock::time_point since;
    Clock::time_point lastAsked;
    unsigned long long ticket = 0;
    int depth = 0;
    bool closed = false;
};

// The calls running now, one per connection. It lives as long as the process: the watch
// thread is never joined.
struct Watch
{
    std::mutex mutex;
    std::map<const void *, Call> calls;
    unsigned long long tickets = 0;
    bool threadStarted = false;
};

Watch &watch()
{
    static Watch *w = new Watch;
    return *w;
}

bool closable(const Call &c)
{
    return (c.attachment || c.socket >= 0) && !c.address.isEmpty() && !c.closed;
}

void closeUnder(Call &c)
{
    // Closing the connection's socket makes the waiting call fail at once; the engine lets
    // the rest of the attachment go when the program detaches it.
    if (c.attachment) {
        try {
            call([&](Firebird::ThrowStatusWrapper *st) { c.attachment->cancelOperation(st, fb_cancel_abort); });
        } catch (...) {
        }
    } else {
        platform::shutDownSocket(c.socket);
    }
    c.closed = true;
}

void watchLoop()
{
    Watch &w = watch();
    const QByteArray request = connectRequest();
    for (;;) {
        struct Due
        {
            const void *owner;
            unsigned long long ticket;
            QString address;
            QString service;
        };
        std::vector<Due> due;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        {
            std::lock_guard lock(w.mutex);
            const Clock::time_point now = Clock::now();
            for (auto &[owner, c] : w.calls) {
                if (closable(c) && now - c.since >= AnswerTime && now - c.lastAsked >= AnswerTime) {
                    c.lastAsked = now;
                    due.push_back({owner, c.ticket, c.address, c.service});
                }
            }
        }
        for (const Due &d : due) {
            const int timeoutMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(AnswerTime).count());
            if (platform::askTcpServer(d.address, d.service, request, timeoutMs) == platform::TcpAnswer::Answered)
                continue;
            std::lock_guard lock(w.mutex);
            const auto it = w.calls.find(d.owner);
            if (it != w.calls.end() && it->second.ticket == d.ticket && closable(it->second))
                closeUnder(it->second);
        }
    }
}

} // namespace

platform::TcpAnswer askServer(const QString &server, int timeoutMs, QString *address)
{
    return platform::askTcpServer(server.section(QLatin1Char('/'), 0, 0), serviceOf(server), connectRequest(),
                                  timeoutMs, address);
}

void askBeforeAttach(const QString &server, QString &address, QString &service)
{
    address.clear();
    service.clear();
    if (server.isEmpty())
        return;
    QString answered;
    switch (askServer(server, Database::AnswerSeconds * 1000, &answered)) {
    case platform::TcpAnswer::Answered:
        address = answered;
        service = serviceOf(server);
        break;
    case platform::TcpAnswer::Silent:
        throw Error(notAnsweringMessage(server), Error::Kind::Unreachable);
    case platform::TcpAnswer::Unresolved:
        throw Error(unknownHostMessage(server.section(QLatin1Char('/'), 0, 0)), Error::Kind::Unreachable);
    case platform::TcpAnswer::Refused:
        break;
    }
}

QString unknownHostMessage(const QString &host)
{
    return QStringLiteral("データベースサーバー「%1」が見つかりません。\n"
                          "Tesorin.ini の DatabaseName のサーバー名を確かめてください。")
        .arg(host);
}

CallWatch::CallWatch(const void *owner, bool remote, Firebird::IAttachment *attachment, const QString &address,
                     const QString &service)
    : m_owner(remote ? owner : nullptr)
{
    if (!m_owner)
        return;
    Watch &w = watch();
    std::lock_guard lock(w.mutex);
    Call &c = w.calls[m_owner];
    if (c.depth++ == 0) {
        c.attachment = attachment;
        c.socket = -1;
        c.address = address;
        c.service = service;
        c.since = c.lastAsked = Clock::now();
        c.ticket = ++w.tickets;
        c.closed = false;
    }
    if (!w.threadStarted) {
        w.threadStarted = true;
        std::thread(watchLoop).detach();
    }
}

CallWatch::CallWatch(const void *owner, std::intptr_t socket, const QString &address, const QString &service)
    : CallWatch(owner, socket >= 0, nullptr, address, service)
{
    if (!m_owner)
        return;
    Watch &w = watch();
    std::lock_guard lock(w.mutex);
    w.calls[m_owner].socket = socket;
}

CallWatch::~CallWatch()
{
    if (!m_owner)
        return;
    Watch &w = watch();
    std::lock_guard lock(w.mutex);
    const auto it = w.calls.find(m_owner);
    if (it != w.calls.end() && --it->second.depth == 0)
        w.calls.erase(it);
}

void watchAttachment(const void *owner, Firebird::IAttachment *attachment, const QString &address,
                     const QString &service)
{
    Watch &w = watch();
    std::lock_guard lock(w.mutex);
    const auto it = w.calls.find(owner);
    if (it == w.calls.end())
        return;
    it->second.attachment = attachment;
    if (!address.isEmpty()) {
        it->second.address = address;
        it->second.service = service;
    }
}

void throwIfClosedByWatch(const void *owner, const QString &server, const Error &e)
{
    {
        Watch &w = watch();
        std::lock_guard lock(w.mutex);
        const auto it = w.calls.find(owner);
        if (it == w.calls.end() || !it->second.closed)
            return;
    }
    ProgramLog::Write(QStringLiteral("データベースサーバー「%1」が応答しないため、接続を切りました。").arg(server));
    throw Error(stoppedAnsweringMessage(server), Error::Kind::ConnectionLost, e.engineMessage(), e.gdsCode(),
                e.sqlState());
}

} // namespace fb::detail
