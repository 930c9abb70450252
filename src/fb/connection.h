#pragma once

// Internal to the database layer: what stands behind Database and Transaction. It stays in
// place when the public objects move, so transactions and queries point at it.

#include "fb/database.h"
#include "fb/handles.h"
#include "fb/transaction.h"

#include <firebird/Interface.h>

#include <vector>

namespace fb {

struct Database::Connection
{
    Connection() = default;
    // Detaches, then tells the transactions still registered that their database is gone.
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void attach();
    void create(int pageSize, const QString &defaultCharset);
    void detach() noexcept;
    // Attaches first when needed. Throws Error.
    Firebird::IAttachment *handle();

    ConnectParams params;
    detail::Owned<Firebird::IAttachment> attachment;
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
};

} // namespace fb
