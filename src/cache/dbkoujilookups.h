#pragma once

#include "cache/koujilookups.h"

#include <QString>

#include <memory>

namespace fb {
class Database;
class Query;
class Transaction;
}

// Answers the work rules' lookups by a query each on the given connection and transaction,
// as the master data caches answer them from memory: for a window that keeps no caches and
// for the report build. Each statement is prepared on first use and kept. Throws fb::Error
// when a query fails.
class DatabaseKoujiLookups final : public KoujiLookups
{
public:
    DatabaseKoujiLookups(fb::Database &database, fb::Transaction &transaction);
    ~DatabaseKoujiLookups() override;
    DatabaseKoujiLookups(const DatabaseKoujiLookups &) = delete;
    DatabaseKoujiLookups &operator=(const DatabaseKoujiLookups &) = delete;

    int FindKaiteiID(double date) const override;
    double FindRoumuhiRitsu(int kaiteiID, int industID) const override;
    int FindIndustID(int code, int sub) const override;

private:
    fb::Query &query(std::unique_ptr<fb::Query> &slot, const QString &sql) const;

    fb::Database &m_database;
    fb::Transaction &m_transaction;
    mutable std::unique_ptr<fb::Query> m_kaitei;
    mutable std::unique_ptr<fb::Query> m_ratio;
    mutable std::unique_ptr<fb::Query> m_industry;
};
