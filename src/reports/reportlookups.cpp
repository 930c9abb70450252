#include "reports/reportlookups.h"

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "reports/soukatsurow.h"
#include "works/koujicalc.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

// The master tables in one statement, so that a build over a server pays one prepare, one
// execute and a fetch or two for all of them; KIND tells the table of a row. The number's merit
// rate comes with them.
const QString kSelectMaster = QStringLiteral(R"SQL(select 1 as KIND, KAITEI_ID as ID, cast(null as integer) as ID2,
  cast(null as integer) as SUB, KAITEI_BEGIN as D_BEGIN, KAITEI_END as D_END,
  cast(null as double precision) as V1, cast(null as double precision) as V2 from M_KAITEIDATE
union all select 2, KAITEI_ID, INDUST_ID, cast(null as integer), cast(null as date), cast(null as date),
  ROUMUHIRITSU, ROURITSU from M_RITSUHISTORY
union all select 3, INDUST_ID, INDUST_CODE, INDUST_SUB, cast(null as date), cast(null as date),
  cast(null as double precision), cast(null as double precision) from M_INDUSTRY
union all select 4, KAITEI_ID, cast(null as integer), cast(null as integer), cast(null as date), cast(null as date),
  RITSU_TSUUKIN, cast(null as double precision) from M_KAITEIINFO
union all select 5, ROU_ID, cast(null as integer), cast(null as integer), cast(null as date), cast(null as date),
  MERIT_RATE, cast(null as double precision) from M_ROUHO where ROU_ID = :ROU_ID
order by 1, 2)SQL");
const QString kSelectMeritRate = QStringLiteral("select MERIT_RATE from M_ROUHO where ROU_ID = :ROU_ID");

double firstOfApril(int fiscalYear)
{
    return calendar::toDateValue(QDate(fiscalYear, 4, 1));
}

std::optional<double> dateOrNull(const fb::Query &q, const QString &column)
{
    return q.isNull(column) ? std::nullopt : std::optional<double>(q.asDate(column));
}

} // namespace

// The master tables as the build's transaction sees them. A null column answers as the queries
// on it did: a null date matches no date, a null number reads 0.
struct ReportLookups::Master
{
    struct Kaitei
    {
        int id = 0;
        std::optional<double> begin;
        std::optional<double> end;
    };
    std::vector<Kaitei> kaitei;  // in KAITEI_ID order
    std::map<std::pair<int, int>, Ritsu> ritsu;
    QList<Industry> industries;  // in INDUST_ID order
    std::map<int, double> tsuukin;
    std::map<int, double> merit;  // by ROU_ID, read on first use

    const Kaitei *kaiteiOf(int id) const
    {
        const auto it = std::find_if(kaitei.begin(), kaitei.end(), [id](const Kaitei &k) { return k.id == id; });
        return it == kaitei.end() ? nullptr : &*it;
    }
};

ReportLookups::ReportLookups(TMainDM &dm)
    : m_dm(dm)
{
}

ReportLookups::~ReportLookups() = default;

void ReportLookups::SetNumber(int rouId)
{
    m_rouId = rouId;
}

const ReportLookups::Master &ReportLookups::master()
{
    if (m_master)
        return *m_master;
    auto m = std::make_unique<Master>();
    fb::Query q(m_dm.IBDatabase(), m_dm.IBTransaction());
    q.setSql(kSelectMaster);
    if (m_rouId)
        q.setInt(QStringLiteral("ROU_ID"), *m_rouId);
    struct Closer
    {
        fb::Query &q;
        ~Closer() { q.close(); }
    } closer{q};
    const QString kind = QStringLiteral("KIND");
    const QString id = QStringLiteral("ID");
    const QString id2 = QStringLiteral("ID2");
    const QString v1 = QStringLiteral("V1");
    for (q.open(); !q.eof(); q.next()) {
        switch (q.asInt(kind)) {
        case 1:
            m->kaitei.push_back({q.asInt(id), dateOrNull(q, QStringLiteral("D_BEGIN")), dateOrNull(q, QStringLiteral("D_END"))});
            break;
        case 2:
            // The key is unique; the first row stands should it not be.
            m->ritsu.emplace(std::make_pair(q.asInt(id), q.asInt(id2)), Ritsu{q.asDouble(v1), q.asDouble(QStringLiteral("V2"))});
            break;
        case 3:
            m->industries.append({q.asInt(id), q.asInt(id2), q.asInt(QStringLiteral("SUB"))});
            break;
        case 4:
            m->tsuukin.emplace(q.asInt(id), q.asDouble(v1));
            break;
        case 5:
            m->merit.emplace(q.asInt(id), q.asDouble(v1));
            break;
        }
    }
    if (m_rouId)
        m->merit.emplace(*m_rouId, 0.0); // a number that is gone: no merit
    m_master = std::move(m);
    return *m_master;
}

int ReportLookups::GetKaiteiIdAt(double date)
{
    if (date == 0)
        return KoujiCalc::NoKaiteiID; // no date lies in a period
    // The first period by its beginning that holds the date, both ends included, the date
    // compared with its time of day as the editors compare it.
    const Master::Kaitei *found = nullptr;
    for (const Master::Kaitei &k : master().kaitei) {
        if (!k.begin || !k.end || *k.begin > date || date > *k.end)
            continue;
        if (!found || *k.begin < *found->begin)
            found = &k;
    }
    return found ? found->id : KoujiCalc::NoKaiteiID;
}

ReportLookups::KaiteiRange ReportLookups::GetKaiteiRange(int kaiteiId)
{
    KaiteiRange range;
    if (const Master::Kaitei *k = master().kaiteiOf(kaiteiId)) {
        range.KAITEI_BEGIN = k->begin.value_or(0);
        range.KAITEI_END = k->end.value_or(0);
        range.found = true;
    }
    return range;
}

double ReportLookups::GetDayBeforeFirstKaitei()
{
    std::optional<double> first;
    for (const Master::Kaitei &k : master().kaitei) {
        if (k.begin && (!first || *k.begin < *first))
            first = k.begin;
    }
    return first ? *first - 1 : 0;
}

std::vector<int> ReportLookups::GetRecentKaiteiIds(int fiscalYear, int count)
{
    const double april = firstOfApril(fiscalYear);
    std::vector<int> all;
    for (const Master::Kaitei &k : master().kaitei) {
        if (k.begin && *k.begin <= april)
            all.push_back(k.id);
    }
    std::vector<int> ids(size_t(std::max(count, 0)), KoujiCalc::NoKaiteiID);
    auto from = all.rbegin();
    for (auto slot = ids.rbegin(); slot != ids.rend() && from != all.rend(); ++slot, ++from)
        *slot = *from;
    return ids;
}

int ReportLookups::GetOlderKaiteiId(int fiscalYear, int firstId)
{
    if (fiscalYear >= 2024)
        return 2006;
    std::vector<int> all;
    for (const Master::Kaitei &k : master().kaitei) {
        if (k.id < firstId)
            all.push_back(k.id);
    }
    if (all.empty())
        return KoujiCalc::NoKaiteiID;
    size_t at = all.size() - 1;
    // In fiscal year 2015 the summary folds period 2007 into 2009, so the older line starts
    // one period earlier; stepping back from the first row stays on it.
    if (fiscalYear == 2015 && at > 0)
        --at;
    return all[at];
}

ReportLookups::Ritsu ReportLookups::GetRitsu(int kaiteiId, int industId)
{
    const Master &m = master();
    const auto it = m.ritsu.find({kaiteiId, industId});
    return it == m.ritsu.end() ? Ritsu{} : it->second;
}

double ReportLookups::GetRoumuHiritsu(int kaiteiId, int industId)
{
    return GetRitsu(kaiteiId, industId).ROUMUHIRITSU;
}

ReportLookups::IndustryCode ReportLookups::GetIndustryCode(int industId)
{
    for (const Industry &i : master().industries) {
        if (i.INDUST_ID == industId)
            return {i.INDUST_CODE, i.INDUST_SUB};
    }
    return {};
}

QList<ReportLookups::Industry> ReportLookups::GetIndustries()
{
    return master().industries;
}

double ReportLookups::CalcMeritRitsu(double rate, int rouId, int kaiteiId, SoukatsuRow &row)
{
    master();
    auto merit = m_master->merit.find(rouId);
    if (merit == m_master->merit.end()) {
        double value = 0;
        fb::Query q(m_dm.IBDatabase(), m_dm.IBTransaction());
        q.setSql(kSelectMeritRate);
        q.setInt(QStringLiteral("ROU_ID"), rouId);
        q.open();
        if (!q.eof())
            value = q.asDouble(QStringLiteral("MERIT_RATE"));
        q.close();
        merit = m_master->merit.emplace(rouId, value).first;
    }
    row.MERIT_RATE = merit->second;
    const auto t = m_master->tsuukin.find(kaiteiId);
    const double tsuukin = t == m_master->tsuukin.end() ? 0.0 : t->second;
    row.RITSU_TSUUKIN = tsuukin;
    return tsuukin + (rate - tsuukin) * (1 + merit->second * 0.01);
}
