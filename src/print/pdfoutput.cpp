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
    if (document.pageCount() == 0)
        throw PrintOutputError(QStringLiteral("印刷するページがありません。"));
    QPdfWriter writer(&device);
    writer.setResolution(Resolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tesorin"));
    writer.setPageLayout(document.pageLayout(0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw PrintOutputError(QStringLiteral("PDF を書き始められません。"));
    PageRenderer renderer;
    bool first = true;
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
    if (!file.open(QIODevice::WriteOnly))
        throw PrintOutputError(QStringLiteral("PDF ファイルを作れません: %1（%2）").arg(file.fileName(), file.errorString()));
    return file;
}

void commitFile(QSaveFile &file)
{
    if (!file.commit())
        throw PrintOutputError(QStringLiteral("PDF ファイルを書き込めません: %1（%2）").arg(file.fileName(), file.errorString()));
}

struct PageRange
{
    int first = 0;
    int count = 0;
};

// Every part into one PDF on `device`, each part's pages after the previous part's; the range
// of each part drawn whole. A part whose drawing throws gets the failure in `failures` and no
// range; its pages already begun stay in the PDF, unused.
std::vector<std::optional<PageRange>> drawAll(const std::vector<Part> &parts, QIODevice &device,
                                              std::vector<std::exception_ptr> &failures)
{
    std::vector<std::optional<PageRange>> ranges(parts.size());
    const auto firstDrawn = std::find_if(parts.begin(), parts.end(), [](const Part &p) { return p.document->pageCount() > 0; });
    if (firstDrawn == parts.end())
        return ranges;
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
            ranges[i] = PageRange{first, pages - first};
        } catch (...) {
            failures[i] = std::current_exception();
        }
    }
    if (!painter.end())
        throw PrintOutputError(QStringLiteral("PDF を書き終えられません。"));
    return ranges;
}

} // namespace

void Write(const PrintDocument &document, const QString &path, const QString &title)
{
    QSaveFile file(path);
    Write(document, openFile(file), title);
    commitFile(file);
}

std::vector<std::exception_ptr> WriteEach(const std::vector<Part> &parts)
{
    std::vector<std::exception_ptr> failures(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].document->pageCount() == 0)
            failures[i] = std::make_exception_ptr(PrintOutputError(QStringLiteral("印刷するページがありません。")));

    std::vector<std::optional<PageRange>> ranges(parts.size());
    std::unique_ptr<PdfSplitter> splitter;
    try {
        QBuffer shared;
        shared.open(QIODevice::WriteOnly);
        ranges = drawAll(parts, shared, failures);
        if (std::any_of(ranges.begin(), ranges.end(), [](const auto &r) { return r.has_value(); }))
            splitter = std::make_unique<PdfSplitter>(shared.data());
    } catch (const PrintOutputError &e) {
        qWarning().noquote() << "PdfOutput: the batch PDF cannot be cut, each part written alone:" << e.text;
    }

    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (failures[i])
            continue;
        const Part &part = parts[i];
        QByteArray bytes;
        if (splitter && ranges[i]) {
            try {
                bytes = splitter->Extract(ranges[i]->first, ranges[i]->count, part.title);
            } catch (const PrintOutputError &e) {
                qWarning().noquote() << "PdfOutput: a part cannot be cut from the batch PDF, written alone:" << e.text;
            }
        }
        try {
            if (bytes.isEmpty()) {
                Write(*part.document, part.path, part.title);
                continue;
            }
            QSaveFile file(part.path);
            openFile(file);
            if (file.write(bytes) != bytes.size())
                file.cancelWriting();
            commitFile(file);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    }
    return failures;
}

} // namespace PdfOutput
