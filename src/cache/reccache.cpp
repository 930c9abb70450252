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
            m_loadError.clear();
        } else {
            Clear();
            m_active = false;
        }
    } catch (const fb::Error &e) {
        // A missing table or a lost connection: every lookup answers not found, and the owner
        // tells the user.
        Clear();
        m_active = false;
        m_loadError = e.message();
    } catch (...) {
        Clear();
        m_active = false;
        m_loadError = QStringLiteral("マスタデータを読み込めませんでした。");
    }
}

void TRecCache::Load()
{
    Clear();
    TMainDM *dm = m_dm;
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
