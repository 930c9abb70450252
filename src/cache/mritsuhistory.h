#pragma once

#include "cache/dbrecord.h"

// One row of M_RITSUHISTORY: the labour-cost ratio and premium rate of an industry in a
// revision period.
class TMRitsuHistory final : public TDBRecord
{
public:
    void LoadFromDataSet(const fb::Query &dataset) override;

    int KaiteiID = 0;
    int IndustID = 0;
    double RoumuhiRitsu = 0;
    double RouRitsu = 0;
};
