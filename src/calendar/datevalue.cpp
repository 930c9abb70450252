/*
 * Converts between Qt dates and the floating day count by the difference of Julian day numbers
 * from 1899-12-30, with the time of day carried as a fraction of 86400000 milliseconds.
 */
#include "calendar/datevalue.h"

#include <algorithm>
#include <cmath>

namespace calendar {
namespace {

constexpr qint64 MsecsPerDay = 86400000;

qint64 dayZeroJulian()
{
    // Computed once; day n is this Julian day plus n.
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

} // namespace

double toDateValue(QDate date)
{
    if (!date.isValid())
        return NoDate;
    return double(date.toJulianDay() - dayZeroJulian());
}

double toDateValue(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return NoDate;
    const double day = toDateValue(dateTime.date());
    const double time = double(dateTime.time().msecsSinceStartOfDay()) / double(MsecsPerDay);
    // Days before day 0 carry their time of day as a negative fraction.
    return day < 0 ? day - time : day + time;
}

QDate toQDate(double value)
{
    if (!std::isfinite(value))
        return {};
    // Truncation, not floor: -1.25 gives day -1, which is 1899-12-29.
    const double day = std::trunc(value);
    static const double first = toDateValue(QDate(1, 1, 1));
    static const double last = toDateValue(QDate(9999, 12, 31));
    if (day < first || day > last)
        return {};
    return QDate::fromJulianDay(dayZeroJulian() + qint64(day));
}

QDate toQDateOrNull(double value)
{
    return value == NoDate ? QDate() : toQDate(value);
}

QTime toQTime(double value)
{
    if (!std::isfinite(value))
        return {};
    // The magnitude of the fraction, so 1.25 and -1.25 both give 06:00 (0.25 of 86400000 ms is
    // 21600000 ms).
    const double fraction = std::fabs(value - std::trunc(value));
    // A fraction a hair below 1 would round to 24:00; keep it on its own day.
    const qint64 ms = std::min(qint64(std::llround(fraction * double(MsecsPerDay))), MsecsPerDay - 1);
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime toQDateTime(double value)
{
    const QDate date = toQDate(value);
    if (!date.isValid())
        return {};
    return QDateTime(date, toQTime(value));
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 1900 is not a leap year and 2000 is; month must be 1..12 to index the
    // table.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace calendar
