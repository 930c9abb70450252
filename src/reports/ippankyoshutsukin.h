#pragma once

#include <QList>
#include <QString>

class ReportPrompts;

// The general contribution (一般拠出金) rate per thousand yen of wages, and the texts of the
// dialog that asks for it in the fiscal year of the change (2013: the rate changed on
// 1 April 2014 and depends on when the reason for the declaration arose).
namespace IppanKyoshutsukin {

inline constexpr double RitsuBefore = 0.05;
inline constexpr double RitsuFrom2014 = 0.02;
inline constexpr int ChoiceYear = 2013;

struct Choice
{
    QString text;
    double ritsu;
};

// The three options of the dialog, the first selected when it opens.
const QList<Choice> &Choices();

QString Caption();     // 一般拠出金率の改正（平成26年4月1日～）
QString RateLabel();   // 適用される一般拠出金率:
QString RateUnit();    // / 1,000
QString Notice();      // 申告事由が生じた時点により適用する率が定まります
QString GroupTitle();  // 以下の中から該当するものを選択してください

// The rate as the forms show it: a plain decimal number ("0.02").
QString RitsuText(double ritsu);

// 0.05 up to 2012, 0.02 from 2014; for 2013 the answer of prompts.
double GetIppanKyoshutsukinRitsu(int fiscalYear, ReportPrompts &prompts);

} // namespace IppanKyoshutsukin
