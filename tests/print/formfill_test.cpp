// The forms filled to the brim: every text at the longest its column holds, amounts at their
// largest. Nothing may leave its box or run into a printed text or rule.

#include "calendar/datevalue.h"
#include "print/houkokuform.h"
#include "print/soukatsuform.h"

#include "layoutcheck.h"
#include "printtestutil.h"

#include <QBuffer>
#include <QDate>
#include <QPdfWriter>

namespace {

// A text of `bytes` Shift-JIS bytes of wide characters (the widest a column can hold).
QString wide(int bytes)
{
    // Half as many characters as bytes, each taking two bytes, so odd counts round down: wide(40)
    // is 20 characters and wide(45) is 22.
    return QString(bytes / 2, QChar(0x9AD9));  // 髙
}

// One character per byte: narrow(16) is sixteen '8's.
QString narrow(int bytes)
{
    return QString(bytes, QLatin1Char('8'));
}

// Every company field at the byte length its column holds. The address, wide(120), is 60
// characters.
ReportParticulars fullParticulars()
{
    ReportParticulars p;
    p.COMP_NAME = wide(40);
    p.COMP_ADDRESS = wide(120);
    p.COMP_ZIP = narrow(16);
    p.COMP_TEL = narrow(30);
    p.DAIHYOU_NAME = wide(20);
    p.DAIHYOU_TITLE = wide(40);
    p.ROU_KIKANNUM = QStringLiteral("13101512345");
    p.ROU_EDANUM = QStringLiteral("000");
    return p;
}

// The print date has a two-digit month and day and is printed. The memo, user and phone fields are
// at full length, and print_copyName is set.
ReportPrintVariables fullVariables()
{
    ReportPrintVariables v;
    v.print_date = calendar::toDateValue(QDate(2088, 12, 28));
    v.IsPrintDate = true;
    v.print_user_memo = ReportPrintVariables::UserMemo(v.print_date, wide(40));
    v.print_user = wide(20);
    v.print_user_tel = narrow(30);
    v.print_chiiki = QStringLiteral("和歌山");
    v.print_copyName = true;
    return v;
}

class FilledForm : public ::testing::Test
{
protected:
    // A PDF writer on an in-memory buffer at 1200 dpi gives layoutcheck::faults a paint device to
    // measure text against, with no file written.
    FilledForm()
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(1200);
    }

    // clearanceFaults gives one list of words per page. Any page with words fails, reporting the
    // page counted from one and the words one per line.
    void checkClearance(std::shared_ptr<const PrintForm> form, const char *what)
    {
        const std::vector<QStringList> pages = layoutcheck::clearanceFaults(form, QStringLiteral("事業主控"));
        for (std::size_t page = 0; page < pages.size(); ++page)
            EXPECT_TRUE(pages[page].isEmpty()) << what << " page " << page + 1 << ": " << pages[page].size() << " words\n"
                                               << pages[page].join(QLatin1Char('\n')).toStdString();
    }

    // Builds each page for the 事業主控 copy and has layoutcheck compare its content with that page's
    // template, measured on the PDF writer.
    void check(const PrintForm &form, const char *what)
    {
        for (int page = 0; page < form.pageCount(); ++page) {
            PageContent content;
            form.buildPage(page, QStringLiteral("事業主控"), content);
            const QStringList faults = layoutcheck::faults(form.pageTemplate(page), content, &m_writer);
            EXPECT_TRUE(faults.isEmpty()) << what << " page " << page + 1 << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
        }
    }

private:
    QBuffer m_buffer;
    // Declared after m_buffer, so the buffer is already constructed when the writer is built on
    // it.
    QPdfWriter m_writer{&m_buffer};
};

// Subtotal rows get eleven-digit amounts. Every other row gets full-length texts, two-digit months
// and days, and 2147483647, the largest 32-bit signed integer, in each amount.
TEST_F(FilledForm, ReportSheets)
{
    std::vector<HoukokuRow> rows = printtest::rowsFrom("WWWWWWW1 WWS");
    for (HoukokuRow &r : rows) {
        if (r.isShoukei()) {
            r.UKEOI_GAKU = r.UKEOI = r.UKEOI2 = 99999999999.0;
            r.UKEOI_INC = r.UKEOI_DEC = 99999999999;
            r.CHINGIN = r.CHINGIN2 = 99999999999.0;
            continue;
        }
        r.KOUJI_NAME = wide(100);
        r.KOUJI_ADDRESS = wide(120);
        r.BEGIN = calendar::toDateValue(QDate(2030, 12, 28));
        r.END = calendar::toDateValue(QDate(2031, 11, 30));
        r.UKEOI_GAKU = r.UKEOI = r.CHINGIN = 2147483647.0;
        r.UKEOI_INC = r.UKEOI_DEC = 2147483647;
        r.ROUMURITSU = 0;
    }
    // A few rows are varied: row 1 gets a nonzero labour rate, row 2 an 84-byte name, and row 3 a
    // 45-byte name, so an odd byte length is laid out too.
    rows[1].ROUMURITSU = 23.5;
    rows[2].KOUJI_NAME = wide(84);
    rows[3].KOUJI_NAME = wide(44) + narrow(1);
    check(HoukokuForm(rows, fullParticulars(), fullVariables()), "report");
    checkClearance(std::make_shared<HoukokuForm>(rows, fullParticulars(), fullVariables()), "report");
}

// Every line at its widest; with twoFigures each figure cell holds two figures, else one.
ReportData fullSummary(int year, bool twoFigures)
{
    ReportData data;
    data.FiscalYear = year;
    // From fiscal 2024 the table has 37 lines; before that it has 28.
    const int lines = year >= 2024 ? 37 : 28;
    for (int i = 0; i < lines; ++i) {
        SoukatsuRow r;
        r.INDUST_ID = 1;
        r.INDUST_CODE = i == 1 ? 31 : 35;
        r.KAITEI_ID = 2018;
        r.KAISHI_JIKI = QStringLiteral("平成31年12月31日\n以前のもの");
        r.UKEOI = 99999999999.0;
        r.JICCHIN_UKEOI = twoFigures ? 99999999999.0 : 0;
        r.ROUMUHIRITSU = 18.5;
        r.CHINGIN = 99999999.0;
        r.CHINGIN2 = twoFigures ? 99999999.0 : 0;
        r.ROURITSU = 62.5;
        r.ROURITSU2 = 64.5;
        r.MERITRITSU = r.MERITRITSU2 = 888.888;
        r.SUM_HOKENRYOU = 9999999999.0;
        data.FormatedSoukatsu.push_back(r);
    }
    // Row 1, the only one with industry code 31, is copied as the basic line, with its rate
    // changed to 19.5 so that it differs from the formatted line.
    SoukatsuRow basic = data.FormatedSoukatsu[1];
    basic.ROUMUHIRITSU = 19.5;
    data.BasicSoukatsu.push_back(basic);
    data.Ippan = {99999999999.0, 0.02, 9999999999};
    return data;
}

// All four combinations of year and figure count are checked for words touching rules, and
// SCOPED_TRACE names the failing combination.
TEST_F(FilledForm, SummaryTablesKeepEveryWordClearOfTheRules)
{
    for (const int year : {2023, 2024}) {
        for (const bool two : {true, false}) {
            SCOPED_TRACE(std::to_string(year) + (two ? " two figures" : " one figure"));
            checkClearance(std::make_shared<SoukatsuForm>(fullSummary(year, two), 9999, fullParticulars(), fullVariables()),
                           year >= 2024 ? "summary 2024" : "summary 2023");
        }
    }
}

// Runs the template check on both yearly layouts with both figures of every line filled. Unlike
// fullSummary, it leaves INDUST_ID and BasicSoukatsu unset.
TEST_F(FilledForm, SummaryTables)
{
    for (const int year : {2023, 2024}) {
        ReportData data;
        data.FiscalYear = year;
        const int lines = year >= 2024 ? 37 : 28;
        for (int i = 0; i < lines; ++i) {
            SoukatsuRow r;
            r.INDUST_CODE = i == 1 ? 31 : 35;
            r.KAITEI_ID = 2018;
            r.KAISHI_JIKI = QStringLiteral("平成31年12月31日\n以前のもの");
            r.UKEOI = 99999999999.0;
            r.JICCHIN_UKEOI = 99999999999.0;
            r.ROUMUHIRITSU = 18.5;
            r.CHINGIN = r.CHINGIN2 = 99999999.0;
            r.ROURITSU = 62.5;
            r.ROURITSU2 = 64.5;
            r.MERITRITSU = r.MERITRITSU2 = 888.888;
            r.SUM_HOKENRYOU = 9999999999.0;
            data.FormatedSoukatsu.push_back(r);
        }
        data.Ippan = {99999999999.0, 0.02, 9999999999};
        check(SoukatsuForm(data, 9999, fullParticulars(), fullVariables()), year >= 2024 ? "summary 2024" : "summary 2023");
    }
}

} // namespace
