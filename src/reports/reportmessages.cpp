/*
 * Supplies the fixed texts of the report build, each returned as a new QString. UnsupportedYear is
 * the only one built from parts: it formats the first unsupported fiscal year before a fixed
 * sentence.
 */
#include "reports/reportmessages.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"

#include <QDate>

namespace ReportMessages {

QString NoRecords()
{
    return QStringLiteral("検索条件に一致するレコードは見つかりませんでした。");
}

QString NoWorksName()
{
    return QStringLiteral("元請実績なし");
}

QString UnsupportedYear()
{
    // A day in May of FirstUnsupportedYear is formatted with the "gge" pattern of
    // NoxDateUtils::FormatWareki, giving the era and year that the sentence continues from.
    const double firstDay = calendar::toDateValue(QDate(FirstUnsupportedYear, 5, 1));
    return NoxDateUtils::FormatWareki(QStringLiteral("gge"), NoxDateUtils::cdcDefault, firstDay)
        + QStringLiteral("年度以降の確定分については、このバージョンではサポート対象外です。\r\n印刷プレビューを表示しますか？");
}

QString Cd31Instruction()
{
    return QStringLiteral("業種番号31「水力発電施設、ずい道等新設事業」について");
}

QString Cd31Content()
{
    return QStringLiteral("厚生労働省より平成30年4月~令和3年3月の業種番号31「水力発電施設、ずい道等新設事業」の労務比率および労災保険率の誤りが令和3年2月に修正されたことに伴い、本ソフトウェアでは印刷時に修正後の労務比率および労災保険率にて再計算し、対応いたします。");
}

QString Cd31Expanded()
{
    return QStringLiteral("※登録した際の賃金総額と印字される賃金総額が異なる場合がございます。");
}

} // namespace ReportMessages
