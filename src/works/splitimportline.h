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

// The same fields as views, for reading a line without a copy of each field: into the line
// itself, or into a text of its own for a field that held a doubled quote. Valid while the
// line and this object live unchanged.
class ImportFields
{
public:
    void Split(QStringView line);
    qsizetype size() const { return m_fields.size(); }
    QStringView at(qsizetype index) const { return m_fields.at(index); }

private:
    QList<QStringView> m_fields;
    QStringList m_unquoted;  // each keeps its characters in place when the list grows
};
