/*
 * Implements the commencement notice's rules that need no drawing: splitting lines into sheets,
 * choosing column font sizes by CP932 byte length, reading the month from the dialog's year text,
 * and the copy names and count. Paginate returns pages of row indices, not rows, so the caller
 * keeps the row vector and indexes into it. MonthEraLabel chains ParseYear and FirstDayOfMonth,
 * and either one failing gives an empty label.
 */
#include "reports/kaishitodokerules.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "fb/cp932.h"

#include <QDate>

namespace KaishiTodoke {

using NoxDateUtils::cdcSystemCalendar;
using NoxDateUtils::FormatWareki;

// Starts with one page so that no rows still give one sheet. A new page opens when the current one
// holds RowsPerPage lines or, with jigyouSort, when S_JIGYOU_B1 changes. Example: 7 rows without
// sorting put rows 0–4 on page 1 and rows 5–6 on page 2.
std::vector<Page> Paginate(const std::vector<KaishiRow> &rows, bool jigyouSort)
{
    std::vector<Page> pages(1);
    for (int i = 0; i < int(rows.size()); ++i) {
        const bool full = int(pages.back().rows.size()) == RowsPerPage;
        const bool newGroup = jigyouSort && i > 0 && rows[size_t(i)].S_JIGYOU_B1 != rows[size_t(i - 1)].S_JIGYOU_B1;
        if (full || newGroup)
            pages.emplace_back();
        pages.back().rows.push_back(i);
    }
    const int count = int(pages.size());
    // Numbers and the count are filled in only after every page exists, since the count is not
    // known earlier.
    for (int n = 0; n < count; ++n) {
        pages[size_t(n)].number = n + 1;
        pages[size_t(n)].count = count;
    }
    return pages;
}

int NameFontSize(const QString &name)
{
    // Example: 36 double-byte characters are 72 bytes and still get 10 points; one more character
    // gives 7.
    return fb::cp932Length(name) <= 72 ? 10 : 7;
}

int AddressFontSize(const QString &address)
{
    return fb::cp932Length(address) <= 114 ? 9 : 7;
}

int HacchushaFontSize(const QString &)
{
    return 9;
}

std::optional<int> ParseYear(const QString &text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    if (!ok || year < 1 || year > 9999)
        return std::nullopt;
    return year;
}

std::optional<double> FirstDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // QDate rejects a month outside 1..12; the year is checked against the same 1..9999 range as
    // ParseYear, since QDate alone accepts years beyond it.
    if (!first.isValid() || year < 1 || year > 9999)
        return std::nullopt;
    return calendar::toDateValue(first);
}

double LastDayOfMonth(int year, int month)
{
    // No validity check here: year and month must already make a date, for example one for which
    // FirstDayOfMonth returned a value.
    return calendar::toDateValue(QDate(year, month, calendar::DaysInMonth(year, month)));
}

QString MonthEraLabel(const QString &yearText, int month)
{
    const std::optional<int> year = ParseYear(yearText);
    const std::optional<double> first = year ? FirstDayOfMonth(*year, month) : std::nullopt;
    return first ? FormatWareki(QStringLiteral("(ggge年m月)"), cdcSystemCalendar, *first) : QString();
}

QStringList CopyNames(bool twoCopies)
{
    // Three empty names keep the list at CopyNameCount entries, so every copy-name variable of the
    // form still gets a value.
    if (!twoCopies)
        return {QString(), QString(), QString()};
    return {QStringLiteral("正"), QStringLiteral("事業主控"), QStringLiteral("正")};
}

int CopyCount(bool twoCopies)
{
    return twoCopies ? 2 : 1;
}

QString MotoukeNashiText()
{
    return QStringLiteral("元請実績なし");
}

QString NoRecordsText()
{
    return QStringLiteral("検索条件に一致するレコードは見つかりませんでした。");
}

} // namespace KaishiTodoke
