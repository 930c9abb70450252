#pragma once

#include <QString>

// A read-only copy of one labour insurance number, for the number selectors.
struct TRouho
{
    int rouId = 0;
    int rouOrder = 0; // 1..4
    QString rouKikanNum;
    QString rouEdaNum;

    // "trunk-branch"; a slot left empty shows "-".
    QString selectorText() const { return rouKikanNum + QLatin1Char('-') + rouEdaNum; }
};
