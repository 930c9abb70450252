#pragma once

#include "print/printdocument.h"
#include "print/printform.h"
#include "print/reportprintvariables.h"
#include "reports/kaishitodokedata.h"
#include "reports/kaishitodokerules.h"

#include <memory>
#include <vector>

// The commencement notice (一括有期事業開始届（建設の事業）, A4 landscape): five works a sheet,
// with grouping a new sheet for each business-number group; every sheet shows the number, the
// sheet count and the footer. Prepared when made, so every sheet knows how many there are.
class KaishiForm : public PrintForm
{
public:
    static constexpr const char *FormName = "kaishi.form";

    KaishiForm(KaishiTodokeData data, ReportParticulars particulars);

    int pageCount() const override { return int(m_pages.size()); }
    const FormTemplate &pageTemplate(int) const override { return m_form; }
    void buildPage(int page, const QString &copyName, PageContent &out) const override;

    const std::vector<KaishiTodoke::Page> &pages() const { return m_pages; }

private:
    void addLine(int line, const KaishiRow &row, PageContent &out) const;

    KaishiTodokeData m_data;
    ReportParticulars m_particulars;
    ReportPrintVariables m_variables;  // what the notice shares with the report's forms
    std::vector<KaishiTodoke::Page> m_pages;
    const FormTemplate &m_form;
};

// The notice as it is previewed and printed: its sheets in one copy, or two marked 事業主控 and
// 正 (the preview shows 正).
struct KaishiDocument
{
    PrintDocument document;
    std::shared_ptr<const KaishiForm> form;
    QString title;  // for the PDF and the print job

    // Throws FormTemplateError when the form cannot be read, PrintOutputError when the labour
    // insurance number has more characters than the form's cells.
    static KaishiDocument Build(const KaishiTodokeData &data, const ReportParticulars &particulars);
};
