/*
 * Loads the rate history ordered by revision and industry and answers the labour-cost ratio of a
 * revision and industry pair by a linear scan.
 */
#include "cache/mritsuhistorycache.h"

#include "cache/koujilookups.h"

QString TMRitsuHistoryCache::GetSelectSQL() const
{
    return QStringLiteral("select * from m_ritsuhistory order by kaitei_id asc, indust_id asc");
}

std::unique_ptr<TDBRecord> TMRitsuHistoryCache::NewRecord() const
{
    return std::make_unique<TMRitsuHistory>();
}

double TMRitsuHistoryCache::FindRoumuhiRitsu(int kaiteiID, int industID) const
{
    for (const auto &record : Records()) {
        // Every record comes from NewRecord, so each is a TMRitsuHistory.
        const auto &r = static_cast<const TMRitsuHistory &>(*record);
        if (r.KaiteiID == kaiteiID && r.IndustID == industID)
            return r.RoumuhiRitsu;
    }
    return KoujiLookups::RatioNotFound;
}
