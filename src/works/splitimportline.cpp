/*
 * Splits an exchange-file line into field views: leading blanks are skipped, each field is read
 * quoted or unquoted, then the blanks and one comma after it are consumed. Views point into the
 * line, except for a quoted field holding a doubled quote, which is rebuilt into m_unquoted and
 * viewed there. SplitImportLine copies every view into a QStringList for callers that keep the
 * texts.
 */
#include "works/splitimportline.h"

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    // Code 0 is not a blank, so a NUL stays inside an unquoted field.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

void ImportFields::Split(QStringView line)
{
    QList<QStringView> &fields = m_fields;
    fields.clear();
    m_unquoted.clear();
    fields.reserve(16); // a completed work has 13
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && isBlank(line[i]))
        ++i;
    while (i < n) {
        QStringView field;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            // Runs up to the next quote are taken whole; a doubled quote stands for one. Most
            // fields hold none and are taken in one piece.
            qsizetype close = i;
            while (close < n && line[close] != QLatin1Char('"'))
                ++close;
            // Taken whole when no quote follows the closing one; a missing closing quote leaves
            // close at n, so the field runs to the line's end.
            const bool whole = close + 1 >= n || line[close + 1] != QLatin1Char('"');
            if (whole) {
                field = line.mid(i, close - i);
                i = close + 1;
            } else {
                QString unquoted;
                while (i < n) {
                    qsizetype quote = i;
                    while (quote < n && line[quote] != QLatin1Char('"'))
                        ++quote;
                    unquoted += line.mid(i, quote - i);
                    i = quote + 1;
                    // Stops at a closing quote not doubled, or at the end; for "a""b",x the pieces
                    // a and b join with one quote into a"b.
                    if (quote >= n || i >= n || line[i] != QLatin1Char('"'))
                        break;
                    unquoted += QLatin1Char('"');
                    ++i;
                }
                m_unquoted.append(unquoted);
                field = m_unquoted.constLast();
            }
            // After a quote at the line's end i is n + 1; it is brought back to n so the checks
            // below stay within the line.
            i = std::min(i, n);
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(line[i]) && line[i] != QLatin1Char(','))
                ++i;
            // At a comma right after the one before, this field is empty, which gives a,,d its
            // empty third field.
            field = line.mid(start, i - start);
        }
        fields.append(field);
        while (i < n && isBlank(line[i]))
            ++i;
        if (i < n && line[i] == QLatin1Char(',')) {
            // A comma last on the line adds the empty last field here, as the loop ends before
            // another field could be read.
            if (i + 1 == n)
                fields.append(QStringView());
            do {
                ++i;
            } while (i < n && isBlank(line[i]));
        }
    }
}

QStringList SplitImportLine(QStringView line)
{
    ImportFields split;
    split.Split(line);
    QStringList fields;
    fields.reserve(split.size());
    for (qsizetype i = 0; i < split.size(); ++i)
        fields.append(split.at(i).toString());
    return fields;
}
