#include "fb/transaction.h"

#include "fb/connection.h"
#include "fb/engine.h"

#include <ibase.h>

using namespace Firebird;

namespace fb {

Transaction::Core::Core(Database::Connection &connection, Mode transactionMode)
    : database(&connection)
    , mode(transactionMode)
{
    database->transactions.push_back(this);
}

Transaction::Core::~Core()
{
    retire();
}

void Transaction::Core::retire() noexcept
{
    endImplicitly();
    if (database)
        std::erase(database->transactions, this);
    database = nullptr;
}

Database::Connection &Transaction::Core::liveDatabase()
{
    if (!database)
        throw Error(QStringLiteral("このトランザクションまたはそのデータベースは既に閉じられています。"));
    return *database;
}

ITransaction *Transaction::Core::started()
{
    if (handle)
        return handle.get();
    Database::Connection &connection = liveDatabase();
    IAttachment *attachment = connection.handle();
    static const unsigned char concurrencyNoWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                                      isc_tpb_nowait};
    handle.reset(connection.guarded([&] {
        return detail::call([&](ThrowStatusWrapper *st) {
            if (mode == Mode::ConcurrencyNoWait)
                return attachment->startTransaction(st, sizeof concurrencyNoWait, concurrencyNoWait);
            return attachment->startTransaction(st, 0, nullptr);
        });
    }));
    return handle.get();
}

void Transaction::Core::endImplicitly() noexcept
{
    if (!handle)
        return;
    if (detail::leavingToEngine()) {
        // The process is about to end. The engine drops a transaction whose process is gone as
        // if it had been rolled back, at once, where a rollback undoes a large unit row by row
        // (seconds for an import of 100,000 lines).
        static_cast<void>(handle.release());
        if (database)
            database->session->noteWorkLeftToEngine();
        ++generation;
        return;
    }
    // Where the connection is gone the engine has ended the transaction already.
    const detail::CallWatch watch =
        database ? database->watchCall() : detail::CallWatch(nullptr, nullptr, false, nullptr, {}, {});
    detail::endOrRelease(handle.release(), [](ITransaction *t, ThrowStatusWrapper *st) { t->rollback(st); });
    pendingWrites = false;
    ++generation;
}

Transaction::Transaction(Database &database, Mode mode)
    : m_core(std::make_shared<Core>(database.connection(), mode))
{
}

Transaction::~Transaction()
{
    if (m_core)
        m_core->retire();
}

Transaction::Transaction(Transaction &&other) noexcept = default;

Transaction &Transaction::operator=(Transaction &&other) noexcept
{
    if (this != &other) {
        if (m_core)
            m_core->retire();
        m_core = std::move(other.m_core);
    }
    return *this;
}

Transaction::Core &Transaction::core() const
{
    if (!m_core)
        throw Error(QStringLiteral("トランザクションは別のオブジェクトに移されています。"));
    return *m_core;
}

bool Transaction::isActive() const
{
    return m_core && m_core->handle;
}

unsigned Transaction::generation() const
{
    return m_core ? m_core->generation : 0;
}

void Transaction::start()
{
    if (core().handle)
        throw Error(QStringLiteral("トランザクションは既に開始されています。"));
    m_core->started();
}

void Transaction::ensureStarted()
{
    core().started();
}

namespace {

ITransaction *activeHandle(Transaction::Core &core)
{
    if (!core.handle)
        throw Error(QStringLiteral("トランザクションが開始されていません。"));
    return core.handle.get();
}

// A lost connection is let go (which ends this transaction as well) and told naming the server.
template <typename Work>
void endOnConnection(Transaction::Core &core, Work work)
{
    if (!core.database) {
        work();
        return;
    }
    core.database->guarded(work);
}

} // namespace

void Transaction::commit()
{
    ITransaction *handle = activeHandle(core());
    endOnConnection(*m_core, [&] { detail::call([&](ThrowStatusWrapper *st) { handle->commit(st); }); });
    m_core->pendingWrites = false;
    (void)m_core->handle.release(); // a successful commit releases the interface
    ++m_core->generation;
}

void Transaction::commitRetaining()
{
    ITransaction *handle = activeHandle(core());
    endOnConnection(*m_core, [&] { detail::call([&](ThrowStatusWrapper *st) { handle->commitRetaining(st); }); });
    m_core->pendingWrites = false;
}

void Transaction::rollback()
{
    ITransaction *handle = activeHandle(core());
    endOnConnection(*m_core, [&] { detail::call([&](ThrowStatusWrapper *st) { handle->rollback(st); }); });
    m_core->pendingWrites = false;
    (void)m_core->handle.release();
    ++m_core->generation;
}

void Transaction::rollbackRetaining()
{
    ITransaction *handle = activeHandle(core());
    endOnConnection(*m_core, [&] { detail::call([&](ThrowStatusWrapper *st) { handle->rollbackRetaining(st); }); });
    m_core->pendingWrites = false;
}

bool Transaction::hasPendingWrites() const
{
    return m_core && m_core->handle && m_core->pendingWrites;
}

bool Transaction::refresh()
{
    if (!isActive() || m_core->pendingWrites)
        return false;
    // Nothing to keep: a commit is the cheapest end.
    commit();
    return true;
}

ITransaction *Transaction::handle()
{
    return core().started();
}

TransactionScope::TransactionScope(Transaction &transaction)
    : m_transaction(transaction)
    , m_startedHere(!transaction.isActive())
{
    m_transaction.ensureStarted();
}

TransactionScope::~TransactionScope()
{
    if (!m_startedHere || !m_transaction.isActive())
        return;
    try {
        m_transaction.rollback();
    } catch (const Error &) {
        // the failure that left the work unfinished is the one worth reporting
    }
}

void TransactionScope::commit()
{
    if (m_startedHere && m_transaction.isActive())
        m_transaction.commit();
}

TransactionGuard::TransactionGuard(Transaction &transaction)
    : m_transaction(transaction)
{
    m_transaction.ensureStarted();
}

TransactionGuard::~TransactionGuard()
{
    if (m_committed || !m_transaction.isActive())
        return;
    // Left to the engine when the program is being stopped (see Transaction::Core::endImplicitly).
    if (detail::leavingToEngine())
        return;
    try {
        m_transaction.rollbackRetaining();
    } catch (const Error &) {
        // the failure that left the unit unfinished is the one worth reporting
    }
}

void TransactionGuard::commit()
{
    if (m_committed)
        throw Error(QStringLiteral("この処理は既に確定されています。"));
    m_transaction.commitRetaining();
    m_committed = true;
}

void TransactionGuard::commitAndEnd()
{
    if (m_committed)
        throw Error(QStringLiteral("この処理は既に確定されています。"));
    m_transaction.commit();
    m_committed = true;
}

} // namespace fb
