/*
 * Small helpers for the calendar tests: a date value from year, month and day, UTF-8 literals as
 * QString, and calendar types as readable names.
 */
#pragma once

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "printing.h"

#include <QDate>
#include <QString>

inline double dateValue(int year, int month, int day)
{
    return calendar::toDateValue(QDate(year, month, day));
}

inline QString u8s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A calendar type as case names and failure messages write it.
inline std::string calendarName(NoxDateUtils::TNoxCalendarType type)
{
    switch (type) {
    case NoxDateUtils::cdcDefault: return "default";
    case NoxDateUtils::cdcSystemCalendar: return "system";
    case NoxDateUtils::cdcAppNewest: return "newest";
    case NoxDateUtils::cdcAppHeisei: return "heisei";
    case NoxDateUtils::cdcAppDebug: return "debug";
    }
    // A value outside the named types still gets a distinct name from its number.
    return "type" + std::to_string(int(type));
}
