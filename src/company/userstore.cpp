/*
 * Reads and writes the consultant's M_USER row through fb::Query, using the database and
 * transaction it is given. load refreshes the transaction and returns the row with the lowest
 * USER_ID. save runs inside a TransactionGuard and calls commitAndEnd only after the statement
 * succeeds; an exception thrown before that leaves the guard to end the unit.
 */
#include "company/userstore.h"

#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"

namespace {

const QString kSelectUser = QStringLiteral(
    "select first 1 USER_ID, NAME, ZIP, TEL, ADDRESS, TESORIN_MEMO from M_USER order by USER_ID asc");
const QString kInsertUser = QStringLiteral(
    "insert into M_USER (USER_ID, NAME, ZIP, TEL, ADDRESS, TESORIN_MEMO) "
    "values (:USER_ID, :NAME, :ZIP, :TEL, :ADDRESS, :TESORIN_MEMO)");
const QString kUpdateUser = QStringLiteral(
    "update M_USER set NAME = :NAME, ZIP = :ZIP, TEL = :TEL, ADDRESS = :ADDRESS, "
    "TESORIN_MEMO = :TESORIN_MEMO where USER_ID = :USER_ID");

} // namespace

UserStore::UserStore(fb::Database &database, fb::Transaction &transaction)
    : m_database(database)
    , m_transaction(transaction)
{
}

std::optional<UserStore::UserRow> UserStore::load()
{
    // Read when the consultant editor opens: what others have committed up to now.
    m_transaction.refresh();
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectUser);
    q.open();
    // No row at all means the table is empty; callers treat that as a row still to be created.
    if (q.eof())
        return std::nullopt;
    UserRow row;
    row.userId = q.asInt(QStringLiteral("USER_ID"));
    row.name = q.asText(QStringLiteral("NAME"));
    row.zip = q.asText(QStringLiteral("ZIP"));
    row.tel = q.asText(QStringLiteral("TEL"));
    row.address = q.asText(QStringLiteral("ADDRESS"));
    row.tesorinMemo = q.asText(QStringLiteral("TESORIN_MEMO"));
    q.close();
    return row;
}

void UserStore::save(const UserRow &row, bool isNew)
{
    fb::TransactionGuard unit(m_transaction);
    fb::Query q(m_database, m_transaction);
    q.setSql(isNew ? kInsertUser : kUpdateUser);
    // An insert always uses USER_ID 1, whatever row.userId holds.
    q.setInt(QStringLiteral("USER_ID"), isNew ? 1 : row.userId);
    q.setText(QStringLiteral("NAME"), row.name);
    q.setText(QStringLiteral("ZIP"), row.zip);
    q.setText(QStringLiteral("TEL"), row.tel);
    q.setText(QStringLiteral("ADDRESS"), row.address);
    q.setText(QStringLiteral("TESORIN_MEMO"), row.tesorinMemo);
    q.execute();
    // An update that matched no row (for example one deleted by someone else) becomes an error, so
    // it is not committed; an insert's count is not checked.
    if (!isNew && q.rowsAffected() != 1)
        throw fb::Error(QStringLiteral("ユーザ情報が見つかりません。"));
    q.close();
    unit.commitAndEnd();
}
