// The commencement notice as printed: the form file kept clear of itself, the sheets and copies
// prepared from the data, and the PDF of tesorin-cli read back with poppler as a user's search
// or copy would see it, against the coordinates of the official form.

#include "print/kaishiform.h"
#include "print/pagerenderer.h"
#include "print/pdfoutput.h"
#include "print/printformat.h"

#include "clirun.h"
#include "kaishifixture.h"
#include "layoutcheck.h"
#include "printtestutil.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

using kaishitest::begunOn;
using kaishitest::KaishiDb;
using kaishitest::Work;
using printtest::PdfText;
using printtest::PdfWord;

// The position tolerance in millimetres. RowsTop and RowPitch are checked against the form file in
// EmptyFormKeepsItsTextsInsideAndApart.
constexpr double Tolerance = 0.5;  // millimetres
constexpr double RowsTop = 64.6;
constexpr double RowPitch = 13.7;

QRectF row(int k)
{
    // A table row runs from x = 27.4 for 250 mm, so its right edge is 277.4, the amount column's
    // right side.
    return QRectF(27.4, RowsTop + k * RowPitch, 250, RowPitch);
}

// The columns of the works table.
QRectF column(int k, double left, double right)
{
    return QRectF(left, row(k).top(), right - left, RowPitch);
}

// The amount column below the 円 at the top of the first line.
QRectF amountBox(int k)
{
    // The top 4 mm of the amount cell are dropped so the printed 円 is not counted as a word.
    return column(k, 253.5, 277.4).adjusted(0, 4, 0, 0);
}

// The 14 digit cells of the number: 府県 2, 所掌 1, 管轄 2, 基幹番号 6, 枝番号 3.
std::vector<QRectF> digitCells()
{
    // Each group is split evenly. For example, 府県 is (88.2 − 77.5) / 2 = 5.35 mm wide per digit.
    // Every cell spans y 37.8 to 48.3, and the five groups give 2 + 1 + 2 + 6 + 3 = 14 cells.
    std::vector<QRectF> cells;
    auto group = [&](double from, double to, int count) {
        const double w = (to - from) / count;
        for (int i = 0; i < count; ++i)
            cells.push_back(QRectF(from + i * w, 37.8, w, 48.3 - 37.8));
    };
    group(77.5, 88.2, 2);
    group(88.2, 95.9, 1);
    group(95.9, 106.5, 2);
    group(106.5, 138.4, 6);
    group(138.4, 154.4, 3);
    return cells;
}

const QRectF kCopyMark(241.6, 17.2, 13.9, 13.5);
const QRectF kSheetBox(236.4, 33.8, 41, 14.5);
const QRectF kDateLine(27.4, 153, 60, 10);
const QRectF kConsultantMemo(137, 189, 63, 15.5);

PdfWord wordIn(const PdfText &pdf, int page, const QRectF &box)
{
    // Exactly one word must lie in the box. An empty PdfWord is returned when none is found, so
    // the callers' comparisons fail instead of reading past an empty list.
    const std::vector<PdfWord> found = pdf.inBox(page, box);
    EXPECT_EQ(found.size(), 1u) << "words in " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    return found.empty() ? PdfWord{} : found.front();
}

class KaishiPdfTest : public ::testing::Test
{
protected:
    // Runs tesorin-cli kaishi for June 2018 of the company's first number into a PDF and reads
    // it back; the database is let go first (the command opens it itself).
    PdfText pdf(const QStringList &more)
    {
        // Pending changes are committed and the connection dropped before the command opens the
        // same database file.
        db.dm().CommitIfActive();
        db.dm().SetConnected(false);
        const QString path = m_dir.filePath(QStringLiteral("kaishi.pdf"));
        // The old PDF is removed so a failed run cannot leave a previous file to be read back.
        QFile::remove(path);
        const testsupport::CliRun run = testsupport::runCli(
            db.dm().DatabaseName(), QStringList{QStringLiteral("kaishi"), QStringLiteral("--rou-id"), QString::number(db.rouId()),
                                                QStringLiteral("--month"), QStringLiteral("2018-06"), QStringLiteral("--pdf"), path}
                                        + more);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return printtest::readPdf(path);
    }
    void addNumbered(const QStringList &numbers)
    {
        // Works begin on days 1, 2, 3 and onward in list order, so their start order is the list
        // order.
        int day = 0;
        for (const QString &n : numbers)
            db.addWork(begunOn(QDate(2018, 6, ++day), n));
    }
    QString path() const { return m_dir.filePath(QStringLiteral("kaishi.pdf")); }

    KaishiDb db;

private:
    QTemporaryDir m_dir;
};

TEST_F(KaishiPdfTest, SevenWorksOnTwoSheetsEveryFigureInItsBox)
{
    for (int i = 1; i <= 7; ++i) {
        Work w = begunOn(QDate(2018, 6, i + 20), QStringLiteral("18-%1").arg(i));
        w.name = QStringLiteral("工事%1号").arg(i);
        w.address = QStringLiteral("世田谷区%1丁目").arg(i);
        w.end = QDate(2019, 3, 31);
        w.hacchusha = QStringLiteral("発注者%1").arg(i);
        // Amounts such as 3,000,003 for i = 3, with the low digits distinct per line.
        w.ukeoi = 1000000 * i + i;
        db.addWork(w);
    }
    const PdfText text = pdf({QStringLiteral("--date"), QStringLiteral("2018-07-02"), QStringLiteral("--office"), QStringLiteral("渋谷")});
    ASSERT_EQ(text.pages.size(), 2u);
    EXPECT_NEAR(text.pages[0].width(), 297, 0.2);
    EXPECT_NEAR(text.pages[0].height(), 210, 0.2);

    // 2 枚のうち 1 枚目, 2 枚目: the count before 枚のうち, the number before 枚目.
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(text.textIn(page, kSheetBox), QStringLiteral("2枚のうち%1枚目").arg(page + 1));
        // The sheet count lies in the box's left part, x 236.4–250.2. The sheet number lies in x
        // 259.1–265.0.
        EXPECT_EQ(wordIn(text, page, QRectF(236.4, 33.8, 13.8, 14.5)).text, QStringLiteral("2"));
        EXPECT_EQ(wordIn(text, page, QRectF(259.1, 33.8, 5.9, 14.5)).text, QString::number(page + 1));
        // The group stands in the middle of its box, clear of the frame on both sides.
        std::vector<PdfWord> group = text.inBox(page, kSheetBox);
        ASSERT_FALSE(group.empty());
        double left = 297;
        double right = 0;
        for (const PdfWord &w : group) {
            left = std::min(left, w.mm.left());
            right = std::max(right, w.mm.right());
        }
        // At least 0.3 mm of room on each side. The room on the left and on the right may differ
        // by at most 2 mm, which keeps the group centred.
        EXPECT_GE(left - kSheetBox.left(), 0.3);
        EXPECT_GE(kSheetBox.right() - right, 0.3);
        EXPECT_NEAR(left - kSheetBox.left(), kSheetBox.right() - right, 2.0) << "room left of the group against room right of it";
        EXPECT_TRUE(text.inBox(page, kCopyMark).empty()) << "one copy carries no mark";
    }

    // 13101512345-006, one digit per cell, in a 16-point face (about 5.6 mm high).
    const std::vector<QRectF> cells = digitCells();
    const QString digits = QStringLiteral("13101512345006");
    for (int page = 0; page < 2; ++page) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const QRectF cell = cells[i];
            const PdfWord w = wordIn(text, page, cell);
            EXPECT_EQ(w.text, digits.mid(int(i), 1)) << "cell " << i;
            EXPECT_TRUE(cell.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(w.mm)) << "cell " << i;
            EXPECT_NEAR(w.mm.center().x(), cell.center().x(), Tolerance) << "cell " << i;
            // 16 points is 16 × 25.4 / 72 ≈ 5.64 mm high.
            EXPECT_NEAR(w.mm.height(), 16 * 25.4 / 72, 0.3) << "cell " << i;
        }
    }

    // Five lines on the first sheet from 64.6 mm, 13.7 mm apart; two on the second.
    for (int k = 0; k < 5; ++k) {
        const int n = k + 1;
        const PdfWord number = wordIn(text, 0, column(k, 27.4, 38.6));
        EXPECT_EQ(number.text, QStringLiteral("18-%1").arg(n));
        // 6.7 mm below the row top is close to the middle of a 13.7 mm row.
        EXPECT_NEAR(number.mm.center().y(), row(k).top() + 6.7, Tolerance) << "line " << k;
        EXPECT_EQ(text.textIn(0, column(k, 38.6, 85.7)), QStringLiteral("工事%1号").arg(n));
        EXPECT_EQ(text.textIn(0, column(k, 85.7, 151.3)), QStringLiteral("世田谷区%1丁目").arg(n));
        EXPECT_EQ(text.textIn(0, column(k, 184.1, 253.5)), QStringLiteral("発注者%1").arg(n));
        const PdfWord amount = wordIn(text, 0, amountBox(k));
        EXPECT_EQ(amount.text, PrintFormat::Amount(1000000.0 * n + n));
        // The amount ends within the last 2 mm before the column's right edge at 277.4.
        EXPECT_LT(amount.mm.right(), 277.4);
        EXPECT_GT(amount.mm.right(), 277.4 - 2);
        // 平成30年6月(20+n)日から, 平成31年3月31日まで: figures before 年, 月 and 日.
        const QRectF upper(151.3, row(k).top(), 32.8, RowPitch / 2);
        const QRectF lower = upper.translated(0, RowPitch / 2);
        EXPECT_EQ(text.textIn(0, upper), QStringLiteral("30年6月%1日から").arg(20 + n));
        EXPECT_EQ(text.textIn(0, lower), QStringLiteral("31年3月31日まで"));
    }
    EXPECT_EQ(text.textIn(1, column(0, 38.6, 85.7)), QStringLiteral("工事6号"));
    EXPECT_EQ(text.textIn(1, column(1, 38.6, 85.7)), QStringLiteral("工事7号"));
    // Only two works are left for sheet 2, so its third row is empty from the number column to the
    // address column.
    EXPECT_TRUE(text.inBox(1, column(2, 27.4, 151.3)).empty());

    // The footer of every sheet: the month, the date in the era, the office.
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(text.textIn(page, QRectF(27.4, 146, 80, 7)), QStringLiteral("6月中の事業開始状況を届けます。"));
        EXPECT_EQ(text.textIn(page, kDateLine), QStringLiteral("平成30年7月2日"));
        EXPECT_EQ(text.textIn(page, QRectF(27.4, 165, 80, 9)), QStringLiteral("渋谷労働基準監督署長殿"));
        EXPECT_EQ(text.textIn(page, QRectF(150, 150.5, 114, 7)), QStringLiteral("株式会社髙橋工務店"));
        EXPECT_EQ(text.textIn(page, QRectF(150, 157.5, 114, 6)), QStringLiteral("代表取締役髙橋健一"));
    }
}

TEST_F(KaishiPdfTest, GroupsStartNewSheetsAndTenTwoComesBeforeTenTen)
{
    // The list is added in start order 11-1, 10-10, 10-2, 10-1.
    addNumbered({QStringLiteral("11-1"), QStringLiteral("10-10"), QStringLiteral("10-2"), QStringLiteral("10-1")});
    const PdfText grouped = pdf({QStringLiteral("--group")});
    ASSERT_EQ(grouped.pages.size(), 2u);
    // Grouping sorts the 10- numbers by their part after the dash as a number, so 2 comes before
    // 10. 11-1 starts a sheet of its own.
    const QStringList first = {QStringLiteral("10-1"), QStringLiteral("10-2"), QStringLiteral("10-10")};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(wordIn(grouped, 0, column(k, 27.4, 38.6)).text, first.at(k));
    EXPECT_TRUE(grouped.inBox(0, column(3, 27.4, 38.6)).empty());
    EXPECT_EQ(wordIn(grouped, 1, column(0, 27.4, 38.6)).text, QStringLiteral("11-1"));
    EXPECT_EQ(grouped.textIn(1, kSheetBox), QStringLiteral("2枚のうち2枚目"));

    // Without grouping: one sheet in order of start.
    const PdfText plain = pdf({});
    ASSERT_EQ(plain.pages.size(), 1u);
    // Without grouping, start order holds: 11-1, added first, is on row 0 and 10-1 is on row 3.
    EXPECT_EQ(wordIn(plain, 0, column(0, 27.4, 38.6)).text, QStringLiteral("11-1"));
    EXPECT_EQ(wordIn(plain, 0, column(3, 27.4, 38.6)).text, QStringLiteral("10-1"));
}

TEST_F(KaishiPdfTest, TwoCopiesMarkedEmployersCopyThenOriginal)
{
    addNumbered({QStringLiteral("1-1")});
    const PdfText text = pdf({QStringLiteral("--copies"), QStringLiteral("2")});
    ASSERT_EQ(text.pages.size(), 2u);
    // The first page carries 事業主控 and the second carries 正. Both are the same single sheet, as the
    // sheet box shows.
    EXPECT_EQ(wordIn(text, 0, kCopyMark).text, QStringLiteral("事業主控"));
    EXPECT_EQ(wordIn(text, 1, kCopyMark).text, QStringLiteral("正"));
    for (int page = 0; page < 2; ++page)
        EXPECT_EQ(text.textIn(page, kSheetBox), QStringLiteral("1枚のうち1枚目"));
}

TEST_F(KaishiPdfTest, NoDatesAndTheDesignationAlone)
{
    addNumbered({QStringLiteral("1-1")});
    const PdfText text = pdf({QStringLiteral("--no-date"), QStringLiteral("--no-creation-date"), QStringLiteral("--designation"),
                              QStringLiteral("提出代行者")});
    // With no date, only the era's labels remain on the date line, without figures.
    EXPECT_EQ(text.textIn(0, kDateLine), QStringLiteral("年月日"));
    EXPECT_EQ(text.textIn(0, kConsultantMemo), QStringLiteral("提出代行者"));

    const PdfText dated = pdf({QStringLiteral("--creation-date"), QStringLiteral("2018-07-05"), QStringLiteral("--designation"),
                               QStringLiteral("事務代理者")});
    // With a creation date, the memo starts with it in slash form, followed by the designation.
    EXPECT_EQ(dated.textIn(0, kConsultantMemo), QStringLiteral("2018/07/05事務代理者"));
}

TEST_F(KaishiPdfTest, MonthWithoutWorks)
{
    const PdfText text = pdf({});
    ASSERT_EQ(text.pages.size(), 1u);
    // A month with no works still prints one sheet bearing the placeholder name.
    EXPECT_EQ(text.textIn(0, column(0, 38.6, 85.7)), QStringLiteral("元請実績なし"));
    EXPECT_TRUE(text.inBox(0, amountBox(0)).empty()) << "a zero amount prints nothing";

    QFile::remove(path());
    const testsupport::CliRun none = testsupport::runCli(
        db.dm().DatabaseName(), {QStringLiteral("kaishi"), QStringLiteral("--rou-id"), QString::number(db.rouId()),
                                 QStringLiteral("--month"), QStringLiteral("2018-06"), QStringLiteral("--no-motouke"),
                                 QStringLiteral("--pdf"), path()});
    // With --no-motouke and no works, the command fails with exit code 1 and writes no file.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err.trimmed(), QStringLiteral("検索条件に一致するレコードは見つかりませんでした。"));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(KaishiPdfTest, NumberWrittenWithDashesFillsItsCellsOneTooLongIsRefused)
{
    addNumbered({QStringLiteral("1-1")});
    // Dashes in the stored number are dropped, so the cells show the same 14 digits as the plain
    // number.
    db.exec(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = '13-1-01-512345', ROU_EDANUM = '006' where ROU_ID = 1"));
    const PdfText text = pdf({});
    const std::vector<QRectF> cells = digitCells();
    const QString digits = QStringLiteral("13101512345006");
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(wordIn(text, 0, cells[i]).text, digits.mid(int(i), 1)) << "cell " << i;

    // The connection is reopened only to run the update, then dropped again before the command
    // runs.
    db.dm().SetConnected(true);
    // Twelve digits exceed the eleven 基幹番号 cells, so the command refuses with exit code 1 and
    // writes no file.
    db.exec(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = '131015123456' where ROU_ID = 1"));
    db.dm().SetConnected(false);
    QFile::remove(path());
    const testsupport::CliRun refused = testsupport::runCli(
        db.dm().DatabaseName(), {QStringLiteral("kaishi"), QStringLiteral("--rou-id"), QString::number(db.rouId()),
                                 QStringLiteral("--month"), QStringLiteral("2018-06"), QStringLiteral("--pdf"), path()});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("労働保険番号「131015123456-006」は基幹番号11桁・枝番号3桁の欄に収まりません。")))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(path()));
}

// ---------------------------------------------------------------- the form without a database

class KaishiLayout : public ::testing::Test
{
protected:
    KaishiLayout()
    {
        m_buffer.open(QIODevice::WriteOnly);
        // Text is measured at the same resolution PdfOutput uses.
        m_writer.setResolution(PdfOutput::Resolution);
    }
    QStringList faults(const KaishiForm &form, int page, const QString &copyName)
    {
        PageContent content;
        form.buildPage(page, copyName, content);
        // Each page is checked against the template its own page uses, not a single shared form.
        return layoutcheck::faults(form.pageTemplate(page), content, &m_writer);
    }
    QPaintDevice *device() { return &m_writer; }

private:
    QBuffer m_buffer;
    QPdfWriter m_writer{&m_buffer};
};

QString wide(int bytes)
{
    // A text of bytes / 2 full-width characters; an odd byte is dropped.
    return QString(bytes / 2, QChar(0x9AD9));  // 髙
}

TEST_F(KaishiLayout, EmptyFormKeepsItsTextsInsideAndApart)
{
    const FormTemplate &form = FormTemplate::shared(QLatin1String(KaishiForm::FormName));
    EXPECT_EQ(form.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(form.lineCount(), KaishiTodoke::RowsPerPage);
    // The test's row constants agree with the form file's data lines.
    EXPECT_DOUBLE_EQ(form.linesTop(), RowsTop);
    EXPECT_DOUBLE_EQ(form.linePitch(), RowPitch);
    const QStringList found = layoutcheck::faults(form, {}, device());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(KaishiLayout, FilledToTheBrimStaysInItsBoxes)
{
    // Every field is filled to the longest length meant for its size. Row 1's 72-byte name and row
    // 2's 114-byte address are the last lengths before a step down, as FontSizesOfTheTextColumns
    // shows.
    KaishiTodokeData data;
    data.Year = 2088;
    data.Month = 12;
    for (int i = 0; i < 5; ++i) {
        KaishiRow r;
        r.S_JIGYOU_BANGOU = QString(16, QLatin1Char('8'));
        r.S_KOUJI_NAME = wide(i == 1 ? 72 : 100);
        r.S_KOUJI_ADDRESS = wide(i == 2 ? 114 : 120);
        r.S_HACCHUSHA = wide(120);
        r.S_BEGIN = calendar::toDateValue(QDate(2088, 12, 28));
        r.S_END = calendar::toDateValue(QDate(2099, 12, 31));
        // The largest 32-bit signed int.
        r.S_UKEOI_GAKU = 2147483647;
        data.Works.push_back(r);
    }
    data.print_date = calendar::toDateValue(QDate(2088, 12, 28));
    data.IsPrintDate = true;
    data.print_selected_month = QStringLiteral("12");
    data.print_chiiki = wide(16);
    data.print_user_memo = ReportPrintVariables::UserMemo(data.print_date, wide(40));
    data.print_user = wide(20);
    data.print_user_tel = QString(30, QLatin1Char('8'));
    data.print_copyName = true;
    ReportParticulars p;
    p.COMP_NAME = wide(40);
    p.COMP_ADDRESS = wide(120);
    p.COMP_ZIP = QString(16, QLatin1Char('8'));
    p.COMP_TEL = QString(30, QLatin1Char('8'));
    p.DAIHYOU_NAME = wide(20);
    p.DAIHYOU_TITLE = wide(40);
    p.ROU_KIKANNUM = QStringLiteral("88888888888");
    p.ROU_EDANUM = QStringLiteral("888");
    const auto form = std::make_shared<KaishiForm>(data, p);
    ASSERT_EQ(form->pageCount(), 1);
    const QStringList found = faults(*form, 0, QStringLiteral("事業主控"));
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    // Every word at least 0.3 mm inside its rules, as the PDF gives them.
    const QStringList near = layoutcheck::clearanceFaults(form, QStringLiteral("事業主控")).front();
    EXPECT_TRUE(near.isEmpty()) << near.size() << " words\n" << near.join(QLatin1Char('\n')).toStdString();
}

// One empty line, in two marked copies or in one.
KaishiTodokeData oneLine(bool twoCopies)
{
    KaishiTodokeData data;
    data.Works.push_back(KaishiRow{});
    // The copy names, the copy count and the mark flag all follow the same choice.
    data.CopyNames = KaishiTodoke::CopyNames(twoCopies);
    data.Copies = KaishiTodoke::CopyCount(twoCopies);
    data.print_copyName = twoCopies;
    return data;
}

TEST_F(KaishiLayout, CopiesNamesAndWhatThePreviewShows)
{
    const KaishiDocument two = KaishiDocument::Build(oneLine(true), {});
    // Two copies are printed, yet the content is asked for at copy indices 0, 1 and 2.
    EXPECT_EQ(two.document.copies(), 2);
    // Copy 0 is the preview's.
    EXPECT_EQ(printtest::fieldText(two.document.content(0, 0), QStringLiteral("CopyName")), QStringLiteral("正"));
    // Copy 1 is the employer's copy and copy 2 is the original, the same order the two-copy PDF
    // prints.
    EXPECT_EQ(printtest::fieldText(two.document.content(0, 1), QStringLiteral("CopyName")), QStringLiteral("事業主控"));
    EXPECT_EQ(printtest::fieldText(two.document.content(0, 2), QStringLiteral("CopyName")), QStringLiteral("正"));

    const KaishiDocument one = KaishiDocument::Build(oneLine(false), {});
    EXPECT_EQ(one.document.copies(), 1);
    // A single copy has no CopyName field at all.
    EXPECT_EQ(printtest::field(one.document.content(0, 0), QStringLiteral("CopyName")), nullptr);
}

// The darkest pixel of a strip across the copy mark's left edge, away from its text.
QColor copyMarkEdge(const KaishiDocument &document, int copy)
{
    // 10 px a millimetre gives a 2970 × 2100 image.
    constexpr double PxPerMm = 10;
    QImage image(qRound(297 * PxPerMm), qRound(210 * PxPerMm), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(PxPerMm * 1000));
    image.setDotsPerMeterY(qRound(PxPerMm * 1000));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PageRenderer renderer;
        document.document.render(painter, renderer, 0, copy);
    }
    QColor darkest = Qt::white;
    // The strip is one pixel row 1.5 mm below the mark's top. It runs from 0.5 mm left to 0.5 mm
    // right of the left edge, 11 pixels.
    const int y = qRound((kCopyMark.top() + 1.5) * PxPerMm);
    for (int x = qRound((kCopyMark.left() - 0.5) * PxPerMm); x <= qRound((kCopyMark.left() + 0.5) * PxPerMm); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.lightness() < darkest.lightness())
            darkest = c;
    }
    return darkest;
}

TEST_F(KaishiLayout, CopyMarkFramedInTheFormsGreen)
{
    const KaishiDocument document = KaishiDocument::Build(oneLine(true), {});
    for (const int copy : {0, 1, 2}) {
        const QColor edge = copyMarkEdge(document, copy);
        const QColor green = PageRenderer::OverlayColor();
        // Lightness under 200 means a frame is drawn. Green above red by more than 60, and a hue
        // within 0.05 of the renderer's overlay colour, mean it is that green.
        EXPECT_LT(edge.lightness(), 200) << "copy " << copy << ": no frame";
        EXPECT_GT(edge.green(), edge.red() + 60) << "copy " << copy << ": the frame is not green";
        EXPECT_NEAR(edge.hueF(), green.hueF(), 0.05) << "copy " << copy;
    }
    // One copy carries no mark and so no frame.
    EXPECT_EQ(copyMarkEdge(KaishiDocument::Build(oneLine(false), {}), 1), QColor(Qt::white));
}

TEST_F(KaishiLayout, FontSizesOfTheTextColumns)
{
    KaishiTodokeData data;
    // Names and orderers get 72 and 74 bytes. Addresses get 42 bytes more: 114 and 116.
    for (const int bytes : {72, 74}) {
        KaishiRow r;
        r.S_KOUJI_NAME = wide(bytes);
        r.S_KOUJI_ADDRESS = wide(bytes + 42);  // 114, 116
        r.S_HACCHUSHA = wide(bytes);
        data.Works.push_back(r);
    }
    const KaishiForm form(data, {});
    PageContent content;
    form.buildPage(0, QString(), content);
    const auto names = printtest::fieldsNamed(content, QStringLiteral("line.S_KOUJI_NAME"));
    const auto addresses = printtest::fieldsNamed(content, QStringLiteral("line.S_KOUJI_ADDRESS"));
    const auto orderers = printtest::fieldsNamed(content, QStringLiteral("line.S_HACCHUSHA"));
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(addresses.size(), 2u);
    ASSERT_EQ(orderers.size(), 2u);
    // 72 bytes keeps the name at 10 point and 74 drops it to 7. Addresses go from 9 to 7 between
    // 114 and 116 bytes. Orderers stay at 9 point in Gothic at both lengths.
    EXPECT_EQ(names[0]->style.size, 10);
    EXPECT_EQ(names[1]->style.size, 7);
    EXPECT_EQ(addresses[0]->style.size, 9);
    EXPECT_EQ(addresses[1]->style.size, 7);
    EXPECT_EQ(orderers[0]->style.size, 9);
    EXPECT_EQ(orderers[1]->style.size, 9);
    EXPECT_EQ(orderers[0]->style.face, PrintFonts::Face::Gothic);
    // The second line sits one pitch below the first.
    EXPECT_DOUBLE_EQ(names[1]->box.top() - names[0]->box.top(), RowPitch);
}

} // namespace
