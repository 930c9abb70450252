#pragma once

#include <QByteArray>

struct ReportData;

// The report as UTF-8 JSON for scripts and checks:
// {"fiscal_year", "rou_id", "report_rows", "summary_lines", "contribution"}, each row an object
// with the table's field names in table order, dates as "YYYY-MM-DD", unset fields null.
namespace ReportJson {

QByteArray ToJson(const ReportData &data);

} // namespace ReportJson
