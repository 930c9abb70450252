#pragma once

#include "calendar/datevalue.h"

#include <QDate>
#include <QString>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline double dateValue(int year, int month, int day)
{
    return calendar::toDateValue(QDate(year, month, day));
}

inline QString u8s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
