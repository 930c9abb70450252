#pragma once

#include "reports/reportdata.h"
#include "reports/reportlookups.h"

#include <QString>

class TMainDM;
class ReportPrompts;

namespace fb {
class Query;
}

// Builds the annual report of one labour insurance number and fiscal year from the database:
// the report rows with their group subtotals, the summary accumulation, the printed summary
// lines and the general contribution. Widget-free; the print dialog, the clipboard export and
// the command line call it. Keeps no state between builds.
//
// Database errors throw fb::Error; the main transaction is left as it was (reads only).
class ReportBuilder
{
public:
    // Identifiers of the revision periods and industries the rules name.
    static constexpr int CalcType1Kaitei = 2014;
    static constexpr int CalcType2IndustCode = 31;
    static constexpr int Kaitei2018 = 2018;
    static constexpr int KaiteiBeforeIppan = 2006;  // periods up to it pay no general contribution
    // Industry 31 in period 2018: the corrected ratio and rate (per mille) of the recomputed
    // works (CALC_TYPE 2), and the rate the summary prints for the others of the period.
    static constexpr double CalcType2RoumuHiritsu = 18;
    static constexpr double CalcType2Rate = 64;
    static constexpr double CalcType2OtherRate = 62;
    static constexpr qint64 MatomeLimit = 5000000;  // works below it may be combined

    explicit ReportBuilder(TMainDM &dm);
    ~ReportBuilder();
    ReportBuilder(const ReportBuilder &) = delete;
    ReportBuilder &operator=(const ReportBuilder &) = delete;

    // The whole build as the preview runs it. With no works: the 元請実績なし row when
    // request.MotoukePrint, else Status::NoRecords and nothing else filled. Asks prompts for the
    // fiscal-year-2013 contribution rate and tells it about recomputed industry-31 rows.
    ReportData Build(const ReportRequest &request, ReportPrompts &prompts);

    // The steps of Build for callers that do their own work in between. BuildHoukokuData
    // empties and fills data.BasicHoukoku and data.BasicSoukatsu.
    void BuildHoukokuData(const ReportRequest &request, ReportData &data);
    static void AppendNoWorksRow(ReportData &data);
    // Empties and fills data.FormatedSoukatsu and sets data.Ippan from data.BasicSoukatsu.
    void BuildSoukatsuData(const ReportRequest &request, ReportData &data, ReportPrompts &prompts);

    ReportLookups &Lookups() { return m_lookups; }

    // The works query and its parameters for one number and fiscal year (shared with tools
    // that read the same rows).
    static QString KoujiQuerySql();
    static void SetKoujiQueryParams(fb::Query &query, int rouId, int fiscalYear);

private:
    TMainDM &m_dm;
    ReportLookups m_lookups;
};
