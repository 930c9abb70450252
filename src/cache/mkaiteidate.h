#pragma once

#include "cache/dbrecord.h"

// One revision period of M_KAITEIDATE. Dates are day counts (0 when the column is empty).
class TMKaiteiDate final : public TDBRecord
{
public:
    void LoadFromDataSet(const fb::Query &dataset) override;

    int KaiteiID = 0;
    double KaiteiBegin = 0;
    double KaiteiEnd = 0;
};
