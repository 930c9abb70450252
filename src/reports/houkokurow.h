#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One row of the lump-sum report (JvMD_BasicHoukoku): a work, a combined row (KOUJI_ID 0) or a
// group subtotal (KOUJI_ID -1). Fields keep the names and order the templates and the clipboard
// export read; a field that was never set is empty (std::nullopt). Dates are date values.
struct HoukokuRow
{
    static constexpr int MatomeId = 0;
    static constexpr int ShoukeiId = -1;

    int KOUJI_ID = 0;
    std::optional<int> ROU_ID;
    std::optional<int> INDUST_ID;
    std::optional<QString> KOUJI_NAME;     // at most 100 CP932 bytes
    std::optional<QString> KOUJI_ADDRESS;  // at most 120 CP932 bytes
    std::optional<double> BEGIN;
    std::optional<double> END;
    std::optional<double> UKEOI_GAKU;
    // Sums of a group can pass the 32-bit range, so they are kept whole.
    std::optional<qint64> UKEOI_INC;
    std::optional<qint64> UKEOI_DEC;
    std::optional<double> UKEOI;
    std::optional<double> UKEOI2;
    std::optional<double> JICCHIN_UKEOI;
    std::optional<double> ROUMURITSU;
    std::optional<double> CHINGIN;
    std::optional<double> CHINGIN2;
    std::optional<int> KAITEI_ID;
    std::optional<QString> MATOME;  // "T" or "F"
    std::optional<int> INDUST_CODE;
    std::optional<int> INDUST_SUB;
    std::optional<int> CALC_TYPE;

    bool isShoukei() const { return KOUJI_ID == ShoukeiId; }
    bool isMatome() const { return KOUJI_ID == MatomeId; }
};
