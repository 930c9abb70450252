#pragma once

#include <QString>

// The number and date formats of the printed forms.
namespace PrintFormat {

// "%2.n": whole number with thousands separators ("1,234,567", "-5,000", "0").
QString Amount(double value);
// The same, empty for 0 (the forms leave zero amounts blank).
QString AmountOrBlank(double value);
// As a plain number: "23", "23.5", "0.02", "10000000000".
QString Plain(double value);
// Plain, empty for 0.
QString PlainOrBlank(double value);
// "%6.3f" without the padding: "8.550".
QString Fixed3(double value);
// A pattern of the form "#,###", "#,##0", "#,###.##0" with literal text around it, such as
// "(#,###)": digits grouped by thousands, as many decimals as the pattern has, a whole part
// of 0 written only when the pattern asks for it with "0" before the decimal point.
QString Pattern(const QString &pattern, double value);

// Parts of a date value (0 = no date: empty).
QString EraYear(double date);      // "e": 7 for 2025, 1 for 2019-05-01
QString EraName(double date);      // "gg": 令和
QString EraNameYear(double date);  // "ggg e": 令和 7
QString Month(double date);        // "m"
QString Day(double date);          // "d"

} // namespace PrintFormat
