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

// How often the watch looks at the running calls: a tenth of the answer time, at least 50 ms.
std::chrono::milliseconds pollTime(const Watch &w)
{
    return std::max(std::chrono::milliseconds(50), w.answerTime() / 10);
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

QString stoppedAnsweringMessage(const QString &server, std::chrono::milliseconds answer)
{
    return QStringLiteral("データベースサーバー「%1」が%2秒以上応答しないため、接続を切りました。\n"
                          "サーバーのコンピューターとデータベースサーバーが動いているか、ネットワークにつながっているかを確かめてください。"
                          "応答するようになったら、もう一度操作してください（保存していない変更は保存し直してください。"
                          "つながらないときはプログラムを再起動してください）。")
        .arg(server)
        .arg(std::max<long long>(1, 2 * answer.count() / 1000));
}

// Said when a service call (backup, restore, check) is given up: nothing was half done by it
// that stays behind, and it is to be run again.
QString gaveUpMessage(const QString &server, std::chrono::milliseconds answer)
{
    return QStringLiteral("データベースサーバー「%1」が%2秒以上応答しないため、処理を打ち切りました。\n"
                          "サーバーのコンピューターとデータベースサーバーが動いているか、ネットワークにつながっているかを確かめて、"
                          "応答するようになったらもう一度実行してください。")
        .arg(server)
        .arg(std::max<long long>(1, 2 * answer.count() / 1000));
}

bool closable(const Call &c)
{
    return (c.attachment || c.serviceCall) && !c.address.isEmpty() && !c.closed;
}

// The server of `c` did not answer. Returns the give-up handler to run (outside the lock) for
// a service call.
fb::ServiceGiveUp closeUnder(const Watch &w, Call &c)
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
    return w.serviceGiveUp.load();
}

void watchLoop(Watch &w)
{
    const QByteArray request = connectRequest();
    std::unique_lock lock(w.mutex);
    while (!w.stopping) {
        w.wake.wait_for(lock, pollTime(w));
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
        const auto answer = w.answerTime();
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
                    giveUp = closeUnder(w, it->second);
                    server = it->second.server;
                }
            }
            if (giveUp) {
                ProgramLog::Write(QStringLiteral("データベースサーバー「%1」が応答しないため、処理を打ち切りました。").arg(server));
                giveUp(gaveUpMessage(server, answer));
            }
        }
        lock.lock();
    }
}

void startWatchLocked(Watch &w)
{
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread(watchLoop, std::ref(w));
    }
}

} // namespace

Watch::Watch()
    : answerMs(Database::AnswerSeconds * 1000LL)
{
}

Watch::~Watch()
{
    stop();
}

void Watch::stop() noexcept
{
    std::thread ending;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        ending.swap(thread);
    }
    wake.notify_all();
    if (ending.joinable())
        ending.join();
}

void Watch::setAnswerTime(std::chrono::milliseconds time)
{
    answerMs = std::max<long long>(1, time.count());
    wake.notify_all();
}

std::chrono::milliseconds Watch::answerTime() const
{
    return std::chrono::milliseconds(answerMs.load());
}

void Watch::setServiceGiveUp(ServiceGiveUp handler)
{
    serviceGiveUp = handler;
}

platform::TcpAnswer askServer(const QString &server, int timeoutMs, QString *address)
{
    const DatabasePath where = serverPath(server);
    return platform::askTcpServer(where.host, where.portOrDefault(), connectRequest(),
                                  timeoutMs, address);
}

void askBeforeAttach(const Watch &watch, const QString &server, QString &address, QString &service)
{
    address.clear();
    service.clear();
    if (server.isEmpty())
        return;
    QString answered;
    switch (askServer(server, int(watch.answerTime().count()), &answered)) {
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

CallWatch::CallWatch(Watch *watch, const void *owner, bool remote, Firebird::IAttachment *attachment,
                     const QString &address, const QString &service)
    : m_watch(watch)
    , m_owner(remote && watch ? owner : nullptr)
{
    if (!m_owner)
        return;
    Watch &w = *m_watch;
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

CallWatch::CallWatch(Watch &watch, const void *owner, const QString &server, const QString &address,
                     const QString &service)
    : CallWatch(&watch, owner, !server.isEmpty(), nullptr, address, service)
{
    if (!m_owner)
        return;
    std::lock_guard lock(watch.mutex);
    Call &c = watch.calls[m_owner];
    c.serviceCall = true;
    c.server = server;
}

CallWatch::~CallWatch()
{
    if (!m_owner)
        return;
    Watch &w = *m_watch;
    std::lock_guard lock(w.mutex);
    const auto it = w.calls.find(m_owner);
    if (it != w.calls.end() && --it->second.depth == 0)
        w.calls.erase(it);
}

void watchAttachment(Watch &w, const void *owner, Firebird::IAttachment *attachment, const QString &address,
                     const QString &service)
{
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

void throwIfClosedByWatch(Watch &w, const void *owner, const QString &server, const Error &e)
{
    {
        std::lock_guard lock(w.mutex);
        const auto it = w.calls.find(owner);
        if (it == w.calls.end() || !it->second.closed)
            return;
    }
    ProgramLog::Write(QStringLiteral("データベースサーバー「%1」が応答しないため、接続を切りました。").arg(server));
    throw Error(stoppedAnsweringMessage(server, w.answerTime()), Error::Kind::ConnectionLost, e.engineMessage(),
                e.gdsCode(), e.sqlState());
}

} // namespace fb::detail
