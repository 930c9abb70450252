/*
 * Builds the shared office data for the print dialog tests inside the data module's open
 * transaction: the consultant row, two companies, four M_ROUHO number rows for the first company
 * and two works. Every insert goes through an fb::Query bound to dm's database and transaction.
 * Nothing is committed until the final commitRetaining in fillOffice. The enum holds the ids these
 * rows are given, so tests can compare form results with them.
 */
#pragma once

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"

#include <QString>
#include <QStringList>

// The office of the print dialog tests: two companies, the first with a number under the
// merit system, a second number and two empty ones, the second company without numbers; the
// consultant's details; works of fiscal years 2018 and 2019.
namespace printformtest {

// Runs one statement without parameters on the data module's current transaction. No commit is
// issued here, so the change lasts only if a later commit or commitRetaining follows.
inline void exec(TMainDM &dm, const QString &sql)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(sql);
    q.execute();
}

// Comp1 and Comp2 are COMP_ID values; Rou1 to RouEmpty4 are the ROU_ID values 11 to 14 that
// fillOffice inserts. The last two rows have an empty number and an empty branch.
enum : int { Comp1 = 1, Comp2 = 2, Rou1 = 11, Rou2 = 12, RouEmpty3 = 13, RouEmpty4 = 14 };

// Inserts one T_KOUJI row with MIKANRYOU and MATOME fixed at 'F'. begin and end must be ISO dates
// such as "2018-05-01"; any other text gives an invalid QDate, which is passed on to
// calendar::toDateValue unchanged. ukeoi is bound twice, to UKEOI_GAKU and to UKEOI, with both the
// increase and the decrease at 0.
inline void addWork(TMainDM &dm, int id, int rouId, int industId, const char *begin, const char *end, int ukeoi,
                    double ratio, int chingin, int kaitei, const QString &name)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    // BEGIN and END are quoted as identifiers because they are SQL keywords.
    q.setSql(QStringLiteral("insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, "
                            "\"BEGIN\", \"END\", UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, "
                            "MATOME) values (:ID, :ROU, 'F', :INDUST, :NAME, '東京都世田谷区桜新町2-14-8', :B, :E, :U, 0, 0, "
                            ":U, :R, :C, :K, 'F')"));
    q.setInt(QStringLiteral("ID"), id);
    q.setInt(QStringLiteral("ROU"), rouId);
    q.setInt(QStringLiteral("INDUST"), industId);
    q.setText(QStringLiteral("NAME"), name);
    q.setDate(QStringLiteral("B"), calendar::toDateValue(QDate::fromString(QLatin1String(begin), Qt::ISODate)));
    q.setDate(QStringLiteral("E"), calendar::toDateValue(QDate::fromString(QLatin1String(end), Qt::ISODate)));
    q.setInt(QStringLiteral("U"), ukeoi);
    q.setDouble(QStringLiteral("R"), ratio);
    q.setInt(QStringLiteral("C"), chingin);
    q.setInt(QStringLiteral("K"), kaitei);
    q.execute();
}

// Texts go in as parameters: 髙 and ㈱ have a Shift-JIS form only in the code page, not in the
// engine's literal character set.
inline void exec(TMainDM &dm, const QString &sql, const QStringList &texts)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(sql);
    // Parameter names are T1, T2 and so on in list order, so texts[0] fills :T1.
    for (qsizetype i = 0; i < texts.size(); ++i)
        q.setText(QStringLiteral("T%1").arg(i + 1), texts.at(i));
    q.execute();
}

// Company 1 gets ROU_ORDER 1 to 4. The first has MERIT_USE 'T' with MERIT_RATE -10, the second has
// branch '001', and the last two are empty. Company 2 gets no number rows, which the tests use for
// the company without numbers.
inline void fillOffice(TMainDM &dm)
{
    exec(dm, QStringLiteral("insert into M_USER (USER_ID, NAME, TEL, TESORIN_MEMO) values (1, :T1, :T2, :T3)"),
         {QStringLiteral("佐藤花子"), QStringLiteral("03-1111-2222"), QStringLiteral("事務代理者")});
    exec(dm, QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME, COMP_ADDRESS, COMP_ZIP, COMP_TEL, DAIHYOU_NAME, "
                            "DAIHYOU_TITLE) values (1, 1, :T1, :T2, :T3, :T4, :T5, :T6)"),
         {QStringLiteral("株式会社髙橋工務店"), QStringLiteral("東京都世田谷区桜新町二丁目14番8号"), QStringLiteral("154-0015"),
          QStringLiteral("03-3428-5561"), QStringLiteral("髙橋　健一"), QStringLiteral("代表取締役")});
    exec(dm, QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (2, 2, :T1)"),
         {QStringLiteral("㈱山田建設")});
    exec(dm, QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
                            "values (11, 1, 1, '13101512345', '000', 'T', -10)"));
    exec(dm, QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
                            "values (12, 1, 2, '14104698765', '001', 'F', 0)"));
    exec(dm, QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
                            "values (13, 1, 3, '', '', 'F', 0)"));
    exec(dm, QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
                            "values (14, 1, 4, '', '', 'F', 0)"));
    // Fiscal year 2018: a building work; 2019: an industry-31 work of the corrected period.
    addWork(dm, 1, Rou1, 5, "2018-05-01", "2018-12-20", 8000000, 23, 1840000, 2018, QStringLiteral("桜丘保育園改修工事"));
    // Worked numbers for the two works: 8,000,000 × 23 % = 1,840,000 for the first. The second has
    // 50,000,000 × 19 % = 9,500,000, which the fiscal year 2019 report recomputes with ratio 18.
    addWork(dm, 2, Rou1, 1, "2019-05-01", "2020-02-28", 50000000, 19, 9500000, 2018, QStringLiteral("導水路トンネル新設工事"));
    // commitRetaining makes the rows permanent but keeps the transaction open, so a form created
    // afterwards on the same data module reads them.
    dm.IBTransaction().commitRetaining();
}

} // namespace printformtest
