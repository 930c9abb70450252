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


// The year typed into the dialog as a number from 1 to 9999; none for anything else.
std::optional<int> ParseYear(const QString &text);
// First day of the month as a date value; none when year and month make no date.
std::optional<double> FirstDayOfMonth(int year, int month);
// Last day of the month (first day plus calendar::DaysInMonth - 1).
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
