#pragma once

#include "company/rouho.h"

#include <QString>

#include <array>
#include <optional>

// A read-only copy of a company with its four numbers (ROU_ORDER 1..4), for the selectors of
// the works and print windows.
struct TCompany
{
    int compId = 0;
    std::optional<int> compCode;
    QString compName;
    std::array<TRouho, 4> rouho;

    // COMP_CODE, an ideographic space, COMP_NAME.
    QString selectorText() const
    {
        return (compCode ? QString::number(*compCode) : QString()) + QChar(0x3000) + compName;
    }
};
