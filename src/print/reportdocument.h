#pragma once

#include "print/printdocument.h"
#include "print/reportprintvariables.h"
#include "reports/reportdata.h"

#include <memory>

class HoukokuForm;
class SoukatsuForm;

// The annual declaration as it is previewed and printed: the report's sheets, then the summary
// page appended, in one or three copies (事業主控, 正, 副; the preview shows 正).
struct ReportDocument
{
    PrintDocument document;
    std::shared_ptr<const HoukokuForm> report;
    std::shared_ptr<const SoukatsuForm> summary;

    int reportSheets() const;  // print_page_count: the sheets of the report
    QString title() const;      // for the PDF and the print job

    // `data` must be built (status Built). Throws FormTemplateError when a form cannot be read
    // or the summary lines do not fit it, PrintOutputError when the labour insurance number has
    // more characters than the form's cells.
    static ReportDocument Build(const ReportData &data, const ReportParticulars &particulars,
                                const ReportPrintVariables &variables);

private:
    int m_fiscalYear = 0;
};
