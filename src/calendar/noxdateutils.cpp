/*
 * Builds the era tables once, on first use, and answers lookups, formatting, parsing and date
 * arithmetic on them. EraListOf picks a table through resolve, which turns cdcDefault into a
 * concrete type. FindEraByDate, FindEraByName and FindEraPrefix search a table, FormatWareki hands
 * a table to a WarekiFormatter, and TryParseWareki combines prefix matching with number reading to
 * turn typed text into a date value. The tables are function-local statics, so every pointer
 * handed out stays valid after the first call.
 */
#include "calendar/noxdateutils.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/warekiformatter.h"
#include "fb/cp932.h"

#include <cmath>

namespace NoxDateUtils {
namespace {

// Converts the first and last day to date values; the struct holds YearOffset before the two
// dates, unlike the parameter order here.
TNoxEraInfo era(int eraNo, const QString &name, const QString &shortName, const QString &letter,
                QDate first, QDate last, int yearOffset)
{
    return TNoxEraInfo{eraNo,
                       name,
                       shortName,
                       letter,
                       yearOffset,
                       calendar::toDateValue(first),
                       calendar::toDateValue(last)};
}

// The three eras every list starts with; each list appends its later eras, keeping the
// oldest-first order that FindEraByDate relies on when it scans from the back.
TNoxEraInfoList firstThreeEras()
{
    return {
        era(1, QStringLiteral("明治"), QStringLiteral("明"), QStringLiteral("M"),
            QDate(1868, 1, 1), QDate(1912, 7, 29), 1867),
        era(2, QStringLiteral("大正"), QStringLiteral("大"), QStringLiteral("T"),
            QDate(1912, 7, 30), QDate(1926, 12, 24), 1911),
        era(3, QStringLiteral("昭和"), QStringLiteral("昭"), QStringLiteral("S"),
            QDate(1926, 12, 25), QDate(1989, 1, 7), 1925),
    };
}

const TNoxEraInfoList &newestList()
{
    // The lambda runs only on the first call; a function-local static is initialised once, even
    // under concurrent first calls, and lives until the program ends.
    static const TNoxEraInfoList list = [] {
        TNoxEraInfoList l = firstThreeEras();
        l.push_back(era(4, QStringLiteral("平成"), QStringLiteral("平"), QStringLiteral("H"),
                        QDate(1989, 1, 8), QDate(2019, 4, 30), 1988));
        l.push_back(era(5, QStringLiteral("令和"), QStringLiteral("令"), QStringLiteral("R"),
                        QDate(2019, 5, 1), QDate(9999, 12, 31), 2018));
        return l;
    }();
    return list;
}

const TNoxEraInfoList &heiseiList()
{
    static const TNoxEraInfoList list = [] {
        TNoxEraInfoList l = firstThreeEras();
        // Here 平成 has no end, so every date from 1989-01-08 on falls in it.
        l.push_back(era(4, QStringLiteral("平成"), QStringLiteral("平"), QStringLiteral("H"),
                        QDate(1989, 1, 8), QDate(9999, 12, 31), 1988));
        return l;
    }();
    return list;
}

const TNoxEraInfoList &debugList()
{
    static const TNoxEraInfoList list = [] {
        TNoxEraInfoList l = firstThreeEras();
        l.push_back(era(4, QStringLiteral("平成"), QStringLiteral("平"), QStringLiteral("H"),
                        QDate(1989, 1, 8), QDate(2019, 4, 30), 1988));
        // Same spans and offsets as the newest list; only the names and letter of era 5 differ.
        l.push_back(era(5, QStringLiteral("改元"), QStringLiteral("改"), QStringLiteral("K"),
                        QDate(2019, 5, 1), QDate(9999, 12, 31), 2018));
        return l;
    }();
    return list;
}

TNoxCalendarType resolve(TNoxCalendarType calendarType)
{
    if (calendarType != cdcDefault)
        return calendarType;
    // When DefaultCalendarType is itself cdcDefault the answer is cdcAppNewest, so the result is
    // never cdcDefault.
    return DefaultCalendarType == cdcDefault ? cdcAppNewest : DefaultCalendarType;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Blanks and control characters, as trimmed from typed dates.
bool isBlankOrControl(QChar c)
{
    // Any code unit up to U+0020 counts, so space, tab, CR, LF and NUL are trimmed; the
    // ideographic space U+3000 is not.
    return c.unicode() <= 0x20;
}

bool isSingleByte(QChar c)
{
    // ASCII is single-byte without asking the codec; a lone surrogate half counts as not
    // single-byte, so it is never accepted as a separator.
    if (c.unicode() < 0x80)
        return true;
    if (c.isSurrogate())
        return false;
    return fb::cp932Length(QString(c)) == 1;
}

// Digits from at; false when there are none or the number exceeds 65535.
bool readNumber(const QString &text, qsizetype &at, int &value)
{
    const qsizetype start = at;
    value = 0;
    // Stops at the first non-digit and leaves at there; the 65535 cap keeps value from overflowing
    // int on a long run of digits. Example: "2018/4" read from 0 gives 2018 with at = 4.
    for (; at < text.size() && isAsciiDigit(text.at(at)); ++at) {
        value = value * 10 + (text.at(at).unicode() - u'0');
        if (value > 65535)
            return false;
    }
    // Also false when no digit was read, so an empty field or a leading separator fails.
    return at > start;
}

// Year, month and day, each pair separated by exactly one single-byte character; what
// follows the day is not looked at.
bool readThreeNumbers(const QString &text, int &year, int &month, int &day)
{
    qsizetype at = 0;
    // Pointers let one loop fill the three outputs in order.
    int *numbers[] = {&year, &month, &day};
    for (int k = 0; k < 3; ++k) {
        if (!readNumber(text, at, *numbers[k]))
            return false;
        if (k < 2) {
            // A separator must follow the year and the month, so "2018/4" fails; any single-byte
            // character serves, so "2018-4-1" and "H30.4.1" both pass, but a double-byte separator
            // does not.
            if (at >= text.size() || !isSingleByte(text.at(at)))
                return false;
            ++at;
        }
    }
    return true;
}

bool allAsciiDigits(const QString &text)
{
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

} // namespace

const TNoxEraInfoList *EraListOf(TNoxCalendarType calendarType)
{
    // cdcSystemCalendar shares the newest list; it differs only in the formatting rules
    // FormatWareki passes on.
    switch (resolve(calendarType)) {
    case cdcSystemCalendar:
    case cdcAppNewest: return &newestList();
    case cdcAppHeisei: return &heiseiList();
    case cdcAppDebug: return &debugList();
    case cdcDefault: break;
    }
    // Reached for a value outside the enumeration; resolve never yields cdcDefault.
    return nullptr;
}

const TNoxEraInfo *FindEraByDate(const TNoxEraInfoList *list, double date)
{
    if (!list || !std::isfinite(date))
        return nullptr;
    // The fraction (time of day) is dropped, and the scan from the newest era stops at the first
    // StartDate on or before the day; EndDate is not read. Example: 2019-04-30 passes 令和 (from
    // 2019-05-01) and stops at 平成.
    const double day = std::trunc(date);
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        if (it->StartDate <= day)
            return &*it;
    }
    return nullptr;
}

const TNoxEraInfo *FindEraByName(const TNoxEraInfoList *list, const QString &text)
{
    if (!list)
        return nullptr;
    // Only the text is upper-cased, so "h" matches the stored "H"; kanji have no case and compare
    // unchanged.
    const QString upper = text.toUpper();
    for (const TNoxEraInfo &e : *list) {
        if (upper == e.Letter || upper == e.ShortName || upper == e.Name)
            return &e;
    }
    return nullptr;
}

TNoxEraPrefixMatch FindEraPrefix(const TNoxEraInfoList *list, const QString &text)
{
    if (!list)
        return {};
    for (const TNoxEraInfo &e : *list) {
        // Name is tried before ShortName so that "平成30.4.1" loses both characters, not just "平";
        // empty candidates are skipped because any text starts with an empty string.
        for (const QString *candidate : {&e.Name, &e.ShortName, &e.Letter}) {
            if (!candidate->isEmpty() && text.startsWith(*candidate, Qt::CaseInsensitive))
                return {&e, text.left(candidate->size())};
        }
    }
    return {};
}

QString EraListText(const TNoxEraInfoList *list, int what)
{
    if (!list || what < 1 || what > 4)
        return {};
    QStringList parts;
    for (const TNoxEraInfo &e : *list) {
        switch (what) {
        case 1: parts << e.Name; break;
        case 2: parts << e.ShortName; break;
        case 3: parts << e.Letter; break;
        default: parts << QString::number(e.EraNo); break;
        }
    }
    return parts.join(QLatin1Char(','));
}

QString FormatWareki(const QString &pattern, TNoxCalendarType calendarType, double date)
{
    // The list and the system-rules flag come from the same calendar type; a type outside the
    // enumeration gives a null list, so no era is found.
    WarekiFormatter formatter(EraListOf(calendarType), resolve(calendarType) == cdcSystemCalendar);
    return formatter.format(pattern, date);
}

QString EraLetterOf(TNoxCalendarType calendarType, double date)
{
    const TNoxEraInfo *e = FindEraByDate(EraListOf(calendarType), date);
    return e ? e->Letter : QStringLiteral("?");
}

std::optional<double> TryParseWareki(const QString &text, TNoxCalendarType calendarType)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    // Upper-cased once here, so the prefix match and the digit checks below see one case.
    QString rest = text.mid(begin, end - begin).toUpper();

    const TNoxEraInfoList *list = EraListOf(calendarType);
    const TNoxEraPrefixMatch prefix = FindEraPrefix(list, rest);
    const TNoxEraInfo *era = prefix.Era;
    bool eraYearGiven = false;
    if (era) {
        // A matched prefix is removed so only the numbers remain, and it marks the year as an era
        // year.
        rest.remove(0, prefix.Prefix.size());
        eraYearGiven = true;
    }

    int year = 0;
    int month = 0;
    int day = 0;
    if (readThreeNumbers(rest, year, month, day)) {
        // A three-part year below 1000 is an era year even without a prefix: with the newest list
        // "30/4/1" becomes 令和30, 30 + 2018 = 2048-04-01.
        if (year < 1000)
            eraYearGiven = true;
    } else {
        // Otherwise only a bare run of digits is read: 6 digits as era YYMMDD, 8 digits as Western
        // YYYYMMDD and only without a prefix. Example: "H300401" leaves "300401", giving 30, 4, 1.
        if (!allAsciiDigits(rest))
            return std::nullopt;
        if (rest.size() == 6) {
            year = rest.left(2).toInt();
            month = rest.mid(2, 2).toInt();
            day = rest.mid(4, 2).toInt();
            eraYearGiven = true;
        } else if (rest.size() == 8 && !era) {
            year = rest.left(4).toInt();
            month = rest.mid(4, 2).toInt();
            day = rest.mid(6, 2).toInt();
        } else {
            return std::nullopt;
        }
    }

    // The era's offset makes the year Western: H30 gives 30 + 1988 = 2018; without a prefix the
    // list's last entry supplies the era.
    if (eraYearGiven) {
        if (!list || list->empty())
            return std::nullopt;
        if (!era)
            era = &list->back();
        year += era->YearOffset;
    }
    // QDate::isValid rejects month 0, 2018-02-30 and the like; the year bounds keep the result
    // inside 0001..9999.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return calendar::toDateValue(QDate(year, month, day));
}

int AgeAt(double birthDate, double referenceDate)
{
    const QDate birth = calendar::toQDate(birthDate);
    // A reference equal to calendar::NoDate means today.
    const QDate reference = referenceDate == calendar::NoDate ? calendar::today() : calendar::toQDate(referenceDate);
    if (!birth.isValid() || !reference.isValid())
        return 0;
    // The difference of years, less one when the birthday has not yet come: born 2000-05-10 gives
    // 17 on 2018-05-09. Born 29 February, a year is completed on 1 March in a common year, since
    // 3/1 is not before 2/29.
    int age = reference.year() - birth.year();
    if (reference.month() < birth.month()
        || (reference.month() == birth.month() && reference.day() < birth.day()))
        --age;
    return age;
}

double AddYearsKeepDay(int years, double date)
{
    const QDate from = calendar::toQDate(date);
    if (!from.isValid())
        return calendar::NoDate;
    // qint64 keeps a large years argument from overflowing before the range test.
    const qint64 year = qint64(from.year()) + years;
    if (year < 1 || year > 9999)
        return calendar::NoDate;
    QDate to(int(year), from.month(), from.day());
    if (!to.isValid())
        to = QDate(int(year), 3, 1);  // 29 February in a common year
    return calendar::toDateValue(to);
}

QString FiscalYearEraLabel(int year)
{
    if (year < 2000 || year > 2100)
        return {};
    // 1 April 2019 was still 平成, but the fiscal year starting then is called 令和1.
    const QString era = year == 2019
                            ? QStringLiteral("令和1")
                            : FormatWareki(QStringLiteral("gge"), cdcDefault, calendar::toDateValue(QDate(year, 4, 1)));
    // Example: 2018 formats 2018-04-01 with "gge" as 平成 and 30, giving "(平成30年度)"; for 2019 the
    // same path would give 平成31, hence the case above.
    return QStringLiteral("(") + era + QStringLiteral("年度)");
}

QString CurrentDatePartText(int part)
{
    // Indexed by part: Western year, era (under system rules the Name's first character), era
    // year, month and day, each unpadded.
    static const QString patterns[] = {
        QStringLiteral("yyyy"), QStringLiteral("g"), QStringLiteral("e"), QStringLiteral("m"), QStringLiteral("d"),
    };
    if (part < 0 || part > 4)
        return {};
    return FormatWareki(patterns[part], cdcSystemCalendar, calendar::toDateValue(calendar::today()));
}

int CurrentDatePart(int part)
{
    const QString text = CurrentDatePartText(part);
    if (part == 1) {
        // The era comes back as text and is looked up by name to get its number; the first
        // character of each Name in the newest list equals its ShortName.
        const TNoxEraInfo *e = text.isEmpty() ? nullptr : FindEraByName(EraListOf(cdcSystemCalendar), text);
        return e ? e->EraNo : 0;
    }
    // toInt gives 0 for empty or non-numeric text.
    return text.toInt();
}

} // namespace NoxDateUtils
