#pragma once

#include "fb/databasepath.h"
#include "fb/error.h"

#include <QString>

#include <memory>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Session;
class Transaction;

// Whether a database path names a server, and that server as messages name it
// (parseDatabasePath has the rule).
bool isRemote(const QString &path);
QString serverOf(const QString &path);

struct ConnectParams
{
    QString database;  // a file path (embedded) or host[/port]:path (server)
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("SJIS_0208"); // client character set (lc_ctype)
    QString role; // the SQL role to connect in; one the user was not granted is ignored
    bool withoutDatabaseTriggers = false; // the database's connect triggers do not run
};

// One attachment to a Firebird database. Movable, not copyable: the attachment and what hangs on
// it (transactions, queries) move with the object, and a moved-from Database throws Error on use
// until another is assigned to it. Transactions started on it register themselves, so that
// closing the attachment ends them by rolling back, as an implicit end must.
class Database
{
public:
    // How long attaching to a server may wait for it to answer.
    static constexpr int ConnectTimeoutSeconds = 8;
    // How long a server may leave a question unanswered: before an attach the server is asked
    // for a sign of life and given this long; a call that has waited this long has the server
    // asked again, and the connection is closed when no answer comes in this time either.
    static constexpr int AnswerSeconds = 5;

    // Attaches within `session`, which outlives it.
    explicit Database(Session &session);
    ~Database(); // detaches, rolling back open transactions; never throws
    Database(Database &&other) noexcept;
    // Detaches this one first, as its destructor would.
    Database &operator=(Database &&other) noexcept;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The parameters used by attach() and ensureAttached().
    void setParams(const ConnectParams &params);
    const ConnectParams &params() const;

    // Throws Error (Kind::FileAccess for a missing or foreign file, Kind::InUse when another
    // program holds it; on a server Kind::Login, Kind::Unreachable, each naming the server).
    // Attaching an attached database first detaches it. A connection that the server lost
    // (Kind::ConnectionLost from any operation) is let go, and the next use attaches anew.
    void attach();
    // Attaches with the stored parameters unless attached.
    void ensureAttached();

    // Creates the file and stays attached to it. Throws Error when the file exists or the folder
    // cannot be written; nothing is left on disk after a failure the engine reports at creation.
    void create(int pageSize, const QString &defaultCharset);

    // Rolls back every registered transaction, then detaches. Never throws. Once the program is
    // being stopped by a signal (platform::stopRequested()) the transactions are left open
    // instead and the attachment is kept: the engine drops them when the process ends, where a
    // rollback would undo a large unit row by row and hold the program for seconds.
    void detach() noexcept;
    bool isAttached() const;
    // Removes the database it is attached to (attaching first) and ends the attachment.
    // Throws Error.
    void dropDatabase();

    Firebird::IAttachment *handle();
    // Changes with every attach, create and detach: statements prepared under another value
    // belong to a connection that is gone.
    unsigned generation() const;
    // The session it attaches in; throws Error once moved from.
    Session &session() const;

    // The attachment with its transactions; it stays where it is when the Database moves, so
    // that transactions and queries can hold on to it.
    struct Connection;

private:
    friend class Transaction;
    friend class Query;
    Connection &connection() const;

    std::unique_ptr<Connection> m_connection;
};

} // namespace fb
