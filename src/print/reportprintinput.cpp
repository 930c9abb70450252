#include "print/reportprintinput.h"

#include "print/pdfoutput.h"
#include "print/reportdocument.h"
#include "reports/reportparty.h"
#include "reports/reportprintinfo.h"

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

} // namespace ReportPrintInput
