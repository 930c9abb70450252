#pragma once

#include "calendar/datevalue.h"
#include "works/workrow.h"

#include <QDate>

// Works the works editor tests store before they look.
namespace worktest {

inline double day(int y, int m, int d)
{
    return calendar::toDateValue(QDate(y, m, d));
}

// A completed grouped small work of industry 35 (INDUST_ID 5) begun in the 2018 revision
// period: 1,000,000 + 200,000 - 50,000 = 1,150,000 at 23 % gives 264,500.
inline WorkRow completedWork(const QString &name, double begin, double end, int rouId)
{
    WorkRow r;
    r.rouId = rouId;
    r.mikanryou = QStringLiteral("F");
    r.industId = 5;
    r.koujiName = name;
    r.koujiAddress = QStringLiteral("東京都世田谷区");
    r.begin = begin;
    r.end = end;
    r.ukeoiGaku = 1000000;
    r.ukeoiInc = 200000;
    r.ukeoiDec = 50000;
    r.ukeoi = 1150000;
    r.roumuRitsu = 23.0;
    r.chingin = 264500;
    r.kaiteiId = 2018;
    r.matome = QStringLiteral("T");
    return r;
}

} // namespace worktest
