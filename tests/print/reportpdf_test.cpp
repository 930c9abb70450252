// The report and summary as PDF, read back with poppler as a user's search or copy would:
// where the figures sit, what the text says, how the sheets are numbered, the copies.

#include "print/pdfoutput.h"
#include "print/printformat.h"
#include "print/reportdocument.h"
#include "print/reportparticularsstore.h"
#include "print/soukatsuform.h"
#include "works/koujicalc.h"

#include "printtestutil.h"
#include "clirun.h"
#include "reportfixture.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

using printtest::PdfText;
using printtest::PdfWord;

// Allowed deviation of a word's position, as pdftotext reports it.
constexpr double Tolerance = 0.5;  // millimetres
constexpr double LinesTop = 62.2;
constexpr double LinePitch = 12.6;

// Builds a report from the test database and writes it as a PDF in a temporary folder, then reads
// it back. The built ReportData is kept so that printed figures can be compared with the builder's
// rows.
class ReportPdfTest : public ReportDbTest
{
protected:
    // A work of fiscal year 2024 of industry 35 at ratio 23.
    Work work(const QString &name, qint32 ukeoi = 4520000) const
    {
        // The wage is computed in 64 bits, since ukeoi × 23 can exceed 32 bits, and the division
        // truncates. 4520006 × 23 = 103960138, and dividing by 100 gives 1039601, the figure that
        // appears on the sheet.
        return {.indust = I35, .begin = QDate(2024, 5, 13), .end = QDate(2024, 12, 20), .ukeoi = ukeoi, .ratio = 23,
                .chingin = qint32(qint64(ukeoi) * 23 / 100), .kaitei = 2024, .name = name, .address = QStringLiteral("東京都")};
    }

    // merit is passed through to build. The expectation fails early if the builder did not reach
    // Built, before printing is attempted.
    ReportDocument document(int rou, int year, ReportPrintVariables vars = {}, bool merit = false)
    {
        m_data = build(rou, year, merit);
        EXPECT_EQ(m_data.status, ReportData::Status::Built);
        // The stored particulars of the number are loaded inside the fixture's open transaction,
        // so uncommitted test data is seen.
        return ReportDocument::Build(m_data, ReportParticularsStore::Load(dm().IBDatabase(), dm().IBTransaction(), rou), vars);
    }

    PdfText pdf(const ReportDocument &doc)
    {
        // Every call writes the same file name, so each PDF replaces the previous one.
        const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
        PdfOutput::Write(doc.document, path, doc.title());
        return printtest::readPdf(path);
    }

    // Holds the rows of the most recent document() call only.
    const ReportData &data() const { return m_data; }

private:
    QTemporaryDir m_dir;
    ReportData m_data;
};

// The full width of a landscape A4 sheet, 297 mm, at the height of the given work line.
QRectF lineBand(int line)
{
    return QRectF(0, LinesTop + line * LinePitch, 297, LinePitch);
}

// The one word of a page in a box; fails when there is not exactly one.
PdfWord wordIn(const PdfText &pdf, int page, const QRectF &box)
{
    // Words are matched by their centre, so a word that overhangs the box still counts.
    const std::vector<PdfWord> found = pdf.inBox(page, box);
    EXPECT_EQ(found.size(), 1u) << "words in " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    // On failure a default word is returned, so callers go on to report mismatches instead of
    // crashing.
    return found.empty() ? PdfWord{} : found.front();
}

// The labour insurance number 13101500000-000, 36 mm from the top, spread to its boxes.
void expectNumberInItsCells(const PdfText &text, int page)
{
    SCOPED_TRACE(page);
    struct Digits {
        double from;
        int count;
        const char *text;
    };
    // from is the left edge of a group's first cell, and count is its number of cells, each about
    // 5.2 mm wide. The groups 2 + 1 + 8 and then 3 spell 13101500000-000.
    const Digits digits[] = {{75.6, 2, "13"}, {87.3, 1, "1"}, {94.0, 8, "01500000"}, {137.0, 3, "000"}};
    for (const Digits &d : digits) {
        // The box begins 1 mm left of the first cell and spans 35 to 42 mm from the top.
        std::vector<PdfWord> found = text.inBox(page, QRectF(d.from - 1, 35, d.count * 5.2, 7));
        // Sorting by left edge joins the digits in cell order, whatever order pdftotext gives them
        // in.
        std::sort(found.begin(), found.end(), [](const PdfWord &a, const PdfWord &b) { return a.mm.left() < b.mm.left(); });
        QString joined;
        for (const PdfWord &w : found)
            joined += w.text;
        EXPECT_EQ(joined, QLatin1String(d.text));
        // The assertion comes after the join check, so a wrong group is reported before this
        // helper returns.
        ASSERT_FALSE(found.empty());
        EXPECT_NEAR(found.front().mm.left(), d.from, Tolerance) << d.text;
        EXPECT_NEAR(found.front().mm.top(), 36, 1.0) << d.text;
    }
}

// Seven works fill the first sheet with five and put two on the second, plus the summary: three
// pages.
TEST_F(ReportPdfTest, FiguresSitInTheirGridBoxesOnTheRightSheet)
{
    const int rou = addNumber();
    for (int i = 1; i <= 7; ++i)
        addWork(rou, work(QStringLiteral("工事%1号").arg(i), 4520000 + i));
    const PdfText text = pdf(document(rou, 2024));
    ASSERT_EQ(text.pages.size(), 3u);
    // The sheets are landscape, 297 mm wide.
    EXPECT_NEAR(text.pages[0].width(), 297, 0.2);
    EXPECT_NEAR(text.pages[2].width(), 210, 0.2) << "the summary page is portrait";

    // The sixth work is the first line of the second sheet.
    const QRectF line = lineBand(0);
    const PdfWord name = wordIn(text, 1, QRectF(27.5, line.top(), 46, LinePitch));
    EXPECT_EQ(name.text, QStringLiteral("工事6号"));
    // Names are left-aligned, 0.3 mm in from their column's edge.
    EXPECT_NEAR(name.mm.left(), 27.5 + 0.3, Tolerance);

    struct Amount {
        double left;
        double width;
        const char *text;
    };
    // The contract amount, 4520000 + 6, appears in two columns, and the wage is 4520006 × 23 / 100
    // = 1,039,601. Each amount is right-aligned, 0.3 mm inside its column.
    const Amount amounts[] = {{140.2, 23, "4,520,006"}, {209.9, 24.4, "4,520,006"}, {244.4, 30, "1,039,601"}};
    for (const Amount &a : amounts) {
        const PdfWord w = wordIn(text, 1, QRectF(a.left, line.top(), a.width, LinePitch));
        EXPECT_EQ(w.text, QLatin1String(a.text));
        EXPECT_NEAR(w.mm.right(), a.left + a.width - 0.3, Tolerance) << a.text;
    }
    // The additions and deductions columns lie between the two contract columns.
    EXPECT_TRUE(text.inBox(1, QRectF(163.7, line.top(), 46, LinePitch)).empty()) << "zero additions and deductions print blank";
    EXPECT_EQ(wordIn(text, 1, QRectF(236.0, line.top(), 8, LinePitch)).text, QStringLiteral("23"));

    // Era year, month and day of both dates in their boxes: 令和6年5月13日 to 令和6年12月20日.
    struct Date {
        double left;
        double below;
        const char *text;
    };
    // Each line holds both dates, the start 1.7 mm and the end 7.3 mm below its top. The era year,
    // month and day sit in cells at 107.6, 116.1 and 124.5 mm, and 2024 is year 6 of 令和.
    const Date dates[] = {{107.6, 1.7, "6"}, {116.1, 1.7, "5"}, {124.5, 1.7, "13"}, {107.6, 7.3, "6"}, {116.1, 7.3, "12"}, {124.5, 7.3, "20"}};
    for (const Date &d : dates) {
        const QRectF box(d.left, line.top() + d.below, 4.6, 4.5);
        const PdfWord w = wordIn(text, 1, box);
        EXPECT_EQ(w.text, QLatin1String(d.text));
        // The whole word box, not only its centre, must lie within the cell grown by the
        // tolerance.
        EXPECT_TRUE(box.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(w.mm)) << d.text;
    }

    // The labour insurance number repeats on every sheet.
    for (int page = 0; page < 2; ++page)
        expectNumberInItsCells(text, page);
}

// A number typed with the dashes of its groups and full-width digits fills the same cells; one
// with more characters than cells is refused rather than printed short.
TEST_F(ReportPdfTest, NumberKeepsItsDigitsInTheCellsOrIsRefused)
{
    const int rou = addNumber();
    addWork(rou, work(QStringLiteral("工事")));
    // The number is written straight into M_ROUHO inside the open transaction, bypassing any input
    // form.
    const auto setNumber = [&](const QString &kikan, const QString &eda) {
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = :K, ROU_EDANUM = :E where ROU_ID = :R"));
        q.setText(QStringLiteral("K"), kikan);
        q.setText(QStringLiteral("E"), eda);
        q.setInt(QStringLiteral("R"), rou);
        q.execute();
    };
    // Dashes are dropped and full-width digits fold to ASCII, filling the same cells as
    // 13101500000-000.
    setNumber(QStringLiteral("13-1-01-500000"), QStringLiteral("０００"));
    expectNumberInItsCells(pdf(document(rou, 2024)), 0);

    // Twelve trunk characters exceed the eleven cells (2 + 1 + 8), so the build itself throws
    // PrintOutputError before any PDF is written.
    setNumber(QStringLiteral("131015000001"), QStringLiteral("000"));
    try {
        document(rou, 2024);
        // Reached only if nothing threw.
        ADD_FAILURE() << "a twelve-character trunk number was printed";
    } catch (const PrintOutputError &e) {
        // The error must say that the number does not fit.
        EXPECT_TRUE(e.text.contains(QStringLiteral("収まりません"))) << e.text.toStdString();
    }
}

// 104 works are exactly 5 + 9 × 11, so there are twelve full sheets and thirteen pages with the
// summary.
TEST_F(ReportPdfTest, EverySheetSaysHowManyAndWhichAndTheSummaryCountsThem)
{
    const int rou = addNumber();
    // 5 on the first sheet and 9 on each of eleven more: twelve sheets.
    for (int i = 1; i <= 104; ++i)
        addWork(rou, work(QStringLiteral("工事%1").arg(i)));
    const ReportDocument doc = document(rou, 2024);
    EXPECT_EQ(doc.reportSheets(), 12);
    const PdfText text = pdf(doc);
    ASSERT_EQ(text.pages.size(), 13u);
    for (int page = 0; page < 12; ++page) {
        SCOPED_TRACE(page + 1);
        // Each sheet shows the total at 212 mm and its own number at 246.6 mm. Once the number is
        // removed, the wider box holds only the fixed wording 枚のうち枚目.
        EXPECT_EQ(wordIn(text, page, QRectF(212, 35, 20, 7)).text, QStringLiteral("12"));
        EXPECT_EQ(wordIn(text, page, QRectF(246.6, 35, 14.1, 7)).text, QString::number(page + 1));
        EXPECT_EQ(text.textIn(page, QRectF(232, 35, 45, 7)).remove(QString::number(page + 1)), QStringLiteral("枚のうち枚目"));
    }
    // Page index 12 is the summary, which repeats the sheet count.
    EXPECT_EQ(wordIn(text, 12, QRectF(152.6, 21, 12.7, 7)).text, QStringLiteral("12"));
    // The last sheet carries the closing subtotal's caption below its final work line.
    EXPECT_EQ(text.textIn(11, QRectF(27.5, 175.6 + 3.3, 92, 9.3)), QStringLiteral("業種番号：35（令和6年4月1日以降のもの）"));
}

// The summary's figures must match the builder's FormatedSoukatsu rows line for line. This is
// checked for 2023 and 2024, whose forms differ: from 2024 the lines start at 37.5 mm with a 5 mm
// pitch, and before that at 47.9 mm with a 6 mm pitch.
TEST_F(ReportPdfTest, SummaryFiguresEqualTheBuildersLines)
{
    for (const int year : {2023, 2024}) {
        SCOPED_TRACE(year);
        const int rou = addNumber(true, -10);
        const QDate end(year, 10, 1);
        addWork(rou, {.indust = I35, .begin = QDate(2018, 6, 1), .end = end, .ukeoi = 30000000, .ratio = 23, .chingin = 6900000, .kaitei = 2018});
        // A ratio of 0 with the wage given marks a work whose wages were entered by hand.
        addWork(rou, {.indust = I35, .begin = QDate(2018, 7, 1), .end = end, .ukeoi = 8000000, .ratio = 0, .chingin = 2154080, .kaitei = 2018});
        addWork(rou, {.indust = I32, .begin = QDate(2015, 7, 1), .end = end, .ukeoi = 12345678, .ratio = 20, .chingin = 2469135, .kaitei = 2015});
        // The 2024 revision applies to a work in fiscal year 2024, and 2018 otherwise.
        addWork(rou, {.indust = I37, .begin = QDate(year - 1, 7, 1), .end = end, .ukeoi = 5550000, .ratio = 24, .chingin = 1332000, .kaitei = year >= 2024 ? 2024 : 2018});
        addWork(rou, {.indust = I33, .begin = QDate(2008, 7, 1), .end = end, .ukeoi = 7000000, .ratio = 17, .chingin = 1190000, .kaitei = 2006});
        const ReportDocument doc = document(rou, year);
        const PdfText text = pdf(doc);
        // The summary is the last page.
        const int page = int(text.pages.size()) - 1;
        const bool newer = year >= 2024;
        const double top = newer ? 37.5 : 47.9;
        const double pitch = newer ? 5.0 : 6.0;

        int checked = 0;
        for (std::size_t i = 0; i < data().FormatedSoukatsu.size(); ++i) {
            const SoukatsuRow &row = data().FormatedSoukatsu[i];
            const double y = top + double(i) * pitch;
            auto cell = [&](double left, double width) { return text.textIn(page, QRectF(left, y, width, pitch)); };
            // Each cell is compared with AmountOrBlank, so a zero must print as nothing.
            EXPECT_EQ(cell(169, 29), PrintFormat::AmountOrBlank(row.SUM_HOKENRYOU.value_or(0))) << "line " << i;
            EXPECT_EQ(cell(118, 25), PrintFormat::AmountOrBlank(row.CHINGIN.value_or(0))) << "line " << i;
            const double jicchin = row.JICCHIN_UKEOI.value_or(0);
            const QString ukeoi = PrintFormat::AmountOrBlank(row.UKEOI.value_or(0));
            // When JICCHIN_UKEOI is positive, the contract cell shows it first in parentheses,
            // then the contract amount, or "0" if that is blank. So 1900 with no contract amount
            // reads "(1,900)0".
            EXPECT_EQ(cell(80, 28), jicchin > 0 ? PrintFormat::Pattern(QStringLiteral("(#,###)"), jicchin) + (ukeoi.isEmpty() ? QStringLiteral("0") : ukeoi) : ukeoi)
                << "line " << i;
            // Counts the lines that carry a premium.
            checked += row.SUM_HOKENRYOU.value_or(0) > 0;
        }
        EXPECT_EQ(checked, 4) << "lines with premiums; the older periods' line included";

        const SoukatsuForm::Totals totals = doc.summary->totals();
        // The total line follows the last printable line: 37 lines on the newer form and 28 on the
        // older. For 2024 that is 37.5 + 37 × 5 = 222.5 mm.
        const double totalTop = top + (newer ? 37 : 28) * pitch;
        EXPECT_EQ(text.textIn(page, QRectF(80, totalTop, 28, 6)), PrintFormat::Amount(totals.ukeoi));
        EXPECT_EQ(text.textIn(page, QRectF(118, totalTop, 25, 6)), PrintFormat::Amount(totals.chingin));
        EXPECT_EQ(text.textIn(page, QRectF(169, totalTop, 29, 6)), PrintFormat::Amount(totals.hokenryou));
        const double ippanTop = newer ? 235.5 : 231;
        EXPECT_EQ(text.textIn(page, QRectF(80, ippanTop, 30, 6.5)), PrintFormat::Amount(data().Ippan.ChinginTotal));
        // The rate of the general account line prints as 0.02.
        EXPECT_EQ(text.textIn(page, QRectF(129, ippanTop, 26, 6.5)), QStringLiteral("0.02"));
        EXPECT_EQ(text.textIn(page, QRectF(155, ippanTop, 37, 6.5)), PrintFormat::Amount(double(data().Ippan.Gaku)));
        // Rolls back this year's data, so the next year's number and works start from a clean
        // database.
        dm().RollbackIfActive();
    }
}

// The figures of a summary cell, top to bottom: "(1,900)" over "1,800 " gives 1900, 1800.
struct Figure
{
    double top;
    double centre;
    // The value once parentheses and commas are removed, so "(1,900)" gives 1900.
    double value;
};

// Each word whose centre lies in the cell must parse as a number. The figures are sorted by top
// edge, so the upper figure of a two-figure cell comes first.
std::vector<Figure> figuresIn(const PdfText &text, int page, const QRectF &cell)
{
    std::vector<Figure> out;
    for (const PdfWord &w : text.inBox(page, cell)) {
        QString digits = w.text;
        digits.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(','));
        bool ok = false;
        const double value = digits.toDouble(&ok);
        EXPECT_TRUE(ok) << "not a figure: " << w.text.toStdString();
        out.push_back({w.mm.top(), w.mm.center().y(), value});
    }
    std::sort(out.begin(), out.end(), [](const Figure &a, const Figure &b) { return a.top < b.top; });
    return out;
}

// Industry 31 of period 2018 holds works at the table's ratio and rate (19 and 62: begun from
// April 2021, or wage-based and begun by January 2021) and works recomputed at the corrected
// ones (18 and 64: begun April 2018 .. March 2021). Whatever the mix, every wage figure that the
// 合計 line and the premium count is printed on the line beside the ratio and rate it was
// charged at, on both forms.
TEST_F(ReportPdfTest, SummaryWagesAddUpToTheTotalBesideTheirRates)
{
    struct Mix {
        const char *name;
        bool table;              // ratio 19, begun 2021-06-01
        bool corrected;          // stored at 19, recomputed at 18, begun 2019-06-01
        bool wageBasedTable;     // wages by hand, begun 2020-06-01: at the table's rate
        bool wageBasedCorrected; // wages by hand, begun 2021-02-15: at the corrected rate
        bool merit;
    };
    const Mix mixes[] = {
        {"TableOnly", true, false, false, false, false},
        {"CorrectedOnly", false, true, false, false, false},
        {"Both", true, true, false, false, false},
        {"TableWithWageBased", true, false, true, false, false},
        {"CorrectedWithWageBased", false, true, true, false, false},
        {"BothWithWageBased", true, true, true, true, false},
        {"WageBasedOnly", false, false, true, false, false},
        {"BothWithMerit", true, true, true, false, true},
    };
    // Each year and mix gets a fresh number, so the works of one mix never mix with another's.
    for (const int year : {2022, 2024}) {
        for (const Mix &m : mixes) {
            SCOPED_TRACE(std::to_string(year) + " " + m.name);
            const int rou = addNumber(m.merit, -10);
            const QDate end(year, 10, 1);
            // All works here are industry 31, revision 2018, ending on the same date.
            auto add31 = [&](const QDate &begin, qint32 ukeoi, double ratio, qint32 chingin) {
                addWork(rou, {.indust = I31, .begin = begin, .end = end, .ukeoi = ukeoi, .ratio = ratio, .chingin = chingin, .kaitei = 2018});
            };
            // The summary prints wages in thousands of yen, so 1,900,000 yen is counted as 1900.
            double tableWages = 0;      // thousands of yen
            double correctedWages = 0;
            if (m.table) {
                add31(QDate(2021, 6, 1), 10000000, 19, 1900000);
                tableWages += 1900;
            }
            if (m.corrected) {
                // Stored at ratio 19, but begun inside the corrected span, so the builder
                // recomputes it at 18: 10,000,000 × 18 / 100 = 1,800,000, counted as 1800.
                add31(QDate(2019, 6, 1), 10000000, 19, 1900000);
                correctedWages += 1800;
            }
            if (m.wageBasedTable) {
                add31(QDate(2020, 6, 1), 5000000, 0, 1234000);
                tableWages += 1234;
            }
            if (m.wageBasedCorrected) {
                add31(QDate(2021, 2, 15), 6000000, 0, 2345000);
                correctedWages += 2345;
            }
            // An industry 35 work adds 4600 to the total without touching the line of industry 31.
            addWork(rou, {.indust = I35, .begin = QDate(2019, 5, 1), .end = end, .ukeoi = 20000000, .ratio = 23, .chingin = 4600000, .kaitei = 2018});

            const PdfText text = pdf(document(rou, year, {}, m.merit));
            const int page = int(text.pages.size()) - 1;
            const bool newer = year >= 2024;
            const double top = newer ? 37.5 : 47.9;
            const double pitch = newer ? 5.0 : 6.0;
            const int lineCount = newer ? 37 : 28;
            const double totalTop = top + lineCount * pitch;

            double printedWages = 0;
            double printedPremiums = 0;
            // Every figure in the wage column above the total line is summed, both figures of a
            // two-figure cell included.
            for (const Figure &f : figuresIn(text, page, QRectF(118, top, 25, lineCount * pitch)))
                printedWages += f.value;
            for (const Figure &f : figuresIn(text, page, QRectF(169, top, 29, lineCount * pitch)))
                printedPremiums += f.value;
            const std::vector<Figure> total = figuresIn(text, page, QRectF(118, totalTop, 25, 6));
            ASSERT_EQ(total.size(), 1u);
            EXPECT_EQ(printedWages, total[0].value) << "the wage figures on the lines against the 合計 line";
            // The total must also match the wages known from the mix, plus the 4600 of industry
            // 35.
            EXPECT_EQ(total[0].value, tableWages + correctedWages + 4600);
            const std::vector<Figure> premiumTotal = figuresIn(text, page, QRectF(169, totalTop, 29, 6));
            ASSERT_EQ(premiumTotal.size(), 1u);
            EXPECT_EQ(printedPremiums, premiumTotal[0].value);

            // The line of industry 31 and period 2018: each wage figure level with its ratio
            // and rate, the table's kind above the corrected one.
            const auto &lines = data().FormatedSoukatsu;
            const auto at = std::find_if(lines.begin(), lines.end(), [](const SoukatsuRow &r) {
                return r.INDUST_ID == I31 && r.KAITEI_ID == 2018;
            });
            ASSERT_NE(at, lines.end());
            // The line's height follows from its index among the builder's rows.
            const double y = top + double(at - lines.begin()) * pitch;
            const std::vector<Figure> wages = figuresIn(text, page, QRectF(118, y, 25, pitch));
            const std::vector<Figure> ratios = figuresIn(text, page, QRectF(108, y, 10, pitch));
            const std::vector<Figure> rates = figuresIn(text, page, QRectF(143, y, 12, pitch));
            const std::vector<Figure> merits = figuresIn(text, page, QRectF(155, y, 14, pitch));
            const std::vector<Figure> premium = figuresIn(text, page, QRectF(169, y, 29, pitch));
            // Wages at the table's rate that were all entered by hand stand without a ratio.
            struct Kind {
                double wages;
                std::optional<double> ratio;
                double rate;
            };
            std::vector<Kind> expected;
            // The table's kind comes first, as the upper figure. Its ratio 19 prints only when a
            // table-ratio work is present, since hand-entered wages alone stand without one.
            if (tableWages > 0)
                expected.push_back({tableWages, m.table ? std::optional<double>(19) : std::nullopt, 62});
            if (correctedWages > 0)
                expected.push_back({correctedWages, 18, 64});
            ASSERT_EQ(wages.size(), expected.size());
            const auto withRatio = std::count_if(expected.begin(), expected.end(), [](const Kind &k) { return k.ratio.has_value(); });
            // There can be fewer ratios than wages, so ratioAt walks the ratio figures separately
            // from k.
            ASSERT_EQ(ratios.size(), std::size_t(withRatio));
            ASSERT_EQ(rates.size(), expected.size());
            // The merit column holds one figure per kind only when merit applies.
            ASSERT_EQ(merits.size(), m.merit ? expected.size() : 0u);
            ASSERT_EQ(premium.size(), 1u);
            qint64 premiumOfFigures = 0;
            std::size_t ratioAt = 0;
            for (std::size_t k = 0; k < expected.size(); ++k) {
                EXPECT_EQ(wages[k].value, expected[k].wages) << k;
                if (expected[k].ratio) {
                    EXPECT_EQ(ratios[ratioAt].value, *expected[k].ratio) << k;
                    EXPECT_NEAR(ratios[ratioAt].centre, wages[k].centre, 0.6) << k;
                    ++ratioAt;
                }
                EXPECT_EQ(rates[k].value, expected[k].rate) << k;
                EXPECT_NEAR(rates[k].centre, wages[k].centre, 0.6) << k;
                // The premium is charged at the merit rate when there is one, and at the printed
                // rate otherwise. For example, 1900 at 62 adds FloorYen(117800).
                const double charged = m.merit ? merits[k].value : rates[k].value;
                if (m.merit) {
                    EXPECT_NEAR(merits[k].centre, wages[k].centre, 0.6) << k;
                }
                premiumOfFigures += KoujiCalc::FloorYen(wages[k].value * charged);
            }
            // The line prints one premium, which must equal the sum of each kind's floored
            // product, so rounding happens per kind.
            EXPECT_EQ(premium[0].value, double(premiumOfFigures)) << "the premium of the printed figures at their printed rates";
        }
    }
}

// Fiscal years 2018 to 2020: the works of industry 31 in period 2018 at the table's rate can
// only be wage-based ones (begun by January 2021 with wages entered by hand), so the upper wage
// figure of that summary line has no ratio beside it; the corrected works below keep 18 and 64.
// A line of corrected works alone shows one figure per cell.
TEST_F(ReportPdfTest, HandEnteredWagesOfIndustry31StandWithoutARatio)
{
    struct Case {
        const char *name;
        bool byHand;     // wages entered by hand, begun in the fiscal year's first month
        bool corrected;  // ratio 19 stored, recomputed at 18
        const char *ratioCell;
        const char *wageCell;
        const char *rateCell;
    };
    // Hand-entered wages carry no ratio, so with both kinds the ratio cell shows only 18. The wage
    // cell then shows the upper figure in parentheses, and the rates read 62 over 64.
    const Case cases[] = {
        {"HandAndCorrected", true, true, "18", "(1,234)1,800", "62 64"},
        {"HandOnly", true, false, "", "1,234", "62"},
        {"CorrectedOnly", false, true, "18", "1,800", "64"},
    };
    // Fiscal years 2018 to 2020 use the older form, so the line's height uses 47.9 and 6.0.
    for (const int year : {2018, 2019, 2020}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(year) + " " + c.name);
            const int rou = addNumber();
            const QDate end(year, 12, 1);
            if (c.byHand)
                addWork(rou, {.indust = I31, .begin = QDate(year, 4, 10), .end = end, .ukeoi = 5000000, .ratio = 0, .chingin = 1234000, .kaitei = 2018});
            if (c.corrected)
                addWork(rou, {.indust = I31, .begin = QDate(year, 5, 10), .end = end, .ukeoi = 10000000, .ratio = 19, .chingin = 1900000, .kaitei = 2018});
            const PdfText text = pdf(document(rou, year));
            const int page = int(text.pages.size()) - 1;
            const auto &lines = data().FormatedSoukatsu;
            const auto at = std::find_if(lines.begin(), lines.end(), [](const SoukatsuRow &r) {
                return r.INDUST_ID == I31 && r.KAITEI_ID == 2018;
            });
            ASSERT_NE(at, lines.end());
            const double y = 47.9 + double(at - lines.begin()) * 6.0;
            auto cell = [&](double x, double width) {
                QStringList words;
                for (const Figure &f : figuresIn(text, page, QRectF(x, y, width, 6.0)))
                    words << PrintFormat::Amount(f.value);
                return words.join(QLatin1Char(' '));
            };
            const std::vector<Figure> wages = figuresIn(text, page, QRectF(118, y, 25, 6.0));
            const std::vector<Figure> ratios = figuresIn(text, page, QRectF(108, y, 10, 6.0));
            EXPECT_EQ(cell(108, 10), QString::fromUtf8(c.ratioCell));
            // The wage cell is compared as raw text, which keeps the parentheses of the upper
            // figure.
            EXPECT_EQ(text.textIn(page, QRectF(118, y, 25, 6.0)), QString::fromUtf8(c.wageCell));
            EXPECT_EQ(cell(143, 12), QString::fromUtf8(c.rateCell));
            if (!ratios.empty()) {
                // the ratio is level with the lower figure, the corrected works'
                ASSERT_FALSE(wages.empty());
                // The ratio lines up with the lower wage figure, the corrected works'.
                EXPECT_NEAR(ratios.back().centre, wages.back().centre, 0.6);
            }
        }
    }
}

// An enclosed ideograph, a variant kanji, a circled digit and half-width katakana must all read
// back unchanged from the text layer. This holds for the work's name and address, the company on
// the sheet, and the company on the summary (page 1).
TEST_F(ReportPdfTest, TextComesBackExactly)
{
    const int rou = addNumber();
    const QString name = QStringLiteral("㈱山田工務店髙橋邸①ｶﾞｰﾃﾞﾝﾊｳｽ新築");
    const QString address = QStringLiteral("東京都葛飾区柴又①丁目");
    Work w = work(name);
    w.address = address;
    addWork(rou, w);
    fb::Query q(dm().IBDatabase(), dm().IBTransaction());
    q.setSql(QStringLiteral("update M_COMPANY set COMP_NAME = :NAME, COMP_ADDRESS = :ADDRESS where COMP_ID = 1"));
    q.setText(QStringLiteral("NAME"), QStringLiteral("㈱山田工務店"));
    q.setText(QStringLiteral("ADDRESS"), QStringLiteral("神奈川県川崎市髙津区"));
    q.execute();
    // The company update runs in the same open transaction, so the built document sees it.
    const PdfText text = pdf(document(rou, 2024));
    EXPECT_EQ(text.textIn(0, QRectF(27.5, LinesTop, 46, LinePitch)), name);
    EXPECT_EQ(text.textIn(0, QRectF(75.5, LinesTop, 32, LinePitch)), address);
    EXPECT_EQ(text.textIn(0, QRectF(170, 167, 105, 5.5)), QStringLiteral("㈱山田工務店"));
    EXPECT_EQ(text.textIn(0, QRectF(170, 157.5, 105, 9)), QStringLiteral("神奈川県川崎市髙津区"));
    EXPECT_EQ(text.textIn(1, QRectF(116, 265.8, 82, 4.6)), QStringLiteral("㈱山田工務店"));
}

TEST_F(ReportPdfTest, NameSizeStepsAt44And84Bytes)
{
    const int rou = addNumber();
    const int lengths[] = {44, 45, 84, 85};
    // Each 山 counts two bytes and a half-width ｱ one, so 45 bytes are 22 山 plus ｱ.
    for (const int bytes : lengths)
        addWork(rou, work(QString(bytes / 2, QChar(0x5C71)) + (bytes % 2 ? QStringLiteral("ｱ") : QString())));
    const PdfText text = pdf(document(rou, 2024));
    // The tallest word of each line stands for its font size.
    double height[4] = {};
    for (int i = 0; i < 4; ++i)
        for (const PdfWord &w : text.inBox(0, QRectF(27.5, LinesTop + i * LinePitch, 46, LinePitch)))
            height[i] = std::max(height[i], w.mm.height());
    // Ratios of heights cancel any scale that pdftotext applies: the size is 11 pt up to 44 bytes,
    // 9 pt up to 84, and 7 pt beyond.
    EXPECT_NEAR(height[1] / height[0], 9.0 / 11.0, 0.02) << "45 bytes: 9 pt after 11";
    EXPECT_NEAR(height[2] / height[1], 1.0, 0.02) << "84 bytes still 9 pt";
    EXPECT_NEAR(height[3] / height[2], 7.0 / 9.0, 0.02) << "85 bytes: 7 pt";
}

TEST_F(ReportPdfTest, ThreeCopiesEachWithItsMark)
{
    const int rou = addNumber();
    for (int i = 1; i <= 7; ++i)
        addWork(rou, work(QStringLiteral("工事%1").arg(i)));
    ReportPrintVariables vars;
    vars.print_copyName = true;
    const ReportDocument doc = document(rou, 2024, vars);
    // The document reports three copies.
    EXPECT_EQ(PrintFormat::Plain(doc.document.copies()), QStringLiteral("3"));
    // The first copy's content carries 正 in its CopyName field.
    EXPECT_EQ(printtest::fieldText(doc.document.content(0, 0), QStringLiteral("CopyName")), QStringLiteral("正")) << "the preview";
    const PdfText text = pdf(doc);
    // Seven works make two sheets, plus the summary: three pages per copy.
    const int perCopy = doc.reportSheets() + 1;
    ASSERT_EQ(int(text.pages.size()), 3 * perCopy);
    const QString marks[] = {QStringLiteral("事業主控"), QStringLiteral("正"), QStringLiteral("副")};
    for (int page = 0; page < 3 * perCopy; ++page) {
        const bool summary = page % perCopy == perCopy - 1;
        const QRectF box = summary ? QRectF(173, 4.5, 25, 8) : QRectF(252, 8, 22, 9);
        EXPECT_EQ(text.textIn(page, box), marks[page / perCopy]) << "page " << page + 1;
    }

    // Without print_copyName there is a single copy and no mark in the sheet's mark box.
    const PdfText single = pdf(document(rou, 2024));
    ASSERT_EQ(int(single.pages.size()), perCopy);
    EXPECT_TRUE(single.inBox(0, QRectF(252, 8, 22, 9)).empty());
}

} // namespace

namespace {

using testsupport::CliRun;
using testsupport::runCli;

// Runs the command-line tool in a separate process against the committed test database.
class ReportPdfCliTest : public ReportPdfTest
{
protected:
    // Commits a number with one work and the consultant, and hands the database to the command.
    void SetUp() override
    {
        m_rou = addNumber();
        addWork(m_rou, work(QStringLiteral("工事")));
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_USER (USER_ID, NAME, TEL, TESORIN_MEMO) values (1, :NAME, '03-1111-2222', :MEMO)"));
        q.setText(QStringLiteral("NAME"), QStringLiteral("社労士　花子"));
        q.setText(QStringLiteral("MEMO"), QStringLiteral("事務代理者"));
        q.execute();
        // The committed data is what the separate process reads.
        dm().CommitIfActive();
        m_db = dm().DatabaseName();
        // Disconnects, so that only the command uses the database while it runs.
        dm().SetConnected(false);
    }

    CliRun report(const QStringList &args)
    {
        // Every run names the fixture's number and fiscal year 2024, followed by the case's own
        // options.
        return runCli(m_db, QStringList{QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(m_rou),
                                        QStringLiteral("--year"), QStringLiteral("2024")} + args);
    }

    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    int m_rou = 0;
    QString m_db;
    QTemporaryDir m_dir;
};

TEST_F(ReportPdfCliTest, WritesWhatPrintingPutsOnPaper)
{
    const QString out = file(QStringLiteral("out.pdf"));
    // Asks for three copies, a date in ISO form, a prefecture without its suffix, a creation date
    // and designation, and a JSON file beside the PDF.
    const CliRun run = report({QStringLiteral("--pdf"), out, QStringLiteral("--copies"), QStringLiteral("3"), QStringLiteral("--date"),
                               QStringLiteral("2025-06-09"), QStringLiteral("--prefecture"), QStringLiteral("神奈川"),
                               QStringLiteral("--creation-date"), QStringLiteral("2025-06-01"), QStringLiteral("--designation"),
                               QStringLiteral("提出代行者"), QStringLiteral("--json"), file(QStringLiteral("out.json"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("out.json"))));
    const PdfText text = printtest::readPdf(out);
    // One sheet plus the summary per copy, times three copies, gives 6 pages.
    ASSERT_EQ(text.pages.size(), 6u);
    EXPECT_EQ(text.textIn(0, QRectF(252, 8, 22, 9)), QStringLiteral("事業主控"));
    EXPECT_EQ(text.textIn(5, QRectF(173, 4.5, 25, 8)), QStringLiteral("副"));
    // 2025-06-09 prints in era form, 2025 being year 7 of 令和.
    EXPECT_EQ(text.textIn(0, QRectF(34, 147, 75, 5)), QStringLiteral("令和7年6月9日"));
    EXPECT_EQ(text.textIn(0, QRectF(26, 154, 20.5, 5)), QStringLiteral("神奈川"));
    // textIn drops blanks, so the full-width space that UserMemo puts between the date and the
    // designation is absent here. The same holds for the consultant's name.
    EXPECT_EQ(text.textIn(0, QRectF(72, 180, 68, 15)), QStringLiteral("2025/06/01提出代行者"));
    EXPECT_EQ(text.textIn(0, QRectF(168, 180, 62, 15)), QStringLiteral("社労士花子"));
    EXPECT_EQ(text.textIn(0, QRectF(245, 180, 30, 15)), QStringLiteral("03-1111-2222"));
    EXPECT_EQ(text.textIn(1, QRectF(14, 250, 60, 4.5)), QStringLiteral("令和7年6月9日"));

    // Without dates: none printed, the summary's date line keeps the era of today; the
    // designation comes from the consultant's details.
    const CliRun plain = report({QStringLiteral("--pdf"), out, QStringLiteral("--no-date"), QStringLiteral("--no-creation-date")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const PdfText bare = printtest::readPdf(out);
    ASSERT_EQ(bare.pages.size(), 2u);
    EXPECT_EQ(bare.textIn(0, QRectF(34, 147, 75, 5)), QStringLiteral("年月日"));
    // Without --designation, the memo falls back to the TESORIN_MEMO inserted in SetUp, with no
    // date before it.
    EXPECT_EQ(bare.textIn(0, QRectF(72, 180, 68, 15)), QStringLiteral("事務代理者"));
    // The default is a single copy with no mark, and no prefecture is printed.
    EXPECT_TRUE(bare.inBox(0, QRectF(26, 154, 20.5, 5)).empty());
    EXPECT_TRUE(bare.inBox(0, QRectF(252, 8, 22, 9)).empty());
}

TEST_F(ReportPdfCliTest, RefusesBadOptionsAndKeepsTheOldFileOnFailure)
{
    const QString out = file(QStringLiteral("out.pdf"));
    struct Case {
        const char *name;
        QStringList args;
        const char *says;
    };
    // Every bad option must exit with code 2 and a message on stderr, and must create no PDF.
    const Case cases[] = {
        {"UnknownPrefecture", {QStringLiteral("--pdf"), out, QStringLiteral("--prefecture"), QStringLiteral("東京都")}, "北海道 青森"},
        {"TwoCopies", {QStringLiteral("--pdf"), out, QStringLiteral("--copies"), QStringLiteral("2")}, "--copies は 1 か 3 です"},
        {"BadDate", {QStringLiteral("--pdf"), out, QStringLiteral("--date"), QStringLiteral("2025-13-01")}, "YYYY-MM-DD"},
        {"DateAndNoDate", {QStringLiteral("--pdf"), out, QStringLiteral("--date"), QStringLiteral("2025-01-01"), QStringLiteral("--no-date")}, "一緒に指定できません"},
        {"PrintOptionWithoutPdf", {QStringLiteral("--copies"), QStringLiteral("3")}, "--pdf か --clipboard-text と一緒に"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = report(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }

    // An existing file with known content shows whether a failing run replaces it.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // With --no-motouke and a second --year of 2010, the run fails with exit code 1 and must leave
    // the old file byte for byte.
    const CliRun empty = report({QStringLiteral("--pdf"), out, QStringLiteral("--no-motouke"), QStringLiteral("--year"), QStringLiteral("2010")});
    EXPECT_EQ(empty.exitCode, 1);
    QFile check(out);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));

    // A path in a folder that does not exist makes the command exit with code 1.
    const CliRun nowhere = report({QStringLiteral("--pdf"), file(QStringLiteral("no/such/folder/out.pdf"))});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_TRUE(nowhere.err.contains(QStringLiteral("PDF ファイルを作れません"))) << nowhere.err.toStdString();
    // The error message must be exactly one line.
    EXPECT_EQ(nowhere.err.trimmed().count(QLatin1Char('\n')), 0);
}

} // namespace
