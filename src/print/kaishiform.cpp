/*
 * Fills the pages of the commencement notice from a single form. The constructor paginates the
 * works once and copies the print settings into a ReportPrintVariables, so the ReportFormParts
 * helpers can be used. buildPage puts the number cells, the sheet count, the copy mark, one line
 * per work the page lists, the month and the footer on every page. Build checks the number, wraps
 * the form in a PrintDocument with its copies and copy names, and makes the title.
 */
#include "print/kaishiform.h"

#include "company/rounumber.h"
#include "print/pdfoutput.h"
#include "print/printformat.h"
#include "print/reportformparts.h"

// m_data is declared, and so initialized, before m_pages, so Paginate reads the stored works
// rather than the moved-from argument.
KaishiForm::KaishiForm(KaishiTodokeData data, ReportParticulars particulars)
    : m_data(std::move(data))
    , m_particulars(std::move(particulars))
    , m_pages(KaishiTodoke::Paginate(m_data.Works, m_data.JigyouSortEx))
    , m_form(FormTemplate::shared(QLatin1String(FormName)))
{
    m_variables.print_date = m_data.print_date;
    m_variables.IsPrintDate = m_data.IsPrintDate;
    m_variables.print_user_memo = m_data.print_user_memo;
    m_variables.print_user = m_data.print_user;
    m_variables.print_user_tel = m_data.print_user_tel;
    m_variables.print_chiiki = m_data.print_chiiki;
    m_variables.print_copyName = m_data.print_copyName;
}

void KaishiForm::buildPage(int page, const QString &copyName, PageContent &out) const
{
    auto put = [&](const QString &field, const QString &text) { return out.add(m_form.field(field), text); };
    // Each cell goes into ROU_1, ROU_2 and so on, numbered from 1.
    const QStringList cells = RouNumber::Cells(m_particulars.ROU_KIKANNUM, m_particulars.ROU_EDANUM);
    for (int i = 0; i < cells.size(); ++i)
        put(QStringLiteral("ROU_%1").arg(i + 1), cells.at(i));
    const KaishiTodoke::Page &sheet = m_pages.at(std::size_t(page));
    // The count and number come from the page that Paginate made, not from pageCount() and page.
    put(QStringLiteral("TotalPages"), QString::number(sheet.count));
    put(QStringLiteral("Page"), QString::number(sheet.number));
    ReportFormParts::AddCopyMark(m_form, m_variables, copyName, out);

    // sheet.rows holds indices into m_data.Works; i is the line position on the sheet.
    for (std::size_t i = 0; i < sheet.rows.size(); ++i)
        addLine(int(i), m_data.Works[std::size_t(sheet.rows[i])], out);

    put(QStringLiteral("print_selected_month"), m_data.print_selected_month);
    ReportFormParts::AddApplicationDate(m_form, m_variables, out);
    ReportFormParts::AddDeclarant(m_form, m_particulars, m_variables, out);
}

void KaishiForm::addLine(int line, const KaishiRow &row, PageContent &out) const
{
    auto put = [&](const char *field, const QString &text) {
        return out.addOnLine(m_form, m_form.field(QLatin1String("line.") + QLatin1String(field)), line, text);
    };
    put("S_JIGYOU_BANGOU", row.S_JIGYOU_BANGOU);
    // A size is set only for a non-empty text, since add returns nullptr otherwise.
    if (TextBox *box = put("S_KOUJI_NAME", row.S_KOUJI_NAME))
        box->style.size = KaishiTodoke::NameFontSize(row.S_KOUJI_NAME);
    if (TextBox *box = put("S_KOUJI_ADDRESS", row.S_KOUJI_ADDRESS))
        box->style.size = KaishiTodoke::AddressFontSize(row.S_KOUJI_ADDRESS);
    if (TextBox *box = put("S_HACCHUSHA", row.S_HACCHUSHA))
        box->style.size = KaishiTodoke::HacchushaFontSize(row.S_HACCHUSHA);
    put("BEGIN_E", PrintFormat::EraYear(row.S_BEGIN));
    put("BEGIN_M", PrintFormat::Month(row.S_BEGIN));
    put("BEGIN_D", PrintFormat::Day(row.S_BEGIN));
    put("END_E", PrintFormat::EraYear(row.S_END));
    put("END_M", PrintFormat::Month(row.S_END));
    put("END_D", PrintFormat::Day(row.S_END));
    put("S_UKEOI_GAKU", PrintFormat::AmountOrBlank(double(row.S_UKEOI_GAKU)));
}

KaishiDocument KaishiDocument::Build(const KaishiTodokeData &data, const ReportParticulars &particulars)
{
    // A number with more characters than the form has cells would lose some on paper.
    if (const QString overflow = RouNumber::Overflow(particulars.ROU_KIKANNUM, particulars.ROU_EDANUM); !overflow.isEmpty())
        throw PrintOutputError(overflow);
    // Reached only once the number fits the cells.
    KaishiDocument out;
    out.form = std::make_shared<KaishiForm>(data, particulars);
    out.document.append(out.form);
    out.document.setCopies(data.Copies);
    PrintDocument::CopyNames names;
    // Names beyond MaxCopyNames are dropped, and slots with no name keep their default value.
    for (int i = 0; i < data.CopyNames.size() && i < PrintDocument::MaxCopyNames; ++i)
        names[std::size_t(i)] = data.CopyNames.at(i);
    out.document.setCopyNames(names);
    // For example, year 6 and month 4 give "一括有期事業開始届 6年4月".
    out.title = QStringLiteral("一括有期事業開始届 %1年%2月").arg(data.Year).arg(data.Month);
    return out;
}
