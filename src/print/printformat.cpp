/*
 * Turns numbers and date values into the strings the forms print. Whole amounts go through
 * grouped, which puts a comma every three digits from the right. Pattern reads the first run of
 * pattern characters to decide the number of decimals and whether a zero whole part is written.
 * Date parts go to the era formatter or to QDate, and each date function returns empty for
 * calendar::NoDate.
 */
#include "print/printformat.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "reports/reportfields.h"

#include <QRegularExpression>

#include <cmath>

namespace PrintFormat {

namespace {

QString grouped(qint64 whole)
{
    QString digits = QString::number(whole < 0 ? -whole : whole);
    // For 1234567 the commas go in at positions 4 and then 1: 1234,567, then 1,234,567.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

QString wareki(const char *pattern, double date)
{
    if (date == calendar::NoDate)
        return {};
    return NoxDateUtils::FormatWareki(QLatin1String(pattern), NoxDateUtils::cdcSystemCalendar, date);
}

} // namespace

QString Amount(double value)
{
    return grouped(std::llround(value));
}

QString AmountOrBlank(double value)
{
    // Zero is judged after rounding, so 0.4 is blank too; PlainOrBlank compares the exact value
    // instead.
    return std::llround(value) == 0 ? QString() : Amount(value);
}

QString Plain(double value)
{
    return ReportFields::NumberText(value);
}

QString PlainOrBlank(double value)
{
    return value == 0 ? QString() : Plain(value);
}

QString Fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

QString Pattern(const QString &pattern, double value)
{
    const qsizetype first = pattern.indexOf(QRegularExpression(QStringLiteral("[#0,.]")));
    if (first < 0)
        return pattern;
    qsizetype last = first;
    while (last + 1 < pattern.size() && QStringLiteral("#0,.").contains(pattern[last + 1]))
        ++last;
    const QString number = pattern.mid(first, last - first + 1);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(number.size() - point - 1);
    // Only the character just before the point (or the last one, when there is no point) decides:
    // "#,##0.00" writes a 0 whole part, "#,###" does not.
    const bool zeroWhole = point < 0 ? number.endsWith(QLatin1Char('0')) : number.left(point).endsWith(QLatin1Char('0'));

    const double scale = std::pow(10.0, decimals);
    const qint64 scaled = std::llround(std::fabs(value) * scale);
    const qint64 whole = scaled / qint64(scale);
    QString text = whole == 0 && !zeroWhole ? QString() : grouped(whole);
    if (decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(scaled % qint64(scale), decimals, 10, QLatin1Char('0'));
    // The minus is added only when something nonzero is shown: "#,##0.00" with -0.004 gives
    // "0.00", and "(#,###)" with 1234.6 gives "(1,235)".
    if (value < 0 && scaled != 0)
        text.prepend(QLatin1Char('-'));
    return pattern.left(first) + text + pattern.mid(last + 1);
}

QString EraYear(double date)
{
    return wareki("e", date);
}

QString EraName(double date)
{
    return wareki("gg", date);
}

QString EraNameYear(double date)
{
    return wareki("ggg e", date);
}

QString Month(double date)
{
    return date == calendar::NoDate ? QString() : QString::number(calendar::toQDate(date).month());
}

QString Day(double date)
{
    return date == calendar::NoDate ? QString() : QString::number(calendar::toQDate(date).day());
}

} // namespace PrintFormat
