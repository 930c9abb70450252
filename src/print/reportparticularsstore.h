#pragma once

#include "print/reportprintvariables.h"

namespace fb {
class Database;
class Transaction;
}

// Reads what the forms print of a company and one of its labour insurance numbers.
namespace ReportParticularsStore {

// The company and number of ROU_ID; empty particulars when there is no such number (the
// 元請実績なし report of no chosen company). Throws fb::Error.
ReportParticulars Load(fb::Database &database, fb::Transaction &transaction, int rouId);

} // namespace ReportParticularsStore
