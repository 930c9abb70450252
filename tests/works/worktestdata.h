/*
 * Helpers for the works editor tests. day turns a calendar date into the double date value the
 * rows and store use. completedWork fills a completed row in memory only. addCompanies and
 * addCommenced write straight through the data module's main transaction and commit it retaining
 * its context, so both the main transaction and separate ones see the rows. addCommenced expects
 * the ROU_IDs 11 to 14 and 21 to 24 that addCompanies creates.
 */
#pragma once

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/workrow.h"

#include <QDate>
#include <QString>

#include <optional>

// Companies and works the works editor tests store before they look, written through the main
// transaction and committed keeping its context, as the editors do.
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
    // The total and the wage are set by hand, not computed, so changing an amount above means
    // changing these too.
    r.ukeoi = 1150000;
    r.roumuRitsu = 23.0;
    r.chingin = 264500;
    r.kaiteiId = 2018;
    r.matome = QStringLiteral("T");
    return r;
}

// The commenced works fixture: company 1 (テスト建設) with the numbers ROU_ID 11 to 14,
// company 2 (第二工業) with 21 to 24.
constexpr int Rou = 11;
// Separate from workstore_test's own Rou and OtherRou (3 and 4), which shadow these inside its
// anonymous namespace.
constexpr int OtherRou = 12;
constexpr int OtherCompanyRou = 21;

// Two companies, each with orders 1 to 4, giving ROU_ID = company * 10 + order: 11 to 14 and 21 to
// 24.
inline void addCompanies(TMainDM &dm)
{
    fb::Query company(dm.IBDatabase(), dm.IBTransaction());
    company.setSql(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (:ID, :CODE, :NAME)"));
    fb::Query number(dm.IBDatabase(), dm.IBTransaction());
    number.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, "
                                 "MERIT_USE, MERIT_RATE) values (:ROU_ID, :COMP_ID, :ORD, :KIKAN, '000', 'F', 0)"));
    const QString names[] = {QStringLiteral("テスト建設"), QStringLiteral("第二工業")};
    for (int c = 1; c <= 2; ++c) {
        company.setInt(QStringLiteral("ID"), c);
        company.setInt(QStringLiteral("CODE"), c);
        company.setText(QStringLiteral("NAME"), names[c - 1]);
        company.execute();
        for (int order = 1; order <= 4; ++order) {
            number.setInt(QStringLiteral("ROU_ID"), c * 10 + order);
            number.setInt(QStringLiteral("COMP_ID"), c);
            number.setInt(QStringLiteral("ORD"), order);
            // Appends the ROU_ID to a fixed prefix and keeps the last 11 characters. ROU_ID 11
            // gives "131015123411", which becomes "31015123411", one value per number.
            number.setText(QStringLiteral("KIKAN"), QStringLiteral("1310151234%1").arg(c * 10 + order).right(11));
            number.execute();
        }
    }
    // Commits while keeping the transaction open for the data module's later queries.
    dm.IBTransaction().commitRetaining();
}

// A commenced work to add. By default it has an amount of 1,000,000 and MIKANRYOU "T"; an amount
// of std::nullopt is written as SQL null.
struct Commenced
{
    QString bangou;
    QString name;
    double sBegin = 0;
    double sEnd = 0;
    std::optional<int> amount = 1000000;
    double pBegin = 0;
    QString mikanryou = QStringLiteral("T");
};

// Adds a work under a number and returns its KOUJI_ID.
inline int addCommenced(TMainDM &dm, int rouId, const Commenced &w)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QStringLiteral(
        "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, S_JIGYOU_BANGOU, S_KOUJI_NAME, S_KOUJI_ADDRESS, S_BEGIN, "
        "S_END, S_HACCHUSHA, S_UKEOI_GAKU, P_BEGIN, MATOME) values (gen_id(KOUJI_ID_GEN, 1), :ROU_ID, :MIKANRYOU, "
        ":BANGOU, :NAME, '東京都世田谷区', :S_BEGIN, :S_END, '発注者', :AMOUNT, :P_BEGIN, 'F') returning KOUJI_ID"));
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.setText(QStringLiteral("MIKANRYOU"), w.mikanryou);
    q.setText(QStringLiteral("BANGOU"), w.bangou);
    q.setText(QStringLiteral("NAME"), w.name);
    q.setDate(QStringLiteral("S_BEGIN"), w.sBegin);
    q.setDate(QStringLiteral("S_END"), w.sEnd);
    if (w.amount)
        q.setInt(QStringLiteral("AMOUNT"), *w.amount);
    else
        q.setNull(QStringLiteral("AMOUNT"));
    q.setDate(QStringLiteral("P_BEGIN"), w.pBegin);
    q.execute();
    // The returned id is read before the commit, which keeps the transaction open.
    const int id = q.asInt(QStringLiteral("KOUJI_ID"));
    dm.IBTransaction().commitRetaining();
    return id;
}

} // namespace worktest
