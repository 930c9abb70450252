// The forms filled to the brim: every text at the longest its column holds, amounts at their
// largest. Nothing may leave its box or run into a printed text or rule.

#include "calendar/datevalue.h"
#include "print/houkokuform.h"
#include "print/pdfoutput.h"
#include "print/printdocument.h"
#include "print/soukatsuform.h"

#include "layoutcheck.h"
#include "printtestutil.h"

#include <QBuffer>
#include <QDate>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

// A text of `bytes` Shift-JIS bytes of wide characters (the widest a column can hold).
QString wide(int bytes)
{
    return QString(bytes / 2, QChar(0x9AD9));  // 髙
}

QString narrow(int bytes)
{
    return QString(bytes, QLatin1Char('8'));
}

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
    FilledForm()
    {
        m_buffer.open(QIODevice::WriteOnly);
        m_writer.setResolution(1200);
    }

    // Every word of the printed page, as a PDF reader finds it, at least Clearance inside the
    // rules around it: none touches or nearly touches a rule or frame of its form.
    static constexpr double Clearance = 0.3;  // millimetres

    void checkClearance(std::shared_ptr<const PrintForm> form, const char *what)
    {
        PrintDocument document;
        document.append(form);
        PrintDocument::CopyNames names;
        names[1] = QStringLiteral("事業主控");
        document.setCopyNames(names);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("filled.pdf"));
        PdfOutput::Write(document, path, QString::fromUtf8(what));
        const printtest::PdfText text = printtest::readPdf(path);
        ASSERT_EQ(int(text.pages.size()), form->pageCount());
        for (int page = 0; page < form->pageCount(); ++page) {
            std::vector<RuleLine> rules = form->pageTemplate(page).rules();
            PageContent content;
            form->buildPage(page, names[1], content);
            for (const TextBox &t : content.texts) {
                if (!t.style.frame)
                    continue;
                const QRectF b = t.box;
                rules.push_back({b.topLeft(), b.topRight()});
                rules.push_back({b.bottomLeft(), b.bottomRight()});
                rules.push_back({b.topLeft(), b.bottomLeft()});
                rules.push_back({b.topRight(), b.bottomRight()});
            }
            QStringList faults;
            for (const printtest::PdfWord &w : text.onPage(page)) {
                for (const RuleLine &r : rules) {
                    const double reach = Clearance;
                    const QRectF near = w.mm.adjusted(-reach, -reach, reach, reach);
                    const QRectF line = QRectF(r.from, r.to).normalized();
                    const bool crosses = line.height() < 0.01
                                             ? line.top() > near.top() && line.top() < near.bottom() && line.left() < w.mm.right()
                                                   && line.right() > w.mm.left()
                                             : line.left() > near.left() && line.left() < near.right() && line.top() < w.mm.bottom()
                                                   && line.bottom() > w.mm.top();
                    if (crosses)
                        faults << QStringLiteral("\"%1\" %2,%3-%4,%5 within %6 mm of the rule %7,%8-%9,%10")
                                      .arg(w.text)
                                      .arg(w.mm.left(), 0, 'f', 2).arg(w.mm.top(), 0, 'f', 2)
                                      .arg(w.mm.right(), 0, 'f', 2).arg(w.mm.bottom(), 0, 'f', 2)
                                      .arg(Clearance)
                                      .arg(r.from.x()).arg(r.from.y()).arg(r.to.x()).arg(r.to.y());
                }
            }
            EXPECT_TRUE(faults.isEmpty()) << what << " page " << page + 1 << ": " << faults.size() << " words\n"
                                          << faults.join(QLatin1Char('\n')).toStdString();
        }
    }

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
    QPdfWriter m_writer{&m_buffer};
};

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
    rows[1].ROUMURITSU = 23.5;
    rows[2].KOUJI_NAME = wide(84);
    rows[3].KOUJI_NAME = wide(44) + narrow(1);
    check(HoukokuForm(rows, fullParticulars(), fullVariables()), "report");
}

// Every line at its widest; with twoFigures each figure cell holds two figures, else one.
ReportData fullSummary(int year, bool twoFigures)
{
    ReportData data;
    data.FiscalYear = year;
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
    SoukatsuRow basic = data.FormatedSoukatsu[1];
    basic.ROUMUHIRITSU = 19.5;
    data.BasicSoukatsu.push_back(basic);
    data.Ippan = {99999999999.0, 0.02, 9999999999};
    return data;
}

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
