#pragma once

#include <QString>

#include <vector>

namespace NoxDateUtils {

// One era of the Japanese calendar. Built once when the era lists are first used and never
// changed afterwards, so pointers to it stay valid for the whole run.
struct TNoxEraInfo
{
    int EraNo = 0;         // 1 = 明治 ... 5 = 令和
    QString Name;          // 平成
    QString ShortName;     // 平
    QString Letter;        // H
    int YearOffset = 0;    // era year = Western year - YearOffset
    double StartDate = 0;  // first day (date value)
    double EndDate = 0;    // last day; kept for completeness, no lookup reads it
};

// The eras of one calendar, oldest first.
using TNoxEraInfoList = std::vector<TNoxEraInfo>;

} // namespace NoxDateUtils
