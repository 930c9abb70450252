#pragma once

#include "cache/koujilookups.h"

#include <QString>

class TMKaiteiDateCache;
class TMRitsuHistoryCache;
class TMIndustryCache;

// Answers the work rules' lookups from the three master data caches. Holds references: the
// caches must outlive it (the editor owns both).
class CacheKoujiLookups final : public KoujiLookups
{
public:
    CacheKoujiLookups(const TMKaiteiDateCache &kaitei, const TMRitsuHistoryCache &ritsu,
                      const TMIndustryCache &industry);

    // Whether all three caches hold their table; when one does not, its lookups answer not
    // found, which must not be stored as a work's revision or ratio.
    bool Loaded() const override;
    // Why a cache failed to load, for the user; empty when Loaded().
    QString LoadError() const override;

    int FindKaiteiID(double date) const override;
    double FindRoumuhiRitsu(int kaiteiID, int industID) const override;
    int FindIndustID(int code, int sub) const override;

private:
    const TMKaiteiDateCache &m_kaitei;
    const TMRitsuHistoryCache &m_ritsu;
    const TMIndustryCache &m_industry;
};
