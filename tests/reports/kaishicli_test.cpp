// tesorin-cli kaishi as a script sees it.

#include "kaishifixture.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

using kaishitest::begunOn;
using kaishitest::KaishiDb;

// What one run of the command left: its exit status, and its standard output and error decoded as
// UTF-8.
struct CliRun
{
    int exitCode;
    QString out;
    QString err;
};

class KaishiCli : public ::testing::Test
{
protected:
    // Commits and lets go of the file: the command opens it itself.
    void release()
    {
        db.dm().CommitIfActive();
        db.dm().SetConnected(false);
    }
    CliRun run(const QStringList &args)
    {
        // Each run starts a separate process on the fixture's database file, with the kaishi
        // subcommand always placed ahead of the given arguments.
        QProcess p;
        p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"),
                QStringList{QStringLiteral("--db"), db.dm().DatabaseName(), QStringLiteral("kaishi")} + args);
        // A two-minute limit: a timeout fails the test, but the result is still read and returned.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    static QStringList june(const QStringList &more = {})
    {
        // Company code 7 is the code the fixture inserts, and number 1 is its first number, the
        // only one given trunk and branch digits.
        return QStringList{QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--number"), QStringLiteral("1"),
                           QStringLiteral("--month"), QStringLiteral("2018-06")}
               + more;
    }

    KaishiDb db;
};

TEST_F(KaishiCli, SevenWorksFillTwoSheets)
{
    // Seven works in the month, one per day, each with a different number.
    for (int day = 1; day <= 7; ++day)
        db.addWork(begunOn(QDate(2018, 6, day), QStringLiteral("18-%1").arg(day)));
    release();
    const CliRun r = run(june({QStringLiteral("--date"), QStringLiteral("2018-07-02"), QStringLiteral("--office"), QStringLiteral("渋谷")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Sheet headings count sheets as n of m; five lines fit a sheet, so seven works give a first
    // sheet of five and a second of two.
    const qsizetype first = r.out.indexOf(QStringLiteral("2 枚のうち 1 枚目"));
    const qsizetype second = r.out.indexOf(QStringLiteral("2 枚のうち 2 枚目"));
    ASSERT_GE(first, 0) << r.out.toStdString();
    ASSERT_GT(second, first);
    EXPECT_EQ(r.out.mid(first, second - first).count(QStringLiteral("事業番号=")), 5);
    EXPECT_EQ(r.out.mid(second).count(QStringLiteral("事業番号=")), 2);
    EXPECT_TRUE(r.out.contains(QStringLiteral("期間=30年6月7日から")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("提出: 平成 30年7月2日 渋谷労働基準監督署長　殿"))) << r.out.toStdString();
}

TEST_F(KaishiCli, GroupsStartNewSheets)
{
    // The start days run against the grouped order, so --group must reorder them: 10-1 and 10-2
    // share the first sheet and 11-1 opens the second.
    db.addWork(begunOn(QDate(2018, 6, 1), QStringLiteral("11-1")));
    db.addWork(begunOn(QDate(2018, 6, 2), QStringLiteral("10-2")));
    db.addWork(begunOn(QDate(2018, 6, 3), QStringLiteral("10-1")));
    release();
    const CliRun r = run(june({QStringLiteral("--group")}));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const qsizetype second = r.out.indexOf(QStringLiteral("2 枚のうち 2 枚目"));
    ASSERT_GT(second, 0) << r.out.toStdString();
    EXPECT_LT(r.out.indexOf(QStringLiteral("事業番号=10-1")), r.out.indexOf(QStringLiteral("事業番号=10-2")));
    EXPECT_LT(r.out.indexOf(QStringLiteral("事業番号=10-2")), second);
    EXPECT_GT(r.out.indexOf(QStringLiteral("事業番号=11-1")), second);
}

TEST_F(KaishiCli, MonthWithoutWorks)
{
    release();
    // With no works and default options, the command still prints one placeholder line and exits
    // 0.
    const CliRun motouke = run(june());
    ASSERT_EQ(motouke.exitCode, 0) << motouke.err.toStdString();
    EXPECT_TRUE(motouke.out.contains(QStringLiteral("名称=元請実績なし"))) << motouke.out.toStdString();
    // --no-motouke drops that placeholder, so an empty month gives exit code 1, a single message
    // on standard error and nothing on standard output.
    const CliRun none = run(june({QStringLiteral("--no-motouke")}));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err.trimmed(), QStringLiteral("検索条件に一致するレコードは見つかりませんでした。"));
    EXPECT_TRUE(none.out.isEmpty());
}

TEST_F(KaishiCli, UsageErrorsExitTwo)
{
    release();
    struct Case
    {
        QStringList args;
        const char *says;
    };
    // Each case pairs bad arguments with text the error must quote: a missing option, an
    // impossible month or date, conflicting or rejected options, or a ROU_ID the database lacks.
    const Case cases[] = {
        {{QStringLiteral("--rou-id"), QStringLiteral("1")}, "--month"},
        {{QStringLiteral("--rou-id"), QStringLiteral("1"), QStringLiteral("--month"), QStringLiteral("2018-13")}, "2018-13"},
        {{QStringLiteral("--rou-id"), QStringLiteral("1"), QStringLiteral("--month"), QStringLiteral("June")}, "June"},
        {june({QStringLiteral("--date"), QStringLiteral("2018-07-02"), QStringLiteral("--no-date")}), "--no-date"},
        {june({QStringLiteral("--creation-date"), QStringLiteral("2018-02-30")}), "2018-02-30"},
        {june({QStringLiteral("--copies"), QStringLiteral("3")}), "--copies"},
        {{QStringLiteral("--month"), QStringLiteral("2018-06")}, "--rou-id"},
        {{QStringLiteral("--rou-id"), QStringLiteral("99"), QStringLiteral("--month"), QStringLiteral("2018-06")}, "ROU_ID 99"},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Exactly one newline, so a usage error is a single line on standard error.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    }
}

} // namespace
