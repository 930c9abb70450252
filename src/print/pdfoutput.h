#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

class PrintDocument;
class QIODevice;

struct PrintOutputError : std::runtime_error
{
    explicit PrintOutputError(const QString &message)
        : std::runtime_error(message.toStdString())
        , text(message)
    {
    }
    QString text;  // for the user, in Japanese
};

// The document as PDF: every copy after the other, each page in its own orientation, the
// text searchable and copyable.
namespace PdfOutput {

inline constexpr int Resolution = 1200;

// Writes to the file; an existing file is replaced only once the new one is complete.
// Throws PrintOutputError (the file is then left as it was).
void Write(const PrintDocument &document, const QString &path, const QString &title);

// Writes to an open device. Throws PrintOutputError.
void Write(const PrintDocument &document, QIODevice &device, const QString &title);

// One document of a batch, and the file it goes to.
struct Part
{
    const PrintDocument *document = nullptr;
    QString path;
    QString title;
};

// The pages of a part in a PDF of several.
struct PageRange
{
    int first = 0;
    int count = 0;
};

// Parts drawn as one PDF, each part's pages after the previous part's.
struct SharedPdf
{
    QByteArray bytes;
    std::vector<std::optional<PageRange>> ranges;  // per part; none when it was not drawn whole
};

// Draws every part into one PDF, each page in its own size and orientation. A part without
// pages or whose drawing throws gets its failure in `failures` (one per part) and no range;
// its pages already begun stay in the PDF, unused. Throws PrintOutputError when the PDF
// itself cannot be written.
SharedPdf DrawTogether(const std::vector<Part> &parts, std::vector<std::exception_ptr> &failures);

// Writes each part not failed yet to its file, cut from `shared`; a part the cut refuses (or
// that has no range) is written alone as Write does. Its failure, if any, goes to `failures`.
void WriteCut(const std::vector<Part> &parts, const SharedPdf &shared, std::vector<std::exception_ptr> &failures);

// Writes each document to its own file as Write does, but draws them all into one PDF first,
// so that the fonts are set up and embedded once rather than once per file, and then cuts that
// PDF into the files. A document the cut cannot take is written alone. Returns, per part,
// null when its file is written, otherwise its failure (the file then left as it was).
std::vector<std::exception_ptr> WriteEach(const std::vector<Part> &parts);

} // namespace PdfOutput
