#pragma once

#include "cache/dbrecord.h"

#include <QString>

#include <memory>
#include <vector>

class TMainDM;

// In-memory copy of one master table, filled from one query on the data module's cache query
// (which runs on the cache transaction, never on the editing one). Lookups of the concrete
// caches are linear scans in the order the query returned the rows.
class TRecCache
{
public:
    using RecordList = std::vector<std::unique_ptr<TDBRecord>>;

    TRecCache(const TRecCache &) = delete;
    TRecCache &operator=(const TRecCache &) = delete;

    bool Active() const { return m_active; }
    const RecordList &Records() const { return m_records; }

    // Loads (true) or empties (false) the cache; nothing when already in that state. Never
    // throws: a failed load leaves the cache empty and inactive, so every lookup answers
    // "not found", and LoadError() says why.
    void SetActive(bool active);
    // Why the last load by SetActive failed, for the user; empty once a load has succeeded.
    const QString &LoadError() const { return m_loadError; }
    // Replaces the records by the rows of GetSelectSQL(). Throws fb::Error; the records are
    // then those read before the failure (SetActive clears them).
    void Load();
    void Clear();

protected:
    // dm: the data module to load from.
    explicit TRecCache(TMainDM *dm);
    // Not virtual: each cache is held by value by its owner and destroyed as what it is.
    ~TRecCache();

    virtual QString GetSelectSQL() const = 0;
    virtual std::unique_ptr<TDBRecord> NewRecord() const = 0;

private:
    TMainDM *m_dm;
    bool m_active = false;
    RecordList m_records;
    QString m_loadError;
};
