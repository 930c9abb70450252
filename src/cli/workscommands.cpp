/*
 * Implements the import-works and export-works subcommands, which move the works of one number
 * (ROU_ID) between the database and a file. Each command parses its own options and rejects bad
 * option combinations before the database is opened. It then resolves the ROU_ID through
 * selectedRouId and hands the path to WorksImport or WorksExport; --commenced switches either
 * command from completed to commenced works. Usage errors are thrown as CliUsageError to the
 * command's caller, while failures after that point go to stderr with exit code 1. worksCommands
 * registers both handlers together with their usage text.
 */
#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "cache/cachekoujilookups.h"
#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "works/exchangefileerror.h"
#include "works/importfilereader.h"
#include "works/worksexport.h"
#include "works/worksimport.h"

#include <QCommandLineParser>

namespace {

// The number selection options shared by both commands, plus --file (value F, required through
// requiredFile) and the --commenced switch that picks commenced instead of completed works.
struct Selection : NumberOptions
{
    QCommandLineOption file{QStringLiteral("file"), QStringLiteral("ファイル"), QStringLiteral("F")};
    QCommandLineOption commenced{QStringLiteral("commenced"), QStringLiteral("開始工事")};
};

// The ROU_ID of the number chosen; 0 with the reason on stderr when there is none (the
// command could not start, which these commands report with exit code 1).
int selectedRouId(CliContext &c, TMainDM &dm, const QCommandLineParser &parser, const Selection &s)
{
    // Only a CliUsageError from selectNumber is turned into 0 here; anything check throws is
    // outside the try and reaches the command's caller.
    s.check(parser);
    try {
        return selectNumber(dm, parser, s).rouId;
    } catch (const CliUsageError &e) {
        c.err << QStringLiteral("tesorin-cli: ") << e.message << Qt::endl;
        return 0;
    }
}

QString requiredFile(const QCommandLineParser &parser, const Selection &s)
{
    // A --file given with an empty value is refused like a missing one, so the reader and the
    // writer never get an empty path.
    if (!parser.isSet(s.file) || parser.value(s.file).isEmpty())
        throw CliUsageError{QStringLiteral("--file F を指定してください")};
    return parser.value(s.file);
}

int importWorks(CliContext &c)
{
    Selection s;
    const QCommandLineOption noRecalc(QStringLiteral("no-recalc"), QStringLiteral("請負金額・労務比率・賃金総額を再計算しない"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("import-works"), c.args, s.all() + QList<QCommandLineOption>{s.file, s.commenced, noRecalc});
    const QString path = requiredFile(parser, s);
    const bool commenced = parser.isSet(s.commenced);
    // Checked before openDatabase, so a wrong combination fails without touching the database.
    if (commenced && parser.isSet(noRecalc))
        throw CliUsageError{QStringLiteral("--no-recalc は完了工事のインポートにだけ指定できます")};
    TMainDM &dm = openDatabase(c);
    const int rouId = selectedRouId(c, dm, parser, s);
    if (rouId == 0)
        return 1;

    // The file is opened before any cache is loaded; a non-empty text from Open is the reason it
    // was refused and is printed as is.
    ImportFileReader reader(path);
    const QString refusal = reader.Open();
    if (!refusal.isEmpty()) {
        c.err << refusal << Qt::endl;
        return 1;
    }
    WorksImport::Result result;
    if (commenced) {
        result = WorksImport::ImportMikanKoujiFile(dm, rouId, reader);
    } else {
        // Only completed-works import needs these lookups; each cache is activated before
        // CacheKoujiLookups gets it, and a failed load stops the command before ImportKoujiFile
        // runs.
        TMKaiteiDateCache kaitei(&dm);
        TMRitsuHistoryCache ritsu(&dm);
        TMIndustryCache industry(&dm);
        kaitei.SetActive(true);
        ritsu.SetActive(true);
        industry.SetActive(true);
        const CacheKoujiLookups lookups(kaitei, ritsu, industry);
        if (!lookups.Loaded()) {
            c.err << WorksImport::FailedMessage() << Qt::endl << lookups.LoadError() << Qt::endl;
            return 1;
        }
        // Recalculation is on unless --no-recalc was given.
        result = WorksImport::ImportKoujiFile(dm, rouId, lookups, !parser.isSet(noRecalc), reader);
    }
    // An import that did not commit ends with its error and exit code 1; records that failed
    // inside a committed import are listed below, but the exit code is still 0.
    if (!result.committed) {
        c.err << WorksImport::FailedMessage() << Qt::endl << result.error << Qt::endl;
        return 1;
    }
    // The summary and failure texts use CRLF line ends, which are turned into LF for terminal
    // output.
    c.out << result.SummaryText().replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
    if (result.failureCount > 0) {
        c.out << QStringLiteral("以下のレコードのインポートに失敗しました。") << Qt::endl;
        c.out << result.FailureText().replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
    }
    return 0;
}

int exportWorks(CliContext &c)
{
    Selection s;
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("事業の終了年度（西暦）"), QStringLiteral("Y"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("export-works"), c.args, s.all() + QList<QCommandLineOption>{s.file, s.commenced, year});
    const QString path = requiredFile(parser, s);
    const bool commenced = parser.isSet(s.commenced);
    if (commenced && parser.isSet(year))
        throw CliUsageError{QStringLiteral("--year は完了工事のエクスポートにだけ指定できます")};
    std::optional<int> fiscalYear;
    if (parser.isSet(year)) {
        // --year 0 is accepted; only negative years are refused.
        fiscalYear = intOption(parser, year);
        if (*fiscalYear < 0)
            throw CliUsageError{QStringLiteral("--year には0以上の年を指定してください")};
    }
    TMainDM &dm = openDatabase(c);
    const int rouId = selectedRouId(c, dm, parser, s);
    if (rouId == 0)
        return 1;
    try {
        // Commenced export takes no year, so both optional fields stay empty; completed export
        // gets a year only when --year was given, otherwise fiscalYear is nullopt.
        const int count = commenced ? WorksExport::ExportMikanKoujiFile(dm, {rouId, std::nullopt, std::nullopt}, path)
                                    : WorksExport::ExportKoujiFile(dm, {rouId, fiscalYear}, path);
        // For 12 exported works this prints the finished message followed by （12件）.
        c.out << WorksExport::FinishedMessage() << QStringLiteral("（%1件）").arg(count) << Qt::endl;
        return 0;
    } catch (const ExchangeFileError &e) {
        c.err << e.message() << Qt::endl;
        return 1;
    }
}

} // namespace

QList<CliCommand> worksCommands()
{
    return {
        {QStringLiteral("import-works"),
         QStringLiteral("import-works (--rou-id N | --company CODE --number ORDER) --file F [--commenced] [--no-recalc]\n"
                        "                       工事をファイルから取り込む"),
         importWorks},
        {QStringLiteral("export-works"),
         QStringLiteral("export-works (--rou-id N | --company CODE --number ORDER) [--year Y] [--commenced] --file F\n"
                        "                       工事をファイルに書き出す"),
         exportWorks},
    };
}
