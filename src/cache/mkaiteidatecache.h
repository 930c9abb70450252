#pragma once

#include "cache/mkaiteidate.h"
#include "cache/reccache.h"

// The revision periods, ordered by their first day.
class TMKaiteiDateCache final : public TRecCache
{
public:
    explicit TMKaiteiDateCache(TMainDM *dm) : TRecCache(dm) {}

    // KAITEI_ID of the first period with KaiteiBegin <= date <= KaiteiEnd (full date-time
    // values: a time after midnight of the last day is outside); KoujiLookups::NotFound if none.
    int FindKaiteiID(double date) const;

protected:
    QString GetSelectSQL() const override;
    std::unique_ptr<TDBRecord> NewRecord() const override;
};
