#include "works/splitimportline.h"

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList SplitImportLine(QStringView line)
{
    QStringList fields;
    fields.reserve(16); // a completed work has 13
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n && isBlank(line[i]))
        ++i;
    while (i < n) {
        QString field;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            // Runs up to the next quote are taken whole; a doubled quote stands for one. Most
            // fields hold none and are taken in one piece.
            qsizetype close = i;
            while (close < n && line[close] != QLatin1Char('"'))
                ++close;
            const bool whole = close + 1 >= n || line[close + 1] != QLatin1Char('"');
            if (whole) {
                field = line.mid(i, close - i).toString();
                i = close + 1;
            }
            while (!whole && i < n) {
                qsizetype quote = i;
                while (quote < n && line[quote] != QLatin1Char('"'))
                    ++quote;
                field += line.mid(i, quote - i);
                i = quote + 1;
                if (quote >= n || i >= n || line[i] != QLatin1Char('"'))
                    break;
                field += QLatin1Char('"');
                ++i;
            }
            i = std::min(i, n);
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(line[i]) && line[i] != QLatin1Char(','))
                ++i;
            field = line.mid(start, i - start).toString();
        }
        fields.append(field);
        while (i < n && isBlank(line[i]))
            ++i;
        if (i < n && line[i] == QLatin1Char(',')) {
            if (i + 1 == n)
                fields.append(QString());
            do {
                ++i;
            } while (i < n && isBlank(line[i]));
        }
    }
    return fields;
}
