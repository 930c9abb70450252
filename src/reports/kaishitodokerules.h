#pragma once

#include "reports/kaishirow.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the printed commencement notice that need no drawing: how the lines fall on
// sheets, the font sizes of the text columns, the digit cells of the number, the month asked
// for, the copies. Widget-free and database-free.
namespace KaishiTodoke {

inline constexpr int RowsPerPage = 5;

// One sheet: its number (1-based), the sheet count, and the indices of its lines.
struct Page
{
    int number = 1;
    int count = 1;
    std::vector<int> rows;
};

// Five lines per sheet; with `jigyouSort` a line whose S_JIGYOU_B1 differs from the line
// before starts a new sheet (numbers without a "-" form one group of their own). No lines
// still give one empty sheet.
std::vector<Page> Paginate(const std::vector<KaishiRow> &rows, bool jigyouSort);

// Point sizes of the text columns: the name 10 up to 72 Shift-JIS bytes, else 7; the address
// 9 up to 114 bytes, else 7; the orderer always 9.
int NameFontSize(const QString &name);
int AddressFontSize(const QString &address);
int HacchushaFontSize(const QString &hacchusha);

inline constexpr int KikanCells = 11;  // 府県 2, 所掌 1, 管轄 2, 基幹番号 6
inline constexpr int EdaCells = 3;     // 枝番号
// What of a number goes into the cells: its characters without the dashes and blanks written
// between the groups (13-1-01-512345), full-width digits made half-width.
QString RouNumberDigits(const QString &number);
// The 14 digit cells of a labour insurance number, one character each, left to right; a
// cell past the end of its number stays empty.
QStringList RouNumberCells(const QString &kikanNum, const QString &edaNum);
// Why the number cannot be printed in its cells (more characters than cells); empty when it can.
QString RouNumberOverflow(const QString &kikanNum, const QString &edaNum);

// The year typed into the dialog as a number from 1 to 9999; none for anything else.
std::optional<int> ParseYear(const QString &text);
// First day of the month as a date value; none when year and month make no date.
std::optional<double> FirstDayOfMonth(int year, int month);
// Last day of the month (first day plus DaysInMonth - 1).
double LastDayOfMonth(int year, int month);
// "(平成30年1月)": the era form of the month's first day; empty when there is no such day.
QString MonthEraLabel(const QString &yearText, int month);

// The copy names: the one the preview shows, then those of printed copies 1 and 2.
inline constexpr int CopyNameCount = 3;
QStringList CopyNames(bool twoCopies);
int CopyCount(bool twoCopies);

// The text of the one line of a month without works.
QString MotoukeNashiText();
// What the user is told of a month without works when no such line is printed.
QString NoRecordsText();

} // namespace KaishiTodoke
