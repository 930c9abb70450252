#pragma once

#include <QString>

class PrintDocument;
class QPrinter;

// The document on a printer. Copies are drawn by the program, one after another, so that each
// carries its own mark; copies asked for in the printer's own dialog repeat the whole set.
// Pages print in their own orientation where the printer allows changing it between pages,
// else turned on the paper.
namespace PrinterOutput {

// Throws PrintOutputError when the printer cannot be opened.
void Print(const PrintDocument &document, QPrinter &printer, const QString &title);

} // namespace PrinterOutput
