#pragma once

#include "reports/houkokurow.h"

#include <vector>

// One sheet of the lump-sum report: the rows printed on its lines and the subtotal its 計 line
// shows.
struct HoukokuSheet
{
    bool first = false;           // the first sheet (employer's particulars), else a continuation
    std::vector<int> lines;       // indices of the printed rows, in order
    int shoukei = -1;             // index of the subtotal row on the 計 line; -1: the 計 line is empty
};

// How the report's rows fall on its sheets. The first sheet takes the rows up to the first
// subtotal, five lines at most; it shows that subtotal when the group fits, and also when the
// group has exactly five works. Continuation sheets take the following rows, nine lines to a
// sheet; a subtotal closes its sheet (and is shown on it), a sheet that fills up goes on to the
// next with an empty 計 line, and no empty sheet follows the last subtotal.
namespace HoukokuPagination {

inline constexpr int FirstSheetLines = 5;
inline constexpr int NextSheetLines = 9;

std::vector<HoukokuSheet> Paginate(const std::vector<HoukokuRow> &rows);

} // namespace HoukokuPagination
