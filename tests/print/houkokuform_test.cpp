// What the report sheets print from the rows: the 計 line's rules, the ratio text, the font
// sizes by length, the header and the first sheet's footer.

#include "print/houkokuform.h"
#include "calendar/datevalue.h"

#include "printtestutil.h"

#include <QDate>

namespace {

using printtest::field;
using printtest::fieldText;

// Builds a subtotal row, marked by KOUJI_ID = ShoukeiId. Its name holds a CRLF pair. The optional
// type-one pair (UKEOI2, CHINGIN2) defaults to zero.
HoukokuRow subtotal(double gaku, qint64 inc, qint64 dec, double ukeoi, double chingin, int calcType = 0, double ukeoi2 = 0,
                    double chingin2 = 0)
{
    HoukokuRow r;
    r.KOUJI_ID = HoukokuRow::ShoukeiId;
    r.KOUJI_NAME = QStringLiteral("業種番号：35\r\n（令和6年4月1日以降のもの）");
    r.UKEOI_GAKU = gaku;
    r.UKEOI_INC = inc;
    r.UKEOI_DEC = dec;
    r.UKEOI = ukeoi;
    r.UKEOI2 = ukeoi2;
    r.CHINGIN = chingin;
    r.CHINGIN2 = chingin2;
    r.CALC_TYPE = calcType;
    return r;
}

// Builds the whole form from the rows and fills only the page at `index`, stamped with `copyName`.
PageContent page(const std::vector<HoukokuRow> &rows, int index, ReportParticulars particulars = {},
                 ReportPrintVariables variables = {}, const QString &copyName = {})
{
    const HoukokuForm form(rows, particulars, variables);
    PageContent out;
    form.buildPage(index, copyName, out);
    return out;
}

// One 計-line case: which sheet it ends, the subtotal row, the seven expected texts, and the
// expected sizes of the contract field and the contract-amount fields.
struct KeiCase
{
    const char *name;
    bool firstSheet;
    HoukokuRow row;
    // Texts of Page_ukeoigaku, Page_inc, Page_dec, Page_ukeoi, Page_ukeoi2, Page_Chingin,
    // Page_Chingin2 ("" = not printed) and the size of 請負代金の額 and 請負金額.
    const char *texts[7];
    double gakuSize;
    double ukeoiSize;
};

class KeiLine : public ::testing::TestWithParam<KeiCase>
{
};

TEST_P(KeiLine, ShowsWhatTheRulesSay)
{
    const KeiCase &c = GetParam();
    // The case's subtotal ends the first group (first sheet) or the second (a continuation sheet).
    std::vector<HoukokuRow> rows = printtest::rowsFrom(c.firstSheet ? "W" : "WS W");
    rows.push_back(c.row);
    const PageContent p = page(rows, c.firstSheet ? 0 : 1);
    const char *names[] = {"Page_ukeoigaku", "Page_inc", "Page_dec", "Page_ukeoi", "Page_ukeoi2", "Page_Chingin", "Page_Chingin2"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(fieldText(p, QLatin1String(names[i])), QString::fromUtf8(c.texts[i])) << names[i];
    // The contract field may be absent, as an empty text expects, so its size is checked only when
    // it exists.
    if (const TextBox *gaku = field(p, QStringLiteral("Page_ukeoigaku"))) {
        EXPECT_EQ(gaku->style.size, c.gakuSize);
    }
    // Page_ukeoi is always printed in these cases. Its size must also hold for Page_ukeoi2
    // whenever that field appears.
    EXPECT_EQ(field(p, QStringLiteral("Page_ukeoi"))->style.size, c.ukeoiSize);
    if (const TextBox *upper = field(p, QStringLiteral("Page_ukeoi2"))) {
        EXPECT_EQ(upper->style.size, c.ukeoiSize);
    }
    // The 計 line's title is the subtotal row's own name, CRLF included.
    EXPECT_EQ(fieldText(p, QStringLiteral("ShoukeiTitle")), c.row.KOUJI_NAME.value());
}

// Case by case: zeros leave the contract, increase and decrease blank on the first sheet but still
// show 0 for the amount and the wage. A continuation sheet prints the contract 0 as well.
// CALC_TYPE 1 adds UKEOI2 and CHINGIN2 as the upper pair. Ten digits (9,999,999,999) keep size 11,
// while eleven digits drop the contract field to 10. A long UKEOI2 shrinks both contract-amount
// fields to 10 and leaves the contract field at 11.
const KeiCase keiCases[] = {
    {"Figures", true, subtotal(5000000, 120000, 30000, 5090000, 1170700),
     {"5,000,000", "120,000", "30,000", "5,090,000", "", "1,170,700", ""}, 11, 11},
    {"ZerosBlankOnTheFirstSheet", true, subtotal(0, 0, 0, 0, 0), {"", "", "", "0", "", "0", ""}, 11, 11},
    {"ContractZeroShownOnContinuationSheets", false, subtotal(0, 0, 0, 0, 0), {"0", "", "", "0", "", "0", ""}, 11, 11},
    {"TypeOneShowsTheUnadjustedPairAbove", true, subtotal(8000000, 0, 0, 8000000, 1840000, 1, 8100000, 1863000),
     {"8,000,000", "", "", "8,000,000", "8,100,000", "1,840,000", "1,863,000"}, 11, 11},
    {"TenDigitsKeepTheSize", true, subtotal(9999999999.0, 0, 0, 9999999999.0, 0),
     {"9,999,999,999", "", "", "9,999,999,999", "", "0", ""}, 11, 11},
    {"ElevenDigitsGoDownASize", true, subtotal(10000000000.0, 0, 0, 5, 0), {"10,000,000,000", "", "", "5", "", "0", ""}, 10, 11},
    {"EitherContractFigureLongMakesBothSmaller", true, subtotal(5, 0, 0, 5, 0, 1, 10000000000.0, 0),
     {"5", "", "", "5", "10,000,000,000", "0", "0"}, 11, 10},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeiLine, ::testing::ValuesIn(keiCases),
                         [](const ::testing::TestParamInfo<KeiCase> &p) { return std::string(p.param.name); });

TEST(HoukokuForm, SheetWithoutSubtotalHasAnEmptyKeiLine)
{
    // Seven works put five on sheet 0 and the subtotal on sheet 1. Sheet 0 therefore has no 計
    // fields but still has five line fields.
    const PageContent p = page(printtest::rowsFrom("WWWWWWWS"), 0);
    for (const char *name : {"ShoukeiTitle", "Page_ukeoigaku", "Page_ukeoi", "Page_Chingin"})
        EXPECT_EQ(field(p, QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(printtest::fieldsNamed(p, QStringLiteral("line.KOUJI_NAME")).size(), 5u);
}

TEST(HoukokuForm, NoWorksRowShowsOnlyItsKeiLine)
{
    // A subtotal with no works before it.
    HoukokuRow none;
    none.KOUJI_ID = HoukokuRow::ShoukeiId;
    none.KOUJI_NAME = QStringLiteral("元請実績なし");
    const HoukokuForm form({none}, {}, {});
    ASSERT_EQ(form.pageCount(), 1);
    PageContent p;
    form.buildPage(0, {}, p);
    EXPECT_TRUE(printtest::fieldsNamed(p, QStringLiteral("line.KOUJI_NAME")).empty());
    EXPECT_EQ(fieldText(p, QStringLiteral("ShoukeiTitle")), QStringLiteral("元請実績なし"));
    // On this sole 計 line, the amount and the wage print 0 while the contract field stays blank.
    EXPECT_EQ(fieldText(p, QStringLiteral("Page_ukeoi")), QStringLiteral("0"));
    EXPECT_EQ(fieldText(p, QStringLiteral("Page_Chingin")), QStringLiteral("0"));
    EXPECT_EQ(fieldText(p, QStringLiteral("Page_ukeoigaku")), QString());
}

TEST(HoukokuForm, LineFieldsRatioAndDates)
{
    // Rows 0 and 1 are works, row 2 is a combined row and row 3 closes the group.
    std::vector<HoukokuRow> rows = printtest::rowsFrom("WWMS");
    rows[0].ROUMURITSU = 23;
    rows[0].BEGIN = calendar::toDateValue(QDate(2019, 4, 30));
    rows[0].END = calendar::toDateValue(QDate(2019, 5, 1));
    rows[0].UKEOI_GAKU = 12345678;
    rows[0].UKEOI_INC = 0;
    rows[1].ROUMURITSU = 0;
    rows[1].UKEOI = 0;
    rows[2].ROUMURITSU = 17.5;
    const PageContent p = page(rows, 0);
    const auto ratios = printtest::fieldsNamed(p, QStringLiteral("line.ROUMURITSU"));
    // Three lines are printed, but the combined row 2 gets no ratio field. The two ratios are
    // therefore rows 0 and 1.
    ASSERT_EQ(ratios.size(), 2u) << "a combined row prints no ratio";
    EXPECT_EQ(ratios[0]->text, QStringLiteral("23"));
    EXPECT_EQ(ratios[0]->style.size, 10);
    // A ratio of 0 prints the two-line wage text in 7 point, not the number in 10 point.
    EXPECT_EQ(ratios[1]->text, QStringLiteral("賃金で\n算定"));
    EXPECT_EQ(ratios[1]->style.size, 7);

    // The start and end dates lie on either side of an era change. The start's era year is 31 and
    // the end's restarts at 1.
    EXPECT_EQ(fieldText(p, QStringLiteral("line.BEGIN_E")), QStringLiteral("31"));
    EXPECT_EQ(fieldText(p, QStringLiteral("line.END_E")), QStringLiteral("1"));
    EXPECT_EQ(fieldText(p, QStringLiteral("line.END_M")), QStringLiteral("5"));
    EXPECT_EQ(printtest::fieldsNamed(p, QStringLiteral("line.BEGIN_D")).size(), 1u) << "rows without dates print none";
    EXPECT_EQ(fieldText(p, QStringLiteral("line.UKEOI_GAKU")), QStringLiteral("12,345,678"));
    EXPECT_EQ(field(p, QStringLiteral("line.UKEOI_INC")), nullptr) << "zero amounts print blank";
    // Row 1's zero UKEOI prints blank, leaving the fields of rows 0 and 2.
    EXPECT_EQ(printtest::fieldsNamed(p, QStringLiteral("line.UKEOI")).size(), 2u);

    // Each line's boxes move down by the line pitch.
    const auto names = printtest::fieldsNamed(p, QStringLiteral("line.KOUJI_NAME"));
    ASSERT_EQ(names.size(), 3u);
    // The first line sits at the form's lines top of 62.2 mm, and the third at 62.2 + 2 × 12.6 =
    // 87.4 mm.
    EXPECT_NEAR(names[0]->box.top(), 62.2, 1e-9);
    EXPECT_NEAR(names[2]->box.top(), 62.2 + 2 * 12.6, 1e-9);
}

struct SizeCase
{
    const char *name;
    int bytes;
    double nameSize;
    double addressSize;
};

class SizeByLength : public ::testing::TestWithParam<SizeCase>
{
};

// A text of so many Shift-JIS bytes: full-width characters, one half-width at the end when odd.
QString textOfBytes(int bytes)
{
    return QString(bytes / 2, QChar(0x5C71)) + (bytes % 2 ? QStringLiteral("ｱ") : QString());
}

TEST_P(SizeByLength, NameAndAddress)
{
    const QString text = textOfBytes(GetParam().bytes);
    // Both size functions take the same text, so one byte count checks the name and address
    // thresholds together.
    EXPECT_EQ(HoukokuForm::NameSize(text), GetParam().nameSize);
    EXPECT_EQ(HoukokuForm::AddressSize(text), GetParam().addressSize);
}

// The cases sit on either side of each step. Name: 11 point up to 44 bytes, 9 from 45 to 84, and 7
// from 85. Address: 9 up to 54, 8 to 60, 7 to 72, 6 to 112, and 5 from 113.
const SizeCase sizeCases[] = {
    {"Bytes44", 44, 11, 9}, {"Bytes45", 45, 9, 9},   {"Bytes54", 54, 9, 9},   {"Bytes55", 55, 9, 8},
    {"Bytes60", 60, 9, 8},  {"Bytes61", 61, 9, 7},   {"Bytes72", 72, 9, 7},   {"Bytes73", 73, 9, 6},
    {"Bytes84", 84, 9, 6},  {"Bytes85", 85, 7, 6},   {"Bytes112", 112, 7, 6}, {"Bytes113", 113, 7, 5},
};

INSTANTIATE_TEST_SUITE_P(Cases, SizeByLength, ::testing::ValuesIn(sizeCases),
                         [](const ::testing::TestParamInfo<SizeCase> &p) { return std::string(p.param.name); });

TEST(HoukokuForm, HeaderFooterAndCopyMark)
{
    ReportParticulars who;
    // The 11-digit number is split below as 府県 "13", 所掌 "1" and the remaining eight digits
    // "01512345".
    who.ROU_KIKANNUM = QStringLiteral("13101512345");
    who.ROU_EDANUM = QStringLiteral("000");
    who.COMP_NAME = QStringLiteral("㈱山田工務店");
    who.DAIHYOU_TITLE = QStringLiteral("代表取締役");
    who.DAIHYOU_NAME = QStringLiteral("山田　太郎");
    ReportPrintVariables vars;
    vars.print_date = calendar::toDateValue(QDate(2025, 6, 9));
    vars.IsPrintDate = true;
    vars.print_chiiki = QStringLiteral("神奈川");
    vars.print_copyName = true;
    // Seven works give two sheets, so TotalPages is "2".
    const std::vector<HoukokuRow> rows = printtest::rowsFrom("WWWWWWWS");

    const PageContent first = page(rows, 0, who, vars, QStringLiteral("事業主控"));
    EXPECT_EQ(fieldText(first, QStringLiteral("ROU_FUKEN")), QStringLiteral("13"));
    EXPECT_EQ(fieldText(first, QStringLiteral("ROU_SHOSHOU")), QStringLiteral("1"));
    EXPECT_EQ(fieldText(first, QStringLiteral("ROU_KIKAN")), QStringLiteral("01512345"));
    EXPECT_EQ(fieldText(first, QStringLiteral("ROU_EDANUM")), QStringLiteral("000"));
    EXPECT_EQ(fieldText(first, QStringLiteral("TotalPages")), QStringLiteral("2"));
    EXPECT_EQ(fieldText(first, QStringLiteral("Page")), QStringLiteral("1"));
    EXPECT_EQ(fieldText(first, QStringLiteral("CopyName")), QStringLiteral("事業主控"));
    // The copy mark is printed framed.
    EXPECT_TRUE(field(first, QStringLiteral("CopyName"))->style.frame);
    // The era name and its year are joined by one space.
    EXPECT_EQ(fieldText(first, QStringLiteral("print_date_era")), QStringLiteral("令和 7"));
    EXPECT_EQ(fieldText(first, QStringLiteral("print_date_month")), QStringLiteral("6"));
    EXPECT_EQ(fieldText(first, QStringLiteral("print_date_day")), QStringLiteral("9"));
    EXPECT_EQ(fieldText(first, QStringLiteral("print_chiiki")), QStringLiteral("神奈川"));
    // The representative's title and name are joined by three spaces.
    EXPECT_EQ(fieldText(first, QStringLiteral("DAIHYOU")), QStringLiteral("代表取締役   山田　太郎"));

    const PageContent second = page(rows, 1, who, vars, QStringLiteral("事業主控"));
    EXPECT_EQ(fieldText(second, QStringLiteral("Page")), QStringLiteral("2"));
    EXPECT_EQ(field(second, QStringLiteral("COMP_NAME")), nullptr) << "the employer block is on the first sheet only";

    // With both flags off, the date and copy-name fields disappear even though a copy name is
    // still passed.
    vars.IsPrintDate = false;
    vars.print_copyName = false;
    const PageContent plain = page(rows, 0, who, vars, QStringLiteral("事業主控"));
    EXPECT_EQ(field(plain, QStringLiteral("print_date_era")), nullptr);
    EXPECT_EQ(field(plain, QStringLiteral("print_date_day")), nullptr);
    EXPECT_EQ(field(plain, QStringLiteral("CopyName")), nullptr);
}

} // namespace
