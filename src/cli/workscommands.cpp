#include "cli/clicontext.h"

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

struct Selection
{
    QCommandLineOption rouId{QStringLiteral("rou-id"), QStringLiteral("労働保険番号のROU_ID"), QStringLiteral("N")};
    QCommandLineOption company{QStringLiteral("company"), QStringLiteral("会社コード"), QStringLiteral("CODE")};
    QCommandLineOption number{QStringLiteral("number"), QStringLiteral("労働保険番号の順番（1～4）"), QStringLiteral("ORDER")};
    QCommandLineOption file{QStringLiteral("file"), QStringLiteral("ファイル"), QStringLiteral("F")};
    QCommandLineOption commenced{QStringLiteral("commenced"), QStringLiteral("開始工事")};
};

void parseArgs(QCommandLineParser &parser, const QString &command, const QStringList &args,
               const QList<QCommandLineOption> &options)
{
    parser.addOptions(options);
    if (!parser.parse(QStringList{command} + args))
        throw CliUsageError{parser.errorText()};
    if (!parser.positionalArguments().isEmpty())
        throw CliUsageError{QStringLiteral("余分な引数があります: %1").arg(parser.positionalArguments().join(QLatin1Char(' ')))};
}

int intOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok)
        throw CliUsageError{QStringLiteral("--%1 には整数を指定してください: %2").arg(option.names().first(), parser.value(option))};
    return value;
}

TMainDM &openDatabase(CliContext &c)
{
    TMainDM &dm = c.dataModule();
    if (!dm.ConnectionOpen() && !dm.LastConnectError().isEmpty())
        throw fb::Error(dm.LastConnectError());
    return dm;
}

// The ROU_ID chosen by --rou-id or by --company and --number; 0 with a message when there is
// no such number.
int selectedRouId(CliContext &c, TMainDM &dm, const QCommandLineParser &parser, const Selection &s)
{
    const bool byId = parser.isSet(s.rouId);
    const bool byCompany = parser.isSet(s.company) || parser.isSet(s.number);
    if (byId == byCompany || (byCompany && !(parser.isSet(s.company) && parser.isSet(s.number))))
        throw CliUsageError{QStringLiteral("--rou-id N か --company CODE --number ORDER のどちらかを指定してください")};
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    if (byId) {
        q.setSql(QStringLiteral("select ROU_ID from M_ROUHO where ROU_ID = :ROU_ID"));
        q.setInt(QStringLiteral("ROU_ID"), intOption(parser, s.rouId));
    } else {
        q.setSql(QStringLiteral("select R.ROU_ID from M_ROUHO R join M_COMPANY C on C.COMP_ID = R.COMP_ID "
                                "where C.COMP_CODE = :COMP_CODE and R.ROU_ORDER = :ROU_ORDER"));
        q.setInt(QStringLiteral("COMP_CODE"), intOption(parser, s.company));
        q.setInt(QStringLiteral("ROU_ORDER"), intOption(parser, s.number));
    }
    q.open();
    const int rouId = q.eof() ? 0 : q.asInt(QStringLiteral("ROU_ID"));
    q.close();
    if (rouId == 0)
        c.err << QStringLiteral("tesorin-cli: 指定された労働保険番号がありません。") << Qt::endl;
    return rouId;
}

QString requiredFile(const QCommandLineParser &parser, const Selection &s)
{
    if (!parser.isSet(s.file) || parser.value(s.file).isEmpty())
        throw CliUsageError{QStringLiteral("--file F を指定してください")};
    return parser.value(s.file);
}

int importWorks(CliContext &c)
{
    Selection s;
    const QCommandLineOption noRecalc(QStringLiteral("no-recalc"), QStringLiteral("請負金額・労務比率・賃金総額を再計算しない"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("import-works"), c.args, {s.rouId, s.company, s.number, s.file, s.commenced, noRecalc});
    const QString path = requiredFile(parser, s);
    const bool commenced = parser.isSet(s.commenced);
    if (commenced && parser.isSet(noRecalc))
        throw CliUsageError{QStringLiteral("--no-recalc は完了工事のインポートにだけ指定できます")};
    TMainDM &dm = openDatabase(c);
    const int rouId = selectedRouId(c, dm, parser, s);
    if (rouId == 0)
        return 1;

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
        TMKaiteiDateCache kaitei(&dm);
        TMRitsuHistoryCache ritsu(&dm);
        TMIndustryCache industry(&dm);
        kaitei.SetActive(true);
        ritsu.SetActive(true);
        industry.SetActive(true);
        const CacheKoujiLookups lookups(kaitei, ritsu, industry);
        result = WorksImport::ImportKoujiFile(dm, rouId, lookups, !parser.isSet(noRecalc), reader);
    }
    if (!result.committed) {
        c.err << WorksImport::FailedMessage() << Qt::endl << result.error << Qt::endl;
        return 1;
    }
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
    parseArgs(parser, QStringLiteral("export-works"), c.args, {s.rouId, s.company, s.number, s.file, s.commenced, year});
    const QString path = requiredFile(parser, s);
    const bool commenced = parser.isSet(s.commenced);
    if (commenced && parser.isSet(year))
        throw CliUsageError{QStringLiteral("--year は完了工事のエクスポートにだけ指定できます")};
    std::optional<int> fiscalYear;
    if (parser.isSet(year)) {
        fiscalYear = intOption(parser, year);
        if (*fiscalYear < 0)
            throw CliUsageError{QStringLiteral("--year には0以上の年を指定してください")};
    }
    TMainDM &dm = openDatabase(c);
    const int rouId = selectedRouId(c, dm, parser, s);
    if (rouId == 0)
        return 1;
    try {
        const int count = commenced ? WorksExport::ExportMikanKoujiFile(dm, {rouId, std::nullopt, std::nullopt}, path)
                                    : WorksExport::ExportKoujiFile(dm, {rouId, fiscalYear}, path);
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
