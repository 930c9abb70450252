#pragma once

#include "works/koujicalc.h"

#include <QString>

// One industry of M_INDUSTRY as the industry pickers offer it.
struct Industry
{
    int industId = 0;
    int code = 0;
    int sub = 0; // 0 for null
    QString summary;
    QString summarySub;

    // "31", or "35-2" with a sub-number.
    QString lookupCode() const { return KoujiCalc::IndustLookupCode(code, sub); }
};
