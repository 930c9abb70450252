#pragma once

#include <QByteArray>
#include <QString>

struct ReportData;

// The report as UTF-8 JSON for scripts and checks:
// {"fiscal_year", "rou_id", "rou_number", "report_rows", "summary_lines", "contribution"}, each row an object
// with the table's field names in table order, dates as "YYYY-MM-DD", unset fields null.
// "rou_number" is the labour insurance number as RouNumber::Text writes it (the digits of the
// printed cells), left out when none is given.
namespace ReportJson {

QByteArray ToJson(const ReportData &data, const QString &rouNumber = {});

} // namespace ReportJson
