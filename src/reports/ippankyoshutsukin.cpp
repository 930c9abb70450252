/*
 * Supplies the dialog texts and the three rate choices, and picks the rate for a fiscal year,
 * asking through ReportPrompts only in ChoiceYear.
 */
#include "reports/ippankyoshutsukin.h"

#include "reports/reportprompts.h"

namespace IppanKyoshutsukin {

const QList<Choice> &Choices()
{
    // Built on the first call and returned by reference after; this order is the order and index
    // of the dialog's buttons.
    static const QList<Choice> choices{
        {QStringLiteral("事業継続の場合"), RitsuFrom2014},
        {QStringLiteral("平成25年度中に事業を廃止した場合"), RitsuBefore},
        {QStringLiteral("平成25年度中に委託（又は解除）した旧労働保険番号分"), RitsuBefore},
    };
    return choices;
}

QString Caption()
{
    return QStringLiteral("一般拠出金率の改正（平成26年4月1日～）");
}

QString RateLabel()
{
    return QStringLiteral("適用される一般拠出金率:");
}

QString RateUnit()
{
    return QStringLiteral("/ 1,000");
}

QString Notice()
{
    return QStringLiteral("申告事由が生じた時点により適用する率が定まります");
}

QString GroupTitle()
{
    return QStringLiteral("以下の中から該当するものを選択してください");
}

QString RitsuText(double ritsu)
{
    // With 'g' and 15 significant digits, 0.02 prints as "0.02", without trailing zeros.
    return QString::number(ritsu, 'g', 15);
}

double GetIppanKyoshutsukinRitsu(int fiscalYear, ReportPrompts &prompts)
{
    // For example 2012 gives 0.05 and 2014 gives 0.02 without asking.
    if (fiscalYear < ChoiceYear)
        return RitsuBefore;
    if (fiscalYear == ChoiceYear)
        return prompts.SelectIppanKyoshutsukinRitsu();
    return RitsuFrom2014;
}

} // namespace IppanKyoshutsukin
