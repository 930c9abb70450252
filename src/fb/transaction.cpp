#include "fb/transaction.h"

#include "fb/database.h"
#include "fb/engine.h"

#include <ibase.h>

using namespace Firebird;

namespace fb {

Transaction::Transaction(Database &database, Mode mode)
    : m_database(database)
    , m_mode(mode)
{
    m_database.add(this);
}

Transaction::~Transaction()
{
    endImplicitly();
    m_database.remove(this);
}

void Transaction::start()
{
    if (m_handle)
        throw Error(QStringLiteral("トランザクションは既に開始されています。"));
    IAttachment *attachment = m_database.handle();
    static const unsigned char concurrencyNoWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                                      isc_tpb_nowait};
    m_handle = detail::call([&](ThrowStatusWrapper *st) {
        if (m_mode == Mode::ConcurrencyNoWait)
            return attachment->startTransaction(st, sizeof concurrencyNoWait, concurrencyNoWait);
        return attachment->startTransaction(st, 0, nullptr);
    });
}

void Transaction::ensureStarted()
{
    if (!m_handle)
        start();
}

void Transaction::commit()
{
    if (!m_handle)
        throw Error(QStringLiteral("トランザクションが開始されていません。"));
    detail::call([&](ThrowStatusWrapper *st) { m_handle->commit(st); });
    m_handle = nullptr; // a successful commit releases the interface
    ++m_generation;
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        throw Error(QStringLiteral("トランザクションが開始されていません。"));
    detail::call([&](ThrowStatusWrapper *st) { m_handle->commitRetaining(st); });
}

void Transaction::rollback()
{
    if (!m_handle)
        throw Error(QStringLiteral("トランザクションが開始されていません。"));
    detail::call([&](ThrowStatusWrapper *st) { m_handle->rollback(st); });
    m_handle = nullptr;
    ++m_generation;
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        throw Error(QStringLiteral("トランザクションが開始されていません。"));
    detail::call([&](ThrowStatusWrapper *st) { m_handle->rollbackRetaining(st); });
}

ITransaction *Transaction::handle()
{
    ensureStarted();
    return m_handle;
}

void Transaction::endImplicitly() noexcept
{
    if (!m_handle)
        return;
    try {
        detail::call([&](ThrowStatusWrapper *st) { m_handle->rollback(st); });
    } catch (const Error &) {
        m_handle->release(); // the connection is gone; the engine has ended it already
    }
    m_handle = nullptr;
    ++m_generation;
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
