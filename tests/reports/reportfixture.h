/*
 * Test scaffolding for the report code: ReportDbTest gives each test a database with the delivered
 * master data and one company with COMP_ID 1. Its helpers add numbers and works under that
 * company, then run ReportBuilder over them with the fixture's FixedPrompts. Work holds a work's
 * columns with defaults, so a test sets only what it checks, and addWork turns it into a T_KOUJI
 * row. The free functions pick rows out of a built ReportData. Numbers come before works, since
 * addWork needs the ROU_ID that addNumber returns.
 */
#pragma once

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "reports/reportbuilder.h"
#include "reports/reportprompts.h"
#include "printing.h"
#include "testdb.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

// Gives a date in the numeric form that the lookups and report rows store, so expectations compare
// directly with their values.
inline double dateValue(int y, int m, int d)
{
    return calendar::toDateValue(QDate(y, m, d));
}

// INDUST_ID of the delivered master data, by industry code.
enum Indust : int {
    I31 = 1,
    I32 = 2,
    I33 = 3,
    I34 = 4,
    I35 = 5,
    // The IDs follow the master data's order, not the code's: 38 has ID 6 and comes before both 36
    // rows.
    I38 = 6,
    I36_1 = 7,
    I36_2 = 8,
    I37 = 9,
};

// One completed work as the editors store it.
struct Work
{
    // The defaults give a work of industry 35 with no amounts; name and address are non-empty, so
    // a test that ignores them still stores text.
    int indust = I35;
    QDate begin;
    QDate end;
    qint32 ukeoi = 0;
    double ratio = 0;       // 0: wages entered by hand
    qint32 chingin = 0;
    int kaitei = 0;
    QString name = QStringLiteral("工事");
    QString address = QStringLiteral("東京都");
    bool matome = false;
    qint32 gaku = -1;       // -1: same as ukeoi
    qint32 inc = 0;
    qint32 dec = 0;
    bool mikanryou = false;
};

// Answers the questions of a build from fixed values and counts them.
class FixedPrompts : public ReportPrompts
{
public:
    // The rate handed back for every question; 0.02 unless a test passes another.
    explicit FixedPrompts(double ritsu2013 = 0.02)
        : m_ritsu(ritsu2013)
    {
    }
    double SelectIppanKyoshutsukinRitsu() override
    {
        ++asked;
        return m_ritsu;
    }
    void NotifyCalcType2() override { ++notified; }

    // The fixture never resets these, so counts add up across several build calls in one test.
    int asked = 0;
    int notified = 0;

private:
    double m_ritsu;
};

// A fresh database with the delivered master data, one company and numbers added on demand.
class ReportDbTest : public ::testing::Test
{
protected:
    ReportDbTest()
    {
        // Every number that addNumber inserts belongs to this company, so the company must exist
        // first.
        exec(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (1, 1, 'テスト建設')"));
    }

    TMainDM &dm() { return m_db.dm(); }

    // Runs in the data module's current transaction and commits nothing, so another process sees
    // the rows only after the test commits them.
    void exec(const QString &sql)
    {
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(sql);
        q.execute();
    }

    int addNumber(bool meritUse = false, double meritRate = 0)
    {
        // IDs start at 1 and rise by one per call; the statement uses :ROU_ID twice, so ROU_ORDER
        // gets the same value.
        const int rouId = ++m_lastRouId;
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
                                "values (:ROU_ID, 1, :ROU_ID, '13101500000', '000', :MERIT_USE, :MERIT_RATE)"));
        q.setInt(QStringLiteral("ROU_ID"), rouId);
        q.setText(QStringLiteral("MERIT_USE"), meritUse ? QStringLiteral("T") : QStringLiteral("F"));
        q.setDouble(QStringLiteral("MERIT_RATE"), meritRate);
        q.execute();
        return rouId;
    }

    // Returns the KOUJI_ID given to the work.
    int addWork(int rouId, const Work &w)
    {
        const int id = ++m_lastKoujiId;
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        // BEGIN and END are quoted because they are reserved words in SQL; their parameters are
        // named B and E instead.
        q.setSql(QStringLiteral(
            "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
            "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values (:KOUJI_ID, :ROU_ID, "
            ":MIKANRYOU, :INDUST_ID, :KOUJI_NAME, :KOUJI_ADDRESS, :B, :E, :UKEOI_GAKU, :UKEOI_INC, :UKEOI_DEC, :UKEOI, "
            ":ROUMURITSU, :CHINGIN, :KAITEI_ID, :MATOME)"));
        q.setInt(QStringLiteral("KOUJI_ID"), id);
        q.setInt(QStringLiteral("ROU_ID"), rouId);
        q.setText(QStringLiteral("MIKANRYOU"), w.mikanryou ? QStringLiteral("T") : QStringLiteral("F"));
        q.setInt(QStringLiteral("INDUST_ID"), w.indust);
        q.setText(QStringLiteral("KOUJI_NAME"), w.name);
        q.setText(QStringLiteral("KOUJI_ADDRESS"), w.address);
        q.setDate(QStringLiteral("B"), calendar::toDateValue(w.begin));
        q.setDate(QStringLiteral("E"), calendar::toDateValue(w.end));
        // A negative gaku stands for the contract amount itself: with gaku -1 and ukeoi 8,000,000,
        // UKEOI_GAKU is 8,000,000.
        q.setInt(QStringLiteral("UKEOI_GAKU"), w.gaku < 0 ? w.ukeoi : w.gaku);
        q.setInt(QStringLiteral("UKEOI_INC"), w.inc);
        q.setInt(QStringLiteral("UKEOI_DEC"), w.dec);
        q.setInt(QStringLiteral("UKEOI"), w.ukeoi);
        q.setDouble(QStringLiteral("ROUMURITSU"), w.ratio);
        q.setInt(QStringLiteral("CHINGIN"), w.chingin);
        q.setInt(QStringLiteral("KAITEI_ID"), w.kaitei);
        q.setText(QStringLiteral("MATOME"), w.matome ? QStringLiteral("T") : QStringLiteral("F"));
        q.execute();
        return id;
    }

    // Each call makes a new ReportBuilder but answers its questions from the shared prompts
    // member; motouke defaults to true and the other flags to false.
    ReportData build(int rouId, int year, bool merit = false, bool matomePrint = false, bool motouke = true)
    {
        ReportRequest request;
        request.ROU_ID = rouId;
        request.MeritUse = merit;
        request.FiscalYear = year;
        request.MatomePrint = matomePrint;
        request.MotoukePrint = motouke;
        ReportBuilder builder(dm());
        return builder.Build(request, prompts);
    }

    FixedPrompts prompts;

private:
    testsupport::TestDb m_db{false};
    int m_lastRouId = 0;
    int m_lastKoujiId = 0;
};

// The rows of a report that are subtotals, in order.
inline std::vector<HoukokuRow> subtotals(const ReportData &data)
{
    std::vector<HoukokuRow> out;
    for (const HoukokuRow &r : data.BasicHoukoku)
        if (r.isShoukei())
            out.push_back(r);
    return out;
}

// The printed summary line of an industry and period; the test fails when there is none.
inline const SoukatsuRow &summaryLine(const ReportData &data, int industId, int kaiteiId)
{
    for (const SoukatsuRow &r : data.FormatedSoukatsu)
        if (r.INDUST_ID == industId && r.KAITEI_ID == kaiteiId)
            return r;
    // ADD_FAILURE does not end the test, so a reference must still be returned; a static row
    // outlives the call where a local would not.
    static const SoukatsuRow none;
    ADD_FAILURE() << "no summary line for industry " << industId << " period " << kaiteiId;
    return none;
}

inline const SoukatsuRow &olderLine(const ReportData &data)
{
    // The list must not be empty, since back() on an empty vector is undefined.
    return data.FormatedSoukatsu.back();
}
