/*
 * Turns the built report rows into key/value sections, one per printed sheet, for the clipboard
 * export. Sections drives one SectionWriter over data.BasicHoukoku. The first section gets the
 * number header, up to FirstSheetLines work lines and the employer and consultant footer; each
 * later section gets up to ContinuationLines lines. Between sections the writer keeps its row
 * position and the industry, sub-class and period of the last work written, so a section that
 * opens on a subtotal still names its group. Text only joins the rendered sections.
 */
#include "reports/reportclipboard.h"

#include "company/rounumber.h"
#include "reports/reportdata.h"
#include "reports/reportprintinfo.h"

namespace ReportClipboard {
namespace {

// Walks the report rows section by section; what it remembers of the last work carries over
// from one section to the next.
class SectionWriter
{
public:
    explicit SectionWriter(const std::vector<HoukokuRow> &rows)
        : m_rows(rows)
    {
    }

    bool rowsLeft() const { return m_pos < m_rows.size(); }

    void writeLines(TKeyValueListIntf &list, int maxLines)
    {
        for (int n = 1; n <= maxLines; ++n) {
            if (m_pos < m_rows.size() && !m_rows[m_pos].isShoukei()) {
                writeLine(list, n, m_rows[m_pos]);
                ++m_pos;
            }
            if (m_pos < m_rows.size() && m_rows[m_pos].isShoukei()) {
                writeGroup(list);
                writeTotals(list, m_rows[m_pos]);
                ++m_pos;
                return;
            }
            // Also reached when the rows ran out earlier, so a partial or empty sheet still
            // carries the group of the last work written.
            if (n == maxLines)
                writeGroup(list);
        }
    }

private:
    static QString key(const char *format, int n) { return QString::fromUtf8(format).arg(n); }

    void writeLine(TKeyValueListIntf &list, int n, const HoukokuRow &r)
    {
        list.SetValue(key("明細[%1]/名称", n), r.KOUJI_NAME.value_or(QString()));
        list.SetValue(key("明細[%1]/住所", n), r.KOUJI_ADDRESS.value_or(QString()));
        list.SetValue(key("明細[%1]/開始年月日", n), ReportPrintInfo::ShortDate(r.BEGIN.value_or(0)));
        list.SetValue(key("明細[%1]/終了年月日", n), ReportPrintInfo::ShortDate(r.END.value_or(0)));
        // A zero amount is not written, so its box stays blank rather than showing 0.
        const auto amount = [&](const char *format, double value) {
            if (value != 0)
                list.SetFloat(key(format, n), value);
        };
        amount("明細[%1]/請負代金の額", r.UKEOI_GAKU.value_or(0));
        amount("明細[%1]/加算する額", double(r.UKEOI_INC.value_or(0)));
        amount("明細[%1]/控除する額", double(r.UKEOI_DEC.value_or(0)));
        amount("明細[%1]/請負金額", r.UKEOI.value_or(0));
        amount("明細[%1]/賃金総額", r.CHINGIN.value_or(0));
        // A combined row shows no ratio on the sheet; a work of ratio 0 had its wages entered.
        const double ratio = r.ROUMURITSU.value_or(0);
        const bool combined = r.MATOME == QLatin1String("T");
        list.SetValue(key("明細[%1]/労務費率/上段", n),
                      combined || ratio != 0 ? QString() : QStringLiteral("賃金で算定"));
        if (combined || ratio == 0)
            list.SetValue(key("明細[%1]/労務費率/下段", n), QString());
        else
            list.SetFloat(key("明細[%1]/労務費率/下段", n), ratio);

        // Kept for writeGroup, which may run in a later section than the one holding this line.
        m_industCode = r.INDUST_CODE.value_or(0);
        m_industSub = r.INDUST_SUB.value_or(0);
        m_kaiteiId = r.KAITEI_ID.value_or(0);
    }

    void writeGroup(TKeyValueListIntf &list) const
    {
        list.SetFloat(QStringLiteral("事業番号"), m_industCode);
        list.SetFloat(QStringLiteral("事業サブ分類"), m_industSub);
        list.SetFloat(QStringLiteral("事業開始年度"), m_kaiteiId);
    }

    // Every total is written, zeros included, unlike the amounts of the work lines.
    static void writeTotals(TKeyValueListIntf &list, const HoukokuRow &s)
    {
        list.SetFloat(QStringLiteral("合計/請負代金の額_計"), s.UKEOI_GAKU.value_or(0));
        list.SetFloat(QStringLiteral("合計/加算する額_計"), double(s.UKEOI_INC.value_or(0)));
        list.SetFloat(QStringLiteral("合計/控除する額_計"), double(s.UKEOI_DEC.value_or(0)));
        // A type-1 subtotal holds the provisional figures in UKEOI/CHINGIN and the plain ones in
        // UKEOI2/CHINGIN2; any other keeps its one set of figures under 通常.
        const bool zantei = s.CALC_TYPE == 1;
        const double ukeoi = s.UKEOI.value_or(0);
        const double ukeoi2 = s.UKEOI2.value_or(0);
        const double chingin = s.CHINGIN.value_or(0);
        const double chingin2 = s.CHINGIN2.value_or(0);
        list.SetFloat(QStringLiteral("合計/請負金額_計/暫定措置"), zantei ? ukeoi : ukeoi2);
        list.SetFloat(QStringLiteral("合計/請負金額_計/通常"), zantei ? ukeoi2 : ukeoi);
        list.SetFloat(QStringLiteral("合計/賃金総額_計/暫定措置"), zantei ? chingin : chingin2);
        list.SetFloat(QStringLiteral("合計/賃金総額_計/通常"), zantei ? chingin2 : chingin);
    }

    const std::vector<HoukokuRow> &m_rows;
    size_t m_pos = 0;
    int m_industCode = 0;
    int m_industSub = 0;
    int m_kaiteiId = 0;
};

// Writes the parts of a hyphenated number under their keys, each only when it is there.
void writeParts(TKeyValueListIntf &list, const QString &text, const QStringList &keys)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    // Parts beyond the keys are dropped, and keys with no matching part stay unset: "03-1234-5678"
    // fills all three phone keys, "123" only the first.
    for (qsizetype i = 0; i < keys.size() && i < parts.size(); ++i) {
        if (!parts.at(i).isEmpty())
            list.SetValue(keys.at(i), parts.at(i));
    }
}

void writeHeader(TKeyValueListIntf &list, const CompanyStore::RouhoRow &rouho)
{
    // The digits of the printed cells, whatever dashes or blanks the number was typed with.
    const RouNumber::Parts number = RouNumber::Split(rouho.kikanNum, rouho.edaNum);
    list.SetValue(QStringLiteral("労働保険番号/府県"), number.fuken);
    list.SetValue(QStringLiteral("労働保険番号/管轄"), number.kankatsu);
    list.SetValue(QStringLiteral("労働保険番号/基幹番号"), number.kikan);
    list.SetValue(QStringLiteral("労働保険番号/枝番号"), number.eda);
}

void writeFooter(TKeyValueListIntf &list, const ReportPrintInfo &info, const CompanyStore::CompanyRow &company)
{
    // The filing date key is set only when IsPrintDate allows it; otherwise it is left out.
    if (info.IsPrintDate())
        list.SetValue(QStringLiteral("申請年月日"), ReportPrintInfo::ShortDate(info.TeishutsuDate));
    list.SetValue(QStringLiteral("あて先"), info.Chiiki);
    writeParts(list, company.compZip,
               {QStringLiteral("事業主/郵便番号/配達局番号"), QStringLiteral("事業主/郵便番号/町域番号")});
    writeParts(list, company.compTel,
               {QStringLiteral("事業主/電話番号/市外局番"), QStringLiteral("事業主/電話番号/市内局番"),
                QStringLiteral("事業主/電話番号/加入者番号")});
    list.SetValue(QStringLiteral("事業主/住所"), company.compAddress);
    // U+3000 is the full-width ideographic space, which separates the company name, the title and
    // the representative's name.
    const QChar space(0x3000);
    list.SetValue(QStringLiteral("事業主/氏名"), company.compName + space + company.daihyouTitle + space + company.daihyouName);
    list.SetValue(QStringLiteral("社会保険労務士/作成年月日"), info.SakuseiDateText);
    list.SetValue(QStringLiteral("社会保険労務士/表示"), info.UserMemo);
    list.SetValue(QStringLiteral("社会保険労務士/氏名"), info.User);
    writeParts(list, info.UserTel,
               {QStringLiteral("社会保険労務士/電話番号/市外局番"), QStringLiteral("社会保険労務士/電話番号/市内局番"),
                QStringLiteral("社会保険労務士/電話番号/加入者番号")});
}

} // namespace

std::vector<TKeyValueListImpl> Sections(const ReportData &data, const ReportPrintInfo &info, const ReportParty &party,
                                        std::optional<int> pageCount)
{
    std::vector<TKeyValueListImpl> sections;
    SectionWriter writer(data.BasicHoukoku);
    // With pageCount, exactly that many sections are made, even if that goes past the last row or
    // stops short of it. Without it, sections go on while rows remain. No rows without a
    // pageCount, or a pageCount of 0, give no sections at all.
    const auto more = [&](int made) { return pageCount ? made < *pageCount : writer.rowsLeft(); };
    if (!more(0))
        return sections;

    TKeyValueListImpl &first = sections.emplace_back(QStringLiteral("一括有期事業報告書"));
    writeHeader(first, party.rouho);
    writer.writeLines(first, FirstSheetLines);
    writeFooter(first, info, party.company);
    while (more(int(sections.size()))) {
        // The number in the name is the count of sections before this one is added, so the first
        // continuation is 続紙1.
        TKeyValueListImpl &next = sections.emplace_back(QStringLiteral("続紙%1").arg(sections.size()));
        writer.writeLines(next, ContinuationLines);
    }
    return sections;
}

QString Text(const ReportData &data, const ReportPrintInfo &info, const ReportParty &party, std::optional<int> pageCount)
{
    QString text;
    for (TKeyValueListImpl &section : Sections(data, info, party, pageCount))
        text += section.GetText();
    return text;
}

QString CopiedMessage()
{
    return QStringLiteral("コピーしました");
}

} // namespace ReportClipboard
