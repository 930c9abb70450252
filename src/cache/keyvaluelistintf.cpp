/*
 * Turns a double into the text SetFloat stores: not-a-number, the infinities and zero get fixed
 * words, and any other value is rounded to 15 significant digits and written plainly or in E
 * notation.
 */
#include "cache/keyvaluelistintf.h"

#include <cmath>

void TKeyValueListIntf::SetFloat(const QString &key, double value)
{
    // Goes through the virtual SetValue, so the implementation's replace-or-append rule applies to
    // numbers too.
    SetValue(key, FormatGeneral(value));
}

QString TKeyValueListIntf::FormatGeneral(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // Round to 15 significant digits first; the exponent may change with the rounding.
    const QString sci = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(ePos).remove(QLatin1Char('.'));
    const int exponent = sci.mid(ePos + 1).toInt();
    // Trailing zeros are dropped so whole values get no decimal point, and at least one digit
    // always stays.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out = value < 0 ? QStringLiteral("-") : QString();
    // Plain notation for exponents -5..14: 1500000 rounds to digits "15" and exponent 6, and the
    // whole part is padded to "1500000"; 0.5 gives "0." plus "5"; 1E20 falls to the E branch.
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const QString whole = digits.left(exponent + 1);
            out += whole + QString(exponent + 1 - whole.size(), QLatin1Char('0'));
            const QString fraction = digits.mid(exponent + 1);
            if (!fraction.isEmpty())
                out += QLatin1Char('.') + fraction;
        } else {
            out += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        }
    } else {
        out += digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    }
    return out;
}
