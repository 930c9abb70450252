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
// Why the number cannot be printed in its cells (more characters than cells); empty when it can.
QString Overflow(const QString &kikanNum, const QString &edaNum);

} // namespace RouNumber
