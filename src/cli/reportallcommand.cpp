// report-all: the office's reports of one fiscal year, one PDF per labour insurance number.

#include "cli/clicontext.h"
#include "cli/cliargs.h"
#include "cli/reportprint.h"

#include "data/maindm.h"
#include "platform/stopsignals.h"
#include "print/printfonts.h"
#include "print/reportprintinput.h"
#include "reports/reportall.h"
#include "reports/reportmessages.h"
#include "reports/reportprompts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Every report of the run takes the one rate of the options; the industry-31 notice is given
// once at the end, with the numbers it concerns.
class BatchPrompts : public ReportPrompts
{
public:
    explicit BatchPrompts(double ritsu2013)
        : m_ritsu(ritsu2013)
    {
    }
    double SelectIppanKyoshutsukinRitsu() override { return m_ritsu; }

private:
    double m_ritsu;
};

QString outcomeText(const ReportAll::Result &r)
{
    switch (r.outcome) {
    case ReportAll::Result::Outcome::Written:
        return QStringLiteral("書き出し %1").arg(r.fileName);
    case ReportAll::Result::Outcome::Skipped:
        return QStringLiteral("スキップ（%1）").arg(r.reason);
    case ReportAll::Result::Outcome::Failed:
        break;
    }
    return QStringLiteral("失敗: %1").arg(r.reason);
}

} // namespace

QString reportAllUsage()
{
    return QStringLiteral(
        "report-all --year Y --out DIR [--merge-small] [--include-empty] [--contribution-rate 0.02|0.05]\n"
        "         [--copies 1|3] [--date YYYY-MM-DD | --no-date] [--prefecture NAME]\n"
        "         [--creation-date YYYY-MM-DD | --no-creation-date] [--designation TEXT]\n"
        "                       全事業所の報告書・総括表を労働保険番号ごとの PDF と summary.csv に書き出す\n"
        "                       （一つでも失敗すれば終了コード 1）");
}

int reportAllCommand(CliContext &c)
{
    const QCommandLineOption yearOpt(QStringLiteral("year"), QStringLiteral("事業の終了年度（西暦）"), QStringLiteral("Y"));
    const QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("PDF と summary.csv を書き出すフォルダ"), QStringLiteral("DIR"));
    const QCommandLineOption mergeOpt(QStringLiteral("merge-small"), QStringLiteral("500万円未満の工事をまとめて印刷する"));
    const QCommandLineOption emptyOpt(QStringLiteral("include-empty"),
                                      QStringLiteral("工事のない労働保険番号にも元請実績なしの報告書を書き出す"));
    const QCommandLineOption rateOpt(QStringLiteral("contribution-rate"), QStringLiteral("平成25年度の一般拠出金率 0.02 または 0.05"),
                                     QStringLiteral("RATE"));
    const PrintOptions printOpts;

    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("report-all"), c.args,
              QList<QCommandLineOption>{yearOpt, outOpt, mergeOpt, emptyOpt, rateOpt} + printOpts.all());
    printOpts.check(parser, true, QString());
    if (!parser.isSet(yearOpt) || !parser.isSet(outOpt))
        throw CliUsageError{QStringLiteral("--year Y と --out DIR を指定してください。")};
    const int year = intOption(parser, yearOpt);
    if (year < 2000 || year > 2099)
        throw CliUsageError{QStringLiteral("年度は 2000 から 2099 までです: %1").arg(year)};
    const double ritsu2013 = ritsu2013Option(parser, rateOpt);
    const QString folder = QFileInfo(parser.value(outOpt)).absoluteFilePath();
    if (!QDir().mkpath(folder)) {
        c.err << QStringLiteral("tesorin-cli: フォルダを作れません: %1").arg(folder) << Qt::endl;
        return 1;
    }
    if (year >= ReportMessages::FirstUnsupportedYear)
        c.err << ReportMessages::UnsupportedYear().section(QLatin1String("\r\n"), 0, 0) << Qt::endl;

    TMainDM &dm = openDatabase(c);
    ReportAll::Options options;
    options.FiscalYear = year;
    options.MatomePrint = parser.isSet(mergeOpt);
    options.IncludeEmpty = parser.isSet(emptyOpt);
    options.Info = printOpts.info(parser, dm);
    const std::vector<ReportAll::Target> targets = ReportAll::ListTargets(dm);

    const PrintFonts::NoticeScope notices([&c](const QString &notice) { c.err << QStringLiteral("tesorin-cli: ") << notice << Qt::endl; });
    BatchPrompts prompts(ritsu2013);
    // Fonts chosen here, so that a notice is written on this thread; the documents are drawn on
    // writer threads while the next number is read.
    PrintFonts::ResolveAll();
    // Several numbers' documents drawn as one PDF and cut into their files: the fonts are set up
    // and embedded once for them all.
    ReportAll::Runner runner(dm, options, ReportPrintInput::WritePdf, prompts, ReportAll::DefaultWriters(),
                             ReportPrintInput::WritePdfs);
    std::vector<ReportAll::Result> results;
    const int total = int(targets.size());
    const auto report = [&](const ReportAll::Result &r) {
        const ReportAll::Target &target = r.target;
        const QString number = target.problem.isEmpty() ? QStringLiteral(" ") + target.NumberText() : QString();
        c.err << QStringLiteral("[%1/%2] %3　%4%5: %6")
                     .arg(results.size())
                     .arg(total)
                     .arg(target.party.company.compCode ? QString::number(*target.party.company.compCode) : QString(),
                          target.party.company.compName, number, outcomeText(r))
              << Qt::endl;
        if (r.outcome == ReportAll::Result::Outcome::Written)
            c.out << QDir(folder).filePath(r.fileName) << Qt::endl;
    };
    const auto takeUntil = [&](int pending) {
        while (runner.Pending() > pending)
            report(results.emplace_back(runner.Next()));
    };
    // A stop leaves the reports written so far, each one whole and listed, and no summary; the
    // documents still gathered for a batch are not written.
    const auto finishWritten = [&] {
        runner.DropGathered();
        takeUntil(0);
    };
    for (int i = 0; i < total; ++i) {
        if (platform::stopRequested())
            finishWritten();
        platform::throwIfStopRequested();
        try {
            runner.Submit(targets[size_t(i)], folder);
        } catch (...) {
            // The server is gone: the reports already on their way are still written and listed.
            takeUntil(0);
            throw;
        }
        // The files written meanwhile, without waiting for the batch still being gathered.
        while (runner.Ready())
            report(results.emplace_back(runner.Next()));
    }
    while (runner.Pending() > 0) {
        if (platform::stopRequested())
            finishWritten();
        else
            report(results.emplace_back(runner.Next()));
    }
    dm.RollbackIfActive();
    platform::throwIfStopRequested();

    const bool summaryWritten = writeOutput(c, QDir(folder).filePath(QLatin1String(ReportAll::SummaryFileName)),
                                            ReportAll::SummaryCsv(results));
    for (const QString &line : ReportAll::SummaryLines(results, total, false))
        c.err << line << Qt::endl;
    const bool failed = std::any_of(results.begin(), results.end(),
                                    [](const ReportAll::Result &r) { return r.outcome == ReportAll::Result::Outcome::Failed; });
    return failed || !summaryWritten ? 1 : 0;
}
