#pragma once

#include <QString>

#include <stdexcept>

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

} // namespace PdfOutput
