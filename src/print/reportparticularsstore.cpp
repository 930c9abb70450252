/*
 * Looks up the labour insurance number of ROU_ID together with its company through CompanyStore
 * and copies the fields the forms print into a ReportParticulars.
 */
#include "print/reportparticularsstore.h"

#include "company/companystore.h"

namespace ReportParticularsStore {

ReportParticulars Load(fb::Database &database, fb::Transaction &transaction, int rouId)
{
    ReportParticulars p;
    const std::optional<CompanyStore::NumberOfCompany> found =
        CompanyStore(database, transaction).findNumberWithCompany(rouId);
    // No matching number is not an error: the default-constructed particulars go back with every
    // field empty.
    if (!found)
        return p;
    p.COMP_NAME = found->company.compName;
    p.COMP_ADDRESS = found->company.compAddress;
    p.COMP_ZIP = found->company.compZip;
    p.COMP_TEL = found->company.compTel;
    p.DAIHYOU_NAME = found->company.daihyouName;
    p.DAIHYOU_TITLE = found->company.daihyouTitle;
    p.ROU_KIKANNUM = found->rouho.kikanNum;
    p.ROU_EDANUM = found->rouho.edaNum;
    return p;
}

} // namespace ReportParticularsStore
