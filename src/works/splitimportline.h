#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The fields of one line of a works exchange file: a comma list whose fields may be quoted
// ("" inside quotes stands for one quote) and in which blanks and control characters (codes
// 1 to 32) also end an unquoted field. So `a b,c` gives a, b and c; `a,c,,d` gives a, c, an
// empty field and d; a line ending in "," gives an empty last field; a missing closing quote
// ends the field at the end of the line. Never reads past the line.
QStringList SplitImportLine(QStringView line);
