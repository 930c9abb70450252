/*
 * Expands a date pattern into text token by token, with era names, era years and Japanese month
 * and weekday names. format resets the per-call state and calls appendFormat, which calls itself
 * for the composite tokens c, ddddd, dddddd and t using fixed Japanese date and time formats. All
 * output passes through appendText, which counts Shift-JIS bytes and stops every later write once
 * the limit would be passed. m_lastToken lets an m after an h token mean minutes, and
 * m_use12HourClock, set by an am/pm marker, switches hours to 12-hour form.
 */
#include "calendar/warekiformatter.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "fb/cp932.h"

#include <QTime>

#include <array>

namespace NoxDateUtils {
namespace {

// Output limit in Shift-JIS bytes.
constexpr qsizetype MaxOutputBytes = 256;

// The Japanese locale's parts of the pattern language, whatever the machine's locale.
const QString &shortDateFormat()
{
    static const QString f = QStringLiteral("yyyy/mm/dd");
    return f;
}
const QString &longDateFormat()
{
    static const QString f = QStringLiteral("yyyy'年'm'月'd'日'");
    return f;
}
const QString &shortTimeFormat()
{
    static const QString f = QStringLiteral("h:mm");
    return f;
}
const QString &longTimeFormat()
{
    static const QString f = QStringLiteral("h:mm:ss");
    return f;
}

QString monthName(int month)
{
    return QString::number(month) + QStringLiteral("月");
}

// Sunday first.
QString shortDayName(QDate date)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
        QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
    };
    // QDate::dayOfWeek gives 1 for Monday to 7 for Sunday; % 7 maps Sunday to 0, the first name.
    return names[std::size_t(date.dayOfWeek() % 7)];
}

QString longDayName(QDate date)
{
    return shortDayName(date) + QStringLiteral("曜日");
}

qsizetype charLength(const QString &text, qsizetype at)
{
    // A surrogate pair is one character of two code units; a high surrogate without its partner is
    // taken as one unit.
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

qsizetype cp932Bytes(QStringView ch)
{
    // ASCII is counted without the codec; anything else is measured by fb::cp932Length.
    if (ch.size() == 1 && ch.at(0).unicode() < 0x80)
        return 1;
    return fb::cp932Length(ch.toString());
}

bool startsWithNoCase(const QString &text, qsizetype at, QLatin1StringView word)
{
    return QStringView(text).mid(at).startsWith(word, Qt::CaseInsensitive);
}

} // namespace

WarekiFormatter::WarekiFormatter(const TNoxEraInfoList *list, bool systemRules)
    : m_list(list)
    , m_systemRules(systemRules)
{
}

QString WarekiFormatter::format(const QString &pattern, double date)
{
    // An invalid date value returns empty before the rest of the state is reset.
    m_date = calendar::toQDate(date);
    if (!m_date.isValid())
        return {};
    const QTime time = calendar::toQTime(date);
    m_hour = time.hour();
    m_minute = time.minute();
    m_second = time.second();
    m_msec = time.msec();
    // m_era is null before 1868 or without a list; g then writes nothing and e falls back to the
    // Western year.
    m_era = FindEraByDate(m_list, date);
    m_out.clear();
    m_outBytes = 0;
    m_outFull = false;
    m_level = 0;
    // A blank last token means no h has been seen, so a first m is a month.
    m_lastToken = u' ';
    m_use12HourClock = false;

    appendFormat(pattern.isEmpty() ? QStringLiteral("c") : pattern);
    return m_out;
}

void WarekiFormatter::appendText(const QString &text)
{
    // Stops at the first character that does not fit; m_outFull then stops every later call as
    // well.
    for (qsizetype i = 0; i < text.size() && !m_outFull;) {
        const qsizetype len = charLength(text, i);
        const QStringView ch = QStringView(text).mid(i, len);
        const qsizetype bytes = cp932Bytes(ch);
        // Never split a double-byte character at the limit; what does not fit is dropped.
        if (m_outBytes + bytes > MaxOutputBytes) {
            m_outFull = true;
            break;
        }
        m_out += ch;
        m_outBytes += bytes;
        i += len;
    }
}

void WarekiFormatter::appendNumber(int number, int digits)
{
    // Wider padding could never fit in the output anyway.
    const int width = std::min(digits, int(MaxOutputBytes));
    // Zero-pads to at least width digits; a longer number is written whole, so 2018 at width 2
    // stays "2018".
    appendText(QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')));
}

// Whether an am/pm marker follows this hour token before the next hour token.
bool WarekiFormatter::twelveHourClockFollows(const QString &pattern, qsizetype from) const
{
    bool betweenQuotes = false;
    // Quoted a/A are skipped and quotes toggle the state; the first unquoted a decides, and an h
    // before it ends the search. Example: after the h of "h:mm am/pm" this finds "am/pm"; in "h:mm
    // aaa" it does not.
    for (qsizetype p = from; p < pattern.size(); p += charLength(pattern, p)) {
        const char16_t c = pattern.at(p).unicode();
        if (c == u'a' || c == u'A') {
            if (betweenQuotes)
                continue;
            return startsWithNoCase(pattern, p, QLatin1StringView("am/pm"))
                || startsWithNoCase(pattern, p, QLatin1StringView("a/p"))
                || startsWithNoCase(pattern, p, QLatin1StringView("ampm"));
        }
        if (c == u'h' || c == u'H')
            return false;
        if (c == u'\'' || c == u'"')
            betweenQuotes = !betweenQuotes;
    }
    return false;
}

void WarekiFormatter::appendFormat(const QString &pattern)
{
    // Formats that expand into formats (c, ddddd, dddddd, t) go at most two levels deep.
    if (m_level >= 2)
        return;
    ++m_level;
    // Each pattern, nested ones included, starts with no h context and in 24-hour mode.
    m_lastToken = u' ';
    m_use12HourClock = false;

    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n && !m_outFull) {
        const qsizetype len = charLength(pattern, i);
        const QStringView starterText = QStringView(pattern).mid(i, len);
        if (cp932Bytes(starterText) != 1) {
            // Double-byte characters are text, and they end an "h ... m" minutes context.
            appendText(starterText.toString());
            i += len;
            m_lastToken = u' ';
            continue;
        }
        const QChar starter = pattern.at(i);
        ++i;
        char16_t token = starter.unicode();
        // Letters fold to capitals so tokens ignore case, while starter keeps the original for run
        // counting: "Mm" is two month tokens of count 1.
        if (token >= u'a' && token <= u'z')
            token = char16_t(token - 32);
        if (token >= u'A' && token <= u'Z') {
            // Only an m whose previous letter token was h means minutes; separators keep the
            // context but any letter resets it, so "h:mm" gives minutes and "hh dd mm" a month.
            if (token == u'M' && m_lastToken == u'H')
                token = u'N';
            m_lastToken = token;
        }
        // Consumes the rest of the run of the same character and returns its length.
        const auto getCount = [&] {
            int count = 1;
            while (i < n && pattern.at(i) == starter) {
                ++count;
                ++i;
            }
            return count;
        };

        switch (token) {
        case u'Y': {
            const int count = getCount();
            // yyy and longer write the whole year, padded to four digits.
            if (count <= 2)
                appendNumber(m_date.year() % 100, 2);
            else
                appendNumber(m_date.year(), 4);
            break;
        }
        case u'G': {
            const int count = getCount();
            if (!m_era)
                break;
            if (m_systemRules)
                appendText(count == 1 ? m_era->Name.left(1) : m_era->Name);
            else if (count == 1)
                appendText(m_era->ShortName);
            else if (count == 4)
                appendText(m_era->Letter);
            else
                appendText(m_era->Name);
            break;
        }
        case u'E': {
            const int count = getCount();
            // Without an era the offset is 0, so e writes the Western year.
            const int eraYear = m_date.year() - (m_era ? m_era->YearOffset : 0);
            // Under system rules the width is capped at 2; otherwise the count is the width, so
            // eee writes 1993 (平成5) as "005".
            appendNumber(eraYear, m_systemRules ? std::min(count, 2) : count);
            break;
        }
        case u'M': {
            const int count = getCount();
            if (count <= 2)
                appendNumber(m_date.month(), count);
            else
                appendText(monthName(m_date.month()));  // short and long names are alike
            break;
        }
        case u'D': {
            const int count = getCount();
            switch (count) {
            case 1:
            case 2: appendNumber(m_date.day(), count); break;
            case 3: appendText(shortDayName(m_date)); break;
            case 4: appendText(longDayName(m_date)); break;
            case 5: appendFormat(shortDateFormat()); break;
            default: appendFormat(longDateFormat()); break;
            }
            break;
        }
        case u'H': {
            const int count = getCount();
            // Once set, the flag stays for the rest of this pattern, so later h tokens follow it
            // without their own marker.
            if (twelveHourClockFollows(pattern, i))
                m_use12HourClock = true;
            int hour = m_hour;
            if (m_use12HourClock) {
                // 12-hour form: 0 becomes 12 and 13..23 become 1..11; 12 stays 12.
                if (hour == 0)
                    hour = 12;
                else if (hour > 12)
                    hour -= 12;
            }
            appendNumber(hour, std::min(count, 2));
            break;
        }
        case u'N':
            appendNumber(m_minute, std::min(getCount(), 2));
            break;
        case u'S':
            appendNumber(m_second, std::min(getCount(), 2));
            break;
        case u'Z':
            appendNumber(m_msec, std::min(getCount(), 3));
            break;
        case u'T':
            appendFormat(getCount() == 1 ? shortTimeFormat() : longTimeFormat());
            break;
        case u'A': {
            // starter is already consumed, so words are matched from its position; aaaa is tried
            // before aaa so it is not read as aaa plus a.
            const qsizetype at = i - 1;
            if (startsWithNoCase(pattern, at, QLatin1StringView("am/pm"))) {
                // The marker is written as the pattern spells it.
                appendText(pattern.mid(m_hour >= 12 ? at + 3 : at, 2));
                i = at + 5;
                m_use12HourClock = true;
            } else if (startsWithNoCase(pattern, at, QLatin1StringView("a/p"))) {
                appendText(pattern.mid(m_hour >= 12 ? at + 2 : at, 1));
                i = at + 3;
                m_use12HourClock = true;
            } else if (startsWithNoCase(pattern, at, QLatin1StringView("ampm"))) {
                appendText(m_hour < 12 ? QStringLiteral("午前") : QStringLiteral("午後"));
                i = at + 4;
                m_use12HourClock = true;
            } else if (startsWithNoCase(pattern, at, QLatin1StringView("aaaa"))) {
                appendText(longDayName(m_date));
                i = at + 4;
            } else if (startsWithNoCase(pattern, at, QLatin1StringView("aaa"))) {
                appendText(shortDayName(m_date));
                i = at + 3;
            } else {
                // A lone a is copied as written.
                appendText(QString(starter));
            }
            break;
        }
        case u'C':
            // The run is consumed, so cc is the same as c.
            getCount();
            appendFormat(shortDateFormat());
            if (m_hour != 0 || m_minute != 0 || m_second != 0 || m_msec != 0) {
                appendText(QStringLiteral(" "));
                appendFormat(longTimeFormat());
            }
            break;
        case u'/':
            appendText(QStringLiteral("/"));
            break;
        case u':':
            appendText(QStringLiteral(":"));
            break;
        case u'\'':
        case u'"': {
            // Copies up to the next quote of the same kind, which may hold the other kind as plain
            // text; an unclosed quote copies the rest of the pattern.
            const qsizetype close = pattern.indexOf(starter, i);
            const qsizetype end = close < 0 ? n : close;
            appendText(pattern.mid(i, end - i));
            i = close < 0 ? n : close + 1;
            break;
        }
        default:
            appendText(QString(starter));
            break;
        }
    }
    // Restores the depth so a later composite token in this pattern can expand again.
    --m_level;
}

} // namespace NoxDateUtils
