#pragma once

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;

// A transaction on one Database. The long-lived main transaction keeps going through
// commitRetaining()/rollbackRetaining(); short scoped work relies on the destructor, which rolls
// back whatever was not committed and never throws.
class Transaction
{
public:
    enum class Mode {
        ConcurrencyNoWait, // snapshot isolation, a lock conflict fails at once
        ServerDefault,     // the engine's defaults
    };

    Transaction(Database &database, Mode mode);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    Database &database() { return m_database; }
    bool isActive() const { return m_handle != nullptr; }

    // Attaches the database if needed. Throws Error; a second start of an active one throws.
    void start();
    void ensureStarted();
    // Each throws Error when not active or when the engine refuses; after a failed commit the
    // transaction stays active so that the caller can still roll back.
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    // Bumped whenever the transaction ends for good: cursors opened before are gone.
    unsigned generation() const { return m_generation; }

    Firebird::ITransaction *handle();

private:
    friend class Database;
    void endImplicitly() noexcept; // rollback at detach or destruction

    Database &m_database;
    Mode m_mode;
    Firebird::ITransaction *m_handle = nullptr;
    unsigned m_generation = 0;
};

// Commits on request, rolls back at the end of the scope otherwise.
class ScopedTransaction
{
public:
    ScopedTransaction(Database &database, Transaction::Mode mode = Transaction::Mode::ConcurrencyNoWait)
        : m_transaction(database, mode)
    {
        m_transaction.start();
    }
    Transaction &operator*() { return m_transaction; }
    Transaction *operator->() { return &m_transaction; }
    void commit() { m_transaction.commit(); }

private:
    Transaction m_transaction;
};

} // namespace fb
