#pragma once

#include "works/industry.h"
#include "works/worksexport.h"
#include "works/workrow.h"

#include <QList>

#include <optional>

namespace fb {
class Database;
class Query;
class Transaction;
}

// The statements of the works editors on T_KOUJI and what they list beside it. Every value is
// bound as a parameter.
//
// Reads run on the given (main) transaction; the list reads (companies, numbers, works) first
// refresh it (fb::Transaction::refresh), so that they show what others have saved. Each writing call is one unit on it: it commits
// keeping the transaction's context, or rolls back what it wrote keeping the context and
// rethrows the fb::Error, so that a refused save or delete leaves nothing half written.
class WorkStore
{
public:
    WorkStore(fb::Database &database, fb::Transaction &transaction);

    // Every industry by INDUST_CODE, INDUST_SUB.
    QList<Industry> loadIndustries();

    // The completed works of a number, all or those whose end date lies in the fiscal year, by
    // industry code, sub-number and start date.
    QList<WorkRow> loadCompleted(const WorksExport::KoujiFilter &filter);
    // Writes a new completed-editor row with a key from KOUJI_ID_GEN; returns the key.
    int insertCompleted(const WorkRow &row);
    // A key for a new work from KOUJI_ID_GEN, taken on its own: nothing is written.
    int nextKoujiId();
    // count keys from KOUJI_ID_GEN at once, taken on their own; returns the first of them. Keys
    // left unused are never stored: the generator's gaps do no harm.
    int reserveKoujiIds(int count);
    // Writes a new completed-editor row under a key taken before. A save whose answer was lost
    // is tried again under the same key, so that the work can never be stored twice.
    void insertCompletedAs(int koujiId, const WorkRow &row);
    // Whether a work of this key is committed, read in a transaction of its own.
    bool workCommitted(int koujiId);
    // Writes the completed-editor columns of a row by KOUJI_ID (P_BEGIN is left alone).
    // Throws fb::Error when the row is gone.
    void updateCompleted(const WorkRow &row);

    // The commenced works of a number, all or those whose planned start lies in the filter's
    // month, by planned start and business number.
    QList<WorkRow> loadCommenced(const WorksExport::MikanKoujiFilter &filter);
    // Writes a new commenced-editor row (the S_ columns, P_BEGIN, ROU_ID, MIKANRYOU) with a key
    // from KOUJI_ID_GEN; returns the key.
    int insertCommenced(const WorkRow &row);
    // The same row under a key taken before (nextKoujiId), as insertCompletedAs.
    void insertCommencedAs(int koujiId, const WorkRow &row);
    // The same insert for a caller that runs it inside a unit of its own (the import): makes q
    // the statement and binds row; q.execute() then writes it and KOUJI_ID reads the key.
    static void prepareCommencedInsert(fb::Query &q, const WorkRow &row);
    // Writes the commenced-editor columns of a row by KOUJI_ID; the completed-work columns are
    // left alone. Throws fb::Error when the row is gone.
    void updateCommenced(const WorkRow &row);

    // A work as the completion form reads it: its completed-work columns (ratio and SANTEI
    // derived as in the lists), its S_ columns and P_BEGIN; nullopt when the row is gone.
    std::optional<WorkRow> loadWork(int koujiId);
    // The works of these keys as loadWork reads them, in the keys' order; a key whose row is
    // gone is skipped.
    QList<WorkRow> loadWorks(const QList<int> &koujiIds);
    // Writes a work's completed-work columns and MIKANRYOU by KOUJI_ID, leaving MATOME, the S_
    // columns and P_BEGIN alone. Unlike the other writes it does not commit: the completion is
    // committed or rolled back by the fb::TransactionGuard of whoever opened it. Throws
    // fb::Error (nothing written) when the statement fails or the row is gone.
    void postCompletion(const WorkRow &row);

    // Removes one work.
    void deleteWork(int koujiId);
    // Removes the works as one unit: all of them or, after a failure, none.
    void deleteWorks(const QList<int> &koujiIds);
    // Throws away what is written and not committed, keeping the transaction's context.
    void discardPending();

private:
    template<typename Bind>
    QList<WorkRow> loadRows(const QString &sql, Bind bind, WorkRow (*read)(const fb::Query &));
    using Binder = void (*)(fb::Query &, const WorkRow &);
    // One new row in a unit of its own; returns its key.
    int insertRow(const QString &sql, Binder bind, const WorkRow &row);
    // Changes one row by KOUJI_ID; throws fb::Error when it is gone.
    void updateRow(const QString &sql, Binder bind, const WorkRow &row);

    static void bindCompletedColumns(fb::Query &query, const WorkRow &row);
    static void bindCompleted(fb::Query &query, const WorkRow &row);
    static void bindCommencementColumns(fb::Query &query, const WorkRow &row); // the S_ columns
    static void bindCommenced(fb::Query &query, const WorkRow &row);

    fb::Database &m_database;
    fb::Transaction &m_transaction;
};
