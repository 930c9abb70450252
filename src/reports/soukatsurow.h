#pragma once

#include <QString>

#include <optional>

// One row of the summary accumulation (JvMD_BasicSoukatsu) or one printed line of the summary
// table (JvMD_FormatedSoukatsu); both tables share these fields in this order. A field that was
// never set is empty (std::nullopt).
struct SoukatsuRow
{
    std::optional<int> INDUST_ID;
    std::optional<int> INDUST_CODE;
    std::optional<int> INDUST_SUB;
    std::optional<int> KAITEI_ID;
    std::optional<double> BEGIN;  // not filled by either table
    std::optional<double> UKEOI;
    std::optional<double> JICCHIN_UKEOI;
    std::optional<double> ROUMUHIRITSU;
    std::optional<double> CHINGIN;  // yen while accumulating, thousands of yen on a printed line
    std::optional<double> ROURITSU;
    std::optional<double> RITSU_TSUUKIN;
    std::optional<double> MERIT_RATE;
    std::optional<double> MERITRITSU;
    std::optional<double> SUM_HOKENRYOU;
    std::optional<QString> KAISHI_JIKI;  // at most 30 CP932 bytes
    std::optional<double> CHINGIN2;
    std::optional<double> MERITRITSU2;
    std::optional<double> ROURITSU2;
};
