/*
 * Brings labour insurance numbers into one form and shapes them for printing, display and
 * comparison. Every function first passes its input through Digits, so a number typed with dashes,
 * blanks or full-width digits gives the same result as its plain form.
 */
#include "company/rounumber.h"

#include <algorithm>

namespace RouNumber {

QString Digits(const QString &number)
{
    // Hyphen-minus, U+2010 hyphen, U+2212 minus sign, U+FF0D full-width hyphen-minus, the ASCII
    // space and U+3000 ideographic space.
    static const QString separators = QStringLiteral("-\u2010\u2212\uFF0D \u3000");
    QString out;
    for (const QChar c : number) {
        if (separators.contains(c))
            continue;
        // Full-width digits U+FF10 to U+FF19 are mapped by offset, so U+FF13 becomes '3'; any
        // other character, a letter for example, is kept as it is.
        out += c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19 ? QChar(char16_t(u'0' + (c.unicode() - 0xFF10))) : c;
    }
    return out;
}

QStringList Cells(const QString &kikanNum, const QString &edaNum)
{
    const QString kikan = Digits(kikanNum);
    const QString eda = Digits(edaNum);
    QStringList cells;
    for (int i = 0; i < KikanCells; ++i)
        cells << (i < kikan.size() ? kikan.mid(i, 1) : QString());
    for (int i = 0; i < EdaCells; ++i)
        cells << (i < eda.size() ? eda.mid(i, 1) : QString());
    return cells;
}

Parts Split(const QString &kikanNum, const QString &edaNum)
{
    const QString kikan = Digits(kikanNum);
    // mid past the end gives an empty string; for example "13-1-01-512345" splits into "13", "1",
    // "01" and "512345".
    return {kikan.mid(0, 2), kikan.mid(2, 1), kikan.mid(3, 2), kikan.mid(5), Digits(edaNum)};
}

QString Text(const QString &kikanNum, const QString &edaNum)
{
    const QString eda = Digits(edaNum);
    return Digits(kikanNum) + (eda.isEmpty() ? QString() : QLatin1Char('-') + eda);
}

bool HasTrunkDigits(const QString &kikanNum)
{
    const QString kikan = Digits(kikanNum);
    // Checked after full-width digits have become ASCII, so full-width input passes, but a letter
    // anywhere fails.
    return kikan.size() == KikanCells
           && std::all_of(kikan.begin(), kikan.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool SameNumber(const QString &kikanA, const QString &edaA, const QString &kikanB, const QString &edaB)
{
    return Digits(kikanA) == Digits(kikanB) && Digits(edaA) == Digits(edaB);
}

QString Overflow(const QString &kikanNum, const QString &edaNum)
{
    // Only the length is tested, so a number with letters that fits its cells gives no message.
    if (Digits(kikanNum).size() <= KikanCells && Digits(edaNum).size() <= EdaCells)
        return {};
    return QStringLiteral("労働保険番号「%1-%2」は基幹番号%3桁・枝番号%4桁の欄に収まりません。"
                          "会社情報の管理で番号を直してから印刷してください。")
        .arg(kikanNum, edaNum)
        .arg(KikanCells)
        .arg(EdaCells);
}

} // namespace RouNumber
