/*
 * Attaches to, creates, detaches from and drops databases for a session, turning engine failures
 * into messages that name the server and say what to do. Database is a movable front that forwards
 * to a heap Connection. A moved-from Database has none, so connection() throws, while detach,
 * isAttached and generation treat it as empty. Each attach, create and drop, and each detach that
 * lets an attachment go, raises the connection's generation, so holders can tell that the
 * attachment they used is gone. Transactions register in the connection; detach and drop end them
 * first, and the destructor cuts their link.
 */
#include "fb/database.h"

#include "fb/connection.h"
#include "fb/engine.h"
#include "fb/serverwatch.h"
#include "platform/stopsignals.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>


using namespace Firebird;

namespace fb {
namespace {

// Builds the attach parameters. A positive pageSize means a create: the role is left out, and the
// page size and SQL dialect 3 are added. The path is flagged as UTF-8 because callers pass it
// through toUtf8. An empty user, password, charset or role is simply not written.
QByteArray dpb(const ConnectParams &p, int pageSize = 0, const QString &dbCharset = {})
{
    return detail::call([&](ThrowStatusWrapper *st) {
        const detail::Disposable<IXpbBuilder> b(detail::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0));
        b->insertTag(st, isc_dpb_utf8_filename);
        if (!p.user.isEmpty())
            b->insertString(st, isc_dpb_user_name, p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            b->insertString(st, isc_dpb_password, p.password.toUtf8().constData());
        if (!p.charset.isEmpty())
            b->insertString(st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
        if (!p.role.isEmpty() && pageSize == 0)
            b->insertString(st, isc_dpb_sql_role_name, p.role.toLatin1().constData());
        if (pageSize > 0)
            b->insertInt(st, isc_dpb_page_size, pageSize);
        if (p.withoutDatabaseTriggers)
            b->insertInt(st, isc_dpb_no_db_triggers, 1);
        if (!dbCharset.isEmpty())
            b->insertString(st, isc_dpb_set_db_charset, dbCharset.toLatin1().constData());
        if (pageSize > 0)
            b->insertInt(st, isc_dpb_sql_dialect, 3);
        // A server that does not answer is told within seconds rather than after the
        // system's own TCP time-out.
        if (isRemote(p.database))
            b->insertInt(st, isc_dpb_connect_timeout, Database::ConnectTimeoutSeconds);
        return QByteArray(reinterpret_cast<const char *>(b->getBuffer(st)), int(b->getBufferLength(st)));
    });
}

} // namespace

bool isRemote(const QString &path)
{
    return parseDatabasePath(path).isRemote();
}

QString serverOf(const QString &path)
{
    return parseDatabasePath(path).server();
}

namespace {

// Once the session has ended, no attachment or new database is made; both attach and create check
// this before touching the engine.
void refuseAfterShutdown(const Session &session)
{
    if (session.ended())
        throw Error(QStringLiteral("プログラムの終了処理中のため、データベースを開けません。"));
}

// Why the server refused or could not be reached, in words that say what to do.
[[noreturn]] void raiseAttachFailure(const Error &e, const ConnectParams &p)
{
    // A local file has no server to name, so its error passes through unchanged. For a server,
    // login, unreachable and lost-connection failures get a message saying what to do, keeping the
    // engine's kind, message and codes; any other kind passes through.
    const QString server = serverOf(p.database);
    if (server.isEmpty())
        throw e;
    QString message;
    switch (e.kind()) {
    case Error::Kind::Login:
        message = QStringLiteral("データベースサーバー「%1」が、ユーザー名「%2」とそのパスワードを受け付けませんでした。\n"
                                 "ユーザー名とパスワードを確かめて、もう一度サインインしてください。"
                                 "忘れたときは管理者に尋ねてください。")
                      .arg(server, p.user);
        break;
    case Error::Kind::Unreachable: {
        const QString host = parseDatabasePath(p.database).host;
        // The engine's own wording tells an unknown host name apart from a server that does not
        // answer or refuses.
        if (e.engineMessage().contains(QLatin1String("locate host"), Qt::CaseInsensitive))
            message = detail::unknownHostMessage(host);
        else
            message = QStringLiteral("データベースサーバー「%1」に接続できません（サーバーが応答しないか、接続を拒否しました）。\n"
                                     "サーバーが起動しているか、ポート番号とネットワークを確かめてください。")
                          .arg(server);
        break;
    }
    case Error::Kind::ConnectionLost:
        message = detail::lostConnectionMessage(server);
        break;
    default:
        throw e;
    }
    throw Error(message, e.kind(), e.engineMessage(), e.gdsCode(), e.sqlState());
}

} // namespace

Database::Connection::~Connection()
{
    // Detach runs first, while the transactions still point here and can be rolled back; then each
    // is told its database is gone, so its liveDatabase throws.
    detach();
    for (Transaction::Core *t : transactions)
        t->database = nullptr;
}

void Database::Connection::attach()
{
    // Any old attachment is let go first, so attach always starts fresh. A missing local file is
    // reported as FileAccess before the engine is asked; remote paths are left to the server.
    detach();
    refuseAfterShutdown(*session);
    if (params.database.isEmpty())
        throw Error(QStringLiteral("データベースファイルが指定されていません。"), Error::Kind::FileAccess);
    if (!isRemote(params.database) && !QFileInfo::exists(params.database))
        throw Error(QStringLiteral("データベースファイルが見つかりません: %1").arg(params.database),
                    Error::Kind::FileAccess);
    // The attach runs as an observed call, so the observer may run it aside and show a wait.
    // Generation rises only after the engine accepted the attachment and the watch has been given
    // it.
    detail::observed(*session, params.database, [&] {
        detail::askBeforeAttach(session->watch(), server(), answerAddress, answerService);
        const QByteArray dpbBytes = dpb(params);
        const QByteArray path = params.database.toUtf8();
        try {
            attachment.reset(detail::call(
                [&](ThrowStatusWrapper *st) {
                    return session->provider()->attachDatabase(
                        st, path.constData(), unsigned(dpbBytes.size()),
                        reinterpret_cast<const unsigned char *>(dpbBytes.constData()));
                },
                params.database));
        } catch (const Error &e) {
            raiseAttachFailure(e, params);
        }
        detail::watchAttachment(session->watch(), this, attachment.get(), answerAddress, answerService);
        // The client library puts its own signal handlers in place on the first attachment.
        detail::keepStopSignals();
        ++generation;
    });
}

void Database::Connection::lost(const Error &e)
{
    // The attachment is dropped first so the next handle() attaches anew; throwIfClosedByWatch
    // gets the first chance to raise an error before the generic lost-connection one.
    detach();
    detail::throwIfClosedByWatch(session->watch(), this, server(), e);
    throw Error(detail::lostConnectionMessage(server()), Error::Kind::ConnectionLost, e.engineMessage(), e.gdsCode(),
                e.sqlState());
}

detail::CallWatch Database::Connection::watchCall() const
{
    return detail::CallWatch(&session->watch(), this, isRemote(params.database), attachment.get(), answerAddress,
                             answerService);
}

QString Database::Connection::server() const
{
    return serverOf(params.database);
}

void Database::Connection::create(int pageSize, const QString &defaultCharset)
{
    detach();
    refuseAfterShutdown(*session);
    // Only a local path can be checked here: an existing file is never overwritten, and the folder
    // must already exist.
    if (!isRemote(params.database)) {
        const QFileInfo info(params.database);
        if (info.exists())
            throw Error(QStringLiteral("同じ名前のファイルが既にあります: %1").arg(params.database), Error::Kind::FileAccess);
        if (!info.dir().exists())
            throw Error(QStringLiteral("フォルダがありません: %1").arg(info.absolutePath()), Error::Kind::FileAccess);
    }
    detail::askBeforeAttach(session->watch(), server(), answerAddress, answerService);
    const QByteArray dpbBytes = dpb(params, pageSize, defaultCharset);
    const QByteArray path = params.database.toUtf8();
    try {
        attachment.reset(detail::call(
            [&](ThrowStatusWrapper *st) {
                return session->provider()->createDatabase(
                    st, path.constData(), unsigned(dpbBytes.size()),
                    reinterpret_cast<const unsigned char *>(dpbBytes.constData()));
            },
            params.database));
    } catch (const Error &e) {
        // Engine FileAccess failures become a message with the engine text and the path; other
        // failures go through raiseAttachFailure, as in attach.
        if (e.kind() != Error::Kind::FileAccess)
            raiseAttachFailure(e, params);
        throw Error(QStringLiteral("データベースファイルを作成できません。フォルダの場所とアクセス権を確認してください。\n%1\n%2")
                        .arg(e.engineMessage(), params.database),
                    Error::Kind::FileAccess, e.engineMessage(), e.gdsCode(), e.sqlState());
    }
    detail::watchAttachment(session->watch(), this, attachment.get(), answerAddress, answerService);
    detail::keepStopSignals();
    ++generation;
}

void Database::Connection::detach() noexcept
{
    // Rollbacks and the detach talk to the server: a server that stops answering must not hold
    // the program, at its end least of all.
    const detail::CallWatch watch = watchCall();
    // Loops over a copy so the loop stays valid if ending a transaction changes the register;
    // transactions are ended even when there is no attachment.
    for (Transaction::Core *t : std::vector<Transaction::Core *>(transactions))
        t->endImplicitly();
    if (!attachment)
        return;
    if (session->workLeftToEngine()) {
        // A transaction was left open for the engine to drop when the process ends; detaching
        // (or letting the interface go) would undo it first.
        static_cast<void>(attachment.release());
        ++generation;
        return;
    }
    // The watch may close the attachment while it detaches: it stays in memory until the watch
    // has let go of it.
    IAttachment *a = attachment.release();
    a->addRef();
    detail::endOrRelease(a, [](IAttachment *x, ThrowStatusWrapper *st) { x->detach(st); });
    // Clears the watch's record of this connection before the extra reference is dropped.
    detail::watchAttachment(session->watch(), this, nullptr, {}, {});
    a->release();
    ++generation;
}

IAttachment *Database::Connection::handle()
{
    // Lazy: the first use, or the first after a detach or a lost connection, attaches here and may
    // throw.
    if (!attachment)
        attach();
    return attachment.get();
}

Database::Database(Session &session)
    : m_connection(std::make_unique<Connection>(session))
{
}

Database::~Database() = default;
// A moved-from Database keeps a null connection; the members below check for it.
Database::Database(Database &&other) noexcept = default;
Database &Database::operator=(Database &&other) noexcept = default;

Database::Connection &Database::connection() const
{
    if (!m_connection)
        throw Error(QStringLiteral("データベースの接続は別のオブジェクトに移されています。"));
    return *m_connection;
}

void Database::setParams(const ConnectParams &params)
{
    connection().params = params;
}

const ConnectParams &Database::params() const
{
    return connection().params;
}

void Database::attach()
{
    connection().attach();
}

void Database::ensureAttached()
{
    connection().handle();
}

void Database::dropDatabase()
{
    Connection &c = connection();
    // Attaches when needed, then ends the open transactions before the drop.
    IAttachment *a = c.handle();
    for (Transaction::Core *t : std::vector<Transaction::Core *>(c.transactions))
        t->endImplicitly();
    // Going through guarded, a lost connection during the drop is handled like any other call over
    // this connection.
    c.guarded([&] { detail::call([&](ThrowStatusWrapper *st) { a->dropDatabase(st); }); });
    // The engine released the attachment with the database.
    static_cast<void>(c.attachment.release());
    detail::watchAttachment(c.session->watch(), &c, nullptr, {}, {});
    ++c.generation;
}

void Database::create(int pageSize, const QString &defaultCharset)
{
    connection().create(pageSize, defaultCharset);
}

void Database::detach() noexcept
{
    if (m_connection)
        m_connection->detach();
}

bool Database::isAttached() const
{
    return m_connection && m_connection->attachment;
}

IAttachment *Database::handle()
{
    return connection().handle();
}

unsigned Database::generation() const
{
    // Returns 0 for a moved-from Database, the same value a new connection starts with.
    return m_connection ? m_connection->generation : 0;
}

Session &Database::session() const
{
    return *connection().session;
}

} // namespace fb
