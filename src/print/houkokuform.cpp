/*
 * Fills the pages of the lump-sum report. The constructor splits the rows into sheets once. For
 * each page, buildPage picks the first or continuation form, adds the header and one data line per
 * row that the sheet lists, adds the 計 line when the sheet has a subtotal, and adds the footer on
 * the first sheet only. Every text goes through PageContent, which skips empty texts, so each size
 * override below is applied only when its box was actually added.
 */
#include "print/houkokuform.h"

#include "fb/cp932.h"
#include "print/printformat.h"
#include "print/reportformparts.h"

namespace {

// Font sizes in points; each replaces the size the form file gives the field.
constexpr double RatioSize = 10;
constexpr double RatioByWagesSize = 7;
constexpr double ShoukeiSize = 11;
constexpr double ShoukeiLongSize = 10;
constexpr int ShoukeiLongDigits = 10;

// The 計 line's figures go down a size when written as a plain number they pass ten digits.
bool isLong(double value)
{
    return PrintFormat::Plain(value).size() > ShoukeiLongDigits;
}

} // namespace

// m_rows is declared before m_sheets, so it is already filled when Paginate reads it; passing
// `rows` here would hand Paginate the moved-from vector.
HoukokuForm::HoukokuForm(std::vector<HoukokuRow> rows, ReportParticulars particulars, ReportPrintVariables variables)
    : m_rows(std::move(rows))
    , m_particulars(std::move(particulars))
    , m_variables(std::move(variables))
    , m_sheets(HoukokuPagination::Paginate(m_rows))
    , m_first(FormTemplate::shared(QLatin1String(FirstSheetForm)))
    , m_next(FormTemplate::shared(QLatin1String(NextSheetForm)))
{
}

const FormTemplate &HoukokuForm::pageTemplate(int page) const
{
    // at() throws std::out_of_range for a page number outside the sheets.
    return m_sheets.at(std::size_t(page)).first ? m_first : m_next;
}

double HoukokuForm::NameSize(const QString &name)
{
    const qsizetype bytes = fb::cp932Length(name);
    // The thresholds are inclusive: up to 44 bytes gets 11 points, 45 to 84 bytes gets 9, and
    // anything longer gets 7. For example, a name of 30 double-byte characters is 60 bytes and
    // prints at 9.
    return bytes <= 44 ? 11 : bytes <= 84 ? 9 : 7;
}

double HoukokuForm::AddressSize(const QString &address)
{
    const qsizetype bytes = fb::cp932Length(address);
    // Five steps: up to 54 bytes 9 points, 55 to 60 bytes 8, 61 to 72 bytes 7, 73 to 112 bytes 6,
    // longer 5. For example, 58 bytes gets 8.
    return bytes <= 54 ? 9 : bytes <= 60 ? 8 : bytes <= 72 ? 7 : bytes <= 112 ? 6 : 5;
}

void HoukokuForm::buildPage(int page, const QString &copyName, PageContent &out) const
{
    const HoukokuSheet &sheet = m_sheets.at(std::size_t(page));
    const FormTemplate &form = pageTemplate(page);
    addHeader(form, page, copyName, out);
    for (std::size_t i = 0; i < sheet.lines.size(); ++i)
        addLine(form, int(i), m_rows[std::size_t(sheet.lines[i])], out);
    // The subtotal row goes through addShoukei, which also needs to know whether this is the first
    // sheet, to decide how a zero contract amount shows.
    if (sheet.shoukei >= 0)
        addShoukei(form, sheet.first, m_rows[std::size_t(sheet.shoukei)], out);
    if (sheet.first)
        addFirstSheetFooter(form, out);
}

void HoukokuForm::addHeader(const FormTemplate &form, int page, const QString &copyName, PageContent &out) const
{
    ReportFormParts::AddNumber(form, m_particulars, out);
    // Both numbers are 1-based; the second of three sheets shows 3 and 2.
    out.add(form.field(QStringLiteral("TotalPages")), QString::number(pageCount()));
    out.add(form.field(QStringLiteral("Page")), QString::number(page + 1));
    ReportFormParts::AddCopyMark(form, m_variables, copyName, out);
}

void HoukokuForm::addLine(const FormTemplate &form, int line, const HoukokuRow &row, PageContent &out) const
{
    auto put = [&](const char *field, const QString &text) {
        return out.addOnLine(form, form.field(QLatin1String("line.") + QLatin1String(field)), line, text);
    };
    const QString name = row.KOUJI_NAME.value_or(QString());
    if (TextBox *box = put("KOUJI_NAME", name))
        box->style.size = NameSize(name);
    const QString address = row.KOUJI_ADDRESS.value_or(QString());
    if (TextBox *box = put("KOUJI_ADDRESS", address))
        box->style.size = AddressSize(address);

    // A missing date is passed to the formatters as 0.
    const double begin = row.BEGIN.value_or(0);
    const double end = row.END.value_or(0);
    put("BEGIN_E", PrintFormat::EraYear(begin));
    put("BEGIN_M", PrintFormat::Month(begin));
    put("BEGIN_D", PrintFormat::Day(begin));
    put("END_E", PrintFormat::EraYear(end));
    put("END_M", PrintFormat::Month(end));
    put("END_D", PrintFormat::Day(end));

    put("UKEOI_GAKU", PrintFormat::AmountOrBlank(row.UKEOI_GAKU.value_or(0)));
    put("UKEOI_INC", PrintFormat::AmountOrBlank(double(row.UKEOI_INC.value_or(0))));
    put("UKEOI_DEC", PrintFormat::AmountOrBlank(double(row.UKEOI_DEC.value_or(0))));
    put("UKEOI", PrintFormat::AmountOrBlank(row.UKEOI.value_or(0)));
    put("CHINGIN", PrintFormat::AmountOrBlank(row.CHINGIN.value_or(0)));

    // A combined row has no ratio; wages entered by hand say so in two small lines.
    if (row.MATOME.value_or(QString()) == QLatin1String("T"))
        return;
    // Reached only for rows that are not combined, and the amounts above are placed either way. A
    // missing ratio counts as 0 and prints the two-line text at 7 points; any other ratio prints
    // as a plain number at 10.
    const double ratio = row.ROUMURITSU.value_or(0);
    if (ratio == 0) {
        if (TextBox *box = put("ROUMURITSU", QStringLiteral("賃金で\n算定")))
            box->style.size = RatioByWagesSize;
    } else if (TextBox *box = put("ROUMURITSU", PrintFormat::Plain(ratio))) {
        box->style.size = RatioSize;
    }
}

void HoukokuForm::addShoukei(const FormTemplate &form, bool firstSheet, const HoukokuRow &row, PageContent &out) const
{
    // The subtotal fields sit on the sheet, not on a data line, so plain add is used with no line
    // offset.
    auto put = [&](const char *field, const QString &text) { return out.add(form.field(QLatin1String(field)), text); };
    const double ukeoigaku = row.UKEOI_GAKU.value_or(0);
    const double ukeoi = row.UKEOI.value_or(0);
    const double ukeoi2 = row.UKEOI2.value_or(0);
    const double chingin = row.CHINGIN.value_or(0);
    const double chingin2 = row.CHINGIN2.value_or(0);
    // The second pair of amounts is printed only when CALC_TYPE is 1.
    const bool upperPair = row.CALC_TYPE.value_or(0) == 1;

    // The subtotal row's own name becomes the 計 line's title.
    put("ShoukeiTitle", row.KOUJI_NAME.value_or(QString()));
    // 請負代金の額 is left blank at 0 on the first sheet only; 請負金額 and 賃金総額 always show.
    const QString gaku = firstSheet ? PrintFormat::AmountOrBlank(ukeoigaku) : PrintFormat::Amount(ukeoigaku);
    if (TextBox *box = put("Page_ukeoigaku", gaku))
        box->style.size = isLong(ukeoigaku) ? ShoukeiLongSize : ShoukeiSize;
    put("Page_inc", PrintFormat::AmountOrBlank(double(row.UKEOI_INC.value_or(0))));
    put("Page_dec", PrintFormat::AmountOrBlank(double(row.UKEOI_DEC.value_or(0))));
    // Both contract amounts share one size so the pair stays alike. If either gives more than ten
    // plain characters, both drop to 10 points, even when the second pair is not printed.
    const double ukeoiSize = isLong(ukeoi) || isLong(ukeoi2) ? ShoukeiLongSize : ShoukeiSize;
    if (TextBox *box = put("Page_ukeoi", PrintFormat::Amount(ukeoi)))
        box->style.size = ukeoiSize;
    put("Page_Chingin", PrintFormat::Amount(chingin));
    if (upperPair) {
        if (TextBox *box = put("Page_ukeoi2", PrintFormat::Amount(ukeoi2)))
            box->style.size = ukeoiSize;
        put("Page_Chingin2", PrintFormat::Amount(chingin2));
    }
}

void HoukokuForm::addFirstSheetFooter(const FormTemplate &form, PageContent &out) const
{
    // Continuation sheets get no date or declarant.
    ReportFormParts::AddApplicationDate(form, m_variables, out);
    ReportFormParts::AddDeclarant(form, m_particulars, m_variables, out);
}
