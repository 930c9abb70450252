// The whole office's reports as report-all writes them, one PDF per labour insurance number,
// against the same reports built the same way and written as one document: 400 numbers of 100
// companies, most with works in the fiscal year, some without (skipped). Prints the cost of a
// page each way and their ratio; exits 1 when a page of the batch costs 2 pages of the one
// document or more.
//
//   reportall_bench [--per-file] [--keep DIR]
// --per-file writes each number's PDF on its own as before batches (fonts embedded per file),
// for comparison; --keep copies the last round's PDFs to DIR.

#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "platform/system.h"
#include "print/pdfoutput.h"
#include "print/printfonts.h"
#include "print/houkokuform.h"
#include "print/printdocument.h"
#include "print/reportdocument.h"
#include "print/reportprintinput.h"
#include "print/soukatsuform.h"
#include "reports/reportall.h"
#include "reports/reportbuilder.h"
#include "reports/reportprompts.h"
#include "testdb.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 100 companies with 4 numbers each give ROU_ID 1 to 400.
constexpr int Companies = 100;
constexpr int NumbersPerCompany = 4;
constexpr int FiscalYear = 2020;
// Counted rounds; main runs one more first as a warm-up.
constexpr int Rounds = 3;
// Highest allowed batch/one-document per-page cost ratio; main needs the ratio strictly below it,
// so 2.0 itself fails.
constexpr double Limit = 2.0;

// Answers the one prompt it overrides with a fixed 0.02, so both ways build with the same rate and
// nothing waits for input.
class BenchPrompts : public ReportPrompts
{
public:
    double SelectIppanKyoshutsukinRitsu() override { return 0.02; }
};

void fill(TMainDM &dm)
{
    fb::Query company(dm.IBDatabase(), dm.IBTransaction());
    // :ID is bound to both COMP_ID and COMP_CODE, so each company's code equals its id.
    company.setSql(QStringLiteral("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME, COMP_ADDRESS, COMP_ZIP, COMP_TEL, "
                                  "DAIHYOU_NAME, DAIHYOU_TITLE) values (:ID, :ID, :NAME, '東京都千代田区霞が関1-2-2', "
                                  "'100-8916', '03-5253-1111', '山田太郎', '代表取締役')"));
    fb::Query number(dm.IBDatabase(), dm.IBTransaction());
    number.setSql(QStringLiteral("insert into M_ROUHO (ROU_ID, COMP_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE, "
                                 "MERIT_RATE) values (:ID, :COMP, :ORD, :KIKAN, '000', :MERIT, -10)"));
    fb::Query work(dm.IBDatabase(), dm.IBTransaction());
    // KOUJI_ID comes from the KOUJI_ID_GEN generator, so the loop binds no id for works.
    work.setSql(QStringLiteral(
        "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
        "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values (GEN_ID(KOUJI_ID_GEN, 1), "
        ":ROU, 'F', :INDUST, :NAME, :ADDRESS, :B, :E, :UKEOI, 0, 0, :UKEOI, 23, :CHINGIN, 2018, 'F')"));
    for (int c = 1; c <= Companies; ++c) {
        company.setInt(QStringLiteral("ID"), c);
        company.setText(QStringLiteral("NAME"), QStringLiteral("ベンチ建設%1株式会社").arg(c));
        company.execute();
        for (int n = 1; n <= NumbersPerCompany; ++n) {
            // Numbers run on across companies: company 2's first number is (2 - 1) * 4 + 1 = 5.
            const int rou = (c - 1) * NumbersPerCompany + n;
            number.setInt(QStringLiteral("ID"), rou);
            number.setInt(QStringLiteral("COMP"), c);
            number.setInt(QStringLiteral("ORD"), n);
            // The office number is 13101 followed by the ROU_ID zero-padded to six digits: 7 gives
            // 13101000007.
            number.setText(QStringLiteral("KIKAN"), QStringLiteral("13101%1").arg(rou, 6, 10, QLatin1Char('0')));
            // Every third number, 133 of the 400, uses the merit rate.
            number.setText(QStringLiteral("MERIT"), rou % 3 == 0 ? QStringLiteral("T") : QStringLiteral("F"));
            number.execute();
            // About three numbers in five have works in the year, from one to a few dozen, in
            // one or two industries.
            if (rou % 5 >= 3)
                continue;
            // Between 1 and 27 works: number 1 gets 1 + 7 % 27 = 8, number 4 gets 1 + 28 % 27 = 2;
            // with rou % 5 of 3 or 4 skipped above, 240 of the 400 numbers get works.
            const int works = 1 + (rou * 7) % 27;
            for (int w = 0; w < works; ++w) {
                // Amount from 5,000,000 to 13,999,000 in steps of 1,000.
                const qint32 ukeoi = 5000000 + ((rou * 31 + w * 7919) % 9000) * 1000;
                work.setInt(QStringLiteral("ROU"), rou);
                // Every third work is in industry 9, the rest in 5, so numbers with three or more
                // works span two industries.
                work.setInt(QStringLiteral("INDUST"), w % 3 == 2 ? 9 : 5);
                work.setText(QStringLiteral("NAME"), QStringLiteral("ベンチマーク工事%1-%2号").arg(rou).arg(w));
                work.setText(QStringLiteral("ADDRESS"), QStringLiteral("東京都千代田区%1丁目").arg(w % 50));
                work.setDate(QStringLiteral("B"), calendar::toDateValue(QDate(2019, 8, 1).addDays(w)));
                // End dates fall between 2020-04-01 and 2021-03-31, since the offset stays below
                // 365.
                work.setDate(QStringLiteral("E"), calendar::toDateValue(QDate(FiscalYear, 4, 1).addDays((rou + w) % 365)));
                work.setInt(QStringLiteral("UKEOI"), ukeoi);
                work.setInt(QStringLiteral("CHINGIN"), qint32(qint64(ukeoi) * 23 / 100));
                work.execute();
            }
        }
    }
    dm.CommitIfActive();
}

// One timed run of either way, with the PDFs and pages it wrote, so main can check both ways
// produced the same pages.
struct Run
{
    double ms = 0;
    int files = 0;
    int pages = 0;
};

// Only the fiscal year is set; every other option keeps its default.
ReportAll::Options options()
{
    ReportAll::Options o;
    o.FiscalYear = FiscalYear;
    return o;
}

// As report-all does it: one PDF per number, written on writer threads while the next report is
// read.
Run batch(TMainDM &dm, const QString &folder, bool perFile)
{
    // The timer starts before fonts are resolved and the runner is made, so both count toward the
    // batch.
    QElapsedTimer t;
    t.start();
    BenchPrompts prompts;
    PrintFonts::ResolveAll();
    // With --per-file the batch writer is left empty; otherwise it is built from WritePdfs.
    ReportAll::Runner runner(dm, options(), ReportPrintInput::WritePdf, prompts, ReportAll::DefaultWriters(),
                             perFile ? ReportAll::BatchWriter() : ReportAll::BatchWriter(ReportPrintInput::WritePdfs));
    Run run;
    // Takes one finished result: a failure ends the benchmark with 2, a written PDF adds one file
    // and its sheets plus one page, matching the summary page oneDocument appends after each
    // report; other outcomes add nothing.
    const auto take = [&] {
        const ReportAll::Result r = runner.Next();
        if (r.outcome == ReportAll::Result::Outcome::Failed) {
            std::fprintf(stderr, "reportall_bench: %s\n", r.reason.toUtf8().constData());
            std::exit(2);
        }
        if (r.outcome == ReportAll::Result::Outcome::Written) {
            ++run.files;
            run.pages += r.figures.sheets + 1;
        }
    };
    // Ready results are taken between submissions, so reading the next report overlaps writing
    // earlier ones.
    for (const ReportAll::Target &target : ReportAll::ListTargets(dm)) {
        runner.Submit(target, folder);
        while (runner.Ready())
            take();
    }
    // After the last submission, waits out every pending report so all are written before the time
    // is taken.
    while (runner.Pending() > 0)
        take();
    // Ends the transaction the reports read in, so oneDocument and the next round start alike.
    dm.RollbackIfActive();
    run.ms = double(t.nsecsElapsed()) / 1e6;
    return run;
}

// The same reports built the same way, every page in one document.
Run oneDocument(TMainDM &dm, const QString &path)
{
    QElapsedTimer t;
    t.start();
    BenchPrompts prompts;
    PrintDocument all;
    // Holds each built ReportDocument until after the PDF is written at the end of the function.
    std::vector<ReportDocument> documents;
    for (const ReportAll::Target &target : ReportAll::ListTargets(dm)) {
        ReportRequest request;
        // The request is filled from the same target and options the batch gets, so both ways
        // build the same reports.
        request.ROU_ID = target.party.rouho.rouId;
        request.MeritUse = target.party.rouho.meritUse;
        request.FiscalYear = FiscalYear;
        request.MatomePrint = options().MatomePrint;
        request.MotoukePrint = options().IncludeEmpty;
        ReportBuilder builder(dm);
        const ReportData data = builder.Build(request, prompts);
        // Numbers without works are left out here as the batch leaves them out, keeping the page
        // counts comparable.
        if (data.status == ReportData::Status::NoRecords)
            continue;
        const ReportDocument &doc = documents.emplace_back(ReportDocument::Build(
            data, ReportPrintInput::ParticularsOf(target.party), ReportPrintInput::VariablesOf(options().Info)));
        all.append(doc.report);
        // Each report's pages are followed by its summary as one more page.
        all.appendPage(doc.summary, 0);
    }
    PdfOutput::Write(all, path, QStringLiteral("bench"));
    dm.RollbackIfActive();
    Run run;
    run.ms = double(t.nsecsElapsed()) / 1e6;
    run.files = 1;
    // Checked in main against the batch's page count.
    run.pages = all.pageCount();
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With three samples, the second after sorting.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's offscreen platform lets the GUI application run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program and the tool run.
    platform::keepLargeFreedBlocks();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool perFile = args.contains(QStringLiteral("--per-file"));
    const qsizetype keepAt = args.indexOf(QStringLiteral("--keep"));
    // Takes the argument after --keep; index 0 is the program itself, and with no following
    // argument nothing is kept.
    const QString keep = keepAt > 0 && keepAt + 1 < args.size() ? args[keepAt + 1] : QString();
    testsupport::TestDb db(false);
    fill(db.dm());
    testsupport::TempFolder out;

    std::vector<double> batchPage;
    std::vector<double> onePage;
    Run b;
    Run o;
    // Alternate the two; the first round warms the caches and does not count.
    for (int round = 0; round <= Rounds; ++round) {
        // Each round writes into its own folder, round0 to round3, so no round overwrites
        // another's files.
        const QString folder = QDir(out.path()).filePath(QStringLiteral("round%1").arg(round));
        QDir().mkpath(folder);
        b = batch(db.dm(), folder, perFile);
        o = oneDocument(db.dm(), QDir(folder).filePath(QStringLiteral("all.pdf")));
        // Per-page costs only compare when both ways wrote the same pages; a mismatch stops the
        // run with 2.
        if (b.pages != o.pages) {
            std::fprintf(stderr, "reportall_bench: %d pages in the batch, %d in the one document\n", b.pages, o.pages);
            return 2;
        }
        if (round > 0) {
            // Costs are kept per page; round 0 only warms the caches and is dropped.
            batchPage.push_back(b.ms / b.pages);
            onePage.push_back(o.ms / o.pages);
        }
    }
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        // The last round's folder, round3, since the loop ends at Rounds.
        const QDir last(QDir(out.path()).filePath(QStringLiteral("round%1").arg(Rounds)));
        // all.pdf is the one-document output and is left out of the copy.
        for (const QString &name : last.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            if (name != QLatin1String("all.pdf"))
                QFile::copy(last.filePath(name), QDir(keep).filePath(name));
    }
    // For example 0.9 ms a page in the batch against 0.5 ms gives 1.80, which passes.
    const double ratio = median(batchPage) / median(onePage);
    // The file and page counts shown come from the last round.
    std::printf("%d numbers, %d PDFs, %d pages (median of %d): batch %.2f ms a page (%.2f .. %.2f), one document "
                "%.2f ms a page (%.2f .. %.2f), ratio %.2f (limit %.1f)\n",
                Companies * NumbersPerCompany, b.files, b.pages, Rounds, median(batchPage),
                *std::min_element(batchPage.begin(), batchPage.end()), *std::max_element(batchPage.begin(), batchPage.end()),
                median(onePage), *std::min_element(onePage.begin(), onePage.end()),
                *std::max_element(onePage.begin(), onePage.end()), ratio, Limit);
    return ratio < Limit ? 0 : 1;
}
