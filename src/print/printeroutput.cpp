/*
 * Sends a PrintDocument to a QPrinter. Print takes the page range and the number of sets from the
 * printer's settings and opens one painter. For each page, beginPage sets that page's layout and
 * turns the painter if needed, and then the document draws the page.
 */
#include "print/printeroutput.h"

#include "print/pagerenderer.h"
#include "print/pdfoutput.h"
#include "print/printdocument.h"

#include <QPainter>
#include <QPrinter>

namespace PrinterOutput {

namespace {

// Sets the page's layout on the printer; when the printer keeps its paper as it is, the page
// is turned by a quarter on it.
void beginPage(QPrinter &printer, QPainter &painter, const QPageLayout &layout, bool first)
{
    const bool changed = printer.setPageLayout(layout);
    if (!first)
        printer.newPage();
    // Reset on every page so a turn made for the previous page does not add up.
    painter.resetTransform();
    const QPageLayout::Orientation paper = printer.pageLayout().orientation();
    if (!changed && paper != layout.orientation()) {
        const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
        // Turned a quarter clockwise about the paper's top-right corner: a page point (x, y) lands
        // at (width - y, x) on the paper.
        painter.translate(full.width(), 0);
        painter.rotate(90);
    }
}

} // namespace

void Print(const PrintDocument &document, QPrinter &printer, const QString &title)
{
    if (document.pageCount() == 0)
        throw PrintOutputError(QStringLiteral("印刷するページがありません。"));
    const int sets = std::max(1, printer.copyCount());
    // The loops below repeat the sets, so the driver must print each sheet only once.
    printer.setCopyCount(1);
    printer.setDocName(title);
    printer.setFullPage(true);

    int from = 0;
    int to = document.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Dialog pages are 1-based: with 5 pages and a range of 2–9, from is 1 and to is clamped
        // to 4.
        from = std::min(printer.fromPage(), document.pageCount()) - 1;
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : to, from, to);
    }

    // The first page's layout has to be on the printer before begin opens it.
    printer.setPageLayout(document.pageLayout(from));
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintOutputError(QStringLiteral("プリンターを開けません: %1").arg(printer.printerName()));
    PageRenderer renderer;
    bool first = true;
    for (int set = 0; set < sets; ++set) {
        for (int copy = 1; copy <= document.copies(); ++copy) {
            for (int page = from; page <= to; ++page) {
                beginPage(printer, painter, document.pageLayout(page), first);
                first = false;
                document.render(painter, renderer, page, copy);
            }
        }
    }
    painter.end();
}

} // namespace PrinterOutput
