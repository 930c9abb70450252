/*
 * Checks the report's two outside forms: the JSON that ReportJson::ToJson makes of a built report,
 * and the command-line tool run as its own process through runCli on the test's database file.
 * addWorks stores the same two works in each test. Before any command runs, the test commits its
 * rows and drops the fixture's connection, so the tool opens a file that holds the works. Each run
 * is then judged by its exit code, standard output and standard error.
 */
#include "reportfixture.h"

#include "reports/reportjson.h"
#include "clirun.h"
#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class ReportOutputTest : public ReportDbTest
{
protected:
    // One work of 2,154,080 yen wages in FY2018 and a small marked one.
    int addWorks()
    {
        const int rou = addNumber();
        // Hand-entered wages (ratio 0) and a name holding double quotes, which the JSON and the
        // clipboard text each escape in their own way.
        addWork(rou, {.begin = QDate(2018, 5, 1), .end = QDate(2018, 12, 20), .ukeoi = 8000000, .ratio = 0, .chingin = 2154080,
                      .kaitei = 2018, .name = QStringLiteral("桜丘\"保育園\""), .address = QStringLiteral("東京都")});
        // A marked work with ratio 23 and an empty address; its gaku stays -1, so UKEOI_GAKU
        // equals its ukeoi.
        addWork(rou, {.begin = QDate(2018, 6, 1), .end = QDate(2018, 7, 20), .ukeoi = 100000, .ratio = 23, .chingin = 23000,
                      .kaitei = 2018, .name = QStringLiteral("小工事"), .address = QString(), .matome = true});
        return rou;
    }
};

TEST_F(ReportOutputTest, JsonNamesEveryFieldAndWritesUnsetOnesAsNull)
{
    const ReportData data = build(addWorks(), 2018);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(ReportJson::ToJson(data), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root.value(QStringLiteral("fiscal_year")).toInt(), 2018);
    const QJsonArray rows = root.value(QStringLiteral("report_rows")).toArray();
    // Three rows: the work, the marked work and the subtotal.
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject work = rows.at(0).toObject();
    // Every field is written by name, 21 per row, whether set or not.
    EXPECT_EQ(work.size(), 21);
    EXPECT_EQ(work.value(QStringLiteral("KOUJI_NAME")).toString(), QStringLiteral("桜丘\"保育園\""));
    EXPECT_EQ(work.value(QStringLiteral("BEGIN")).toString(), QStringLiteral("2018-05-01"));
    EXPECT_EQ(work.value(QStringLiteral("CHINGIN")).toDouble(), 2154080.0);
    const QJsonObject matome = rows.at(1).toObject();
    EXPECT_TRUE(matome.value(QStringLiteral("BEGIN")).isNull());
    EXPECT_TRUE(matome.value(QStringLiteral("ROUMURITSU")).isNull());
    // toString returns the given default only when the value is not a string, so an empty result
    // shows the address is written as an empty string, not as null.
    EXPECT_EQ(matome.value(QStringLiteral("KOUJI_ADDRESS")).toString(QStringLiteral("x")), QString());
    const QJsonObject sub = rows.at(2).toObject();
    // A subtotal carries its heading in KOUJI_NAME, as two lines joined by CR LF.
    EXPECT_EQ(sub.value(QStringLiteral("KOUJI_NAME")).toString(), QStringLiteral("業種番号：35\r\n（平成30年4月1日以降のもの）"));

    const QJsonArray lines = root.value(QStringLiteral("summary_lines")).toArray();
    EXPECT_EQ(lines.size(), 28);
    EXPECT_EQ(lines.at(0).toObject().size(), 18);
    // 2,177 thousand x 9.5 = 20,681.5; contribution 2,177 x 0.02 = 43.54
    EXPECT_EQ(lines.at(14).toObject().value(QStringLiteral("SUM_HOKENRYOU")).toDouble(), 20681.0);
    const QJsonObject contribution = root.value(QStringLiteral("contribution")).toObject();
    // The wages add up to 2,154,080 + 23,000 = 2,177,080 yen, which is 2,177 in thousands.
    EXPECT_EQ(contribution.value(QStringLiteral("wage_total_thousands")).toDouble(), 2177.0);
    // 0.02 is FixedPrompts' default, the answer the build got when it asked for the rate.
    EXPECT_EQ(contribution.value(QStringLiteral("rate")).toDouble(), 0.02);
    // 43.54 is written as 43: the fraction is dropped, as with 20,681.5 above.
    EXPECT_EQ(contribution.value(QStringLiteral("amount")).toInt(), 43);
}

using testsupport::CliRun;
using testsupport::runCli;

TEST_F(ReportOutputTest, CommandLine)
{
    const int rou = addWorks();
    dm().CommitIfActive();
    const QString db = dm().DatabaseName();
    dm().SetConnected(false);  // the command opens the file itself

    // "--json -" writes the JSON to standard output.
    const CliRun json = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                                    QStringLiteral("2018"), QStringLiteral("--json"), QStringLiteral("-")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(root.value(QStringLiteral("rou_id")).toInt(), rou);
    EXPECT_EQ(root.value(QStringLiteral("contribution")).toObject().value(QStringLiteral("amount")).toInt(), 43);

    // addNumber gives ROU_ORDER the same value as ROU_ID, so rou names the same number here by
    // company and number; the output must match the first run byte for byte.
    const CliRun byCompany = runCli(db, {QStringLiteral("report"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--number"),
                                         QString::number(rou), QStringLiteral("--year"), QStringLiteral("2018"), QStringLiteral("--json"), QStringLiteral("-")});
    ASSERT_EQ(byCompany.exitCode, 0) << byCompany.err.toStdString();
    EXPECT_EQ(byCompany.out, json.out);

    // No work falls in FY2010, so the command exits with code 1, writes its message only to
    // standard error and prints nothing.
    const CliRun none = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                                    QStringLiteral("2010"), QStringLiteral("--no-motouke")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("検索条件に一致するレコードは見つかりませんでした。"))) << none.err.toStdString();
    EXPECT_TRUE(none.out.isEmpty());

    // FY2026 still exits with code 0, but with a warning on standard error.
    const CliRun future = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                                      QStringLiteral("2026"), QStringLiteral("--json"), QStringLiteral("-")});
    EXPECT_EQ(future.exitCode, 0);
    EXPECT_TRUE(future.err.contains(QStringLiteral("令和8年度以降の確定分については、このバージョンではサポート対象外です。"))) << future.err.toStdString();

    // The clipboard text, as UTF-8, to the terminal or to a file.
    const CliRun text = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                                    QStringLiteral("2018"), QStringLiteral("--clipboard-text"), QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString copied = QString::fromUtf8(text.out);
    // Each line ends in CR LF and holds a label and a value separated by a tab.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("[一括有期事業報告書]\r\n労働保険番号/府県\t13\r\n"))) << text.out.toStdString();
    // A value holding double quotes is wrapped in quotes with each inner quote doubled; the name
    // without quotes is written bare.
    EXPECT_TRUE(copied.contains(QStringLiteral("明細[1]/名称\t\"桜丘\"\"保育園\"\"\"\r\n")));
    EXPECT_TRUE(copied.contains(QStringLiteral("明細[2]/名称\t小工事\r\n")));
    EXPECT_TRUE(copied.contains(QStringLiteral("事業主/氏名\tテスト建設　　\r\n")));
    // Without options, the application date is today's, written yyyy/MM/dd.
    EXPECT_TRUE(copied.contains(QStringLiteral("申請年月日\t") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))));
    // The filing details as the print options give them.
    const CliRun options = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                                       QStringLiteral("2018"), QStringLiteral("--clipboard-text"), QStringLiteral("-"), QStringLiteral("--no-date"),
                                       QStringLiteral("--prefecture"), QStringLiteral("大阪"), QStringLiteral("--designation"),
                                       QStringLiteral("提出代行者"), QStringLiteral("--creation-date"), QStringLiteral("2019-05-20")});
    ASSERT_EQ(options.exitCode, 0) << options.err.toStdString();
    const QString withOptions = QString::fromUtf8(options.out);
    // --no-date drops the date line altogether; --creation-date takes yyyy-MM-dd and is written
    // with slashes.
    EXPECT_FALSE(withOptions.contains(QStringLiteral("申請年月日")));
    EXPECT_TRUE(withOptions.contains(QStringLiteral("あて先\t大阪\r\n")));
    EXPECT_TRUE(withOptions.contains(QStringLiteral("社会保険労務士/作成年月日\t2019/05/20\r\n社会保険労務士/表示\t提出代行者\r\n")));

    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("copy.txt"));
    // Clipboard text to a file and JSON to standard output in one run: standard output must equal
    // the first run's JSON, and the file must equal the text printed before.
    const CliRun toFile = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                                      QStringLiteral("2018"), QStringLiteral("--clipboard-text"), file, QStringLiteral("--json"), QStringLiteral("-")});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_EQ(toFile.out, json.out);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), text.out);

    const CliRun unknown = runCli(db, {QStringLiteral("report"), QStringLiteral("--company"), QStringLiteral("7"), QStringLiteral("--number"),
                                       QStringLiteral("1"), QStringLiteral("--year"), QStringLiteral("2018")});
    // There is no company 7, which gives exit code 2; standard error names the fixture's company.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("テスト建設"))) << unknown.err.toStdString();
}

// A number stored with the dashes of the insurance papers reads in the JSON and the clipboard
// text with the digits its printed cells hold.
TEST_F(ReportOutputTest, NumberTypedWithDashesReadsAsItsCells)
{
    const int rou = addWorks();
    // The dashed form is stored as is, and both outputs must show the same digits as the plain
    // form.
    exec(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = '13-1-01-512345', ROU_EDANUM = '000' where ROU_ID = %1").arg(rou));
    dm().CommitIfActive();
    const QString db = dm().DatabaseName();
    dm().SetConnected(false);
    const QStringList report{QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rou), QStringLiteral("--year"),
                             QStringLiteral("2018")};

    const CliRun json = runCli(db, report + QStringList{QStringLiteral("--json"), QStringLiteral("-")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    // The dashes are dropped: 13-1-01-512345 reads as 13101512345, then a dash and the branch 000.
    EXPECT_EQ(QJsonDocument::fromJson(json.out).object().value(QStringLiteral("rou_number")).toString(), QStringLiteral("13101512345-000"));

    const CliRun text = runCli(db, report + QStringList{QStringLiteral("--clipboard-text"), QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The clipboard text splits the same digits into separate labelled cells: 13, 01, 512345 and
    // the branch 000.
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("労働保険番号/府県\t13\r\n労働保険番号/管轄\t01\r\n"
                                                                  "労働保険番号/基幹番号\t512345\r\n労働保険番号/枝番号\t000\r\n")))
        << text.out.toStdString();
}

} // namespace
