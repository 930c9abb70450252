#pragma once

#include "cache/mindustry.h"
#include "cache/reccache.h"

// The industries, in the order of their categories.
class TMIndustryCache final : public TRecCache
{
public:
    explicit TMIndustryCache(TMainDM *dm) : TRecCache(dm) {}

    // INDUST_ID of the first industry with this code and sub-number; KoujiLookups::NotFound if none.
    int FindIndustID(int code, int sub) const;

protected:
    QString GetSelectSQL() const override;
    std::unique_ptr<TDBRecord> NewRecord() const override;
};
