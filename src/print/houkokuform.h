#pragma once

#include "print/houkokupagination.h"
#include "print/printform.h"
#include "print/reportprintvariables.h"
#include "reports/houkokurow.h"

#include <vector>

// The lump-sum report (一括有期事業報告書（建設の事業）, A4 landscape): the first sheet with the
// employer's particulars and five lines, continuation sheets (〔別紙〕) of nine. Prepared when
// made: the sheets are counted from the rows, so every sheet shows "N 枚のうち M 枚目".
class HoukokuForm : public PrintForm
{
public:
    static constexpr const char *FirstSheetForm = "houkoku1.form";
    static constexpr const char *NextSheetForm = "houkoku2.form";

    HoukokuForm(std::vector<HoukokuRow> rows, ReportParticulars particulars, ReportPrintVariables variables);

    int pageCount() const override { return int(m_sheets.size()); }
    const FormTemplate &pageTemplate(int page) const override;
    void buildPage(int page, const QString &copyName, PageContent &out) const override;

    const std::vector<HoukokuSheet> &sheets() const { return m_sheets; }

    // Font sizes by the length of the text in Shift-JIS bytes.
    static double NameSize(const QString &name);
    static double AddressSize(const QString &address);

private:
    void addHeader(const FormTemplate &form, int page, const QString &copyName, PageContent &out) const;
    void addLine(const FormTemplate &form, int line, const HoukokuRow &row, PageContent &out) const;
    void addShoukei(const FormTemplate &form, bool firstSheet, const HoukokuRow &row, PageContent &out) const;
    void addFirstSheetFooter(const FormTemplate &form, PageContent &out) const;

    std::vector<HoukokuRow> m_rows;
    ReportParticulars m_particulars;
    ReportPrintVariables m_variables;
    std::vector<HoukokuSheet> m_sheets;
    const FormTemplate &m_first;
    const FormTemplate &m_next;
};
