#pragma once

#include <QString>

#include <optional>

namespace fb {
class Database;
class Transaction;
}

// The consultant's one row of M_USER (USER_ID 1). A save is one unit that ends the transaction;
// a failed one leaves nothing written.
class UserStore
{
public:
    struct UserRow
    {
        int userId = 1;
        QString name;        // NAME, 20 bytes
        QString zip;         // ZIP, 16
        QString tel;         // TEL, 30
        QString address;     // ADDRESS, 120
        QString tesorinMemo; // TESORIN_MEMO, 40
    };
    static constexpr int NameWidth = 20;
    static constexpr int ZipWidth = 16;
    static constexpr int TelWidth = 30;
    static constexpr int AddressWidth = 120;
    static constexpr int MemoWidth = 40;

    UserStore(fb::Database &database, fb::Transaction &transaction);

    // The first row, if there is one. Throws fb::Error.
    std::optional<UserRow> load();
    // Updates the row of row.userId, or inserts it with USER_ID 1 when `isNew`, then commits.
    // Throws fb::Error after rolling back what it wrote.
    void save(const UserRow &row, bool isNew);

private:
    fb::Database &m_database;
    fb::Transaction &m_transaction;
};
