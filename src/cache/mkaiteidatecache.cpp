/*
 * Loads the revision periods ordered by first day and finds the period whose range holds a date
 * value.
 */
#include "cache/mkaiteidatecache.h"

#include "cache/koujilookups.h"

QString TMKaiteiDateCache::GetSelectSQL() const
{
    return QStringLiteral("select * from m_kaiteidate order by kaitei_begin asc");
}

std::unique_ptr<TDBRecord> TMKaiteiDateCache::NewRecord() const
{
    return std::make_unique<TMKaiteiDate>();
}

int TMKaiteiDateCache::FindKaiteiID(double date) const
{
    // An empty KAITEI_BEGIN or KAITEI_END loads as 0, so without this check a date of 0 could
    // match such a period.
    if (date == 0)
        return KoujiLookups::NotFound; // no date lies in a period, not even in one without dates
    for (const auto &record : Records()) {
        const auto &r = static_cast<const TMKaiteiDate &>(*record);
        // Overlapping periods resolve to the one that begins earliest, because the rows arrive
        // ordered by KAITEI_BEGIN.
        if (r.KaiteiBegin <= date && date <= r.KaiteiEnd)
            return r.KaiteiID;
    }
    return KoujiLookups::NotFound;
}
