/*
 * 0 stands for a date left empty and gives an empty string rather than a formatted day.
 */
#include "reports/reportprintinfo.h"

#include "calendar/datevalue.h"

QString ReportPrintInfo::ShortDate(double date)
{
    if (date == 0)
        return {};
    return calendar::toQDate(date).toString(QStringLiteral("yyyy/MM/dd"));
}
