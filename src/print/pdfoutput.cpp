/*
 * Turns PrintDocuments into PDF. Write paints one document, every copy in turn, setting the layout
 * page by page; the path overload wraps it in a QSaveFile. For a batch, WriteEach has DrawTogether
 * paint all parts into one in-memory PDF and record each part's page range, and WriteCut then
 * extracts each range with PdfSplitter into the part's file. Any part that cannot be cut is
 * written on its own through Write, and failures are kept in a vector indexed like the parts.
 */
#include "print/pdfoutput.h"

#include "print/pagerenderer.h"
#include "print/pdfsplitter.h"
#include "print/printdocument.h"

#include <QBuffer>
#include <QDebug>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <optional>

namespace PdfOutput {

void Write(const PrintDocument &document, QIODevice &device, const QString &title)
{
    // This throws before the writer touches the device, so nothing is written for a document
    // without pages.
    if (document.pageCount() == 0)
        throw PrintOutputError(QStringLiteral("印刷するページがありません。"));
    QPdfWriter writer(&device);
    writer.setResolution(Resolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tesorin"));
    // The first layout must be set before begin(). Later layouts are set just before newPage(),
    // which starts the page in the layout then current.
    writer.setPageLayout(document.pageLayout(0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw PrintOutputError(QStringLiteral("PDF を書き始められません。"));
    PageRenderer renderer;
    // Keeps a page break from coming before the first page, which would leave a blank page at the
    // start.
    bool first = true;
    // Copies are the outer loop: all pages of copy 1, then all of copy 2. The copy number passed
    // to render counts from 1.
    for (int copy = 1; copy <= document.copies(); ++copy) {
        for (int page = 0; page < document.pageCount(); ++page) {
            if (!first) {
                writer.setPageLayout(document.pageLayout(page));
                writer.newPage();
            }
            first = false;
            document.render(painter, renderer, page, copy);
        }
    }
    if (!painter.end())
        throw PrintOutputError(QStringLiteral("PDF を書き終えられません。"));
}

namespace {

QSaveFile &openFile(QSaveFile &file)
{
    // Returns the file so the opened QSaveFile can be passed straight to Write as its device.
    if (!file.open(QIODevice::WriteOnly))
        throw PrintOutputError(QStringLiteral("PDF ファイルを作れません: %1（%2）").arg(file.fileName(), file.errorString()));
    return file;
}

void commitFile(QSaveFile &file)
{
    if (!file.commit())
        throw PrintOutputError(QStringLiteral("PDF ファイルを書き込めません: %1（%2）").arg(file.fileName(), file.errorString()));
}

} // namespace

void Write(const PrintDocument &document, const QString &path, const QString &title)
{
    QSaveFile file(path);
    // If Write throws, commitFile is never reached and the QSaveFile discards its temporary file
    // when it goes out of scope.
    Write(document, openFile(file), title);
    commitFile(file);
}

SharedPdf DrawTogether(const std::vector<Part> &parts, std::vector<std::exception_ptr> &failures)
{
    SharedPdf shared;
    // `failures` must already hold one entry per part, since it is indexed like parts.
    shared.ranges.resize(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].document->pageCount() == 0)
            failures[i] = std::make_exception_ptr(PrintOutputError(QStringLiteral("印刷するページがありません。")));
    // The batch PDF takes its title and first layout from the first part that has pages.
    const auto firstDrawn = std::find_if(parts.begin(), parts.end(), [](const Part &p) { return p.document->pageCount() > 0; });
    if (firstDrawn == parts.end())
        return shared;
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    QPdfWriter writer(&device);
    writer.setResolution(Resolution);
    writer.setTitle(firstDrawn->title);
    writer.setCreator(QStringLiteral("Tesorin"));
    writer.setPageLayout(firstDrawn->document->pageLayout(0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw PrintOutputError(QStringLiteral("PDF を書き始められません。"));
    PageRenderer renderer;
    int pages = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PrintDocument &document = *parts[i].document;
        if (document.pageCount() == 0)
            continue;
        // `pages` counts every page begun so far across all parts. For example, a part of 2 pages
        // in 2 copies gets {0, 4}, and a 3-page part after it gets {4, 3}.
        const int first = pages;
        try {
            for (int copy = 1; copy <= document.copies(); ++copy) {
                for (int page = 0; page < document.pageCount(); ++page) {
                    // Each page in its own size and orientation, as Write sets them.
                    if (pages > 0) {
                        writer.setPageLayout(document.pageLayout(page));
                        writer.newPage();
                    }
                    ++pages;
                    document.render(painter, renderer, page, copy);
                }
            }
            shared.ranges[i] = PageRange{first, pages - first};
        } catch (...) {
            // The range stays unset, but `pages` has already counted this part's begun pages, so
            // later parts' ranges still match their pages in the PDF.
            failures[i] = std::current_exception();
        }
    }
    if (!painter.end())
        throw PrintOutputError(QStringLiteral("PDF を書き終えられません。"));
    // Read only after end(), so the PDF is complete.
    shared.bytes = device.data();
    return shared;
}


void WriteCut(const std::vector<Part> &parts, const SharedPdf &shared, std::vector<std::exception_ptr> &failures)
{
    std::unique_ptr<PdfSplitter> splitter;
    // The splitter is built only when some part has a range. If it cannot read the PDF, every
    // remaining part is written alone.
    if (std::any_of(shared.ranges.begin(), shared.ranges.end(), [](const auto &r) { return r.has_value(); })) {
        try {
            splitter = std::make_unique<PdfSplitter>(shared.bytes);
        } catch (const PrintOutputError &e) {
            qWarning().noquote() << "PdfOutput: the batch PDF cannot be cut, each part written alone:" << e.text;
        }
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (failures[i])
            continue;
        const Part &part = parts[i];
        QByteArray bytes;
        if (splitter && shared.ranges[i]) {
            try {
                bytes = splitter->Extract(shared.ranges[i]->first, shared.ranges[i]->count, part.title);
            } catch (const PrintOutputError &e) {
                qWarning().noquote() << "PdfOutput: a part cannot be cut from the batch PDF, written alone:" << e.text;
            }
        }
        try {
            // Empty bytes mean no range, no splitter or a refused cut, so the part is drawn again
            // on its own.
            if (bytes.isEmpty()) {
                Write(*part.document, part.path, part.title);
                continue;
            }
            QSaveFile file(part.path);
            openFile(file);
            // After cancelWriting, commit fails, so commitFile throws and the target file stays as
            // it was.
            if (file.write(bytes) != bytes.size())
                file.cancelWriting();
            commitFile(file);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    }
}

std::vector<std::exception_ptr> WriteEach(const std::vector<Part> &parts)
{
    std::vector<std::exception_ptr> failures(parts.size());
    SharedPdf shared;
    try {
        // Failures that DrawTogether recorded before throwing, such as parts without pages, stay
        // set, so WriteCut does not retry those parts.
        shared = DrawTogether(parts, failures);
    } catch (const PrintOutputError &e) {
        // Nothing to cut: every part still to be written is written alone.
        qWarning().noquote() << "PdfOutput: the batch PDF cannot be drawn, each part written alone:" << e.text;
        shared = SharedPdf();
        // Sized so WriteCut can index ranges by part. With every range empty, each part goes
        // through Write.
        shared.ranges.resize(parts.size());
    }
    WriteCut(parts, shared, failures);
    return failures;
}

} // namespace PdfOutput
