/*
 * Assembles the declaration's PrintDocument. It checks that the insurance number fits, builds the
 * report form, then builds the summary form from the report's page count. It appends all report
 * pages, then the summary's first page, with copies and copy names taken from the print variables.
 */
#include "print/reportdocument.h"

#include "calendar/noxdateutils.h"
#include "company/rounumber.h"
#include "print/pdfoutput.h"
#include "print/houkokuform.h"
#include "print/soukatsuform.h"

int ReportDocument::reportSheets() const
{
    return report ? report->pageCount() : 0;
}

QString ReportDocument::title() const
{
    return QStringLiteral("一括有期事業報告書・総括表 %1年度%2").arg(m_fiscalYear).arg(NoxDateUtils::FiscalYearEraLabel(m_fiscalYear));
}

ReportDocument ReportDocument::Build(const ReportData &data, const ReportParticulars &particulars,
                                     const ReportPrintVariables &variables)
{
    // A number with more characters than the form has cells would lose some on paper.
    if (const QString overflow = RouNumber::Overflow(particulars.ROU_KIKANNUM, particulars.ROU_EDANUM); !overflow.isEmpty())
        throw PrintOutputError(overflow);
    ReportDocument out;
    out.m_fiscalYear = data.FiscalYear;
    out.report = std::make_shared<HoukokuForm>(data.BasicHoukoku, particulars, variables);
    // The summary needs the report's sheet count, so the report must be built first.
    out.summary = std::make_shared<SoukatsuForm>(data, out.report->pageCount(), particulars, variables);
    out.document.append(out.report);
    out.document.appendPage(out.summary, 0);
    // Throws std::invalid_argument when Copies() is outside 1 … 3.
    out.document.setCopies(variables.Copies());
    out.document.setCopyNames(ReportPrintVariables::CopyNames(variables.print_copyName));
    return out;
}
