#include "reports/kaishitodokerules.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "data/maindm.h"
#include "fb/cp932.h"

#include <QDate>

namespace KaishiTodoke {

using NoxDateUtils::cdcSystemCalendar;
using NoxDateUtils::FormatWareki;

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
    for (int n = 0; n < count; ++n) {
        pages[size_t(n)].number = n + 1;
        pages[size_t(n)].count = count;
    }
    return pages;
}

int NameFontSize(const QString &name)
{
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

QString RouNumberDigits(const QString &number)
{
    static const QString separators = QStringLiteral("-\u2010\u2212\uFF0D \u3000");
    QString out;
    for (const QChar c : number) {
        if (separators.contains(c))
            continue;
        out += c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19 ? QChar(char16_t(u'0' + (c.unicode() - 0xFF10))) : c;
    }
    return out;
}

QStringList RouNumberCells(const QString &kikanNum, const QString &edaNum)
{
    const QString kikan = RouNumberDigits(kikanNum);
    const QString eda = RouNumberDigits(edaNum);
    QStringList cells;
    for (int i = 0; i < KikanCells; ++i)
        cells << (i < kikan.size() ? kikan.mid(i, 1) : QString());
    for (int i = 0; i < EdaCells; ++i)
        cells << (i < eda.size() ? eda.mid(i, 1) : QString());
    return cells;
}

QString RouNumberOverflow(const QString &kikanNum, const QString &edaNum)
{
    if (RouNumberDigits(kikanNum).size() <= KikanCells && RouNumberDigits(edaNum).size() <= EdaCells)
        return {};
    return QStringLiteral("労働保険番号「%1-%2」は基幹番号%3桁・枝番号%4桁の欄に収まりません。"
                          "会社情報の管理で番号を直してから印刷してください。")
        .arg(kikanNum, edaNum)
        .arg(KikanCells)
        .arg(EdaCells);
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
    if (!first.isValid() || year < 1 || year > 9999)
        return std::nullopt;
    return calendar::toDateValue(first);
}

double LastDayOfMonth(int year, int month)
{
    return calendar::toDateValue(QDate(year, month, TMainDM::DaysInMonth(year, month)));
}

QString MonthEraLabel(const QString &yearText, int month)
{
    const std::optional<int> year = ParseYear(yearText);
    const std::optional<double> first = year ? FirstDayOfMonth(*year, month) : std::nullopt;
    return first ? FormatWareki(QStringLiteral("(ggge年m月)"), cdcSystemCalendar, *first) : QString();
}

QStringList CopyNames(bool twoCopies)
{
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
