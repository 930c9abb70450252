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

// One unit of work on a long-lived transaction such as the main one. commit() ends the unit
// keeping the transaction's context (commit-retaining), commitAndEnd() ends the transaction too;
// leaving the scope without either rolls back what the unit wrote, keeping the context, and never
// throws. A second commit throws.
class TransactionGuard
{
public:
    // Starts the transaction when it is not active. Throws Error.
    explicit TransactionGuard(Transaction &transaction);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Throw Error; after a failed commit the destructor still rolls back.
    void commit();
    void commitAndEnd();

private:
    Transaction &m_transaction;
    bool m_committed = false;
};

} // namespace fb
