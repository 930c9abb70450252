/*
 * Static helpers of ReportPrintVariables: the memo line built from a date and a designation, the
 * dialog's prefecture list, and the copy marks used when three copies are printed.
 */
#include "print/reportprintvariables.h"

#include "reports/reportprintinfo.h"

QString ReportPrintVariables::UserMemo(double creationDate, const QString &designation)
{
    // The short date the clipboard text also gives.
    const QString date = ReportPrintInfo::ShortDate(creationDate);
    // Both present: they are joined by U+3000. Only one present: that one alone. Neither present:
    // the empty designation is returned.
    if (!date.isEmpty() && !designation.isEmpty())
        return date + QChar(0x3000) + designation;
    return date.isEmpty() ? designation : date;
}

const QStringList &ReportPrintVariables::Prefectures()
{
    // Built on the first call and shared by every later call; the single spaces in the literal
    // separate the entries.
    static const QStringList list = QStringLiteral(
        "北海道 青森 岩手 宮城 秋田 山形 福島 茨城 栃木 群馬 埼玉 千葉 東京 神奈川 新潟 富山 石川 福井 山梨 長野 "
        "岐阜 静岡 愛知 三重 滋賀 京都 大阪 兵庫 奈良 和歌山 鳥取 島根 岡山 広島 山口 徳島 香川 愛媛 高知 福岡 "
        "佐賀 長崎 熊本 大分 宮崎 鹿児島 沖縄").split(QLatin1Char(' '));
    return list;
}

PrintDocument::CopyNames ReportPrintVariables::CopyNames(bool threeCopies)
{
    if (!threeCopies)
        return {};
    return {QStringLiteral("正"), QStringLiteral("事業主控"), QStringLiteral("正"), QStringLiteral("副")};
}
