#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class TMainDM;
struct SoukatsuRow;

namespace fb {
class Query;
}

// The master data answers of the report build: revision periods, ratios and rates, industry
// codes and merit-adjusted rates. The periods, rate rows, industries and RITSU_TSUUKIN are read
// in one go on the main connection and transaction at the first question and answered from
// memory for the rest of the object's life (one build): a report asks hundreds of them, and on
// a server each query would cost round trips of its own. A number's merit rate is read once.
//
// No lookup reports a missing row; what it reads instead is decided here, once: no period is
// KoujiCalc::NoKaiteiID (0, as the works store a work begun before every period), a missing
// ratio, rate, merit percentage or RITSU_TSUUKIN is 0 (so its figures come out 0), a missing
// date is the zero date value. Database errors throw fb::Error.
class ReportLookups
{
public:
    struct KaiteiRange
    {
        double KAITEI_BEGIN = 0;
        double KAITEI_END = 0;
        bool found = false;
    };
    struct Ritsu
    {
        double ROUMUHIRITSU = 0;
        double ROURITSU = 0;
    };
    struct IndustryCode
    {
        int INDUST_CODE = 0;
        int INDUST_SUB = 0;
    };
    struct Industry
    {
        int INDUST_ID = 0;
        int INDUST_CODE = 0;
        int INDUST_SUB = 0;
    };

    explicit ReportLookups(TMainDM &dm);
    ~ReportLookups();
    ReportLookups(const ReportLookups &) = delete;
    ReportLookups &operator=(const ReportLookups &) = delete;

    // The number the build is for: its merit rate is read with the master data. Before the
    // first question.
    void SetNumber(int rouId);

    // KAITEI_ID of the period holding date (both ends inclusive); NoKaiteiID when none does.
    int GetKaiteiIdAt(double date);
    KaiteiRange GetKaiteiRange(int kaiteiId);
    // The day before the first period begins (the last day no period covers); 0 without periods.
    double GetDayBeforeFirstKaitei();
    // The count most recent periods begun by 1 April of fiscalYear, oldest first; slots left
    // over when fewer have begun hold NoKaiteiID at the front.
    std::vector<int> GetRecentKaiteiIds(int fiscalYear, int count);
    // The period that collects everything older than the listed ones: 2006 from fiscal year 2024
    // on; else the period before firstId, or the one before that in fiscal year 2015.
    int GetOlderKaiteiId(int fiscalYear, int firstId);
    Ritsu GetRitsu(int kaiteiId, int industId);
    double GetRoumuHiritsu(int kaiteiId, int industId);
    IndustryCode GetIndustryCode(int industId);
    // All industries in INDUST_ID order.
    QList<Industry> GetIndustries();
    // The merit-adjusted rate RITSU_TSUUKIN + (rate - RITSU_TSUUKIN) * (1 + MERIT_RATE / 100),
    // unrounded; writes MERIT_RATE and RITSU_TSUUKIN into row.
    double CalcMeritRitsu(double rate, int rouId, int kaiteiId, SoukatsuRow &row);

private:
    struct Master;
    const Master &master();

    TMainDM &m_dm;
    std::optional<int> m_rouId;
    std::unique_ptr<Master> m_master;
};
