#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace calendar {

// Dates travel through the program as a floating-point day count: day 0 is 1899-12-30, the
// fraction is the time of day, and 0 stands for "no date" wherever a date may be missing.
// Before day 0 the whole-day part counts backwards and the time of day is the magnitude of
// the fraction (-1.25 is 1899-12-29 06:00), so the day of a value is its truncation.
// Supported dates run from 0001-01-01 to 9999-12-31. Nothing here throws.

inline constexpr double NoDate = 0.0;

// Day count of a date; 0 for a null or invalid QDate.
double toDateValue(QDate date);

// Day count plus time of day (local wall-clock time); 0 for an invalid QDateTime.
double toDateValue(const QDateTime &dateTime);

// The day of a value (truncated toward zero). 0 gives 1899-12-30. Not-a-number, infinities
// and days outside 0001-01-01..9999-12-31 give an invalid QDate.
QDate toQDate(double value);

// As toQDate, but 0 (no date) gives a null QDate.
QDate toQDateOrNull(double value);

// Time of day of a value, rounded to the millisecond (never 24:00). Midnight for whole days;
// an invalid QTime when the value itself is not finite.
QTime toQTime(double value);

// Date and time of a value as local time; invalid when toQDate is.
QDateTime toQDateTime(double value);

// Days of a month (1..12) of the Gregorian calendar.
int DaysInMonth(int year, int month);

} // namespace calendar
