#pragma once

#include "cache/keyvaluelistimpl.h"
#include "reports/reportparty.h"

#include <QString>

#include <optional>
#include <vector>

struct ReportData;
struct ReportPrintInfo;

// The report's figures as text for other software: one key/value section per printed sheet,
// the keys named after the boxes of the government form ("明細[2]/請負金額"). The first
// section ("一括有期事業報告書") carries the number, up to 5 lines and the employer and
// consultant blocks; each continuation section ("続紙1", ...) up to 9 lines. A group's subtotal
// ends its section, as it ends its sheet.
namespace ReportClipboard {

inline constexpr int FirstSheetLines = 5;
inline constexpr int ContinuationLines = 9;

// The sections of data's report rows. pageCount is the sheet count of the prepared report;
// without it the sections go on until the rows are used up, which is how the sheets break.
std::vector<TKeyValueListImpl> Sections(const ReportData &data, const ReportPrintInfo &info, const ReportParty &party,
                                        std::optional<int> pageCount = {});

// The sections rendered one after another. Throws fb::EncodingError when a text has no
// Shift-JIS form.
QString Text(const ReportData &data, const ReportPrintInfo &info, const ReportParty &party,
             std::optional<int> pageCount = {});

// コピーしました
QString CopiedMessage();

} // namespace ReportClipboard
