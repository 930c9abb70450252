// What the summary page prints from the summary lines: which form, the title's era, the
// two-figure cells, the 合計 line, the contribution and the date line.

#include "print/soukatsuform.h"
#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "print/printformat.h"

#include "printtestutil.h"

#include <QDate>

namespace {

using printtest::field;
using printtest::fieldText;

// Nine industries of n periods and the older-periods line, as the build lays them out.
ReportData summaryData(int year)
{
    ReportData data;
    data.FiscalYear = year;
    data.status = ReportData::Status::Built;
    // Fiscal years from 2024 carry four periods per industry and earlier years three, so the data
    // has 9 × n + 1 rows: 37 or 28.
    const int n = year >= 2024 ? 4 : 3;
    const int codes[] = {31, 32, 33, 34, 35, 38, 36, 36, 37};
    // The index 4 - n + j takes the last n periods. With n = 3, j runs 0..2 and picks 2018, 2021
    // and 2024; with n = 4 it picks all four.
    const int periods[] = {2015, 2018, 2021, 2024};
    // Rows are laid out industry-major, so row i * n + j is industry i and period j. Other tests
    // rely on this to reach lines by fixed index, e.g. row 1 is the first industry's second
    // period.
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < n; ++j) {
            SoukatsuRow r;
            r.INDUST_ID = i + 1;
            r.INDUST_CODE = codes[i];
            r.KAITEI_ID = periods[4 - n + j];
            r.ROUMUHIRITSU = 23;
            r.ROURITSU = 9.5;
            r.KAISHI_JIKI = QStringLiteral("平成30年4月1日\n以降のもの");
            data.FormatedSoukatsu.push_back(r);
        }
    }
    // The older-periods line comes last and carries only a period and a start text, so its
    // industry, rate and money fields keep their defaults.
    SoukatsuRow older;
    older.KAITEI_ID = 2012;
    older.KAISHI_JIKI = QStringLiteral("平成27年3月31日\n以前のもの");
    data.FormatedSoukatsu.push_back(older);
    // These three values come back printed on the page as print_latest_chingin_total 12,345,
    // print_ippan_kyoshutsukinritsu 0.02 and print_ippan_kyoshutsukingaku 246.
    data.Ippan = {12345, 0.02, 246};
    return data;
}

// Builds only page 0, always with copy name 副. The sheet count defaults to 3; the totals test
// passes 12 and reads it back as print_page_count.
PageContent summaryPage(const ReportData &data, const ReportPrintVariables &vars = {}, int sheets = 3)
{
    const SoukatsuForm form(data, sheets, {}, vars);
    PageContent out;
    form.buildPage(0, QStringLiteral("副"), out);
    return out;
}

TEST(SoukatsuForm, FormAndTitleByFiscalYear)
{
    struct Case {
        int year;
        const char *form;
        const char *era;
        const char *eraYear;
    };
    // The years sit on both sides of each switch: 2018 and 2019 straddle the era change in the
    // title, and 2023 and 2024 straddle the change from the older form to the newer one.
    const Case cases[] = {
        {2018, SoukatsuForm::OlderForm, "平成", "30"},
        {2019, SoukatsuForm::OlderForm, "令和", "1"},
        {2023, SoukatsuForm::OlderForm, "令和", "5"},
        {2024, SoukatsuForm::NewerForm, "令和", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        const ReportData data = summaryData(c.year);
        const SoukatsuForm form(data, 1, {}, {});
        EXPECT_EQ(form.pageTemplate(0).name(), QLatin1String(c.form));
        EXPECT_EQ(form.pageTemplate(0).orientation(), QPageLayout::Portrait);
        PageContent p;
        form.buildPage(0, {}, p);
        EXPECT_EQ(fieldText(p, QStringLiteral("TitleEra")), QString::fromUtf8(c.era));
        EXPECT_EQ(fieldText(p, QStringLiteral("TitleYear")), QLatin1String(c.eraYear));
        // Every line of the template gets a KAISHI_JIKI box, so the count equals the template's
        // line count rather than the number of data rows.
        EXPECT_EQ(int(printtest::fieldsNamed(p, QStringLiteral("line.KAISHI_JIKI")).size()), form.pageTemplate(0).lineCount());
    }
}

TEST(SoukatsuForm, TwoFigureCells)
{
    for (const int year : {2023, 2024}) {
        SCOPED_TRACE(year);
        ReportData data = summaryData(year);
        // A line of industry 35 with wage-based works, and the industry-31 line of period 2018
        // with and without them.
        SoukatsuRow &plain = data.FormatedSoukatsu[13];
        plain.UKEOI = 5000000;
        plain.JICCHIN_UKEOI = 1234567;
        plain.CHINGIN = 1150;
        SoukatsuRow &no31 = data.FormatedSoukatsu[1];
        no31.KAITEI_ID = 2018;
        no31.ROUMUHIRITSU = 18;
        no31.ROURITSU = 64;
        no31.ROURITSU2 = 62;
        no31.UKEOI = 0;
        no31.JICCHIN_UKEOI = 2000000;
        no31.CHINGIN = 360;
        no31.CHINGIN2 = 1240;
        no31.MERITRITSU = 57.6;
        no31.MERITRITSU2 = 55.8;
        const PageContent p = summaryPage(data);
        const double twoSize = year >= 2024 ? 7 : 8;

        auto cell = [&](const char *name, int line) {
            const double top = (year >= 2024 ? 37.5 : 47.9) + line * (year >= 2024 ? 5.0 : 6.0);
            for (const TextBox *t : printtest::fieldsNamed(p, QLatin1String("line.") + QLatin1String(name)))
                if (std::abs(t->box.top() - top) < 0.01)
                    return t;
            // Returns a typed null so the lambda has a single return type, and callers can ASSERT
            // on a missing cell before dereferencing it.
            return static_cast<const TextBox *>(nullptr);
        };
        const TextBox *ukeoi = cell("UKEOI", 13);
        ASSERT_NE(ukeoi, nullptr);
        // The wage-based amount sits in parentheses above the total and the lower figure ends with
        // a space, so the two figures are top-aligned in one box.
        EXPECT_EQ(ukeoi->text, QStringLiteral("(1,234,567)\n5,000,000 "));
        EXPECT_EQ(ukeoi->style.size, twoSize);
        EXPECT_TRUE(ukeoi->style.align & Qt::AlignTop);
        EXPECT_EQ(cell("CHINGIN", 13)->text, QStringLiteral("1,150")) << "only the industry-31 line of 2018 pairs its wages";
        EXPECT_EQ(cell("CHINGIN", 13)->style.size, 10);
        EXPECT_TRUE(cell("CHINGIN", 13)->style.align & Qt::AlignBottom);

        EXPECT_EQ(cell("UKEOI", 1)->text, QStringLiteral("(2,000,000)\n0 "));
        EXPECT_EQ(cell("CHINGIN", 1)->text, QStringLiteral("(1,240)\n360 "));
        // The upper half stays empty because BasicSoukatsu holds no row for this period, so there
        // is no table ratio to show above 18.
        EXPECT_EQ(cell("ROUMUHIRITSU", 1)->text, QStringLiteral("\n18")) << "no works at the table's ratio were accumulated";
        // The table's rate, ROURITSU2, goes on top and the line's own rate below. Merit rates are
        // printed with three decimals.
        EXPECT_EQ(cell("ROURITSU", 1)->text, QStringLiteral("62\n64"));
        EXPECT_EQ(cell("MERITRITSU", 1)->text, QStringLiteral("55.800\n57.600"));
        EXPECT_EQ(cell("ROURITSU", 1)->style.size, twoSize);
    }
}

// The industry-31 line of period 2018 holds up to two kinds of wages: the works at the table's
// ratio and rate (CHINGIN2 at ROURITSU2) and the recomputed ones (CHINGIN at the corrected
// rate). Each kind with wages is printed with its own ratio and rate, with or without
// wage-based works; a kind without wages prints no figure, ratio or rate.
TEST(SoukatsuForm, Industry31Of2018ShowsEachKindBesideItsRates)
{
    struct Case {
        const char *name;
        double chingin;   // corrected kind, thousands
        double chingin2;  // table's kind, thousands
        double jicchin;
        const char *ukeoi;
        const char *ratio;
        const char *wages;
        const char *rate;
        const char *merit;
    };
    // Each case fixes which kinds have wages and whether wage-based works exist. For example, Both
    // prints the table's kind (1,900 at ratio 19 and rate 62) above the corrected kind (1,800 at
    // 18 and 64), while None falls back to the line's own 18, 64 and 57.660 with an empty wage
    // cell.
    const Case cases[] = {
        {"TableOnly", 0, 1900, 0, "10,000,000", "19", "1,900", "62", "55.860"},
        {"TableOnlyWithWageBased", 0, 3134, 5000000, "(5,000,000)\n10,000,000 ", "19", "3,134", "62", "55.860"},
        {"CorrectedOnly", 1800, 0, 0, "10,000,000", "18", "1,800", "64", "57.660"},
        {"CorrectedOnlyWithWageBased", 1800, 0, 5000000, "(5,000,000)\n10,000,000 ", "18", "1,800", "64", "57.660"},
        {"Both", 1800, 1900, 0, "10,000,000", "19\n18", "(1,900)\n1,800 ", "62\n64", "55.860\n57.660"},
        {"BothWithWageBased", 1800, 3134, 5000000, "(5,000,000)\n10,000,000 ", "19\n18", "(3,134)\n1,800 ", "62\n64",
         "55.860\n57.660"},
        {"None", 0, 0, 0, "10,000,000", "18", "", "64", "57.660"},
    };
    for (const int year : {2022, 2024}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(year) + " " + c.name);
            ReportData data = summaryData(year);
            SoukatsuRow &line = data.FormatedSoukatsu[1];
            line.KAITEI_ID = 2018;
            line.ROUMUHIRITSU = 18;
            line.ROURITSU = 64;
            line.ROURITSU2 = 62;
            line.UKEOI = 10000000;
            line.JICCHIN_UKEOI = c.jicchin;
            line.CHINGIN = c.chingin;
            line.CHINGIN2 = c.chingin2;
            line.MERITRITSU = 57.66;
            // The table's merit rate is set only when the table's kind has wages, which matches
            // the cases that print 55.860.
            line.MERITRITSU2 = c.chingin2 > 0 ? std::optional<double>(55.86) : std::nullopt;
            // The accumulated row of the period notes the table's ratio, 19.
            SoukatsuRow basic = line;
            basic.ROUMUHIRITSU = 19;
            data.BasicSoukatsu.push_back(basic);
            const PageContent p = summaryPage(data);
            // This is the top of row index 1, one pitch below the first line on either form.
            const double top = (year >= 2024 ? 37.5 : 47.9) + (year >= 2024 ? 5.0 : 6.0);
            auto cell = [&](const char *name) {
                for (const TextBox *t : printtest::fieldsNamed(p, QLatin1String("line.") + QLatin1String(name)))
                    if (std::abs(t->box.top() - top) < 0.01)
                        return t->text;
                return QString();
            };
            EXPECT_EQ(cell("UKEOI"), QString::fromUtf8(c.ukeoi));
            EXPECT_EQ(cell("ROUMUHIRITSU"), QString::fromUtf8(c.ratio));
            EXPECT_EQ(cell("CHINGIN"), QString::fromUtf8(c.wages));
            EXPECT_EQ(cell("ROURITSU"), QString::fromUtf8(c.rate));
            EXPECT_EQ(cell("MERITRITSU"), QString::fromUtf8(c.merit));
            // The total adds both kinds, e.g. 1,800 + 1,900 = 3,700 in the Both case, and is
            // formatted the same way as any amount.
            EXPECT_EQ(fieldText(p, QStringLiteral("TotalChingin")), PrintFormat::Amount(c.chingin + c.chingin2));
        }
    }
}

// Wages of the second kind that reach another line (the older periods' line of a later year)
// are printed there too, so that the line's figures still add up to the 合計 line.
TEST(SoukatsuForm, SecondWagesOnAnyLineArePrinted)
{
    for (const int year : {2022, 2024}) {
        SCOPED_TRACE(year);
        ReportData data = summaryData(year);
        // The last row is the older-periods line appended by summaryData.
        SoukatsuRow &older = data.FormatedSoukatsu.back();
        older.CHINGIN = 500;
        older.CHINGIN2 = 300;
        SoukatsuRow &other = data.FormatedSoukatsu[13];
        other.CHINGIN = 0;
        other.CHINGIN2 = 700;
        const PageContent p = summaryPage(data);
        const int lines = int(data.FormatedSoukatsu.size());
        const double pitch = year >= 2024 ? 5.0 : 6.0;
        const double top = year >= 2024 ? 37.5 : 47.9;
        auto cell = [&](const char *name, int line) {
            for (const TextBox *t : printtest::fieldsNamed(p, QLatin1String("line.") + QLatin1String(name)))
                if (std::abs(t->box.top() - (top + line * pitch)) < 0.01)
                    return t->text;
            return QString();
        };
        EXPECT_EQ(cell("CHINGIN", lines - 1), QStringLiteral("(300)\n500 "));
        EXPECT_EQ(cell("CHINGIN", 13), QStringLiteral("700"));
        EXPECT_EQ(cell("ROURITSU", 13), QStringLiteral("9.5")) << "the line's own rate";
        // 500 + 300 on the older line plus 700 on row 13 gives 1,500; the other lines' wages keep
        // their defaults.
        EXPECT_EQ(fieldText(p, QStringLiteral("TotalChingin")), QStringLiteral("1,500"));
    }
}

TEST(SoukatsuForm, TotalsContributionHeaderAndDates)
{
    // In 2024 rows 16 and 17 are the fifth industry's periods 2015 and 2018.
    ReportData data = summaryData(2024);
    data.FormatedSoukatsu[16].UKEOI = 45200000;
    data.FormatedSoukatsu[16].CHINGIN = 10396;
    data.FormatedSoukatsu[16].SUM_HOKENRYOU = 89509;
    data.FormatedSoukatsu[17].UKEOI = 39190000;
    data.FormatedSoukatsu[17].CHINGIN = 9013;
    data.FormatedSoukatsu[17].SUM_HOKENRYOU = 77601;
    data.FormatedSoukatsu.back().CHINGIN = 500;
    // This is the only line given a merit rate, so exactly one MERITRITSU box is expected.
    data.FormatedSoukatsu[17].MERITRITSU = 8.61;
    // Today is pinned to the last day of 平成 so that the undated header shows that era. It is
    // cleared right after the build so later tests see the real clock.
    calendar::setTodayForTesting(QDate(2019, 4, 30));
    const PageContent p = summaryPage(data, {}, 12);
    calendar::setTodayForTesting({});

    // The totals are the sums of the rows set above: 45,200,000 + 39,190,000, then 10,396 + 9,013
    // + 500, then 89,509 + 77,601.
    EXPECT_EQ(fieldText(p, QStringLiteral("TotalUkeoi")), QStringLiteral("84,390,000"));
    EXPECT_EQ(fieldText(p, QStringLiteral("TotalChingin")), QStringLiteral("19,909"));
    EXPECT_EQ(fieldText(p, QStringLiteral("TotalHokenryou")), QStringLiteral("167,110"));
    EXPECT_EQ(fieldText(p, QStringLiteral("print_latest_chingin_total")), QStringLiteral("12,345"));
    EXPECT_EQ(fieldText(p, QStringLiteral("print_ippan_kyoshutsukinritsu")), QStringLiteral("0.02"));
    EXPECT_EQ(fieldText(p, QStringLiteral("print_ippan_kyoshutsukingaku")), QStringLiteral("246"));
    EXPECT_EQ(fieldText(p, QStringLiteral("print_page_count")), QStringLiteral("12"));
    EXPECT_EQ(printtest::fieldsNamed(p, QStringLiteral("line.MERITRITSU")).size(), 1u);
    EXPECT_EQ(fieldText(p, QStringLiteral("line.MERITRITSU")), QStringLiteral("8.610"));
    EXPECT_EQ(field(p, QStringLiteral("CopyName")), nullptr) << "no mark unless three copies";

    // No application date: the era name of today alone.
    EXPECT_EQ(fieldText(p, QStringLiteral("DateEra")), QStringLiteral("平成"));
    EXPECT_EQ(field(p, QStringLiteral("DateYear")), nullptr);
    EXPECT_EQ(field(p, QStringLiteral("DateDay")), nullptr);

    ReportPrintVariables vars;
    // 2025-06-09 falls in 令和 7, which is what DateYear should show.
    vars.print_date = calendar::toDateValue(QDate(2025, 6, 9));
    vars.IsPrintDate = true;
    vars.print_copyName = true;
    const PageContent dated = summaryPage(data, vars);
    EXPECT_EQ(fieldText(dated, QStringLiteral("DateEra")), QStringLiteral("令和"));
    EXPECT_EQ(fieldText(dated, QStringLiteral("DateYear")), QStringLiteral("7"));
    EXPECT_EQ(fieldText(dated, QStringLiteral("DateMonth")), QStringLiteral("6"));
    EXPECT_EQ(fieldText(dated, QStringLiteral("DateDay")), QStringLiteral("9"));
    EXPECT_EQ(fieldText(dated, QStringLiteral("CopyName")), QStringLiteral("副"));
}

TEST(SoukatsuForm, MoreLinesThanTheFormHoldsIsRefused)
{
    ReportData data = summaryData(2023);
    // Duplicating a row gives 29 lines on the older form. The other tests build 28 lines for 2023
    // without error, so the constructor must refuse the 29th.
    data.FormatedSoukatsu.push_back(data.FormatedSoukatsu.back());
    EXPECT_THROW(SoukatsuForm(data, 1, {}, {}), FormTemplateError);
}

} // namespace
