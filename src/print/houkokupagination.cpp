/*
 * Splits the report's rows into sheets of row indices; a subtotal is any row for which isShoukei
 * is true. The first sheet is filled first. A check then decides whether continuation sheets are
 * needed, and if so the rows from the first one the first sheet did not take are placed nine works
 * at a time. An empty input still yields one empty first sheet.
 */
#include "print/houkokupagination.h"

namespace HoukokuPagination {

std::vector<HoukokuSheet> Paginate(const std::vector<HoukokuRow> &rows)
{
    const int n = int(rows.size());
    std::vector<HoukokuSheet> sheets;

    // The first sheet: every row it takes counts, the subtotal that ends it included.
    HoukokuSheet first;
    first.first = true;
    int taken = 0;
    for (int i = 0; i < n && int(first.lines.size()) < FirstSheetLines; ++i) {
        ++taken;
        if (rows[std::size_t(i)].isShoukei()) {
            first.shoukei = i;
            break;
        }
        first.lines.push_back(i);
        // A first group of exactly five works still gets its 計 line here.
        if (taken == FirstSheetLines && i + 1 < n && rows[std::size_t(i + 1)].isShoukei()) {
            first.shoukei = i + 1;
            ++taken;
            break;
        }
    }
    sheets.push_back(first);

    int firstShoukei = 0;
    while (firstShoukei < n && !rows[std::size_t(firstShoukei)].isShoukei())
        ++firstShoukei;
    // With no subtotal at all, firstShoukei is n, so five works or fewer and nothing else end at
    // one sheet.
    const bool rowAfterFirstShoukei = firstShoukei < n - 1;
    const bool firstGroupOverflows = firstShoukei > FirstSheetLines;
    if (!rowAfterFirstShoukei && !firstGroupOverflows)
        return sheets;

    HoukokuSheet sheet;
    for (int i = taken; i < n; ++i) {
        if (rows[std::size_t(i)].isShoukei()) {
            sheet.shoukei = i;
            // A subtotal in the last row stays in `sheet` and is pushed after the loop, so no
            // empty sheet follows it.
            if (i != n - 1) {
                sheets.push_back(sheet);
                sheet = {};
            }
            continue;
        }
        // This is checked only before a work is added, so a subtotal right after nine works still
        // lands on that full sheet.
        if (int(sheet.lines.size()) == NextSheetLines) {
            sheets.push_back(sheet);
            sheet = {};
        }
        sheet.lines.push_back(i);
    }
    if (!sheet.lines.empty() || sheet.shoukei >= 0)
        sheets.push_back(sheet);
    return sheets;
}

} // namespace HoukokuPagination
