#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One T_KOUJI row as the works editors list and edit it. Dates are day counts, 0 for null;
// a column that may be null and must go back as it came is optional.
struct WorkRow
{
    int koujiId = 0; // 0 for a work not yet saved
    int rouId = 0;
    QString mikanryou; // "T" commenced, "F" completed

    // completed-work columns
    std::optional<int> industId;
    QString koujiName;
    QString koujiAddress;
    double begin = 0;
    double end = 0;
    std::optional<qint32> ukeoiGaku;
    std::optional<qint32> ukeoiInc;
    std::optional<qint32> ukeoiDec;
    std::optional<qint32> ukeoi;
    // As listed: a stored 0 (wage-based) reads as null, with santei set.
    std::optional<double> roumuRitsu;
    bool santei = false; // 賃金による算定; derived from the stored ratio, never stored itself
    std::optional<qint32> chingin;
    std::optional<int> kaiteiId;
    QString matome; // "T", "F", or empty for null
    // of the industry, for the list only
    std::optional<int> industCode;
    std::optional<int> industSub;

    // commenced-work columns
    std::optional<QString> sJigyouBangou;
    std::optional<QString> sKoujiName;
    std::optional<QString> sKoujiAddress;
    double sBegin = 0;
    double sEnd = 0;
    std::optional<QString> sHacchusha;
    std::optional<qint32> sUkeoiGaku;
    double pBegin = 0;
};
