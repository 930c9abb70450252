#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// How single values look in the works exchange files.
namespace ExchangeFields {

// A whole number in 32 bits ("-12", blanks around allowed); nullopt for anything else.
std::optional<qint32> WholeNumber(QStringView text);
// A date written yyyy/mm/dd (month and day may have one digit) as a day count; nullopt for
// anything else, including impossible dates.
std::optional<double> Date(QStringView text);
// A decimal number ("17.5"), blanks around allowed; nullopt when not a finite number.
std::optional<double> Decimal(QStringView text);

// yyyy/mm/dd of a day count; empty for 0 (no date).
QString FormatDate(double dayCount);
// Shortest decimal text: 23 -> "23", 17.5 -> "17.5".
QString FormatRatio(double ratio);
// The fields in double quotes (quotes inside doubled), separated by ",", without line end.
QString JoinLine(const QStringList &fields);

} // namespace ExchangeFields
