#pragma once

#include "calendar/noxerainfo.h"

#include <QDate>
#include <QString>

namespace NoxDateUtils {

// Writes one date value by the pattern language of FormatWareki (see noxdateutils.h). Internal
// to the calendar; callers use FormatWareki.
class WarekiFormatter
{
public:
    // list may be nullptr (no era for any date). systemRules selects the system calendar's
    // forms of g and e.
    WarekiFormatter(const TNoxEraInfoList *list, bool systemRules);

    // Empty for a date outside 0001-01-01..9999-12-31.
    QString format(const QString &pattern, double date);

private:
    void appendFormat(const QString &pattern);
    void appendText(const QString &text);
    void appendNumber(int number, int digits);
    bool twelveHourClockFollows(const QString &pattern, qsizetype from) const;

    const TNoxEraInfoList *m_list;
    bool m_systemRules;

    // State of one format() call.
    QDate m_date;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_msec = 0;
    const TNoxEraInfo *m_era = nullptr;
    QString m_out;
    qsizetype m_outBytes = 0;
    bool m_outFull = false;
    int m_level = 0;
    char16_t m_lastToken = u' ';
    bool m_use12HourClock = false;
};

} // namespace NoxDateUtils
