/*
 * When built, KaishiDb seeds one company and its numbered rows. Each addWork call then turns a
 * Work record into a T_KOUJI row and commits it with commitRetaining, so the same transaction
 * stays usable for later queries and for builders reading through dm(). Work carries the column
 * values, with defaults that describe a listable open work, and begunOn changes only the start and
 * the number. An invalid QDate reaches the database as date value 0.
 */
#pragma once

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "testdb.h"

#include <QDate>
#include <QString>

// A fresh database with one company of four numbers and commenced works added on demand; shared
// by the tests of the commencement notice (rules, dialog, printed form).
namespace kaishitest {

// One commenced work as the commenced works editor stores it.
struct Work
{
    QString bangou = QStringLiteral("1-1");
    QDate begin;
    QDate pBegin;               // null: no chosen notice month
    // "T" is the flag value the listing needs; "F" or null keep a work off every month, as the
    // listing cases show.
    QString mikanryou = QStringLiteral("T");
    QString name = QStringLiteral("工事");
    QString address = QStringLiteral("東京都");
    QDate end;                  // null: none
    QString hacchusha = QStringLiteral("発注者");
    qint32 ukeoi = 1000000;
    int order = 1;              // which of the company's numbers
};

// A work begun on `begin` under the given business number.
inline Work begunOn(QDate begin, const QString &bangou = QStringLiteral("1-1"))
{
    Work w;
    w.begin = begin;
    w.bangou = bangou;
    return w;
}

// An invalid date becomes 0, which the fixture stores as "no date" in S_BEGIN, S_END and P_BEGIN.
inline double dateValue(QDate d)
{
    return d.isValid() ? calendar::toDateValue(d) : 0;
}

class KaishiDb
{
public:
    // Matches the COMP_ID that the inserts below write as the literal 1.
    static constexpr int CompId = 1;

    KaishiDb()
    {
        {
            // 髙 has no form in the connection's character set: it travels as parameter bytes only.
            fb::Query q(dm().IBDatabase(), dm().IBTransaction());
            q.setSql(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME, COMP_ADDRESS, COMP_ZIP, COMP_TEL, "
                                    "DAIHYOU_NAME, DAIHYOU_TITLE) values (1, 7, :NAME, :ADDRESS, '154-0015', '03-3428-5561', "
                                    ":DAIHYOU_NAME, :DAIHYOU_TITLE)"));
            q.setText(QStringLiteral("NAME"), QStringLiteral("株式会社髙橋工務店"));
            q.setText(QStringLiteral("ADDRESS"), QStringLiteral("東京都世田谷区桜新町二丁目14番8号"));
            q.setText(QStringLiteral("DAIHYOU_NAME"), QStringLiteral("髙橋　健一"));
            q.setText(QStringLiteral("DAIHYOU_TITLE"), QStringLiteral("代表取締役"));
            q.execute();
        }
        // ROU_ID and ROU_ORDER get the same value, 1 to 4, which rouId relies on; only the first
        // row gets trunk and branch numbers, and the others get empty text.
        for (int order = 1; order <= 4; ++order) {
            fb::Query q(dm().IBDatabase(), dm().IBTransaction());
            q.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, "
                                    "MERIT_RATE) values (:ROU_ID, 1, :ROU_ID, :KIKAN, :EDA, 'F', 0)"));
            q.setInt(QStringLiteral("ROU_ID"), order);
            q.setText(QStringLiteral("KIKAN"), order == 1 ? QStringLiteral("13101512345") : QString());
            q.setText(QStringLiteral("EDA"), order == 1 ? QStringLiteral("006") : QString());
            q.execute();
        }
        // commitRetaining keeps the transaction open, so later queries on dm().IBTransaction() go
        // on working.
        dm().IBTransaction().commitRetaining();
    }

    TMainDM &dm() { return m_db.dm(); }
    // This holds only because the constructor gives each number a ROU_ID equal to its order.
    int rouId(int order = 1) const { return order; }

    // Runs one statement and commits it, for tests that need rows the other helpers don't write.
    void exec(const QString &sql)
    {
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(sql);
        q.execute();
        dm().IBTransaction().commitRetaining();
    }

    int addWork(const Work &w)
    {
        // Ids count up from 1 for each database and are returned so tests can find their rows.
        const int id = ++m_lastKoujiId;
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, S_JIGYOU_BANGOU, S_KOUJI_NAME, "
                                "S_KOUJI_ADDRESS, S_BEGIN, S_END, S_HACCHUSHA, S_UKEOI_GAKU, P_BEGIN) values (:KOUJI_ID, "
                                ":ROU_ID, :MIKANRYOU, :BANGOU, :NAME, :ADDRESS, :S_BEGIN, :S_END, :HACCHUSHA, :UKEOI, :P_BEGIN)"));
        q.setInt(QStringLiteral("KOUJI_ID"), id);
        q.setInt(QStringLiteral("ROU_ID"), rouId(w.order));
        // A null QString is stored as SQL NULL while an empty one is stored as text; the listing
        // and grouping tests use both.
        if (w.mikanryou.isNull())
            q.setNull(QStringLiteral("MIKANRYOU"));
        else
            q.setText(QStringLiteral("MIKANRYOU"), w.mikanryou);
        if (w.bangou.isNull())
            q.setNull(QStringLiteral("BANGOU"));
        else
            q.setText(QStringLiteral("BANGOU"), w.bangou);
        q.setText(QStringLiteral("NAME"), w.name);
        q.setText(QStringLiteral("ADDRESS"), w.address);
        // Dates are passed as date values through dateValue, so an invalid start, end or chosen
        // month is stored as 0.
        q.setDate(QStringLiteral("S_BEGIN"), dateValue(w.begin));
        q.setDate(QStringLiteral("S_END"), dateValue(w.end));
        q.setText(QStringLiteral("HACCHUSHA"), w.hacchusha);
        q.setInt(QStringLiteral("UKEOI"), w.ukeoi);
        q.setDate(QStringLiteral("P_BEGIN"), dateValue(w.pBegin));
        q.execute();
        dm().IBTransaction().commitRetaining();
        return id;
    }

    // Inserts the user row with USER_ID 1, carrying the given name, telephone and memo.
    void setUser(const QString &name, const QString &tel, const QString &memo)
    {
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_USER (USER_ID, NAME, TEL, TESORIN_MEMO) values (1, :NAME, :TEL, :MEMO)"));
        q.setText(QStringLiteral("NAME"), name);
        q.setText(QStringLiteral("TEL"), tel);
        q.setText(QStringLiteral("MEMO"), memo);
        q.execute();
        dm().IBTransaction().commitRetaining();
    }

private:
    testsupport::TestDb m_db{false};
    // The last id handed out by addWork.
    int m_lastKoujiId = 0;
};

} // namespace kaishitest
