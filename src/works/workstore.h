#pragma once

#include "company/company.h"
#include "works/industry.h"
#include "works/worksexport.h"
#include "works/workrow.h"

#include <QList>

namespace fb {
class Database;
class Query;
class Transaction;
}

// The statements of the works editors on T_KOUJI and what they list beside it. Every value is
// bound as a parameter.
//
// Reads run on the given (main) transaction. Each writing call is one unit on it: it commits
// keeping the transaction's context, or rolls back what it wrote keeping the context and
// rethrows the fb::Error, so that a refused save or delete leaves nothing half written.
class WorkStore
{
public:
    WorkStore(fb::Database &database, fb::Transaction &transaction);

    // The companies of the completed works editor in ascending COMP_CODE, without numbers.
    QList<TCompany> loadCompanies();
    // The numbers of a company by ROU_ORDER, at most four.
    QList<TRouho> loadNumbers(int compId);
    // Every industry by INDUST_CODE, INDUST_SUB.
    QList<Industry> loadIndustries();

    // The completed works of a number, all or those whose end date lies in the fiscal year, by
    // industry code, sub-number and start date.
    QList<WorkRow> loadCompleted(const WorksExport::KoujiFilter &filter);
    // Writes a new completed-editor row with a key from KOUJI_ID_GEN; returns the key.
    int insertCompleted(const WorkRow &row);
    // Writes the completed-editor columns of a row by KOUJI_ID (P_BEGIN is left alone).
    // Throws fb::Error when the row is gone.
    void updateCompleted(const WorkRow &row);

    // Removes one work.
    void deleteWork(int koujiId);
    // Removes the works as one unit: all of them or, after a failure, none.
    void deleteWorks(const QList<int> &koujiIds);
    // Throws away what is written and not committed, keeping the transaction's context.
    void discardPending();

private:
    static void bindCompleted(fb::Query &query, const WorkRow &row);
    template<typename Work>
    void runUnit(Work work);

    fb::Database &m_database;
    fb::Transaction &m_transaction;
};
