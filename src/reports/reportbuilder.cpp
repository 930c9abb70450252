/*
 * Builds the annual report data for one labour insurance number and fiscal year. Build refreshes
 * the transaction, and BuildHoukokuData runs the works query. HoukokuAssembly walks its rows and
 * groups consecutive works by period, industry and CALC_TYPE into detail, combined and subtotal
 * rows of BasicHoukoku, adding each subtotal with its premium to BasicSoukatsu. BuildSoukatsuData
 * then lays out the fixed summary table (each industry times the recent periods, plus one older
 * line), folds BasicSoukatsu into it, turns wages into thousands and computes the general
 * contribution. Grouping compares each work only with the one before, so it depends on the query's
 * ORDER BY.
 */
#include "reports/reportbuilder.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "data/maindm.h"
#include "fb/cp932.h"
#include "fb/query.h"
#include "reports/ippankyoshutsukin.h"
#include "reports/reportmessages.h"
#include "reports/reportprompts.h"
#include "works/koujicalc.h"

#include <QDate>

#include <algorithm>
#include <cmath>

using KoujiCalc::FloorYen;

namespace {

// Works of the fiscal year, in group order. CALC_TYPE 1: the provisional measure for works
// begun 2013-10-01 .. 2015-03-31 (amounts taken at 105/108); CALC_TYPE 2: industry 31 begun
// 2018-04-01 .. 2021-03-31, recomputed with the corrected ratio and rate, sorted as if begun
// the day before that window. The last two keys only make equal keys come out the same way
// every time.
const QString kSelectKoujiData = QStringLiteral(R"SQL(select *
from (
select
  k.KOUJI_ID,
  k.ROU_ID,
  k.INDUST_ID,
  k.KOUJI_NAME,
  k.KOUJI_ADDRESS,
  k."BEGIN",
  k."END",
  CAST(k.UKEOI_GAKU AS DOUBLE PRECISION) AS UKEOI_GAKU,
  k.UKEOI_INC,
  k.UKEOI_DEC,
  CAST(k.UKEOI AS DOUBLE PRECISION) AS UKEOI,
  CAST(0 AS DOUBLE PRECISION) AS UKEOI2,
  CAST(0 AS DOUBLE PRECISION) AS JICCHIN_UKEOI,
  CAST(k.ROUMURITSU AS DOUBLE PRECISION) AS ROUMURITSU,
  CAST(k.CHINGIN AS DOUBLE PRECISION) AS CHINGIN,
  CAST(0 AS DOUBLE PRECISION) AS CHINGIN2,
  k.KAITEI_ID,
  k.MATOME,
  i.INDUST_CODE,
  i.INDUST_SUB,
  CASE
  WHEN (k.KAITEI_ID = :CALC_TYPE_1_KAITEI) or (k."BEGIN" between :CALC_TYPE_1_BEGIN and :CALC_TYPE_1_END)
  THEN 1
  WHEN (i.INDUST_CODE = :CALC_TYPE_2_INDUST_CODE) and (k."BEGIN" between :CALC_TYPE_2_BEGIN and :CALC_TYPE_2_END)
  THEN CASE WHEN (k.ROUMURITSU <> 0) or (k."BEGIN" > :CALC_TYPE_2_SANTEI_END) THEN 2 ELSE 0 END
  ELSE 0 END AS CALC_TYPE
from
  t_kouji k,
  m_industry i
where
  k.indust_id = i.indust_id AND
  k.ROU_ID = :id and
  :from <= k."END" and
  k."END" <= :to and
  k.MIKANRYOU = 'F') a
order by
  INDUST_id asc,
  (case CALC_TYPE when 2 then dateadd(day, -1, cast(:CALC_TYPE_2_BEGIN as date)) else "BEGIN" end) asc,
  CALC_TYPE asc,
  "BEGIN" asc,
  KOUJI_ID asc)SQL");

// CP932 byte limits of the combined and subtotal names, their addresses, and the period labels of
// the summary; cutToBytes trims texts to them.
constexpr int NameBytes = 100;
constexpr int AddressBytes = 120;
constexpr int KaishiJikiBytes = 30;

double dateOf(int y, int m, int d)
{
    return calendar::toDateValue(QDate(y, m, d));
}

// The longest head of text that fits maxBytes CP932 bytes, never splitting a character.
QString cutToBytes(const QString &text, qsizetype maxBytes)
{
    if (fb::cp932Length(text) <= maxBytes)
        return text;
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype charBytes = fb::cp932Length(text.mid(i, len));
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        i += len;
    }
    return text.left(i);
}

// Era date as the titles and the period labels write it: 平成30年4月1日.
QString warekiDate(double date)
{
    return NoxDateUtils::FormatWareki(QStringLiteral("ggge'年'm'月'd'日'"), NoxDateUtils::cdcSystemCalendar, date);
}

// One work as the query gives it.
struct TKoujiRec
{
    int KOUJI_ID = 0;
    int ROU_ID = 0;
    int KAITEI_ID = 0;
    int INDUST_ID = 0;
    int INDUST_CODE = 0;
    int INDUST_SUB = 0;
    QString KOUJI_NAME;
    QString KOUJI_ADDRESS;
    double BEGIN = 0;
    double END = 0;
    bool MATOME = false;
    qint64 UKEOI_GAKU = 0;
    qint64 UKEOI_INC = 0;
    qint64 UKEOI_DEC = 0;
    qint64 UKEOI = 0;
    qint64 UKEOI2 = 0;
    qint64 JICCHIN_UKEOI = 0;
    qint64 CHINGIN = 0;
    qint64 CHINGIN2 = 0;
    double ROUMURITSU = 0;
    int CALC_TYPE = 0;
};

// A subtotal or a combination of one group.
struct TSyoukeiRec
{
    int ROU_ID = 0;
    int KAITEI_ID = 0;
    int INDUST_ID = 0;
    int CALC_TYPE = 0;
    int INDUST_CODE = 0;
    int INDUST_SUB = 0;
    qint64 UKEOI_GAKU = 0;
    qint64 UKEOI_INC = 0;
    qint64 UKEOI_DEC = 0;
    qint64 RitsuUkeoi = 0;      // UKEOI of the works with a ratio
    qint64 JicchinUkeoi = 0;    // UKEOI of the wage-based works
    qint64 JicchinChingin = 0;  // CHINGIN of the wage-based works
    qint64 CHINGIN = 0;         // CHINGIN of all works
    int count = 0;
    QString name;
    QString address;
    bool nameFromMatome = false;

    void Start(const TKoujiRec &r)
    {
        *this = TSyoukeiRec();
        ROU_ID = r.ROU_ID;
        KAITEI_ID = r.KAITEI_ID;
        INDUST_ID = r.INDUST_ID;
        CALC_TYPE = r.CALC_TYPE;
    }
    bool SameKey(const TKoujiRec &r) const
    {
        return KAITEI_ID == r.KAITEI_ID && INDUST_ID == r.INDUST_ID && CALC_TYPE == r.CALC_TYPE;
    }
};

TKoujiRec ReadKoujiRec(const fb::Query &q)
{
    TKoujiRec r;
    r.KOUJI_ID = q.asInt(QStringLiteral("KOUJI_ID"));
    r.ROU_ID = q.asInt(QStringLiteral("ROU_ID"));
    r.KAITEI_ID = q.asInt(QStringLiteral("KAITEI_ID"));
    r.INDUST_ID = q.asInt(QStringLiteral("INDUST_ID"));
    r.INDUST_CODE = q.asInt(QStringLiteral("INDUST_CODE"));
    r.INDUST_SUB = q.asInt(QStringLiteral("INDUST_SUB"));
    r.KOUJI_NAME = q.asText(QStringLiteral("KOUJI_NAME"));
    r.KOUJI_ADDRESS = q.asText(QStringLiteral("KOUJI_ADDRESS"));
    r.BEGIN = q.asDate(QStringLiteral("BEGIN"));
    r.END = q.asDate(QStringLiteral("END"));
    r.MATOME = q.asText(QStringLiteral("MATOME")) == QLatin1String("T");
    r.UKEOI_GAKU = q.asInt(QStringLiteral("UKEOI_GAKU"));
    r.UKEOI_INC = q.asInt(QStringLiteral("UKEOI_INC"));
    r.UKEOI_DEC = q.asInt(QStringLiteral("UKEOI_DEC"));
    r.UKEOI = q.asInt(QStringLiteral("UKEOI"));
    r.UKEOI2 = q.asInt(QStringLiteral("UKEOI2"));
    r.JICCHIN_UKEOI = q.asInt(QStringLiteral("JICCHIN_UKEOI"));
    r.CHINGIN = q.asInt(QStringLiteral("CHINGIN"));
    r.CHINGIN2 = q.asInt(QStringLiteral("CHINGIN2"));
    r.ROUMURITSU = q.asDouble(QStringLiteral("ROUMURITSU"));
    r.CALC_TYPE = q.asInt(QStringLiteral("CALC_TYPE"));
    // Only CALC_TYPE 2 works with a nonzero ratio are recomputed; wage-based works (ratio 0) keep
    // the wages entered. The wages become the floor of UKEOI times the ratio divided by 100.
    if (r.CALC_TYPE == 2 && r.ROUMURITSU != 0) {
        // The corrected ratio of industry 31; the product in extended precision, left to right.
        r.ROUMURITSU = ReportBuilder::CalcType2RoumuHiritsu;
        r.CHINGIN = FloorYen(double(static_cast<long double>(r.UKEOI)
                                    * static_cast<long double>(ReportBuilder::CalcType2RoumuHiritsu) * 0.01L));
    }
    return r;
}

// A work with ratio 0 counts as wage-based: its UKEOI and CHINGIN go to the Jicchin totals.
// Otherwise its UKEOI goes to RitsuUkeoi. CHINGIN totals every work either way. INDUST_CODE and
// INDUST_SUB come from the latest work added.
void AddToSyoukei(TSyoukeiRec &acc, const TKoujiRec &r)
{
    ++acc.count;
    acc.UKEOI_GAKU += r.UKEOI_GAKU;
    acc.UKEOI_INC += r.UKEOI_INC;
    acc.UKEOI_DEC += r.UKEOI_DEC;
    acc.CHINGIN += r.CHINGIN;
    if (r.ROUMURITSU == 0) {
        acc.JicchinUkeoi += r.UKEOI;
        acc.JicchinChingin += r.CHINGIN;
    } else {
        acc.RitsuUkeoi += r.UKEOI;
    }
    acc.INDUST_CODE = r.INDUST_CODE;
    acc.INDUST_SUB = r.INDUST_SUB;
}

// The combined row takes the name of the first marked work, else of the first combined work
// that has a name or an address.
void AddToMatome(TSyoukeiRec &b, const TKoujiRec &r)
{
    // A marked work sets the name only if no marked work set it before; after that the name never
    // changes. Until then the first work with a name or an address fills it, and a marked work met
    // later replaces it.
    if (!b.nameFromMatome && r.MATOME) {
        b.name = r.KOUJI_NAME;
        b.address = r.KOUJI_ADDRESS;
        b.nameFromMatome = true;
    }
    if (!b.nameFromMatome && b.name.isEmpty() && b.address.isEmpty()) {
        b.name = r.KOUJI_NAME;
        b.address = r.KOUJI_ADDRESS;
    }
    AddToSyoukei(b, r);
}

HoukokuRow KoujiRow(const TKoujiRec &r)
{
    HoukokuRow row;
    row.KOUJI_ID = r.KOUJI_ID;
    row.ROU_ID = r.ROU_ID;
    row.INDUST_ID = r.INDUST_ID;
    row.KOUJI_NAME = r.KOUJI_NAME;
    row.KOUJI_ADDRESS = r.KOUJI_ADDRESS;
    row.BEGIN = r.BEGIN;
    row.END = r.END;
    row.UKEOI_GAKU = double(r.UKEOI_GAKU);
    row.UKEOI_INC = r.UKEOI_INC;
    row.UKEOI_DEC = r.UKEOI_DEC;
    row.UKEOI = double(r.UKEOI);
    row.UKEOI2 = double(r.UKEOI2);
    row.JICCHIN_UKEOI = double(r.JICCHIN_UKEOI);
    row.ROUMURITSU = r.ROUMURITSU;
    row.CHINGIN = double(r.CHINGIN);
    row.CHINGIN2 = double(r.CHINGIN2);
    row.KAITEI_ID = r.KAITEI_ID;
    row.MATOME = r.MATOME ? QStringLiteral("T") : QStringLiteral("F");
    row.INDUST_CODE = r.INDUST_CODE;
    row.INDUST_SUB = r.INDUST_SUB;
    row.CALC_TYPE = r.CALC_TYPE;
    return row;
}

// Example: count 3, name A and address B give "A、他2件" and "B、他"; the texts are trimmed to their
// byte limits after the suffix is added.
HoukokuRow MatomeRow(const TSyoukeiRec &b)
{
    HoukokuRow row;
    row.KOUJI_ID = HoukokuRow::MatomeId;
    row.ROU_ID = b.ROU_ID;
    row.INDUST_ID = b.INDUST_ID;
    QString name = b.name;
    QString address = b.address;
    if (b.count > 1) {
        name += QStringLiteral("、他%1件").arg(b.count - 1);
        if (!address.isEmpty())
            address += QStringLiteral("、他");
    }
    row.KOUJI_NAME = cutToBytes(name, NameBytes);
    row.KOUJI_ADDRESS = cutToBytes(address, AddressBytes);
    row.UKEOI_GAKU = double(b.UKEOI_GAKU);
    row.UKEOI_INC = b.UKEOI_INC;
    row.UKEOI_DEC = b.UKEOI_DEC;
    // UKEOI holds only the ratio-based amount; the wage-based amount stays in JICCHIN_UKEOI.
    row.UKEOI = double(b.RitsuUkeoi);
    row.UKEOI2 = 0.0;
    row.JICCHIN_UKEOI = double(b.JicchinUkeoi);
    row.CHINGIN = double(b.CHINGIN);
    row.CHINGIN2 = 0.0;
    row.KAITEI_ID = b.KAITEI_ID;
    row.MATOME = QStringLiteral("T");
    row.INDUST_CODE = b.INDUST_CODE;
    row.INDUST_SUB = b.INDUST_SUB;
    row.CALC_TYPE = b.CALC_TYPE;
    return row;
}

// One run of the report assembly: the works of one number and fiscal year into rows.
class HoukokuAssembly
{
public:
    HoukokuAssembly(ReportLookups &lookups, const ReportRequest &request, ReportData &data)
        : m_lookups(lookups)
        , m_request(request)
        , m_data(data)
    {
        // The current period is the one in force on 1 April of the fiscal year; ShoukeiTitle
        // labels it by its start and every other period by its end.
        m_currentKaitei = m_lookups.GetKaiteiIdAt(dateOf(request.FiscalYear, 4, 1));
    }

    // Each work goes either into the combined accumulator b (marked, or below MatomeLimit with
    // MatomePrint) or straight into BasicHoukoku as a detail row, and always into the subtotal s.
    // Detail rows are pushed at once, and a change of key flushes the previous group, so a group's
    // details come before its combined row and its subtotal.
    void Run(fb::Query &works)
    {
        TSyoukeiRec s;
        TSyoukeiRec b;
        bool first = true;
        for (; !works.eof(); works.next()) {
            const TKoujiRec r = ReadKoujiRec(works);
            if (first) {
                s.Start(r);
                b.Start(r);
                first = false;
            }
            if (!s.SameKey(r)) {
                FlushGroup(s, b);
                s.Start(r);
                b.Start(r);
            }
            const bool combined = r.MATOME || (m_request.MatomePrint && r.UKEOI < ReportBuilder::MatomeLimit);
            if (combined)
                AddToMatome(b, r);
            else
                m_data.BasicHoukoku.push_back(KoujiRow(r));
            AddToSyoukei(s, r);
        }
        // An empty query never started a group, so there is nothing to flush.
        if (!first)
            FlushGroup(s, b);
    }

private:
    // The combined row precedes the subtotal. AddToSoukatsu reads the subtotal row just pushed,
    // which already has the CALC_TYPE 1 amounts applied.
    void FlushGroup(const TSyoukeiRec &s, const TSyoukeiRec &b)
    {
        if (b.count > 0)
            m_data.BasicHoukoku.push_back(MatomeRow(b));
        if (s.count > 0) {
            m_data.BasicHoukoku.push_back(ShoukeiRow(s));
            AddToSoukatsu(s.KAITEI_ID, s.INDUST_ID, m_data.BasicHoukoku.back());
            NoteSecondWages(s);
        }
    }

    QString ShoukeiTitle(const TSyoukeiRec &s)
    {
        // Example: a subtotal of the current period starting 1 April 2018 gets "（平成30年4月1日以降のもの）"
        // after its industry line; the whole title is then trimmed to NameBytes.
        const ReportLookups::KaiteiRange range = m_lookups.GetKaiteiRange(s.KAITEI_ID);
        QString title = QStringLiteral("業種番号：%1\r\n（").arg(s.INDUST_CODE);
        if (!range.found) {
            // A work begun before every period (KAITEI_ID 0) has no range; the period it falls
            // under ends the day before the first one begins, not on the zero date.
            if (!m_dayBeforeFirst)
                m_dayBeforeFirst = m_lookups.GetDayBeforeFirstKaitei();
            title += warekiDate(*m_dayBeforeFirst) + QStringLiteral("以前のもの）");
        } else if (s.KAITEI_ID == m_currentKaitei) {
            title += warekiDate(range.KAITEI_BEGIN) + QStringLiteral("以降のもの）");
        } else {
            title += warekiDate(range.KAITEI_END) + QStringLiteral("以前のもの）");
        }
        // In period 2012 only CALC_TYPE 0 and 1 get a note; CALC_TYPE 2 gets none there.
        if (s.KAITEI_ID == 2012) {
            if (s.CALC_TYPE == 0)
                title += QStringLiteral("\r\n※平成25年9月30日以前");
            else if (s.CALC_TYPE == 1)
                title += QStringLiteral("\r\n※平成25年10月1日以降");
        } else if (s.KAITEI_ID == ReportBuilder::Kaitei2018 && s.INDUST_CODE == ReportBuilder::CalcType2IndustCode) {
            const double rate = s.CALC_TYPE == 2 ? ReportBuilder::CalcType2Rate : ReportBuilder::CalcType2OtherRate;
            title += QStringLiteral("\r\n※労災保険率1000分の%1").arg(rate);
        }
        return cutToBytes(title, NameBytes);
    }

    HoukokuRow ShoukeiRow(const TSyoukeiRec &s)
    {
        HoukokuRow row;
        row.KOUJI_ID = HoukokuRow::ShoukeiId;
        row.ROU_ID = s.ROU_ID;
        row.INDUST_ID = s.INDUST_ID;
        row.KOUJI_NAME = ShoukeiTitle(s);
        row.UKEOI_GAKU = double(s.UKEOI_GAKU);
        row.UKEOI_INC = s.UKEOI_INC;
        row.UKEOI_DEC = s.UKEOI_DEC;
        row.KAITEI_ID = s.KAITEI_ID;
        row.INDUST_CODE = s.INDUST_CODE;
        row.INDUST_SUB = s.INDUST_SUB;
        row.CALC_TYPE = s.CALC_TYPE;
        row.MATOME = QStringLiteral("F");
        row.JICCHIN_UKEOI = double(s.JicchinUkeoi);
        if (s.CALC_TYPE == 1) {
            // The provisional measure: the 8 % amounts taken at 105/108, wages recomputed.
            const qint64 adjusted = s.RitsuUkeoi * 105 / 108;
            const double ratio = m_lookups.GetRoumuHiritsu(s.KAITEI_ID, s.INDUST_ID);
            row.UKEOI = double(adjusted);
            row.CHINGIN = double(FloorYen(double(adjusted) * ratio * 0.01) + s.JicchinChingin);
            row.UKEOI2 = double(s.RitsuUkeoi);
            row.CHINGIN2 = double(s.CHINGIN);
        } else {
            row.UKEOI = double(s.RitsuUkeoi);
            row.CHINGIN = double(s.CHINGIN);
            row.UKEOI2 = 0.0;
            row.CHINGIN2 = 0.0;
        }
        return row;
    }

    // Whether the table-rate wages of industry 31 in period 2018 came by hand only.
    void NoteSecondWages(const TSyoukeiRec &s)
    {
        // Only subtotals of CalcType2IndustCode in Kaitei2018 with CALC_TYPE other than 2 count.
        // One with a ratio amount, or with wages differing from its wage-based wages, marks the
        // wages as not by hand only. The flag in data is rewritten after each such subtotal, so it
        // always reflects every one seen so far.
        if (s.KAITEI_ID != ReportBuilder::Kaitei2018 || s.INDUST_CODE != ReportBuilder::CalcType2IndustCode || s.CALC_TYPE == 2)
            return;
        m_secondWagesSeen = true;
        if (s.RitsuUkeoi != 0 || s.CHINGIN != s.JicchinChingin)
            m_secondWagesByRatio = true;
        m_data.SecondWagesByHandOnly = m_secondWagesSeen && !m_secondWagesByRatio;
    }

    // Adds a subtotal g to the summary row of its period and industry, with its premium.
    void AddToSoukatsu(int kaiteiId, int industId, const HoukokuRow &g)
    {
        std::vector<SoukatsuRow> &rows = m_data.BasicSoukatsu;
        // A row is found by period and industry and is created on first use with the industry's
        // codes; ROURITSU ends up as the rate of the last subtotal added.
        auto it = std::find_if(rows.begin(), rows.end(), [&](const SoukatsuRow &s) {
            return s.KAITEI_ID == kaiteiId && s.INDUST_ID == industId;
        });
        if (it == rows.end()) {
            const ReportLookups::IndustryCode code = m_lookups.GetIndustryCode(industId);
            SoukatsuRow added;
            added.INDUST_ID = industId;
            added.INDUST_CODE = code.INDUST_CODE;
            added.INDUST_SUB = code.INDUST_SUB;
            added.KAITEI_ID = kaiteiId;
            rows.push_back(added);
            it = rows.end() - 1;
        }
        SoukatsuRow &row = *it;
        row.UKEOI = row.UKEOI.value_or(0) + g.UKEOI.value_or(0);
        row.JICCHIN_UKEOI = row.JICCHIN_UKEOI.value_or(0) + g.JICCHIN_UKEOI.value_or(0);
        const ReportLookups::Ritsu ritsu = m_lookups.GetRitsu(kaiteiId, industId);
        row.ROUMUHIRITSU = ritsu.ROUMUHIRITSU;
        double rate = ritsu.ROURITSU;
        std::optional<double> *wages = &row.CHINGIN;
        std::optional<double> *merit = &row.MERITRITSU;
        if (kaiteiId == ReportBuilder::Kaitei2018 && row.INDUST_CODE == ReportBuilder::CalcType2IndustCode) {
            // Industry 31 of period 2018: the recomputed works at the corrected rate, the
            // others in the second figure at the table's rate.
            if (g.CALC_TYPE == 2) {
                rate = ReportBuilder::CalcType2Rate;
            } else {
                wages = &row.CHINGIN2;
                merit = &row.MERITRITSU2;
            }
        }
        const double groupWages = g.CHINGIN.value_or(0);
        *wages = wages->value_or(0) + groupWages;
        row.ROURITSU = rate;
        double premiumRate = rate;
        if (m_request.MeritUse) {
            // CalcMeritRitsu receives the row as it now stands, with this subtotal's wages already
            // added.
            premiumRate = m_lookups.CalcMeritRitsu(rate, m_request.ROU_ID, kaiteiId, row);
            *merit = premiumRate;
        }
        // Each subtotal's premium is floored on its own, first the wages to thousands, then
        // thousands times the rate. Example: 1,234,567 yen at 9.5 gives floor(1,234 × 9.5) =
        // 11,723.
        const qint64 premium = FloorYen(double(FloorYen(groupWages * 0.001)) * premiumRate);
        row.SUM_HOKENRYOU = row.SUM_HOKENRYOU.value_or(0) + double(premium);
    }

    ReportLookups &m_lookups;
    const ReportRequest &m_request;
    ReportData &m_data;
    int m_currentKaitei = 0;
    std::optional<double> m_dayBeforeFirst;
    bool m_secondWagesSeen = false;
    bool m_secondWagesByRatio = false;
};

qint64 wholeOf(const std::optional<double> &v)
{
    // Rounds to the nearest whole yen, so premiums summed as doubles stay whole.
    return std::llround(v.value_or(0));
}

} // namespace

ReportBuilder::ReportBuilder(TMainDM &dm)
    : m_dm(dm)
    , m_lookups(dm)
{
}

ReportBuilder::~ReportBuilder() = default;

QString ReportBuilder::KoujiQuerySql()
{
    return kSelectKoujiData;
}

void ReportBuilder::SetKoujiQueryParams(fb::Query &query, int rouId, int fiscalYear)
{
    query.setInt(QStringLiteral("id"), rouId);
    // Fiscal year Y takes works ending from 1 April Y to 31 March Y+1, both days included: 2018
    // covers 2018-04-01 to 2019-03-31.
    query.setDate(QStringLiteral("from"), dateOf(fiscalYear, 4, 1));
    query.setDate(QStringLiteral("to"), dateOf(fiscalYear + 1, 3, 31));
    query.setInt(QStringLiteral("CALC_TYPE_1_KAITEI"), CalcType1Kaitei);
    query.setDate(QStringLiteral("CALC_TYPE_1_BEGIN"), dateOf(2013, 10, 1));
    query.setDate(QStringLiteral("CALC_TYPE_1_END"), dateOf(2015, 3, 31));
    query.setInt(QStringLiteral("CALC_TYPE_2_INDUST_CODE"), CalcType2IndustCode);
    query.setDate(QStringLiteral("CALC_TYPE_2_BEGIN"), dateOf(2018, 4, 1));
    query.setDate(QStringLiteral("CALC_TYPE_2_END"), dateOf(2021, 3, 31));
    query.setDate(QStringLiteral("CALC_TYPE_2_SANTEI_END"), dateOf(2021, 1, 31));
}

void ReportBuilder::BuildHoukokuData(const ReportRequest &request, ReportData &data)
{
    data.FiscalYear = request.FiscalYear;
    data.ROU_ID = request.ROU_ID;
    // Clears what it fills, so a ReportData can be reused. SetNumber is called before the assembly
    // makes its first lookup.
    data.BasicHoukoku.clear();
    data.BasicSoukatsu.clear();
    data.SecondWagesByHandOnly = false;
    fb::Query works(m_dm.IBDatabase(), m_dm.IBTransaction());
    works.setSql(KoujiQuerySql());
    SetKoujiQueryParams(works, request.ROU_ID, request.FiscalYear);
    works.open();
    m_lookups.SetNumber(request.ROU_ID);
    HoukokuAssembly assembly(m_lookups, request, data);
    assembly.Run(works);
    works.close();
}

// A row carrying the subtotal id and only a name, so a report without works still has its one
// line.
void ReportBuilder::AppendNoWorksRow(ReportData &data)
{
    HoukokuRow row;
    row.KOUJI_ID = HoukokuRow::ShoukeiId;
    row.KOUJI_NAME = ReportMessages::NoWorksName();
    data.BasicHoukoku.push_back(row);
}

void ReportBuilder::BuildSoukatsuData(const ReportRequest &request, ReportData &data, ReportPrompts &prompts)
{
    const int year = request.FiscalYear;
    std::vector<SoukatsuRow> &lines = data.FormatedSoukatsu;
    lines.clear();

    // From fiscal 2024 four recent periods are listed, before that three.
    const int n = year >= 2024 ? 4 : 3;
    const std::vector<int> ids = m_lookups.GetRecentKaiteiIds(year, n);
    // Works of this period or an earlier one go to the single older line; later periods look for
    // their own line.
    const int old = m_lookups.GetOlderKaiteiId(year, ids.front());

    // Period label of a line. A period the table does not hold (0: begun before every period)
    // ends the day before the first one begins, as in the subtotal titles, not on the zero date.
    std::optional<double> dayBeforeFirst;
    auto kaishiJiki = [&](int kaiteiId, bool latest) {
        const ReportLookups::KaiteiRange range = m_lookups.GetKaiteiRange(kaiteiId);
        QString label;
        if (!range.found) {
            if (!dayBeforeFirst)
                dayBeforeFirst = m_lookups.GetDayBeforeFirstKaitei();
            label = warekiDate(*dayBeforeFirst) + QStringLiteral("\n以前のもの");
        } else if (latest) {
            label = warekiDate(range.KAITEI_BEGIN) + QStringLiteral("\n以降のもの");
        } else {
            label = warekiDate(range.KAITEI_END) + QStringLiteral("\n以前のもの");
        }
        return cutToBytes(label, KaishiJikiBytes);
    };

    for (const ReportLookups::Industry &industry : m_lookups.GetIndustries()) {
        for (int j = 0; j < n; ++j) {
            const int kaiteiId = ids[size_t(j)];
            SoukatsuRow line;
            line.INDUST_ID = industry.INDUST_ID;
            line.INDUST_CODE = industry.INDUST_CODE;
            line.INDUST_SUB = industry.INDUST_SUB;
            line.KAITEI_ID = kaiteiId;
            if (industry.INDUST_CODE == CalcType2IndustCode && kaiteiId == Kaitei2018) {
                line.ROUMUHIRITSU = CalcType2RoumuHiritsu;
                line.ROURITSU = CalcType2Rate;
                line.ROURITSU2 = CalcType2OtherRate;
            } else {
                const ReportLookups::Ritsu ritsu = m_lookups.GetRitsu(kaiteiId, industry.INDUST_ID);
                line.ROUMUHIRITSU = ritsu.ROUMUHIRITSU;
                line.ROURITSU = ritsu.ROURITSU;
            }
            // Only the last of the n periods is labelled from its start; the earlier ones are
            // labelled by their end.
            line.KAISHI_JIKI = kaishiJiki(kaiteiId, j == n - 1);
            lines.push_back(line);
        }
    }
    {
        // The older line has no industry, so the industry search below never picks it.
        SoukatsuRow older;
        older.KAITEI_ID = old;
        older.KAISHI_JIKI = kaishiJiki(old, false);
        lines.push_back(older);
    }
    const size_t olderLine = lines.size() - 1;

    for (const SoukatsuRow &s : data.BasicSoukatsu) {
        const int kaiteiId = s.KAITEI_ID.value_or(0);
        size_t target = olderLine;
        // Only the lines before olderLine are searched. A period not listed for the industry falls
        // back to that industry's first line.
        if (kaiteiId > old) {
            // Fiscal year 2015 lists 2009 but not 2007, whose figures go to the 2009 line.
            const int lookFor = year == 2015 && kaiteiId == 2007 ? 2009 : kaiteiId;
            std::optional<size_t> exact;
            std::optional<size_t> firstOfIndustry;
            for (size_t i = 0; i < olderLine; ++i) {
                if (lines[i].INDUST_ID != s.INDUST_ID)
                    continue;
                if (!firstOfIndustry)
                    firstOfIndustry = i;
                if (lines[i].KAITEI_ID == lookFor) {
                    exact = i;
                    break;
                }
            }
            // An industry the table does not list keeps its figures on the older line.
            target = exact ? *exact : firstOfIndustry.value_or(olderLine);
        }
        SoukatsuRow &t = lines[target];
        t.UKEOI = t.UKEOI.value_or(0) + s.UKEOI.value_or(0);
        t.JICCHIN_UKEOI = t.JICCHIN_UKEOI.value_or(0) + s.JICCHIN_UKEOI.value_or(0);
        t.CHINGIN = t.CHINGIN.value_or(0) + s.CHINGIN.value_or(0);
        t.CHINGIN2 = t.CHINGIN2.value_or(0) + s.CHINGIN2.value_or(0);
        // Premiums are rounded at each addition, so they stay whole yen.
        t.SUM_HOKENRYOU = double(wholeOf(t.SUM_HOKENRYOU) + wholeOf(s.SUM_HOKENRYOU));
        // Merit rates are copied only to listed lines; the older line, which can collect several
        // periods, keeps none.
        if (request.MeritUse && target != olderLine) {
            t.MERITRITSU = s.MERITRITSU;
            t.MERITRITSU2 = s.MERITRITSU2;
        }
    }

    for (SoukatsuRow &line : lines) {
        // From here CHINGIN and CHINGIN2 are floored thousands of yen: 1,234,567 becomes 1,234.
        line.CHINGIN = double(FloorYen(line.CHINGIN.value_or(0) * 0.001));
        line.CHINGIN2 = double(FloorYen(line.CHINGIN2.value_or(0) * 0.001));
    }

    // The general contribution is levied on works begun from 1 April 2007 only.
    double total = 0;
    // The base is summed from BasicSoukatsu, each figure floored to thousands on its own, not from
    // the table's merged lines.
    for (const SoukatsuRow &s : data.BasicSoukatsu) {
        if (s.KAITEI_ID.value_or(0) > KaiteiBeforeIppan)
            total += double(FloorYen(s.CHINGIN.value_or(0) * 0.001) + FloorYen(s.CHINGIN2.value_or(0) * 0.001));
    }
    data.Ippan.ChinginTotal = total;
    data.Ippan.Ritsu = IppanKyoshutsukin::GetIppanKyoshutsukinRitsu(year, prompts);
    // The 0.0001 keeps a product that should be whole, but falls just below it in floating point,
    // from losing a yen.
    data.Ippan.Gaku = qint64(std::floor(total * data.Ippan.Ritsu + 0.0001));
}

ReportData ReportBuilder::Build(const ReportRequest &request, ReportPrompts &prompts)
{
    // One snapshot of what is committed now: an import running elsewhere is in it whole or
    // not at all.
    m_dm.IBTransaction().refresh();
    ReportData data;
    BuildHoukokuData(request, data);
    // With no works and MotoukePrint off, NoRecords is returned without a summary. Otherwise a
    // no-works row is added, so a Built report always has at least one row.
    if (data.BasicHoukoku.empty()) {
        if (!request.MotoukePrint) {
            data.status = ReportData::Status::NoRecords;
            return data;
        }
        AppendNoWorksRow(data);
    }
    data.HasCalcType2 = std::any_of(data.BasicHoukoku.begin(), data.BasicHoukoku.end(),
                                    [](const HoukokuRow &r) { return r.CALC_TYPE == 2; });
    // The notice comes before the summary is built, which asks prompts for the contribution rate.
    if (data.HasCalcType2)
        prompts.NotifyCalcType2();
    BuildSoukatsuData(request, data, prompts);
    data.status = ReportData::Status::Built;
    return data;
}
