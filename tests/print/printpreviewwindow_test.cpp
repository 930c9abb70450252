// The preview window: opens on a thousand sheets without drawing them, zooms, moves between
// pages, saves as PDF and prints every copy with its mark.

#include "print/previewpageview.h"
#include "print/printpreviewwindow.h"
#include "print/reportdocument.h"

#include "printtestutil.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A report of one group: the first sheet's five works and nine on each further sheet.
ReportDocument reportOfSheets(int sheets, bool threeCopies)
{
    // ReportData is filled by hand here, so no database is needed to build the document.
    ReportData data;
    data.FiscalYear = 2024;
    data.status = ReportData::Status::Built;
    // The pattern is five works for the first sheet, nine for each further sheet, then one
    // subtotal 'S' that closes the group. For 2 sheets that is 14 'W' then 'S', and the document
    // has sheets + 1 pages, the summary being the last.
    const std::string pattern = std::string(std::size_t(5 + 9 * (sheets - 1)), 'W') + "S";
    data.BasicHoukoku = printtest::rowsFrom(pattern.c_str());
    ReportPrintVariables vars;
    // print_copyName on makes the document carry three copies, each with its mark.
    vars.print_copyName = threeCopies;
    return ReportDocument::Build(data, {}, vars);
}

// Returns the copy mark of every page, joined with spaces. perCopy is the number of pages in one
// copy, and the summary is the last page of each copy, with its mark in another box. With perCopy
// 3, pages 2, 5 and 8 are read at the summary's box.
QString marksOf(const printtest::PdfText &text, int perCopy)
{
    QStringList marks;
    for (int page = 0; page < int(text.pages.size()); ++page) {
        const bool summary = page % perCopy == perCopy - 1;
        marks << text.textIn(page, summary ? QRectF(173, 4.5, 25, 8) : QRectF(252, 8, 22, 9));
    }
    return marks.join(QLatin1Char(' '));
}

} // namespace

// A QtTest class: each private slot runs as one test on a real shown window.
class PrintPreviewWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void opensOnAThousandSheetsDrawingOnlyWhatIsSeen();
    void zoomsAndMovesBetweenPages();
    void savesAsPdf();
    void printsEveryCopyWithItsMark();
};

// renderedPages counts the pages that the view has actually drawn. At 1000x700, only the one to
// three visible pages may be drawn at first. After jumping to the end, no more than six in all may
// have been drawn, so the pages in between are never painted.
void PrintPreviewWindowTest::opensOnAThousandSheetsDrawingOnlyWhatIsSeen()
{
    const ReportDocument doc = reportOfSheets(1000, false);
    QCOMPARE(doc.document.pageCount(), 1001);
    PrintPreviewWindow window(doc.document, doc.title());
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the queued layout and paint events run before the drawn pages are counted.
    QCoreApplication::processEvents();
    PreviewPageView *view = window.pageView();
    QVERIFY(view->renderedPages() >= 1);
    QVERIFY2(view->renderedPages() <= 3, qPrintable(QString::number(view->renderedPages())));
    // The label beside the page box shows the total after a slash.
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("PageCountLabel"))->text().trimmed(), QStringLiteral("/ 1001"));

    window.findChild<QAction *>(QStringLiteral("LastPageAction"))->trigger();
    QCoreApplication::processEvents();
    // Forces a synchronous paint, so the pages now in view are drawn and counted.
    view->repaint();
    // currentPage is 0-based while the spin box is 1-based, so index 1000 shows as 1001.
    QCOMPARE(view->currentPage(), 1000);
    QCOMPARE(window.findChild<QSpinBox *>(QStringLiteral("PageSpinBox"))->value(), 1001);
    QVERIFY2(view->renderedPages() <= 6, qPrintable(QString::number(view->renderedPages())));
}

void PrintPreviewWindowTest::zoomsAndMovesBetweenPages()
{
    const ReportDocument doc = reportOfSheets(3, true);
    PrintPreviewWindow window(doc.document, doc.title());
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PreviewPageView *view = window.pageView();
    auto *zoom = window.findChild<QComboBox *>(QStringLiteral("ZoomComboBox"));
    auto *pageBox = window.findChild<QSpinBox *>(QStringLiteral("PageSpinBox"));
    // The window opens fitting the page width.
    QCOMPARE(view->zoomMode(), PreviewPageView::ZoomMode::FitWidth);

    zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
    // choice would.
    emit zoom->activated(zoom->currentIndex());
    QCOMPARE(view->zoom(), 1.0);
    window.findChild<QAction *>(QStringLiteral("ZoomInAction"))->trigger();
    // One zoom-in step goes from 1.0 to 1.25, and zoom-out returns it to 1.0.
    QCOMPARE(view->zoom(), 1.25);
    window.findChild<QAction *>(QStringLiteral("ZoomOutAction"))->trigger();
    QCOMPARE(view->zoom(), 1.0);
    // Entry 0 of the combo box is fit-page, and a whole page only fits at 1000x700 below 100%.
    emit zoom->activated(0);
    QCOMPARE(view->zoomMode(), PreviewPageView::ZoomMode::FitPage);
    QVERIFY(view->zoom() < 1.0);

    window.findChild<QAction *>(QStringLiteral("NextPageAction"))->trigger();
    QCOMPARE(pageBox->value(), 2);
    // The spin box drives the view: value 4 becomes page index 3.
    pageBox->setValue(4);
    QCOMPARE(view->currentPage(), 3);
    window.findChild<QAction *>(QStringLiteral("PrevPageAction"))->trigger();
    QCOMPARE(pageBox->value(), 3);
    window.findChild<QAction *>(QStringLiteral("FirstPageAction"))->trigger();
    QCOMPARE(pageBox->value(), 1);
}

// setFileChooser replaces the save dialog. It is given the suggested file name and returns the
// chosen path, and an empty path means cancelled.
void PrintPreviewWindowTest::savesAsPdf()
{
    const ReportDocument doc = reportOfSheets(2, true);
    PrintPreviewWindow window(doc.document, doc.title());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    QString suggested;
    window.setFileChooser([&](const QString &s) {
        suggested = s;
        return path;
    });
    window.findChild<QAction *>(QStringLiteral("SavePdfAction"))->trigger();
    QVERIFY(suggested.endsWith(QStringLiteral(".pdf")));
    const printtest::PdfText text = printtest::readPdf(path);
    // Two sheets plus the summary make three pages, and three copies make nine.
    QCOMPARE(int(text.pages.size()), 9);
    // The copies come out in the order 事業主控, 正, 副, with the mark on every page of each copy.
    QCOMPARE(marksOf(text, 3), QStringLiteral("事業主控 事業主控 事業主控 正 正 正 副 副 副"));

    // Cancelled: nothing written.
    window.setFileChooser([](const QString &) { return QString(); });
    // The file is removed first, so the existence check proves that the cancelled save wrote
    // nothing.
    QFile::remove(path);
    window.findChild<QAction *>(QStringLiteral("SavePdfAction"))->trigger();
    QVERIFY(!QFile::exists(path));
}

void PrintPreviewWindowTest::printsEveryCopyWithItsMark()
{
    const ReportDocument doc = reportOfSheets(2, true);
    PrintPreviewWindow window(doc.document, doc.title());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    int setsAsked = 1;
    // The chooser stands in for the print dialog: it points the QPrinter at a PDF file and returns
    // true to go on. setsAsked is captured by reference, so the second print picks up its new
    // value.
    window.setPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setCopyCount(setsAsked);
        return true;
    });
    window.findChild<QAction *>(QStringLiteral("PrintAction"))->trigger();
    printtest::PdfText text = printtest::readPdf(path);
    QCOMPARE(int(text.pages.size()), 9);
    QCOMPARE(marksOf(text, 3), QStringLiteral("事業主控 事業主控 事業主控 正 正 正 副 副 副"));
    // Each page in its own orientation: the sheets landscape, the summary portrait.
    QVERIFY(text.pages[0].width() > text.pages[0].height());
    // Page index 2 is the first copy's summary, which is portrait, while index 3 is the second
    // copy's first sheet.
    QVERIFY(text.pages[2].width() < text.pages[2].height());
    QVERIFY(text.pages[3].width() > text.pages[3].height());
    // The sheets keep their figures where the PDF has them.
    QCOMPARE(text.textIn(0, QRectF(212, 35, 20, 7)), QStringLiteral("2"));

    // Two sets asked for in the printer's dialog: the whole document twice, marks and all.
    setsAsked = 2;
    window.findChild<QAction *>(QStringLiteral("PrintAction"))->trigger();
    text = printtest::readPdf(path);
    // A copy count of 2 repeats the whole nine-page document: 18 pages.
    QCOMPARE(int(text.pages.size()), 18);
}

// QTEST_MAIN creates the QApplication that widgets need and runs each slot. The .moc include
// compiles the meta-object code for the Q_OBJECT class in this file.
QTEST_MAIN(PrintPreviewWindowTest)
#include "printpreviewwindow_test.moc"
