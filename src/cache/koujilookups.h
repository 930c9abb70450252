#pragma once

#include <QString>

// The master data lookups the work rules need: revision period by date, labour-cost ratio by
// revision and industry, industry key by code. The completed works editor answers them from
// its in-memory master data caches (CacheKoujiLookups), the completion dialog and the report
// build by queries (DatabaseKoujiLookups); tests answer them from a table.
class KoujiLookups
{
public:
    // What a lookup answers when no row matches; every reader of the master data for the works
    // gives these, and callers test for them by name.
    static constexpr int NotFound = -1;
    static constexpr double RatioNotFound = -1.0;

    virtual ~KoujiLookups() = default;

    // Whether the lookups can answer at all: a set of caches that failed to load answers not
    // found to everything, which must never be stored as a work's revision or ratio.
    virtual bool Loaded() const { return true; }
    // Why they cannot, for the user; empty when Loaded().
    virtual QString LoadError() const { return {}; }

    // KAITEI_ID of the first revision period (in order of KAITEI_BEGIN) with
    // KAITEI_BEGIN <= date <= KAITEI_END, comparing full date-time values; NotFound if none
    // and for no date (0).
    virtual int FindKaiteiID(double date) const = 0;
    // ROUMUHIRITSU of the first rate row with this revision and industry; RatioNotFound if none.
    virtual double FindRoumuhiRitsu(int kaiteiID, int industID) const = 0;
    // INDUST_ID of the first industry with this INDUST_CODE and INDUST_SUB; NotFound if none.
    virtual int FindIndustID(int code, int sub) const = 0;

protected:
    KoujiLookups() = default;
    KoujiLookups(const KoujiLookups &) = default;
    KoujiLookups &operator=(const KoujiLookups &) = default;
};
