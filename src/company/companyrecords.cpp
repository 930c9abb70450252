/*
 * Joins the company list with all number rows, read in two queries, and turns each company into a
 * TCompany; the whole load fails when any company lacks a number.
 */
#include "company/companyrecords.h"

#include "company/companystore.h"
#include "fb/error.h"

QString CompanyRecordsLoadError()
{
    return QStringLiteral("読込エラー");
}

QList<TCompany> LoadCompanyRecords(fb::Database &database, fb::Transaction &transaction)
{
    CompanyStore store(database, transaction);
    const QHash<int, CompanyStore::RouhoRows> numbers = store.loadAllRouho();
    QList<TCompany> records;
    for (const CompanyStore::CompanyRow &row : store.loadCompanies()) {
        TCompany c;
        c.compId = row.compId;
        c.compCode = row.compCode;
        c.compName = row.compName;
        const auto found = numbers.constFind(row.compId);
        for (int order = 1; order <= int(c.rouho.size()); ++order) {
            // A company with no number rows at all, or with an empty slot (rouId 0), throws; e.g.
            // a company with rows only for ROU_ORDER 1 to 3 fails at order 4, and no list is
            // returned.
            const CompanyStore::RouhoRow *number = found == numbers.constEnd() ? nullptr : &(*found)[size_t(order - 1)];
            if (!number || number->rouId == 0)
                throw fb::Error(CompanyRecordsLoadError());
            c.rouho[size_t(order - 1)] = TRouho{number->rouId, order, number->kikanNum, number->edaNum};
        }
        records << c;
    }
    return records;
}
