/*
 * Tests the batch that writes one report per insurance number for a fiscal year. ListTargets reads
 * the targets company by company. A Runner writes each target in place, on worker threads, or in
 * gathered batches, and hands back Results in target order. The results are then summed up as text
 * lines and as a CP932 CSV. The fixture adds companies, number rows and works to the base
 * fixture's company 1. runAll drives the Runner the way report-all does: Write or Submit each
 * target, take whatever is Ready through Next, then drain what is still Pending. The last test
 * runs the command-line program end to end against the same database.
 */
#include "reportfixture.h"

#include "fb/cp932.h"
#include "reports/reportall.h"
#include "reports/reportfields.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <mutex>
#include <stdexcept>

namespace {

using ReportAll::Result;

// An office of three companies: 1 with a number of works and an empty one, 2 with two numbers of
// which only the second has works in 2018, 5 with a comma in its name and a slash in its number.
class ReportAllTest : public ReportDbTest
{
protected:
    // Company 1 comes from the fixture; companies 2 and 3 (codes 2 and 5) are added here, each
    // with four number rows ordered 1 to 4. Only 101, 201, 202 and 301 carry a number, so these
    // four are the targets. A work belongs to fiscal year 2018 when it ends between 1 April 2018
    // and 31 March 2019.
    ReportAllTest()
    {
        // The fixture's company 1 gets its four rows; numbers are added by hand.
        addRouho(101, 1, 1, QStringLiteral("13101512345"), QStringLiteral("000"));
        addRouho(102, 1, 2, QString(), QString());
        addRouho(103, 1, 3, QString(), QString());
        addRouho(104, 1, 4, QString(), QString());
        addCompany(2, 2, QStringLiteral("㈱山田建設"));
        addRouho(201, 2, 1, QStringLiteral("11104207351"), QStringLiteral("000"));
        addRouho(202, 2, 2, QStringLiteral("11109301846"), QStringLiteral("001"));
        addRouho(203, 2, 3, QString(), QString());
        addRouho(204, 2, 4, QString(), QString());
        addCompany(3, 5, QStringLiteral("中村設備, 横浜支店"));
        addRouho(301, 3, 1, QStringLiteral("14/10830176"), QStringLiteral("000"));
        addRouho(302, 3, 2, QString(), QString());
        addRouho(303, 3, 3, QString(), QString());
        addRouho(304, 3, 4, QString(), QString());
        // Ratio 0 makes this a wage-based work: its 8,000,000 stays out of 請負金額 and only its
        // 2,154,080 of wages counts, which the summary shows as 2,154 thousand.
        addWork(101, {.begin = QDate(2018, 5, 1), .end = QDate(2018, 12, 20), .ukeoi = 8000000, .ratio = 0, .chingin = 2154080, .kaitei = 2018});
        // Industry I37 puts this work in a second group, so number 101 has two works each followed
        // by a subtotal, four report rows in all.
        addWork(101, {.indust = I37, .begin = QDate(2018, 6, 1), .end = QDate(2018, 7, 20), .ukeoi = 3000000, .ratio = 23, .chingin = 690000, .kaitei = 2018});
        // Neither period 2015 nor a start in fiscal year 2017 matters; the end on 31 March 2019 is
        // the last day of fiscal year 2018, so the work counts.
        addWork(202, {.begin = QDate(2017, 6, 1), .end = QDate(2019, 3, 31), .ukeoi = 5000000, .ratio = 23, .chingin = 1150000, .kaitei = 2015});
        // A one-day work on 1 April 2018, the first day of the year, still counts for 2018.
        addWork(301, {.begin = QDate(2018, 4, 1), .end = QDate(2018, 4, 1), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018});
        // Ended the next fiscal year: not a work of 2018.
        addWork(201, {.begin = QDate(2018, 4, 1), .end = QDate(2019, 4, 1), .ukeoi = 1000000, .ratio = 23, .chingin = 230000, .kaitei = 2018});
    }

    // Inserts a company in the fixture's open transaction. The code, not the id, starts the file
    // name and the summary line, so company 3 writes files beginning with 5_.
    void addCompany(int id, int code, const QString &name)
    {
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (:ID, :CODE, :NAME)"));
        q.setInt(QStringLiteral("ID"), id);
        q.setInt(QStringLiteral("CODE"), code);
        q.setText(QStringLiteral("NAME"), name);
        q.execute();
    }

    // Adds a number row with the merit system off (MERIT_USE 'F', rate 0). A row with an empty
    // kikan is left out of the targets. A company missing one of orders 1 to 4 becomes a problem
    // target that names the missing order.
    void addRouho(int rouId, int compId, int order, const QString &kikan, const QString &eda)
    {
        fb::Query q(dm().IBDatabase(), dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, MERIT_RATE) "
                                "values (:ID, :COMP, :ORD, :K, :E, 'F', 0)"));
        q.setInt(QStringLiteral("ID"), rouId);
        q.setInt(QStringLiteral("COMP"), compId);
        q.setInt(QStringLiteral("ORD"), order);
        q.setText(QStringLiteral("K"), kikan);
        q.setText(QStringLiteral("E"), eda);
        q.execute();
    }

    // Runs every target through a writer that notes the number in the file, or throws for one.
    // With writers the files are written on the runner's threads; the first one slowly, so that
    // the files after it are done first. With a batch size, Submit gathers that many documents
    // for a batch writer that writes them one by one, and throws for a batch holding
    // failBatchRouId.
    std::vector<Result> runAll(const ReportAll::Options &options, int failRouId = 0, int writers = 0, int batchSize = 0,
                               int failBatchRouId = 0)
    {
        // Cleared first so the list holds only the paths written by this call; tests compare it
        // between runs.
        written.clear();
        // writeOne may run on several runner threads at once, so every append to written is made
        // under this lock.
        std::mutex guard;
        std::vector<Result> results;
        // Writes a file holding just the ROU_ID. The value it returns becomes the report's sheet
        // count, here the number of report rows: 4 for number 101, two works each followed by a
        // subtotal.
        const auto writeOne = [&](const ReportData &data, const ReportParty &party, const ReportPrintInfo &, const QString &path) {
            // Only with threads: holding back 101, the first target, lets later files finish
            // first. The threaded test can then show that results still come back in target order.
            if (writers > 0 && party.rouho.rouId == 101)
                QThread::msleep(200);
            // The exception's text becomes the Result's reason, which the failure test checks as
            // "disk full".
            if (party.rouho.rouId == failRouId)
                throw std::runtime_error("disk full");
            // QSaveFile writes to a temporary file and puts it at the path only on commit. Writing
            // the ROU_ID as the content lets a test tell which number produced a file.
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(data.ROU_ID));
            file.commit();
            const std::lock_guard<std::mutex> lock(guard);
            written << path;
            return int(data.BasicHoukoku.size());
        };
        // Left empty unless a batch size is given.
        ReportAll::BatchWriter batchWriter;
        if (batchSize > 0) {
            // Every job is checked before any is written. A batch holding failBatchRouId therefore
            // throws with none of its files written, and each number in it fails with the batch's
            // message.
            batchWriter = [&](std::vector<ReportAll::BatchJob> &jobs, const ReportPrintInfo &info) {
                for (const ReportAll::BatchJob &job : jobs)
                    if (job.party->rouho.rouId == failBatchRouId)
                        throw std::runtime_error("out of memory");
                // Failures of single jobs are stored in job.failure instead of thrown, so one bad
                // document leaves the rest of its batch written.
                for (ReportAll::BatchJob &job : jobs) {
                    try {
                        job.sheets = writeOne(*job.data, *job.party, info, job.path);
                        job.written = true;
                    } catch (const std::exception &e) {
                        // The exception text is what the runner reports as this job's reason.
                        job.failure = QString::fromUtf8(e.what());
                    }
                }
            };
        }
        {
            // The runner lives in this block, which ends before written is sorted and the results
            // are returned.
            ReportAll::Runner runner(dm(), options, writeOne, prompts, writers, batchWriter);
            if (batchSize > 0)
                runner.SetBatchSize(batchSize);
            // Targets are read from the database on each call, so rows a test changes before
            // runAll are seen.
            for (const ReportAll::Target &t : ReportAll::ListTargets(dm())) {
                // With writers, Submit queues the target and its Result is taken later through
                // Next; without them, Write does the work here and returns its Result at once.
                if (writers > 0)
                    runner.Submit(t, folder.path());
                else
                    results.push_back(runner.Write(t, folder.path()));
                // As report-all takes them: whatever is done, without waiting.
                while (runner.Ready())
                    results.push_back(runner.Next());
            }
            // Drains whatever is still queued once every target has been handed over. Results come
            // out in target order, which the threaded test compares against writing in place.
            while (runner.Pending() > 0)
                results.push_back(runner.Next());
        }
        // Threads append paths in the order they finish, so the list is sorted before tests
        // compare it.
        written.sort();
        return results;
    }

    // Options for fiscal year 2018 with every other setting at its default, under which numbers
    // without works are skipped.
    ReportAll::Options options2018() const
    {
        ReportAll::Options o;
        o.FiscalYear = 2018;
        return o;
    }

    // Temporary folder that every run writes into; written holds the sorted paths committed during
    // the last runAll.
    testsupport::TempFolder folder;
    QStringList written;
};

TEST_F(ReportAllTest, ListsNonEmptyNumbersCompanyByCompanyAndACompanyMissingRows)
{
    // Removing order 3 of company 3 leaves a gap. ListTargets reports the gap as an extra target
    // with a problem, after the company's one number, instead of dropping the company.
    exec(QStringLiteral("delete from M_ROUHO where ROU_ID = 303"));
    const std::vector<ReportAll::Target> targets = ReportAll::ListTargets(dm());
    QStringList seen;
    for (const ReportAll::Target &t : targets)
        seen << (t.problem.isEmpty() ? t.NumberText() : QStringLiteral("problem of %1").arg(t.party.company.compId));
    // Companies come in order 1, 2, 3. The empty numbers 102 to 104, 203, 204, 302 and 304 are not
    // listed.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("13101512345-000"), QStringLiteral("11104207351-000"),
                                 QStringLiteral("11109301846-001"), QStringLiteral("14/10830176-000"),
                                 QStringLiteral("problem of 3")}));
    // The problem text names the missing row by its order.
    EXPECT_TRUE(targets.back().problem.contains(QStringLiteral("3番目")));
}

TEST_F(ReportAllTest, FileNamesReplaceWhatAFileNameCannotHold)
{
    struct Case {
        const char *name;
        std::optional<int> code;
        QString kikan;
        QString eda;
        QString expected;
    };
    const Case cases[] = {
        {"plain", 12, QStringLiteral("13101512345"), QStringLiteral("000"), QStringLiteral("12_13101512345-000_2018.pdf")},
        {"separators", 3, QStringLiteral("14/1083\\01"), QStringLiteral("0:0"), QStringLiteral("3_14_1083_01-0_0_2018.pdf")},
        {"reserved", 4, QStringLiteral("a*b?c\"d<e>f|g"), QStringLiteral("\t1"), QStringLiteral("4_a_b_c_d_e_f_g-_1_2018.pdf")},
        {"no code, full-width digits", std::nullopt, QStringLiteral("１３１０１"), QStringLiteral("000"), QStringLiteral("_13101-000_2018.pdf")},
        {"dashes as on the insurance papers", 7, QStringLiteral("13-1-01-512345"), QStringLiteral("000"), QStringLiteral("7_13101512345-000_2018.pdf")},
        {"blanks", 7, QStringLiteral("13 1 01\u3000512345"), QStringLiteral(" 000"), QStringLiteral("7_13101512345-000_2018.pdf")},
    };
    for (const Case &c : cases) {
        ReportParty party;
        // Only the company code and the two number parts are set; the rest of the party keeps its
        // defaults.
        party.company.compCode = c.code;
        party.rouho.kikanNum = c.kikan;
        party.rouho.edaNum = c.eda;
        EXPECT_EQ(ReportAll::FileName(party, 2018), c.expected) << c.name;
    }
}

TEST_F(ReportAllTest, WritesNumbersWithWorksSkipsTheOthersAndGoesOnAfterAFailure)
{
    // Number 202's writer throws; the run must still go on to 301.
    const std::vector<Result> results = runAll(options2018(), 202);
    // Four results, one per target. 201 comes back as Skipped because none of its works ends in
    // 2018.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].outcome, Result::Outcome::Written);
    EXPECT_EQ(results[0].fileName, QStringLiteral("1_13101512345-000_2018.pdf"));
    EXPECT_EQ(results[1].outcome, Result::Outcome::Skipped);
    EXPECT_EQ(results[2].outcome, Result::Outcome::Failed);
    EXPECT_EQ(results[2].reason, QStringLiteral("disk full"));
    EXPECT_EQ(results[3].outcome, Result::Outcome::Written);
    EXPECT_EQ(results[3].fileName, QStringLiteral("5_14_10830176-000_2018.pdf"));
    // Skipped and failed numbers leave no file behind.
    EXPECT_EQ(written, (QStringList{folder.file(QStringLiteral("1_13101512345-000_2018.pdf")),
                                    folder.file(QStringLiteral("5_14_10830176-000_2018.pdf"))}));

    // The first line counts each outcome. A failure line shows the company code, name, number text
    // and reason.
    const QStringList summary = ReportAll::SummaryLines(results, 4, false);
    EXPECT_EQ(summary.first(), QStringLiteral("書き出し 2件、スキップ 1件（工事なし）、失敗 1件"));
    EXPECT_TRUE(summary.contains(QStringLiteral("  失敗: 2　㈱山田建設 11109301846-001: disk full")))
        << summary.join(QLatin1Char('\n')).toStdString();

    // With the 元請実績なし report asked for, the number without works is written too.
    ReportAll::Options all = options2018();
    // Asking for the 元請実績なし report means 201 is written too, so nothing is skipped.
    all.IncludeEmpty = true;
    const std::vector<Result> again = runAll(all);
    for (const Result &r : again)
        EXPECT_EQ(r.outcome, Result::Outcome::Written) << r.fileName.toStdString();
    EXPECT_EQ(ReportAll::SummaryLines(again, 4, false).first(), QStringLiteral("書き出し 4件、スキップ 0件（工事なし）、失敗 0件"));
}

TEST_F(ReportAllTest, WritersOnThreadsGiveTheResultsInOrderAsWritingInPlaceDoes)
{
    struct Mode
    {
        const char *name;
        int writers;
        int batchSize;
    };
    // A batch of 16 can hold all four targets, so that mode gathers everything into one batch on
    // two writers.
    const Mode modes[] = {{"one document per writer", 3, 0}, {"batches of 2", 3, 2}, {"batches of 16", 2, 16}};
    for (const bool includeEmpty : {false, true}) {
        SCOPED_TRACE(includeEmpty ? "元請実績なし too" : "numbers with works");
        ReportAll::Options options = options2018();
        options.IncludeEmpty = includeEmpty;
        // The in-place run, with 202 failing, is the reference that every threaded mode must match
        // result for result.
        const std::vector<Result> inPlace = runAll(options, 202);
        const QStringList writtenInPlace = written;
        for (const Mode &mode : modes) {
            SCOPED_TRACE(mode.name);
            // The reference run's files are removed so each threaded run starts from the same
            // empty folder.
            for (const QString &path : writtenInPlace)
                ASSERT_TRUE(QFile::remove(path));
            const std::vector<Result> threaded = runAll(options, 202, mode.writers, mode.batchSize);
            // The same files come out, whatever order the threads finished in.
            EXPECT_EQ(written, writtenInPlace);
            ASSERT_EQ(threaded.size(), inPlace.size());
            for (size_t i = 0; i < inPlace.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(threaded[i].target.party.rouho.rouId, inPlace[i].target.party.rouho.rouId);
                EXPECT_EQ(threaded[i].outcome, inPlace[i].outcome);
                EXPECT_EQ(threaded[i].fileName, inPlace[i].fileName);
                EXPECT_EQ(threaded[i].reason, inPlace[i].reason);
                // Sheet counts and premiums must also match, not only the outcomes.
                EXPECT_EQ(threaded[i].figures.sheets, inPlace[i].figures.sheets);
                EXPECT_EQ(threaded[i].figures.hokenryou, inPlace[i].figures.hokenryou);
            }
            // The CSV built from the threaded results is byte for byte the one built from the
            // reference.
            EXPECT_EQ(ReportAll::SummaryCsv(threaded), ReportAll::SummaryCsv(inPlace));
        }
    }
}

TEST_F(ReportAllTest, ABatchThatCannotBeWrittenFailsItsNumbersAndTheNextBatchGoesOn)
{
    ReportAll::Options options = options2018();
    options.IncludeEmpty = true;
    // Batches of at most two: 101, then 201, then 202 and 301.
    const std::vector<Result> results = runAll(options, 0, 2, 2, 202);
    ASSERT_EQ(results.size(), 4u);
    // 301 fails along with 202 even though its own document could be written, because it shares
    // 202's batch.
    const int rouIds[] = {101, 201, 202, 301};
    const Result::Outcome outcomes[] = {Result::Outcome::Written, Result::Outcome::Written, Result::Outcome::Failed,
                                        Result::Outcome::Failed};
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].target.party.rouho.rouId, rouIds[i]);
        EXPECT_EQ(results[i].outcome, outcomes[i]);
        // Failed numbers carry the batch's message; written ones have no reason.
        EXPECT_EQ(results[i].reason, outcomes[i] == Result::Outcome::Failed ? QStringLiteral("out of memory") : QString());
    }
    // Only the batches before the failing one left files.
    EXPECT_EQ(written, (QStringList{folder.file(QStringLiteral("1_13101512345-000_2018.pdf")),
                                    folder.file(QStringLiteral("2_11104207351-000_2018.pdf"))}));
}

TEST_F(ReportAllTest, SecondNumberWithTheSameFileNameFailsInsteadOfOverwriting)
{
    // Together these three updates give number 202 the same company code, kikan and eda as 101, so
    // both numbers come to the same file name.
    exec(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = '13101512345' where ROU_ID = 202"));
    exec(QStringLiteral("update M_COMPANY set COMP_CODE = 1 where COMP_ID = 2"));
    exec(QStringLiteral("update M_ROUHO set ROU_EDANUM = '000' where ROU_ID = 202"));
    const std::vector<Result> results = runAll(options2018());
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].outcome, Result::Outcome::Written);
    // The second number with that name fails, while 201 stays Skipped in between.
    EXPECT_EQ(results[2].outcome, Result::Outcome::Failed);
    EXPECT_EQ(results[2].fileName, results[0].fileName);
    QFile first(folder.file(results[0].fileName));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The first file still holds 101, so the second number did not overwrite it.
    EXPECT_EQ(first.readAll(), QByteArray("101"));
}

TEST_F(ReportAllTest, SummaryCsvIsShiftJisWithCrLfAndTheSummaryTableTotals)
{
    const std::vector<Result> results = runAll(options2018());
    const QByteArray csv = ReportAll::SummaryCsv(results);
    // Decoded from CP932 and split on CRLF; the final CRLF leaves an empty last piece.
    const QStringList lines = fb::fromCp932(csv).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5) << csv.toStdString();  // header, three reports, the empty end
    EXPECT_EQ(lines[0], QStringLiteral("会社コード,会社名,労働保険番号,報告書枚数,請負金額合計,賃金総額合計(千円),保険料額合計,一般拠出金額"));
    EXPECT_TRUE(lines[4].isEmpty());
    // A blank line would show up as two LFs in a row, and none may appear.
    EXPECT_FALSE(csv.contains("\n\n"));

    // Builds number 101 again to get the figures its CSV line must show; 4 is the sheet count
    // writeOne returned for its four rows.
    const ReportData first = build(101, 2018);
    const ReportAll::Figures f = ReportAll::Figures::Of(first, 4);
    // Wages 2,154 + 690 thousand yen, the hand-entered work's amount outside 請負金額; the
    // contribution 2,844 x 0.02.
    EXPECT_EQ(f.chinginThousands, 2844.0);
    EXPECT_EQ(f.ukeoi, 3000000.0);
    // The contribution is cut to whole yen, so 56.88 gives 56.
    EXPECT_EQ(f.ippan, 56);
    // Amounts go through ReportFields::NumberText so the expected line formats them the way the
    // CSV does.
    EXPECT_EQ(lines[1], QStringLiteral("1,テスト建設,13101512345-000,4,%1,2844,%2,56")
                            .arg(ReportFields::NumberText(f.ukeoi), ReportFields::NumberText(f.hokenryou)));
    // 201 was skipped and has no line, so 202 comes right after 101.
    EXPECT_EQ(lines[2].section(QLatin1Char(','), 0, 2), QStringLiteral("2,㈱山田建設,11109301846-001"));
    // A name holding a comma is quoted. The number keeps its slash here, unlike in the file name.
    EXPECT_EQ(lines[3].section(QLatin1Char(','), 0, 3), QStringLiteral("5,\"中村設備, 横浜支店\",14/10830176-000"));
}

// A number stored as typed on the insurance papers, with its dashes, is written with the digits
// of its printed cells in the file name, in summary.csv and in the JSON, as it reads on paper.
TEST_F(ReportAllTest, NumberTypedWithDashesReadsAsItsCellsInNamesAndSummary)
{
    // Stored with dashes as typed; the file name, number text and CSV must all show the digits
    // without them.
    exec(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = '13-1-01-512345', ROU_EDANUM = '000' where ROU_ID = 101"));
    const std::vector<Result> results = runAll(options2018());
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].fileName, QStringLiteral("1_13101512345-000_2018.pdf"));
    EXPECT_EQ(results[0].target.NumberText(), QStringLiteral("13101512345-000"));
    const QStringList lines = fb::fromCp932(ReportAll::SummaryCsv(results)).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines[1].section(QLatin1Char(','), 0, 2), QStringLiteral("1,テスト建設,13101512345-000"));
}

// A company name a spreadsheet would take for a formula is written as text, behind an
// apostrophe inside its quotes; other names and every figure are written as before.
TEST(ReportAllCsv, TextThatLooksLikeAFormulaStaysText)
{
    struct Case {
        const char *name;
        QString compName;
        QString written;
    };
    const Case cases[] = {
        {"equals", QStringLiteral("=1+2+cmd|calc!A1"), QStringLiteral("\"'=1+2+cmd|calc!A1\"")},
        {"plus", QStringLiteral("+81建設"), QStringLiteral("\"'+81建設\"")},
        {"minus", QStringLiteral("-2+3"), QStringLiteral("\"'-2+3\"")},
        {"at", QStringLiteral("@SUM(A1:A2)"), QStringLiteral("\"'@SUM(A1:A2)\"")},
        {"tab", QStringLiteral("\t=1"), QStringLiteral("\"'\t=1\"")},
        {"carriage return", QStringLiteral("\r=1"), QStringLiteral("\"'\r=1\"")},
        {"formula with a quote and a comma", QStringLiteral("=\"a\",1"), QStringLiteral("\"'=\"\"a\"\",1\"")},
        {"plain", QStringLiteral("髙橋工務店"), QStringLiteral("髙橋工務店")},
        {"equals inside", QStringLiteral("A=B建設"), QStringLiteral("A=B建設")},
        {"comma", QStringLiteral("中村設備, 横浜支店"), QStringLiteral("\"中村設備, 横浜支店\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A Result built by hand, so only SummaryCsv runs and no database is used.
        Result r;
        r.outcome = Result::Outcome::Written;
        r.target.party.company.compCode = 7;
        r.target.party.company.compName = c.compName;
        r.target.party.rouho.kikanNum = QStringLiteral("13101512345");
        r.target.party.rouho.edaNum = QStringLiteral("000");
        // Figures in CSV column order: sheets, 請負金額, wages in thousands, premium, contribution.
        // The negative amount is written without an apostrophe.
        r.figures = {2, -1500000, 2844, 27018, 56};
        const QString csv = fb::fromCp932(ReportAll::SummaryCsv({r}));
        // Skips the header line; the data line starts after the first CRLF.
        const QString line = csv.mid(csv.indexOf(QStringLiteral("\r\n")) + 2);
        // Names starting with =, +, -, @, tab or CR get an apostrophe and quotes, and quotes
        // inside are doubled (="a",1 becomes "'=""a"",1"). A name with = only inside stays bare,
        // and a name with a comma is only quoted.
        EXPECT_EQ(line, QStringLiteral("7,") + c.written + QStringLiteral(",13101512345-000,2,-1500000,2844,27018,56\r\n"));
    }
}

// Exit code, raw standard output and decoded standard error of one command-line run.
struct CliRun
{
    int exitCode;
    QByteArray out;
    QString err;
};

// Runs the command-line program from the build's bin folder against database db, waiting up to
// five minutes. Standard output is kept as bytes so JSON can be parsed from it.
CliRun runCli(const QString &db, const QStringList &args)
{
    QProcess p;
    p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), QStringList{QStringLiteral("--db"), db} + args);
    p.waitForFinished(300000);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

// Page count of a PDF taken from pdfinfo's "Pages:" line, or -1 when no such line is printed; 6 is
// the length of "Pages:".
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// The summary.csv figures of a number as report --json gives them: the summary table's 合計
// line and the contribution.
QString jsonFigures(const QString &db, int rouId)
{
    // Asks the command line for one number's 2018 report as JSON on standard output.
    const CliRun json = runCli(db, {QStringLiteral("report"), QStringLiteral("--rou-id"), QString::number(rouId),
                                    QStringLiteral("--year"), QStringLiteral("2018"), QStringLiteral("--json"), QStringLiteral("-")});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(json.out).object();
    // Each summary line adds both wage columns. The sums are cut to whole numbers through qint64
    // and joined in the order of the CSV's last four columns.
    double ukeoi = 0, chingin = 0, hokenryou = 0;
    for (const QJsonValue &line : root.value(QStringLiteral("summary_lines")).toArray()) {
        const QJsonObject o = line.toObject();
        ukeoi += o.value(QStringLiteral("UKEOI")).toDouble();
        chingin += o.value(QStringLiteral("CHINGIN")).toDouble() + o.value(QStringLiteral("CHINGIN2")).toDouble();
        hokenryou += o.value(QStringLiteral("SUM_HOKENRYOU")).toDouble();
    }
    return QStringLiteral("%1,%2,%3,%4")
        .arg(qint64(ukeoi))
        .arg(qint64(chingin))
        .arg(qint64(hokenryou))
        .arg(root.value(QStringLiteral("contribution")).toObject().value(QStringLiteral("amount")).toInt());
}

TEST_F(ReportAllTest, CommandLineWritesEveryNumberAndGoesOnAfterFailures)
{
    // Company 5 lacks its third number row; the report of company 2's second number cannot be
    // written (a folder holds its name); company 1's earlier report is replaced.
    exec(QStringLiteral("delete from M_ROUHO where ROU_ID = 303"));
    // Committed so the command-line process, with its own connection, sees the rows the fixture
    // added.
    dm().CommitIfActive();
    const QString db = dm().DatabaseName();
    // The test's own connection is closed before the other process opens the same database.
    dm().SetConnected(false);
    const QString out = folder.file(QStringLiteral("2018年度"));
    // A folder carrying 202's report file name makes writing that report fail.
    QDir().mkpath(out + QStringLiteral("/2_11109301846-001_2018.pdf"));
    // An older file under 101's name, which the run must replace.
    QFile old(out + QStringLiteral("/1_13101512345-000_2018.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old report");
    old.close();

    const CliRun run = runCli(db, {QStringLiteral("report-all"), QStringLiteral("--year"), QStringLiteral("2018"), QStringLiteral("--out"), out});
    // Exit code 1 because targets failed, even though the run went on after them.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Progress goes to standard error as [position/total]; the five targets include company 3's
    // problem.
    EXPECT_TRUE(run.err.contains(QStringLiteral("[1/5] 1　テスト建設 13101512345-000: 書き出し 1_13101512345-000_2018.pdf")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("[2/5] 2　㈱山田建設 11104207351-000: スキップ")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("[3/5] 2　㈱山田建設 11109301846-001: 失敗: ")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("[5/5] 5　中村設備, 横浜支店: 失敗: 労働保険番号の行がありません（3番目）")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("書き出し 2件、スキップ 1件（工事なし）、失敗 2件")));

    // The folder named like 202's report is not a file, so QDir::Files leaves it out. 101's file
    // replaced the old one.
    QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("1_13101512345-000_2018.pdf"), QStringLiteral("5_14_10830176-000_2018.pdf"),
                                  QStringLiteral("summary.csv")}));
    // Standard output has two non-empty lines, as many as there are reports written.
    EXPECT_EQ(QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    // A report of two groups: two sheets and the summary page.
    EXPECT_EQ(pdfPages(out + QStringLiteral("/1_13101512345-000_2018.pdf")), 3);
    // One group: one sheet and the summary page.
    EXPECT_EQ(pdfPages(out + QStringLiteral("/5_14_10830176-000_2018.pdf")), 2);

    QFile csv(out + QStringLiteral("/summary.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = fb::fromCp932(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header and the two written numbers; skipped and failed targets get no line.
    ASSERT_EQ(lines.size(), 3);
    // Sheet counts here come from the real writer (2 and 1), unlike runAll's row count. The other
    // figures must equal what report --json gives for the same number.
    EXPECT_EQ(lines[1], QStringLiteral("1,テスト建設,13101512345-000,2,") + jsonFigures(db, 101));
    EXPECT_EQ(lines[2], QStringLiteral("5,\"中村設備, 横浜支店\",14/10830176-000,1,") + jsonFigures(db, 301));

    // Numbers without works get their 元請実績なし report when asked.
    const QString all = folder.file(QStringLiteral("all"));
    // Three copies of each report, and 元請実績なし reports for numbers without works.
    const CliRun empty = runCli(db, {QStringLiteral("report-all"), QStringLiteral("--year"), QStringLiteral("2018"), QStringLiteral("--out"),
                                     all, QStringLiteral("--include-empty"), QStringLiteral("--copies"), QStringLiteral("3")});
    // Still 1, because company 3 still lacks its third row and fails as a target.
    EXPECT_EQ(empty.exitCode, 1) << empty.err.toStdString();
    EXPECT_TRUE(QFile::exists(all + QStringLiteral("/2_11104207351-000_2018.pdf")));
    // The 元請実績なし report is two pages, so three copies make six.
    EXPECT_EQ(pdfPages(all + QStringLiteral("/2_11104207351-000_2018.pdf")), 3 * 2);
}

} // namespace
