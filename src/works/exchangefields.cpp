/*
 * Parses and formats the single values of the works exchange files. Each parser trims blanks and
 * returns nullopt rather than a partial value; dates travel as day counts through the calendar
 * helpers, with 0 meaning no date.
 */
#include "works/exchangefields.h"

#include "calendar/datevalue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ExchangeFields {

std::optional<qint32> WholeNumber(QStringView text)
{
    const QStringView t = text.trimmed();
    // Digits only after an optional sign: no hex, no exponent, no thousands separators. Read
    // by hand: an import reads seven of them a line.
    qsizetype i = 0;
    const bool negative = !t.isEmpty() && t[0] == QLatin1Char('-');
    if (!t.isEmpty() && (negative || t[0] == QLatin1Char('+')))
        ++i;
    // A lone sign, or blank text, has no digits and is refused here.
    if (i == t.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The bound is one above the largest int so that "-2147483648" can be read; stopping here
        // also keeps long digit strings from growing value further.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<double> Date(QStringView text)
{
    const QStringView t = text.trimmed();
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('/')) {
            if (++part > 2)
                return std::nullopt;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // Caps the year at four digits and month and day at two, so no part can grow large.
            if (++digits[part] > (part == 0 ? 4 : 2))
                return std::nullopt;
            parts[part] = parts[part] * 10 + (c.unicode() - '0');
        } else {
            return std::nullopt;
        }
    }
    // Needs exactly two slashes, a four-digit year and a digit in month and day: "2024/1/5"
    // passes, while "24/1/5" and "2024//5" do not.
    if (part != 2 || digits[0] != 4 || digits[1] == 0 || digits[2] == 0)
        return std::nullopt;
    const QDate date(parts[0], parts[1], parts[2]);
    // QDate refuses impossible days such as 2023/2/29; year 0000 is refused separately.
    if (!date.isValid() || parts[0] < 1)
        return std::nullopt;
    return calendar::toDateValue(date);
}

std::optional<double> Decimal(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        // Decimal notation only: "inf" and "nan" are not numbers in a ratio.
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    }
    // Plain digits with at most one point inside, up to 15 of them: the whole number over a
    // power of ten is the correctly rounded value, as the general parse would give.
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = digits * 10 + (c - u'0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c == u'.' && decimals < 0 && i > 0 && i + 1 < t.size()) {
            decimals = 0;
        } else {
            count = 16; // anything else takes the general parse
            break;
        }
    }
    // Example: "17.5" gives digits 175 and decimals 1, so 175 / 1e1 = 17.5; without a point
    // decimals stays -1 and the divisor is 1e0.
    if (count <= 15) {
        static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        return double(digits) / powers[std::max(decimals, 0)];
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString FormatDate(double dayCount)
{
    // Zero is the no-date value and is written as an empty field.
    if (dayCount == 0)
        return QString();
    return calendar::toQDate(dayCount).toString(QStringLiteral("yyyy/MM/dd"));
}

QString FormatRatio(double ratio)
{
    QString text = QString::number(ratio, 'f', QLocale::FloatingPointShortest);
    // Shortest-form text of negative zero is "-0"; it is written as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString JoinLine(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += QLatin1Char('"');
        QString f = fields.at(i);
        // Doubling quotes keeps a field that contains one intact: a"b is written "a""b".
        line += f.replace(QLatin1Char('"'), QLatin1String("\"\""));
        line += QLatin1Char('"');
    }
    return line;
}

} // namespace ExchangeFields
