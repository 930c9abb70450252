#include "print/pdfoutput.h"

#include "print/pagerenderer.h"
#include "print/printdocument.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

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

void Write(const PrintDocument &document, const QString &path, const QString &title)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PrintOutputError(QStringLiteral("PDF ファイルを作れません: %1（%2）").arg(path, file.errorString()));
    Write(document, file, title);
    if (!file.commit())
        throw PrintOutputError(QStringLiteral("PDF ファイルを書き込めません: %1（%2）").arg(path, file.errorString()));
}

} // namespace PdfOutput
