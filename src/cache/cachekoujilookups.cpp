/*
 * Forwards each work-rule lookup to the matching master data cache, and reports whether all three
 * caches are loaded. When one is not, it gives the first failing cache's error.
 */
#include "cache/cachekoujilookups.h"

#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"

CacheKoujiLookups::CacheKoujiLookups(const TMKaiteiDateCache &kaitei, const TMRitsuHistoryCache &ritsu,
                                     const TMIndustryCache &industry)
    : m_kaitei(kaitei)
    , m_ritsu(ritsu)
    , m_industry(industry)
{
}

bool CacheKoujiLookups::Loaded() const
{
    return m_kaitei.Active() && m_ritsu.Active() && m_industry.Active();
}

QString CacheKoujiLookups::LoadError() const
{
    // The caches are checked in constructor order, so the message names the first inactive one. A
    // cache whose own error is empty gets the generic not-loaded text.
    for (const TRecCache *cache : {static_cast<const TRecCache *>(&m_kaitei), static_cast<const TRecCache *>(&m_ritsu),
                                   static_cast<const TRecCache *>(&m_industry)}) {
        if (!cache->Active())
            return cache->LoadError().isEmpty() ? QStringLiteral("マスタデータが読み込まれていません。")
                                                : cache->LoadError();
    }
    // Reached only when every cache is active, matching Loaded().
    return {};
}

int CacheKoujiLookups::FindKaiteiID(double date) const
{
    return m_kaitei.FindKaiteiID(date);
}

double CacheKoujiLookups::FindRoumuhiRitsu(int kaiteiID, int industID) const
{
    return m_ritsu.FindRoumuhiRitsu(kaiteiID, industID);
}

int CacheKoujiLookups::FindIndustID(int code, int sub) const
{
    return m_industry.FindIndustID(code, sub);
}
