#include "fb/serverwatch.h"

#include "fb/database.h"
#include "fb/databasepath.h"
#include "fb/engine.h"
#include "fb/session.h"
#include "fb/programlog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace fb::detail {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long long> g_answerMs{Database::AnswerSeconds * 1000LL};
std::atomic<fb::ServiceGiveUp> g_serviceGiveUp{nullptr};

std::chrono::milliseconds answerTime()
{
    return std::chrono::milliseconds(g_answerMs.load());
}

// How often the watch looks at the running calls: a tenth of the answer time, at least 50 ms.
std::chrono::milliseconds pollTime()
{
    return std::max(std::chrono::milliseconds(50), answerTime() / 10);
}

// A server as a database path names it ("host", "host/port", "[v6]/port").
DatabasePath serverPath(const QString &server)
{
    return parseDatabasePath(server + QLatin1Char(':'));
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
        .arg(std::max<long long>(1, 2 * g_answerMs.load() / 1000));
}

// Said when a service call (backup, restore, check) is given up: nothing was half done by it
// that stays behind, and it is to be run again.
QString gaveUpMessage(const QString &server)
{
    return QStringLiteral("データベースサーバー「%1」が%2秒以上応答しないため、処理を打ち切りました。\n"
                          "サーバーのコンピューターとデータベースサーバーが動いているか、ネットワークにつながっているかを確かめて、"
                          "応答するようになったらもう一度実行してください。")
        .arg(server)
        .arg(std::max<long long>(1, 2 * g_answerMs.load() / 1000));
}

struct Call
{
    // What the watch closes: the attachment. A service connection has none; the give-up
    // handler ends the call instead.
    Firebird::IAttachment *attachment = nullptr;
    bool serviceCall = false;
    QString server;
    QString address;
    QString service;
    Clock::time_point since;
    Clock::time_point lastAsked;
    unsigned long long ticket = 0;
    int depth = 0;
    bool closed = false;
};

// The calls running now, one per connection, and the thread that watches them: started by
// the first watched call, stopped and joined by stopWatch().
struct Watch
{
    std::mutex mutex;
    std::condition_variable wake;
    std::map<const void *, Call> calls;
    unsigned long long tickets = 0;
    std::thread thread;
    bool stopping = false;
};

Watch &watch()
{
    // Never destroyed: a process that ends without stopWatch() must not meet a joinable thread
    // among the static destructors.
    static Watch *w = new Watch;
    return *w;
}

bool closable(const Call &c)
{
    return (c.attachment || c.serviceCall) && !c.address.isEmpty() && !c.closed;
}

// The server of `c` did not answer. Returns the give-up handler to run (outside the lock) for
// a service call.
fb::ServiceGiveUp closeUnder(Call &c)
{
    c.closed = true;
    if (c.attachment) {
        // Cancelling the attachment's operation makes the waiting call fail at once; the engine
        // lets the rest of the attachment go when the program detaches it.
        try {
            call([&](Firebird::ThrowStatusWrapper *st) { c.attachment->cancelOperation(st, fb_cancel_abort); });
        } catch (...) {
        }
        return nullptr;
    }
    // The engine cancels no service call, and its connection is the client library's own: the
    // tool's handler ends the process; without one the call waits.
    return g_serviceGiveUp.load();
}

void watchLoop()
{
    Watch &w = watch();
    const QByteArray request = connectRequest();
    std::unique_lock lock(w.mutex);
    while (!w.stopping) {
        w.wake.wait_for(lock, pollTime());
        if (w.stopping)
            break;
        struct Due
        {
            const void *owner;
            unsigned long long ticket;
            QString address;
            QString service;
        };
        std::vector<Due> due;
        const Clock::time_point now = Clock::now();
        const auto answer = answerTime();
        for (auto &[owner, c] : w.calls) {
            if (closable(c) && now - c.since >= answer && now - c.lastAsked >= answer) {
                c.lastAsked = now;
                due.push_back({owner, c.ticket, c.address, c.service});
            }
        }
        lock.unlock();
        for (const Due &d : due) {
            if (platform::askTcpServer(d.address, d.service, request, int(answer.count())) == platform::TcpAnswer::Answered)
                continue;
            fb::ServiceGiveUp giveUp = nullptr;
            QString server;
            {
                std::lock_guard relock(w.mutex);
                const auto it = w.calls.find(d.owner);
                if (it != w.calls.end() && it->second.ticket == d.ticket && closable(it->second)) {
                    giveUp = closeUnder(it->second);
                    server = it->second.server;
                }
            }
            if (giveUp) {
                ProgramLog::Write(QStringLiteral("データベースサーバー「%1」が応答しないため、処理を打ち切りました。").arg(server));
                giveUp(gaveUpMessage(server));
            }
        }
        lock.lock();
    }
}

void startWatchLocked(Watch &w)
{
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread(watchLoop);
    }
}

} // namespace

void stopWatch() noexcept
{
    Watch &w = watch();
    std::thread thread;
    {
        std::lock_guard lock(w.mutex);
        w.stopping = true;
        thread.swap(w.thread);
    }
    w.wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void setAnswerTime(std::chrono::milliseconds time)
{
    g_answerMs = std::max<long long>(1, time.count());
    watch().wake.notify_all();
}

platform::TcpAnswer askServer(const QString &server, int timeoutMs, QString *address)
{
    const DatabasePath where = serverPath(server);
    return platform::askTcpServer(where.host, where.portOrDefault(), connectRequest(),
                                  timeoutMs, address);
}

void askBeforeAttach(const QString &server, QString &address, QString &service)
{
    address.clear();
    service.clear();
    if (server.isEmpty())
        return;
    QString answered;
    switch (askServer(server, int(answerTime().count()), &answered)) {
    case platform::TcpAnswer::Answered:
        address = answered;
        service = serverPath(server).portOrDefault();
        break;
    case platform::TcpAnswer::Silent:
        throw Error(notAnsweringMessage(server), Error::Kind::Unreachable);
    case platform::TcpAnswer::Unresolved:
        throw Error(unknownHostMessage(serverPath(server).host), Error::Kind::Unreachable);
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
        c.serviceCall = false;
        c.address = address;
        c.service = service;
        c.since = c.lastAsked = Clock::now();
        c.ticket = ++w.tickets;
        c.closed = false;
    }
    startWatchLocked(w);
}

CallWatch::CallWatch(const void *owner, const QString &server, const QString &address, const QString &service)
    : CallWatch(owner, !server.isEmpty(), nullptr, address, service)
{
    if (!m_owner)
        return;
    Watch &w = watch();
    std::lock_guard lock(w.mutex);
    Call &c = w.calls[m_owner];
    c.serviceCall = true;
    c.server = server;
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

namespace fb {

void setServiceGiveUp(ServiceGiveUp handler)
{
    detail::g_serviceGiveUp = handler;
}

} // namespace fb
