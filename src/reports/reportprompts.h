#pragma once

// What the report build has to ask while it runs. The print dialog answers with its dialogs,
// the command line from its options, tests from fixed values.
class ReportPrompts
{
public:
    virtual ~ReportPrompts();

    // Fiscal year 2013 only: the general contribution rate per thousand (0.02 or 0.05) that
    // applies, chosen by the user for each build.
    virtual double SelectIppanKyoshutsukinRitsu() = 0;

    // Called once per build, after the report rows and before the summary, when a row is of
    // calculation type 2 (industry 31 recomputed with the corrected ratio and rate).
    virtual void NotifyCalcType2();

protected:
    ReportPrompts() = default;
    ReportPrompts(const ReportPrompts &) = default;
    ReportPrompts &operator=(const ReportPrompts &) = default;
};
