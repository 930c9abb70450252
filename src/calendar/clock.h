#pragma once

#include <QDate>

namespace calendar {

// Today's date as the program sees it: the machine's local date unless a test has fixed it.
QDate today();

// Fixes "today" for every caller of today() (the era functions, the current-date parts, the
// age on day 0). A null QDate returns to the machine's clock. For tests; not thread-safe,
// like the rest of the program's single GUI thread.
void setTodayForTesting(QDate date);

} // namespace calendar
