#pragma once

#include <QString>

#include <exception>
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

// Writes each document to its own file as Write does, but draws them all into one PDF first,
// so that the fonts are set up and embedded once rather than once per file, and then cuts that
// PDF into the files. A document the cut cannot take is written alone. Returns, per part,
// null when its file is written, otherwise its failure (the file then left as it was).
std::vector<std::exception_ptr> WriteEach(const std::vector<Part> &parts);

} // namespace PdfOutput
