#include "print/soukatsuform.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "print/printformat.h"
#include "print/reportformparts.h"
#include "reports/reportbuilder.h"

#include <QDate>

#include <algorithm>
#include <iterator>

namespace {

// A cell that shows two figures sets them small and close from the top; one figure sits at
// the bottom at the usual size.
constexpr double OneFigureSize = 10;
constexpr double OneFigureLeading = 2;
constexpr double TwoFiguresSizeOlder = 8;
constexpr double TwoFiguresSizeNewer = 7;
constexpr double TwoFiguresLeadingOlder = -1;
constexpr double TwoFiguresLeadingNewer = -2;
// The upper of two figures keeps clear of the line's top rule.
constexpr double TwoFiguresGapY = 0.35;

bool isKaitei2018No31(const SoukatsuRow &row)
{
    return row.KAITEI_ID == ReportBuilder::Kaitei2018 && row.INDUST_CODE == ReportBuilder::CalcType2IndustCode;
}

// The ratio the rate tables give industry 31 in period 2018, as the accumulation noted it: the
// ratio of that line's works at the table's rate. 0 when the report has none of its works;
// the caller leaves it out (blank) when those works are all wage-based.
double tableRatio2018No31(const std::vector<SoukatsuRow> &basic)
{
    for (const SoukatsuRow &row : basic)
        if (isKaitei2018No31(row))
            return row.ROUMUHIRITSU.value_or(0);
    return 0;
}

} // namespace

SoukatsuForm::SoukatsuForm(const ReportData &data, int reportSheets, ReportParticulars particulars,
                           ReportPrintVariables variables)
    : m_lines(data.FormatedSoukatsu)
    , m_ippan(data.Ippan)
    , m_tableRatio2018No31(data.SecondWagesByHandOnly ? 0.0 : tableRatio2018No31(data.BasicSoukatsu))
    , m_fiscalYear(data.FiscalYear)
    , m_reportSheets(reportSheets)
    , m_particulars(std::move(particulars))
    , m_variables(std::move(variables))
    , m_newer(UsesNewerForm(data.FiscalYear))
    , m_form(FormTemplate::shared(QLatin1String(m_newer ? NewerForm : OlderForm)))
{
    if (int(m_lines.size()) > m_form.lineCount())
        throw FormTemplateError(QStringLiteral("総括表の行が %1 行あり、用紙の %2 行に収まりません。業種の登録を確かめてください。")
                                    .arg(m_lines.size())
                                    .arg(m_form.lineCount())
                                    .toStdString());
}

SoukatsuForm::Totals SoukatsuForm::totals() const
{
    Totals t;
    for (const SoukatsuRow &row : m_lines) {
        t.ukeoi += row.UKEOI.value_or(0);
        t.chingin += row.CHINGIN.value_or(0) + row.CHINGIN2.value_or(0);
        t.hokenryou += row.SUM_HOKENRYOU.value_or(0);
    }
    return t;
}

void SoukatsuForm::buildPage(int, const QString &copyName, PageContent &out) const
{
    auto put = [&](const char *field, const QString &text) { return out.add(m_form.field(QLatin1String(field)), text); };

    const double nendo = calendar::toDateValue(QDate(m_fiscalYear, 5, 1));
    put("TitleEra", PrintFormat::EraName(nendo));
    put("TitleYear", PrintFormat::EraYear(nendo));
    ReportFormParts::AddNumber(m_form, m_particulars, out);
    put("print_page_count", QString::number(m_reportSheets));
    ReportFormParts::AddCopyMark(m_form, m_variables, copyName, out);

    for (std::size_t i = 0; i < m_lines.size(); ++i)
        addLine(int(i), m_lines[i], out);

    const Totals t = totals();
    put("TotalUkeoi", PrintFormat::Amount(t.ukeoi));
    put("TotalChingin", PrintFormat::Amount(t.chingin));
    put("TotalHokenryou", PrintFormat::Amount(t.hokenryou));
    put("print_latest_chingin_total", PrintFormat::Amount(m_ippan.ChinginTotal));
    put("print_ippan_kyoshutsukinritsu", PrintFormat::Plain(m_ippan.Ritsu));
    put("print_ippan_kyoshutsukingaku", PrintFormat::Amount(double(m_ippan.Gaku)));

    const double today = calendar::toDateValue(calendar::today());
    put("DateEra", PrintFormat::EraName(m_variables.IsPrintDate ? m_variables.print_date : today));
    if (m_variables.IsPrintDate) {
        put("DateYear", PrintFormat::EraYear(m_variables.print_date));
        put("DateMonth", PrintFormat::Month(m_variables.print_date));
        put("DateDay", PrintFormat::Day(m_variables.print_date));
    }
    ReportFormParts::AddDeclarant(m_form, m_particulars, m_variables, out);
}

void SoukatsuForm::addLine(int line, const SoukatsuRow &row, PageContent &out) const
{
    auto put = [&](const char *field, const QString &text) {
        return out.addOnLine(m_form, m_form.field(QLatin1String("line.") + QLatin1String(field)), line, text);
    };
    // A cell of the figures that may come in pairs.
    auto figure = [&](const char *field, const QString &text) {
        TextBox *box = put(field, text);
        if (!box)
            return;
        const bool two = text.contains(QLatin1Char('\n'));
        box->style.size = !two ? OneFigureSize : m_newer ? TwoFiguresSizeNewer : TwoFiguresSizeOlder;
        box->style.leading = !two ? OneFigureLeading : m_newer ? TwoFiguresLeadingNewer : TwoFiguresLeadingOlder;
        box->style.align = (box->style.align & Qt::AlignHorizontal_Mask) | (two ? Qt::AlignTop : Qt::AlignBottom);
        if (two)
            box->style.gapY = TwoFiguresGapY;
    };

    put("KAISHI_JIKI", row.KAISHI_JIKI.value_or(QString()));

    const double jicchin = row.JICCHIN_UKEOI.value_or(0);
    QString ukeoi = PrintFormat::AmountOrBlank(row.UKEOI.value_or(0));
    if (jicchin > 0)
        ukeoi = PrintFormat::Pattern(QStringLiteral("(#,###)"), jicchin) + QLatin1Char('\n')
                + (ukeoi.isEmpty() ? QStringLiteral("0") : ukeoi) + QLatin1Char(' ');
    figure("UKEOI", ukeoi);

    // Every wage figure that enters the premium and the 合計 line stands on the line, beside
    // the ratio and rate it was charged at. The first kind is the line's own (CHINGIN at
    // ROURITSU); the second (CHINGIN2) only the industry-31 line of period 2018 knows a rate
    // for: the works at the table's rate beside the recomputed ones at the corrected rate.
    const double chingin = row.CHINGIN.value_or(0);
    const double chingin2 = row.CHINGIN2.value_or(0);
    const bool no31 = isKaitei2018No31(row);
    const double merit = row.MERITRITSU.value_or(0);
    const QString own[] = {PrintFormat::PlainOrBlank(row.ROUMUHIRITSU.value_or(0)),
                           PrintFormat::PlainOrBlank(row.ROURITSU.value_or(0)), merit == 0 ? QString() : PrintFormat::Fixed3(merit)};
    const double merit2 = row.MERITRITSU2.value_or(0);
    const QString second[] = {no31 ? PrintFormat::PlainOrBlank(m_tableRatio2018No31) : QString(),
                              no31 ? PrintFormat::PlainOrBlank(row.ROURITSU2.value_or(0)) : QString(),
                              merit2 > 0 ? PrintFormat::Pattern(QStringLiteral("#,###.##0"), merit2) : QString()};
    QString wages;
    QString rates[3];
    if (chingin2 > 0 && chingin > 0) {
        wages = PrintFormat::Pattern(QStringLiteral("(#,##0)"), chingin2) + QLatin1Char('\n') + PrintFormat::Amount(chingin)
                + QLatin1Char(' ');
        for (int i = 0; i < 3; ++i)
            rates[i] = second[i].isEmpty() && own[i].isEmpty() ? QString() : second[i] + QLatin1Char('\n') + own[i];
    } else if (chingin2 > 0) {
        wages = PrintFormat::Amount(chingin2);
        if (no31) {
            rates[0] = second[0];
            rates[1] = second[1];
            rates[2] = merit2 > 0 ? PrintFormat::Fixed3(merit2) : QString();
        } else {
            std::copy(std::begin(own), std::end(own), std::begin(rates));
        }
    } else {
        wages = PrintFormat::AmountOrBlank(chingin);
        std::copy(std::begin(own), std::end(own), std::begin(rates));
    }
    figure("ROUMUHIRITSU", rates[0]);
    figure("CHINGIN", wages);
    figure("ROURITSU", rates[1]);
    figure("MERITRITSU", rates[2]);

    put("SUM_HOKENRYOU", PrintFormat::AmountOrBlank(row.SUM_HOKENRYOU.value_or(0)));
}
