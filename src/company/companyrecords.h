#pragma once

#include "company/company.h"

#include <QList>
#include <QString>

namespace fb {
class Database;
class Transaction;
}

// What a window shows, and then closes, when a company lacks one of its four numbers.
QString CompanyRecordsLoadError();

// Builds the records of all companies in ascending COMP_CODE, each with its numbers by
// ROU_ORDER. Throws fb::Error on a database failure, and fb::Error with the text
// CompanyRecordsLoadError() when a company lacks one of its four numbers.
QList<TCompany> LoadCompanyRecords(fb::Database &database, fb::Transaction &transaction);
