#include "reports/reportprintinfo.h"

#include "calendar/datevalue.h"

QString ReportPrintInfo::PrintUserMemo() const
{
    const QString date = ShortDate(SakuseiDate);
    if (date.isEmpty())
        return UserMemo;
    if (UserMemo.isEmpty())
        return date;
    return date + QChar(0x3000) + UserMemo;
}

QString ReportPrintInfo::ShortDate(double date)
{
    if (date == 0)
        return {};
    return calendar::toQDate(date).toString(QStringLiteral("yyyy/MM/dd"));
}
