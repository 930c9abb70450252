/*
 * Holds an optional fixed date in a function-local static; today() answers it while it is valid
 * and the machine's local date otherwise.
 */
#include "calendar/clock.h"

namespace calendar {
namespace {

QDate &fixedToday()
{
    static QDate date;
    return date;
}

} // namespace

QDate today()
{
    const QDate fixed = fixedToday();
    return fixed.isValid() ? fixed : QDate::currentDate();
}

void setTodayForTesting(QDate date)
{
    fixedToday() = date.isValid() ? date : QDate();
}

} // namespace calendar
