#include "reports/reportparty.h"

#include "data/maindm.h"

ReportParty ReportParty::Find(TMainDM &dm, int rouId)
{
    CompanyStore store(dm.IBDatabase(), dm.IBTransaction());
    const QHash<int, CompanyStore::RouhoRows> numbers = store.loadAllRouho();
    for (const CompanyStore::CompanyRow &company : store.loadCompanies()) {
        for (const CompanyStore::RouhoRow &rouho : numbers.value(company.compId)) {
            if (rouho.rouId == rouId)
                return {company, rouho};
        }
    }
    return {};
}
