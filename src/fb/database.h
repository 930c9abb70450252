#pragma once

#include "fb/error.h"

#include <QString>

#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace fb {

class Transaction;

struct ConnectParams
{
    QString database;  // a file path (embedded) or host[/port]:path (server)
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("SJIS_0208"); // client character set (lc_ctype)
};

// One attachment to a Firebird database. Movable only through its owner; not copyable.
// Transactions started on it register themselves, so that closing the attachment ends them
// by rolling back, as an implicit end must.
class Database
{
public:
    Database();
    ~Database(); // detaches, rolling back open transactions; never throws
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The parameters used by attach() and ensureAttached().
    void setParams(const ConnectParams &params);
    const ConnectParams &params() const { return m_params; }

    // Throws Error (Kind::FileAccess for a missing or foreign file, Kind::InUse when another
    // program holds it). Attaching an attached database first detaches it.
    void attach();
    // Attaches with the stored parameters unless attached.
    void ensureAttached();

    // Creates the file and stays attached to it. Throws Error when the file exists or the folder
    // cannot be written; nothing is left on disk after a failure the engine reports at creation.
    void create(int pageSize, const QString &defaultCharset);

    // Rolls back every registered transaction, then detaches. Never throws.
    void detach() noexcept;
    bool isAttached() const { return m_attachment != nullptr; }

    Firebird::IAttachment *handle();
    // Changes with every attach, create and detach: statements prepared under another value
    // belong to a connection that is gone.
    unsigned generation() const { return m_generation; }

private:
    friend class Transaction;
    void add(Transaction *t) { m_transactions.push_back(t); }
    void remove(Transaction *t);

    ConnectParams m_params;
    Firebird::IAttachment *m_attachment = nullptr;
    unsigned m_generation = 0;
    std::vector<Transaction *> m_transactions;
};

} // namespace fb
