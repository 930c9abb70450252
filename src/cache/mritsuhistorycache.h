#pragma once

#include "cache/mritsuhistory.h"
#include "cache/reccache.h"

// The rate history, ordered by revision and industry.
class TMRitsuHistoryCache final : public TRecCache
{
public:
    explicit TMRitsuHistoryCache(TMainDM *dm) : TRecCache(dm) {}

    // ROUMUHIRITSU of the first row with this revision and industry; KoujiLookups::RatioNotFound if none.
    double FindRoumuhiRitsu(int kaiteiID, int industID) const;

protected:
    QString GetSelectSQL() const override;
    std::unique_ptr<TDBRecord> NewRecord() const override;
};
