#pragma once

#include <QString>
#include <QStringList>

// A labour insurance number as the printed forms put it into their digit cells: 府県 2,
// 所掌 1, 管轄 2 and 基幹番号 6 for the trunk, 3 for the branch.
namespace RouNumber {

inline constexpr int KikanCells = 11;
inline constexpr int EdaCells = 3;

// What of a number goes into the cells: its characters without the dashes and blanks written
// between the groups (13-1-01-512345), full-width digits made half-width.
QString Digits(const QString &number);
// The 14 digit cells, one character each, left to right; a cell past the end of its number
// stays empty.
QStringList Cells(const QString &kikanNum, const QString &edaNum);
// The number cut as its cells group it: 府県, 所掌, 管轄, 基幹番号 from the trunk's digits,
// the branch's digits. What the clipboard text and every other copy of the number use, so it
// reads the same there as on paper.
struct Parts
{
    QString fuken;
    QString shoshou;
    QString kankatsu;
    QString kikan;
    QString eda;
};
Parts Split(const QString &kikanNum, const QString &edaNum);
// The number as one string, as file names and lists show it: the trunk's digits, "-", the
// branch's digits (13101512345-000); the branch part is left out when it is empty.
QString Text(const QString &kikanNum, const QString &edaNum);
// Whether the trunk's digits are the 11 digits of 府県 2, 所掌 1, 管轄 2 and 基幹番号 6.
bool HasTrunkDigits(const QString &kikanNum);
// Whether two numbers are the same once their dashes and blanks are left out.
bool SameNumber(const QString &kikanA, const QString &edaA, const QString &kikanB, const QString &edaB);

// Why the number cannot be printed in its cells (more characters than cells); empty when it can.
QString Overflow(const QString &kikanNum, const QString &edaNum);

} // namespace RouNumber
