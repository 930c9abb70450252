#include "reports/reportlookups.h"

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "reports/soukatsurow.h"
#include "works/koujicalc.h"

#include <QDate>

#include <algorithm>

namespace {

enum Which {
    KaiteiRangeOf,
    FirstKaiteiBegin,
    RecentKaitei,
    OlderKaitei,
    RitsuOf,
    IndustryCodeOf,
    Industries,
    MeritRate,
    RitsuTsuukin,
    QueryCount
};

const QString kSelectKaiteiRange = QStringLiteral(
    "select KAITEI_BEGIN, KAITEI_END from M_KAITEIDATE where KAITEI_ID = :KAITEI_ID");
const QString kSelectFirstKaiteiBegin = QStringLiteral(
    "select min(KAITEI_BEGIN) as FIRST_BEGIN from M_KAITEIDATE");
const QString kSelectRecentKaitei = QStringLiteral(
    "select KAITEI_ID from M_KAITEIDATE where KAITEI_BEGIN <= :D order by KAITEI_ID asc");
const QString kSelectOlderKaitei = QStringLiteral(
    "select KAITEI_ID from M_KAITEIDATE where KAITEI_ID < :KAITEI_ID order by KAITEI_ID asc");
const QString kSelectRitsu = QStringLiteral(
    "select ROUMUHIRITSU, ROURITSU from M_RITSUHISTORY where KAITEI_ID = :KAITEI_ID and INDUST_ID = :INDUST_ID");
const QString kSelectIndustryCode = QStringLiteral(
    "select INDUST_CODE, INDUST_SUB from M_INDUSTRY where INDUST_ID = :INDUST_ID");
const QString kSelectIndustries = QStringLiteral("select * from M_INDUSTRY order by INDUST_ID asc");
const QString kSelectMeritRate = QStringLiteral("select MERIT_RATE from M_ROUHO where ROU_ID = :ROU_ID");
const QString kSelectRitsuTsuukin = QStringLiteral(
    "select RITSU_TSUUKIN from M_KAITEIINFO where KAITEI_ID = :KAITEI_ID");

// Closes the query however the lookup ends.
struct Closer
{
    fb::Query &q;
    ~Closer() { q.close(); }
};

double firstOfApril(int fiscalYear)
{
    return calendar::toDateValue(QDate(fiscalYear, 4, 1));
}

} // namespace

ReportLookups::ReportLookups(TMainDM &dm)
    : m_dm(dm)
    , m_koujiLookups(dm.IBDatabase(), dm.IBTransaction())
{
    m_queries.resize(QueryCount);
}

ReportLookups::~ReportLookups() = default;

fb::Query &ReportLookups::query(int which, const QString &sql)
{
    std::unique_ptr<fb::Query> &q = m_queries[size_t(which)];
    if (!q) {
        q = std::make_unique<fb::Query>(m_dm.IBDatabase(), m_dm.IBTransaction());
        q->setSql(sql);
    }
    return *q;
}

int ReportLookups::GetKaiteiIdAt(double date)
{
    return KoujiCalc::StoredKaiteiID(m_koujiLookups, date);
}

ReportLookups::KaiteiRange ReportLookups::GetKaiteiRange(int kaiteiId)
{
    fb::Query &q = query(KaiteiRangeOf, kSelectKaiteiRange);
    Closer closer{q};
    q.setInt(QStringLiteral("KAITEI_ID"), kaiteiId);
    q.open();
    KaiteiRange range;
    if (!q.eof()) {
        range.KAITEI_BEGIN = q.asDate(QStringLiteral("KAITEI_BEGIN"));
        range.KAITEI_END = q.asDate(QStringLiteral("KAITEI_END"));
        range.found = true;
    }
    return range;
}

double ReportLookups::GetDayBeforeFirstKaitei()
{
    fb::Query &q = query(FirstKaiteiBegin, kSelectFirstKaiteiBegin);
    Closer closer{q};
    q.open();
    if (q.eof() || q.isNull(QStringLiteral("FIRST_BEGIN")))
        return 0;
    return q.asDate(QStringLiteral("FIRST_BEGIN")) - 1;
}

std::vector<int> ReportLookups::GetRecentKaiteiIds(int fiscalYear, int count)
{
    fb::Query &q = query(RecentKaitei, kSelectRecentKaitei);
    Closer closer{q};
    q.setDate(QStringLiteral("D"), firstOfApril(fiscalYear));
    q.open();
    std::vector<int> all;
    for (; !q.eof(); q.next())
        all.push_back(q.asInt(QStringLiteral("KAITEI_ID")));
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
    fb::Query &q = query(OlderKaitei, kSelectOlderKaitei);
    Closer closer{q};
    q.setInt(QStringLiteral("KAITEI_ID"), firstId);
    q.open();
    std::vector<int> all;
    for (; !q.eof(); q.next())
        all.push_back(q.asInt(QStringLiteral("KAITEI_ID")));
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
    fb::Query &q = query(RitsuOf, kSelectRitsu);
    Closer closer{q};
    q.setInt(QStringLiteral("KAITEI_ID"), kaiteiId);
    q.setInt(QStringLiteral("INDUST_ID"), industId);
    q.open();
    Ritsu r;
    if (!q.eof()) {
        r.ROUMUHIRITSU = q.asDouble(QStringLiteral("ROUMUHIRITSU"));
        r.ROURITSU = q.asDouble(QStringLiteral("ROURITSU"));
    }
    return r;
}

double ReportLookups::GetRoumuHiritsu(int kaiteiId, int industId)
{
    const double ratio = m_koujiLookups.FindRoumuhiRitsu(kaiteiId, industId);
    return ratio == KoujiLookups::RatioNotFound ? 0.0 : ratio;
}

ReportLookups::IndustryCode ReportLookups::GetIndustryCode(int industId)
{
    fb::Query &q = query(IndustryCodeOf, kSelectIndustryCode);
    Closer closer{q};
    q.setInt(QStringLiteral("INDUST_ID"), industId);
    q.open();
    IndustryCode c;
    if (!q.eof()) {
        c.INDUST_CODE = q.asInt(QStringLiteral("INDUST_CODE"));
        c.INDUST_SUB = q.asInt(QStringLiteral("INDUST_SUB"));
    }
    return c;
}

QList<ReportLookups::Industry> ReportLookups::GetIndustries()
{
    fb::Query &q = query(Industries, kSelectIndustries);
    Closer closer{q};
    q.open();
    QList<Industry> list;
    for (; !q.eof(); q.next())
        list.append({q.asInt(QStringLiteral("INDUST_ID")), q.asInt(QStringLiteral("INDUST_CODE")),
                     q.asInt(QStringLiteral("INDUST_SUB"))});
    return list;
}

double ReportLookups::CalcMeritRitsu(double rate, int rouId, int kaiteiId, SoukatsuRow &row)
{
    double merit = 0;
    {
        fb::Query &q = query(MeritRate, kSelectMeritRate);
        Closer closer{q};
        q.setInt(QStringLiteral("ROU_ID"), rouId);
        q.open();
        if (!q.eof())
            merit = q.asDouble(QStringLiteral("MERIT_RATE"));
    }
    row.MERIT_RATE = merit;
    double tsuukin = 0;
    {
        fb::Query &q = query(RitsuTsuukin, kSelectRitsuTsuukin);
        Closer closer{q};
        q.setInt(QStringLiteral("KAITEI_ID"), kaiteiId);
        q.open();
        if (!q.eof())
            tsuukin = q.asDouble(QStringLiteral("RITSU_TSUUKIN"));
    }
    row.RITSU_TSUUKIN = tsuukin;
    return tsuukin + (rate - tsuukin) * (1 + merit * 0.01);
}
