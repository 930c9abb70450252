#pragma once

#include "print/printform.h"
#include "print/reportprintvariables.h"
#include "reports/reportdata.h"
#include "reports/soukatsurow.h"

#include <vector>

// The summary table (一括有期事業総括表（建設の事業）, A4 portrait, one page) after the report's
// sheets. Fiscal years up to 2023 use the older form with three periods per industry, later
// years the newer one with four.
class SoukatsuForm : public PrintForm
{
public:
    static constexpr const char *OlderForm = "soukatsu1.form";  // frxReportSoukatsu
    static constexpr const char *NewerForm = "soukatsu2.form";  // frxReportSoukatsu2

    // `reportSheets` is the report's sheet count (print_page_count). Throws FormTemplateError
    // when the lines do not fit the form's table.
    SoukatsuForm(const ReportData &data, int reportSheets, ReportParticulars particulars, ReportPrintVariables variables);

    static bool UsesNewerForm(int fiscalYear) { return fiscalYear > 2023; }

    int pageCount() const override { return 1; }
    const FormTemplate &pageTemplate(int) const override { return m_form; }
    void buildPage(int page, const QString &copyName, PageContent &out) const override;

    // The figures of the 合計 line: contract amounts, wages (both wage figures) and premiums.
    struct Totals
    {
        double ukeoi = 0;
        double chingin = 0;
        double hokenryou = 0;
    };
    Totals totals() const;

private:
    void addLine(int line, const SoukatsuRow &row, PageContent &out) const;

    std::vector<SoukatsuRow> m_lines;
    IppanKyoshutsukinResult m_ippan;
    double m_tableRatio2018No31;
    int m_fiscalYear;
    int m_reportSheets;
    ReportParticulars m_particulars;
    ReportPrintVariables m_variables;
    bool m_newer;
    const FormTemplate &m_form;
};
