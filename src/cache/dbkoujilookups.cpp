#include "cache/dbkoujilookups.h"

#include "fb/query.h"

namespace {

// The date is compared with its time of day, as the cache compares it: noon of a period's last
// day is past the period.
const QString kSelectKaiteiOfDate = QStringLiteral(
    "select KAITEI_ID from M_KAITEIDATE where KAITEI_BEGIN <= cast(:D as timestamp) "
    "and cast(:D as timestamp) <= KAITEI_END order by KAITEI_BEGIN asc");
const QString kSelectRoumuhiRitsu = QStringLiteral(
    "select ROUMUHIRITSU from M_RITSUHISTORY where KAITEI_ID = :KAITEI_ID and INDUST_ID = :INDUST_ID "
    "order by KAITEI_ID asc, INDUST_ID asc");
// A missing sub-number reads as 0, and the first in category order wins, as in the cache.
const QString kSelectIndustId = QStringLiteral(
    "select INDUST_ID from M_INDUSTRY where INDUST_CODE = :INDUST_CODE and coalesce(INDUST_SUB, 0) = :INDUST_SUB "
    "order by INDUST_CAT_ID asc, INDUST_CAT_ORDER asc");

// Closes the query however the lookup ends.
struct Closer
{
    fb::Query &q;
    ~Closer() { q.close(); }
};

} // namespace

DatabaseKoujiLookups::DatabaseKoujiLookups(fb::Database &database, fb::Transaction &transaction)
    : m_database(database)
    , m_transaction(transaction)
{
}

DatabaseKoujiLookups::~DatabaseKoujiLookups() = default;

fb::Query &DatabaseKoujiLookups::query(std::unique_ptr<fb::Query> &slot, const QString &sql) const
{
    if (!slot) {
        slot = std::make_unique<fb::Query>(m_database, m_transaction);
        slot->setSql(sql);
    }
    return *slot;
}

int DatabaseKoujiLookups::FindKaiteiID(double date) const
{
    if (date == 0)
        return NotFound; // no date lies in a period
    fb::Query &q = query(m_kaitei, kSelectKaiteiOfDate);
    const Closer closer{q};
    q.setDate(QStringLiteral("D"), date);
    q.open();
    return q.eof() ? NotFound : q.asInt(QStringLiteral("KAITEI_ID"));
}

double DatabaseKoujiLookups::FindRoumuhiRitsu(int kaiteiID, int industID) const
{
    fb::Query &q = query(m_ratio, kSelectRoumuhiRitsu);
    const Closer closer{q};
    q.setInt(QStringLiteral("KAITEI_ID"), kaiteiID);
    q.setInt(QStringLiteral("INDUST_ID"), industID);
    q.open();
    return q.eof() ? RatioNotFound : q.asDouble(QStringLiteral("ROUMUHIRITSU"));
}

int DatabaseKoujiLookups::FindIndustID(int code, int sub) const
{
    fb::Query &q = query(m_industry, kSelectIndustId);
    const Closer closer{q};
    q.setInt(QStringLiteral("INDUST_CODE"), code);
    q.setInt(QStringLiteral("INDUST_SUB"), sub);
    q.open();
    return q.eof() ? NotFound : q.asInt(QStringLiteral("INDUST_ID"));
}
