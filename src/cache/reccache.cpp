#include "cache/reccache.h"

#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"

TRecCache::TRecCache(TMainDM *dm)
    : m_dm(dm)
{
}

TRecCache::~TRecCache()
{
    Clear();
}

void TRecCache::SetActive(bool active)
{
    if (active == m_active)
        return;
    try {
        if (active) {
            Load();
            m_active = true;
        } else {
            Clear();
            m_active = false;
        }
    } catch (...) {
        // A missing table or a lost connection: the callers treat every lookup as not found.
        Clear();
        m_active = false;
    }
}

void TRecCache::Load()
{
    Clear();
    TMainDM *dm = m_dm ? m_dm : MainDM;
    if (!dm)
        throw fb::Error(QStringLiteral("データモジュールがありません。"));
    fb::Query &query = dm->CacheQuery();
    query.close();
    query.setSql(GetSelectSQL());
    // A transaction started here ends here: a snapshot kept open would hide later changes from
    // the next load.
    fb::TransactionScope scope(dm->CacheTransaction());
    try {
        query.open();
        while (!query.eof()) {
            std::unique_ptr<TDBRecord> record = NewRecord();
            record->LoadFromDataSet(query);
            m_records.push_back(std::move(record));
            query.next();
        }
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    scope.commit();
}

void TRecCache::Clear()
{
    m_records.clear();
}
