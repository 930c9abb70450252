#pragma once

#include "print/reportprintvariables.h"
#include "reports/reportall.h"

#include <QString>

struct ReportData;
struct ReportParty;
struct ReportPrintInfo;

// From what the print dialog and the command line hold to what the report forms read.
namespace ReportPrintInput {

// The employer block and the number boxes of a company and number.
ReportParticulars ParticularsOf(const ReportParty &party);
// The forms' variables of the filing details and copies.
ReportPrintVariables VariablesOf(const ReportPrintInfo &info);

// The report sheets with the summary page appended, in the copies of info, as PDF at path;
// an existing file is replaced only once the new one is complete. Returns the number of
// report sheets. Throws PrintOutputError or FormTemplateError, the file then left as it was.
int WritePdf(const ReportData &data, const ReportParty &party, const ReportPrintInfo &info, const QString &path);

// As WritePdf for each job, the documents drawn together so that fonts are embedded once for
// them all (PdfOutput::WriteEach); each job gets its own outcome.
void WritePdfs(std::vector<ReportAll::BatchJob> &jobs, const ReportPrintInfo &info);

} // namespace ReportPrintInput
