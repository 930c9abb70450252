#pragma once

// Internal to the database layer: what stands behind Database and Transaction. It stays in
// place when the public objects move, so transactions and queries point at it.

#include "fb/callobserver.h"
#include "fb/database.h"
#include "fb/handles.h"
#include "fb/serverwatch.h"
#include "fb/session.h"
#include "fb/transaction.h"

#include <firebird/Interface.h>

#include <vector>

namespace fb {

struct Database::Connection
{
    explicit Connection(Session &owner)
        : session(&owner)
    {
    }
    // Detaches, then tells the transactions still registered that their database is gone.
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void attach();
    void create(int pageSize, const QString &defaultCharset);
    void detach() noexcept;
    // Attaches first when needed. Throws Error.
    Firebird::IAttachment *handle();

    // Runs work that talks to the engine over this connection. When the engine says the
    // connection is gone, the attachment is let go (the next use attaches anew, so that the
    // program answers again once the server is back) and the error names the server.
    // A call over a server is watched: a server that stops answering ends it (serverwatch.h).
    // The observer may have it run on the database layer's own thread (callobserver.h).
    template <typename Work>
    auto guarded(Work &&work) -> decltype(work())
    {
        return detail::observed(*session, params.database, [&]() -> decltype(work()) {
            const detail::CallWatch watch = watchCall();
            try {
                return work();
            } catch (const Error &e) {
                if (e.kind() != Error::Kind::ConnectionLost)
                    throw;
                lost(e);
            }
        });
    }
    [[noreturn]] void lost(const Error &e);
    // Marks a call over this connection for the watch of servers that stop answering.
    detail::CallWatch watchCall() const;
    // The host (and port) of a server path, empty for a file.
    QString server() const;

    Session *session;
    ConnectParams params;
    detail::Owned<Firebird::IAttachment> attachment;
    // Where the server answered before the attach: the watch asks there, without a name lookup.
    QString answerAddress;
    QString answerService;
    unsigned generation = 0;
    std::vector<Transaction::Core *> transactions;
};

struct Transaction::Core
{
    Core(Database::Connection &database, Mode transactionMode);
    ~Core();

    // Rolls back what is left, leaves the database's register and forgets the database, as
    // the Transaction object goes; queries may hold on to the core a while longer.
    void retire() noexcept;
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    // The database; throws Error once it is gone.
    Database::Connection &liveDatabase();
    // Rollback at detach or destruction; never throws.
    void endImplicitly() noexcept;
    // The handle, started when it is not; throws Error.
    Firebird::ITransaction *started();

    Database::Connection *database; // nullptr once the Database behind it is destroyed
    Mode mode;
    detail::Owned<Firebird::ITransaction> handle;
    unsigned generation = 0;
    bool pendingWrites = false; // a statement other than a select ran since the last commit or rollback
};

} // namespace fb
