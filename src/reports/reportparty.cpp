#include "reports/reportparty.h"

#include "data/maindm.h"

ReportParty ReportParty::Find(TMainDM &dm, int rouId)
{
    CompanyStore store(dm.IBDatabase(), dm.IBTransaction());
    for (const CompanyStore::CompanyRow &company : store.loadCompanies()) {
        for (const CompanyStore::RouhoRow &rouho : store.loadRouho(company.compId)) {
            if (rouho.rouId == rouId)
                return {company, rouho};
        }
    }
    return {};
}
