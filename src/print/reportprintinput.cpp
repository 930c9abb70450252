/*
 * Turns a party, the print-dialog details and report data into what the forms read, and writes the
 * PDFs. ParticularsOf and VariablesOf copy fields one to one. WritePdf builds a single
 * ReportDocument and writes it. WritePdfs first builds the documents for all jobs, then hands
 * every built one to PdfOutput::WriteEach in one call, and records each job's success, sheet count
 * or failure message on the job itself.
 */
#include "print/reportprintinput.h"

#include "print/pdfoutput.h"
#include "print/reportdocument.h"
#include "reports/reportparty.h"
#include "reports/reportprintinfo.h"

#include <optional>

namespace ReportPrintInput {

ReportParticulars ParticularsOf(const ReportParty &party)
{
    ReportParticulars p;
    p.COMP_NAME = party.company.compName;
    p.COMP_ADDRESS = party.company.compAddress;
    p.COMP_ZIP = party.company.compZip;
    p.COMP_TEL = party.company.compTel;
    p.DAIHYOU_NAME = party.company.daihyouName;
    p.DAIHYOU_TITLE = party.company.daihyouTitle;
    p.ROU_KIKANNUM = party.rouho.kikanNum;
    p.ROU_EDANUM = party.rouho.edaNum;
    return p;
}

ReportPrintVariables VariablesOf(const ReportPrintInfo &info)
{
    ReportPrintVariables v;
    v.print_date = info.TeishutsuDate;
    v.IsPrintDate = info.IsPrintDate();
    // The memo comes from the creation date and the designation joined by UserMemo, not from one
    // field of info.
    v.print_user_memo = ReportPrintVariables::UserMemo(info.SakuseiDate, info.UserMemo);
    v.print_user = info.User;
    v.print_user_tel = info.UserTel;
    v.print_chiiki = info.Chiiki;
    v.print_copyName = info.Hukusha;
    return v;
}

int WritePdf(const ReportData &data, const ReportParty &party, const ReportPrintInfo &info, const QString &path)
{
    const ReportDocument document = ReportDocument::Build(data, ParticularsOf(party), VariablesOf(info));
    PdfOutput::Write(document.document, path, document.title());
    return document.reportSheets();
}

void WritePdfs(std::vector<ReportAll::BatchJob> &jobs, const ReportPrintInfo &info)
{
    // The variables are built once and shared by every job of the batch.
    const ReportPrintVariables variables = VariablesOf(info);
    // The documents must outlive the WriteEach call, because each part keeps a pointer into this
    // vector; a job whose build threw leaves its slot empty.
    std::vector<std::optional<ReportDocument>> documents(jobs.size());
    std::vector<PdfOutput::Part> parts;
    // Jobs whose build threw get no part, so a part's index stops matching its job's index;
    // partJob maps it back. For example, if job 1 of 3 fails, parts has two entries and partJob is
    // {0, 2}.
    std::vector<std::size_t> partJob;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        try {
            documents[i] = ReportDocument::Build(*jobs[i].data, ParticularsOf(*jobs[i].party), variables);
            parts.push_back({&documents[i]->document, jobs[i].path, documents[i]->title()});
            partJob.push_back(i);
        } catch (const std::exception &e) {
            // A build failure is recorded on that job and the loop goes on to the next job; the
            // failed job never reaches WriteEach.
            jobs[i].failure = QString::fromUtf8(e.what());
        }
    }
    // One entry per part, in the order of parts; a null entry means that part was written.
    const std::vector<std::exception_ptr> failures = PdfOutput::WriteEach(parts);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        ReportAll::BatchJob &job = jobs[partJob[k]];
        if (!failures[k]) {
            job.written = true;
            job.sheets = documents[partJob[k]]->reportSheets();
            continue;
        }
        try {
            // Rethrowing the stored exception is how its message is reached; only std::exception
            // types are caught here, so any other type propagates out of WritePdfs.
            std::rethrow_exception(failures[k]);
        } catch (const std::exception &e) {
            job.failure = QString::fromUtf8(e.what());
        }
    }
}

} // namespace ReportPrintInput
