#pragma once

#include "company/companystore.h"

class TMainDM;

// The company and the labour insurance number a report is made for: the employer block and
// the number boxes of the sheets.
struct ReportParty
{
    CompanyStore::CompanyRow company;
    CompanyStore::RouhoRow rouho;

    // The number of ROU_ID rouId with its company; empty rows when there is none. Throws
    // fb::Error.
    static ReportParty Find(TMainDM &dm, int rouId);
};
