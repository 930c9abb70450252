/*
 * Finds a labour insurance number with its company through CompanyStore on the main connection and
 * transaction. When nothing matches, both rows are default-constructed.
 */
#include "reports/reportparty.h"

#include "data/maindm.h"

ReportParty ReportParty::Find(TMainDM &dm, int rouId)
{
    CompanyStore store(dm.IBDatabase(), dm.IBTransaction());
    if (const std::optional<CompanyStore::NumberOfCompany> found = store.findNumberWithCompany(rouId))
        return {found->company, found->rouho};
    return {};
}
