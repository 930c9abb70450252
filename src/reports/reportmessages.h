#pragma once

#include <QString>

// The user-facing texts of the report build.
namespace ReportMessages {

inline constexpr int FirstUnsupportedYear = 2026;

// 検索条件に一致するレコードは見つかりませんでした。
QString NoRecords();
// 元請実績なし
QString NoWorksName();
// The question before previewing a fiscal year this version does not cover (first line: the
// warning, second line: the question).
QString UnsupportedYear();

// The notice about the recomputed industry 31.
QString Cd31Instruction();
QString Cd31Content();
QString Cd31Expanded();

} // namespace ReportMessages
