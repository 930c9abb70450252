/*
 * The in-memory form of one M_INDUSTRY row, which TMIndustryCache creates for each row and scans
 * by code and sub-number.
 */
#pragma once

#include "cache/dbrecord.h"

#include <QString>

// One industry of M_INDUSTRY.
class TMIndustry final : public TDBRecord
{
public:
    void LoadFromDataSet(const fb::Query &dataset) override;

    int IndustID = 0;
    int IndustCode = 0;
    int IndustSub = 0;
    int IndustCatID = 0;
    int IndustCatOrder = 0;
    QString IndustSummary;
    QString IndustSummarySub;
};
