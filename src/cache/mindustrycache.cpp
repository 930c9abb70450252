/*
 * Gives TRecCache the industry query and record type, and answers the industry key for a code and
 * sub-number from the loaded rows.
 */
#include "cache/mindustrycache.h"

#include "cache/koujilookups.h"

QString TMIndustryCache::GetSelectSQL() const
{
    // FindIndustID scans in this order, so when a code and sub repeat, the first in category order
    // wins.
    return QStringLiteral("select * from m_industry order by indust_cat_id asc, indust_cat_order asc");
}

std::unique_ptr<TDBRecord> TMIndustryCache::NewRecord() const
{
    return std::make_unique<TMIndustry>();
}

int TMIndustryCache::FindIndustID(int code, int sub) const
{
    for (const auto &record : Records()) {
        // Every record comes from NewRecord, so each is a TMIndustry.
        const auto &r = static_cast<const TMIndustry &>(*record);
        if (r.IndustCode == code && r.IndustSub == sub)
            return r.IndustID;
    }
    return KoujiLookups::NotFound;
}
