#pragma once

#include <memory>

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;

// A transaction on one Database. The long-lived main transaction keeps going through
// commitRetaining()/rollbackRetaining(); short scoped work relies on the destructor, which rolls
// back whatever was not committed and never throws. Movable, not copyable: queries on it stay
// with it, and a moved-from Transaction throws Error on use until another is assigned to it.
// Queries left on a transaction that has gone find no more rows and refuse to run.
class Transaction
{
public:
    enum class Mode {
        ConcurrencyNoWait, // snapshot isolation, a lock conflict fails at once
        ServerDefault,     // the engine's defaults
    };

    Transaction(Database &database, Mode mode);
    ~Transaction();
    Transaction(Transaction &&other) noexcept;
    // Rolls this one back first, as its destructor would.
    Transaction &operator=(Transaction &&other) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const;

    // Attaches the database if needed. Throws Error; a second start of an active one throws,
    // and so does a start once the database object is gone.
    void start();
    void ensureStarted();
    // Each throws Error when not active or when the engine refuses; after a failed commit the
    // transaction stays active so that the caller can still roll back.
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    // Bumped whenever the transaction ends for good: cursors opened before are gone.
    unsigned generation() const;

    // Whether a statement other than a select ran since the last commit or rollback (of
    // either kind): work that a refresh must not end.
    bool hasPendingWrites() const;
    // The points where a user expects to see what others have saved (a window opened, a
    // search, a company or number chosen, a report built) call this: an active transaction
    // holding nothing uncommitted is ended, so that the next statement starts a snapshot of
    // what is committed now. One with uncommitted writes keeps its view. Returns whether it
    // ended the transaction. Throws Error.
    bool refresh();

    Firebird::ITransaction *handle();

    // The engine transaction and its database; it stays where it is when the Transaction moves.
    struct Core;

private:
    friend class Query;
    Core &core() const;

    // Shared with the queries on it, which so never hold a dangling transaction.
    std::shared_ptr<Core> m_core;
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

// Work on a shared transaction that may be running already. One that is not, the scope starts
// and ends: commit() commits it, leaving the scope otherwise rolls it back and never throws. One
// that is running is left as it was. For readers such as the caches, whose snapshot must not
// outlive their load.
class TransactionScope
{
public:
    // Throws Error when the transaction cannot be started.
    explicit TransactionScope(Transaction &transaction);
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    // Commits what the scope started; throws Error, after which the destructor still rolls back.
    void commit();

private:
    Transaction &m_transaction;
    bool m_startedHere;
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

// Runs work as one unit on the transaction: committed (retaining) when it returns, rolled back
// when it throws.
template<typename Work>
void runUnit(Transaction &transaction, Work &&work)
{
    TransactionGuard unit(transaction);
    work();
    unit.commit();
}

// Throws away what is written and not committed, keeping the transaction's context. Throws Error.
inline void discardPending(Transaction &transaction)
{
    if (transaction.isActive())
        transaction.rollbackRetaining();
}

} // namespace fb
