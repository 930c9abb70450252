#pragma once

// What the report commands need beside the figures: the filing details the print dialog
// starts with, and writing an output file.

#include "reports/reportprintinfo.h"

#include <QByteArray>
#include <QString>

struct CliContext;
class TMainDM;

// As the print dialog opens: application and creation dates today, the consultant's
// designation, name and telephone from M_USER, no prefecture, one copy. Throws fb::Error.
ReportPrintInfo defaultPrintInfo(TMainDM &dm);

// Writes bytes to standard output ("-") or to the file, which is replaced only once the new
// content is complete. False after saying why on the error stream.
bool writeOutput(CliContext &context, const QString &target, const QByteArray &bytes);
