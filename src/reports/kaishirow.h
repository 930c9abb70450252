#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One line of the commencement notice (frxKaishiDataset): a commenced work of T_KOUJI with the
// two parts of its business number, or the single 元請実績なし line (KOUJI_ID -1) of a month
// without works. Dates are date values, 0 when the column is null.
struct KaishiRow
{
    static constexpr int MotoukeNashiId = -1;

    int KOUJI_ID = 0;
    int ROU_ID = 0;
    QString MIKANRYOU;
    QString S_JIGYOU_BANGOU;
    QString S_KOUJI_NAME;
    QString S_KOUJI_ADDRESS;
    double S_BEGIN = 0;
    double S_END = 0;
    QString S_HACCHUSHA;
    qint64 S_UKEOI_GAKU = 0;
    double P_BEGIN = 0;
    // The part of the business number before its first "-"; none without a "-".
    std::optional<QString> S_JIGYOU_B1;
    // The part after the first "-" zero-filled to 16 characters, or the whole number without
    // a "-"; none when the number itself is null.
    std::optional<QString> S_JIGYOU_B2;

    bool isMotoukeNashi() const { return KOUJI_ID == MotoukeNashiId; }
};
