/*
 * Provides the `report` command and puts it in the command list beside `report-all`. `report`
 * checks every option before the database is opened, then resolves the number and builds
 * `ReportData` through `ReportBuilder`, with `CliPrompts` answering the build's questions from the
 * options. With no output option it prints the rows as text: `writeRows` passes each row to
 * `ReportFields::Visit`, which feeds `TextRowWriter`. Otherwise it writes the clipboard text, the
 * PDF and the JSON, in that order, and calls `RollbackIfActive` after each read of the database.
 */
#include "cli/clicontext.h"

#include "cli/cliargs.h"
#include "cli/reportprint.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "company/rounumber.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "print/houkokupagination.h"
#include "print/pdfoutput.h"
#include "print/printfonts.h"
#include "print/reportdocument.h"
#include "print/reportparticularsstore.h"
#include "print/reportprintinput.h"
#include "reports/ippankyoshutsukin.h"
#include "reports/reportbuilder.h"
#include "reports/reportclipboard.h"
#include "reports/reportfields.h"
#include "reports/reportjson.h"
#include "reports/reportparty.h"
#include "reports/reportmessages.h"
#include "reports/reportprompts.h"

#include <QCommandLineParser>

#include <optional>

namespace {

// The command line answers the questions of the build from its options.
class CliPrompts : public ReportPrompts
{
public:
    // `ritsu2013` comes from `ritsu2013Option`. `err` is kept by reference, so the stream has to
    // outlive the prompts; here it is the context's stream.
    CliPrompts(double ritsu2013, QTextStream &err)
        : m_ritsu2013(ritsu2013)
        , m_err(err)
    {
    }
    // Every call gets the one rate given on the command line, and nothing is asked interactively.
    double SelectIppanKyoshutsukinRitsu() override { return m_ritsu2013; }
    // The three industry-31 messages go to the error stream, which keeps them apart from a report,
    // JSON or clipboard text written to standard output with `-`.
    void NotifyCalcType2() override
    {
        m_err << ReportMessages::Cd31Instruction() << Qt::endl
              << ReportMessages::Cd31Content() << Qt::endl
              << ReportMessages::Cd31Expanded() << Qt::endl;
    }

private:
    double m_ritsu2013;
    QTextStream &m_err;
};

// One row as "NAME=value" pairs, unset fields left out.
class TextRowWriter
{
public:
    // Unset values write nothing. Strings have CRLF replaced before LF, so `"A\r\nB"` becomes `"A
    // / B"` and not `"A\r / B"`, and each row stays on one line. Any other type is converted to
    // double and formatted by `ReportFields::NumberText`.
    template<typename T>
    void field(const char *name, const std::optional<T> &value)
    {
        if (!value)
            return;
        if constexpr (std::is_same_v<T, QString>)
            add(name, QString(*value).replace(QLatin1String("\r\n"), QLatin1String(" / ")).replace(QLatin1Char('\n'), QLatin1String(" / ")));
        else
            add(name, ReportFields::NumberText(double(*value)));
    }
    // The stored date value is converted with `calendar::toQDate` and written as `yyyy-MM-dd`; an
    // unset date is left out.
    void date(const char *name, const std::optional<double> &value)
    {
        if (value)
            add(name, calendar::toQDate(*value).toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Pairs are joined by two spaces, for example `"A=1  B=x"`.
    QString text() const { return m_parts.join(QLatin1String("  ")); }

private:
    // The field name is taken as Latin-1 text.
    void add(const char *name, const QString &value) { m_parts << QLatin1String(name) + QLatin1Char('=') + value; }
    QStringList m_parts;
};

// Writes the title, then one line indented by two spaces per row; an empty vector prints the title
// alone.
template<typename Row>
void writeRows(QTextStream &out, const QString &title, const std::vector<Row> &rows)
{
    out << title << Qt::endl;
    for (const Row &row : rows) {
        TextRowWriter w;
        ReportFields::Visit(row, w);
        out << QStringLiteral("  ") << w.text() << Qt::endl;
    }
}

// Plain-text output, used when none of `--pdf`, `--json` or `--clipboard-text` is given.
void writeText(QTextStream &out, const ReportData &data)
{
    out << QStringLiteral("一括有期事業報告書 %1年度%2 ROU_ID %3")
               .arg(data.FiscalYear)
               .arg(NoxDateUtils::FiscalYearEraLabel(data.FiscalYear))
               .arg(data.ROU_ID)
        << Qt::endl;
    writeRows(out, QStringLiteral("報告書の行 (JvMD_BasicHoukoku):"), data.BasicHoukoku);
    writeRows(out, QStringLiteral("総括表の集計 (JvMD_BasicSoukatsu):"), data.BasicSoukatsu);
    writeRows(out, QStringLiteral("総括表の行 (JvMD_FormatedSoukatsu):"), data.FormatedSoukatsu);
    // The amount is printed as the builder computed it; only the total and the rate are formatted
    // here.
    out << QStringLiteral("一般拠出金: 賃金総額 %1 千円 × %2 / 1,000 = %3 円")
               .arg(ReportFields::NumberText(data.Ippan.ChinginTotal),
                    IppanKyoshutsukin::RitsuText(data.Ippan.Ritsu))
               .arg(data.Ippan.Gaku)
        << Qt::endl;
}

// Every usage error is raised before `openDatabase`, so a wrong command line never opens the
// database.
int report(CliContext &c)
{
    const NumberOptions numberOpts;
    const QCommandLineOption yearOpt(QStringLiteral("year"), QStringLiteral("事業の終了年度（西暦）"), QStringLiteral("Y"));
    const QCommandLineOption mergeOpt(QStringLiteral("merge-small"), QStringLiteral("500万円未満の工事をまとめて印刷する"));
    const QCommandLineOption noMotoukeOpt(QStringLiteral("no-motouke"), QStringLiteral("工事がないとき元請実績なしの行を作らない"));
    const QCommandLineOption rateOpt(QStringLiteral("contribution-rate"), QStringLiteral("平成25年度の一般拠出金率 0.02 または 0.05"), QStringLiteral("RATE"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"), QStringLiteral("JSON を書き出すファイル（- で標準出力）"), QStringLiteral("FILE"));
    const QCommandLineOption clipboardOpt(QStringLiteral("clipboard-text"),
                                          QStringLiteral("クリップボードに送る報告書のテキスト（UTF-8、- で標準出力）"),
                                          QStringLiteral("FILE"));

    const QCommandLineOption pdfOpt(QStringLiteral("pdf"), QStringLiteral("報告書と総括表を書き出す PDF ファイル"), QStringLiteral("FILE"));
    const PrintOptions printOpts;

    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("report"), c.args,
              numberOpts.all() + QList<QCommandLineOption>{yearOpt, mergeOpt, noMotoukeOpt, rateOpt, jsonOpt, clipboardOpt, pdfOpt}
                  + printOpts.all());
    numberOpts.check(parser);
    // The print options count only with `--pdf` or `--clipboard-text`; without them, `--copies 3`
    // alone is a usage error that names those two outputs.
    printOpts.check(parser, parser.isSet(pdfOpt) || parser.isSet(clipboardOpt), QStringLiteral("--pdf か --clipboard-text"));
    if (!parser.isSet(yearOpt))
        throw CliUsageError{QStringLiteral("--year Y を指定してください。")};
    const int year = intOption(parser, yearOpt);
    // The raw option values are compared, so `-` for both is rejected, since both would go to
    // standard output.
    if (parser.isSet(jsonOpt) && parser.isSet(clipboardOpt) && parser.value(jsonOpt) == parser.value(clipboardOpt))
        throw CliUsageError{QStringLiteral("--json と --clipboard-text に同じ出力先は指定できません。")};
    // The range check comes after `intOption` has parsed the value.
    if (year < 2000 || year > 2099)
        throw CliUsageError{QStringLiteral("年度は 2000 から 2099 までです: %1").arg(year)};

    const double ritsu2013 = ritsu2013Option(parser, rateOpt);

    // A year from `FirstUnsupportedYear` on only warns, with the first CRLF-separated line of the
    // message, and the command goes on.
    if (year >= ReportMessages::FirstUnsupportedYear)
        c.err << ReportMessages::UnsupportedYear().section(QLatin1String("\r\n"), 0, 0) << Qt::endl;

    TMainDM &dm = openDatabase(c);
    // The number comes either from `--rou-id` or from `--company` with `--number`, as `numberOpts`
    // checked.
    const SelectedNumber number = selectNumber(dm, parser, numberOpts);
    ReportRequest request;
    request.ROU_ID = number.rouId;
    request.MeritUse = number.meritUse;
    request.FiscalYear = year;
    request.MatomePrint = parser.isSet(mergeOpt);
    // The row for no prime-contractor record is made by default; `--no-motouke` turns it off.
    request.MotoukePrint = !parser.isSet(noMotoukeOpt);

    CliPrompts prompts(ritsu2013, c.err);
    ReportBuilder builder(dm);
    const ReportData data = builder.Build(request, prompts);
    // Ends what the build left active before the result is looked at.
    dm.RollbackIfActive();
    // With no records the command fails with exit code 1 and writes no output.
    if (data.status == ReportData::Status::NoRecords) {
        c.err << ReportMessages::NoRecords() << Qt::endl;
        return 1;
    }

    // In this path `info` is never called, so M_USER is not read.
    if (!parser.isSet(pdfOpt) && !parser.isSet(jsonOpt) && !parser.isSet(clipboardOpt)) {
        writeText(c.out, data);
        return 0;
    }
    // Read once and shared by the clipboard text and the PDF.
    const ReportPrintInfo info = printOpts.info(parser, dm);
    if (parser.isSet(clipboardOpt)) {
        // As many sections as the report has sheets.
        const int sheets = int(HoukokuPagination::Paginate(data.BasicHoukoku).size());
        const QString text = ReportClipboard::Text(data, info, ReportParty::Find(dm, number.rouId), sheets);
        // If this write fails, the command returns 1 and neither the PDF nor the JSON is written.
        if (!writeOutput(c, parser.value(clipboardOpt), text.toUtf8()))
            return 1;
    }
    if (parser.isSet(pdfOpt)) {
        // The particulars are read in the data module's transaction, which is rolled back straight
        // after.
        const ReportParticulars particulars = ReportParticularsStore::Load(dm.IBDatabase(), dm.IBTransaction(), number.rouId);
        dm.RollbackIfActive();
        // Font notices raised while the document is built and written go to the error stream with
        // the program's prefix, for as long as this block lasts.
        const PrintFonts::NoticeScope notices([&c](const QString &notice) { c.err << QStringLiteral("tesorin-cli: ") << notice << Qt::endl; });
        // Errors of the forms and of the file (PrintOutputError, FormTemplateError) end the
        // command with their message; the PDF is then left as it was.
        const ReportDocument document = ReportDocument::Build(data, particulars, ReportPrintInput::VariablesOf(info));
        PdfOutput::Write(document.document, parser.value(pdfOpt), document.title());
    }
    dm.RollbackIfActive();
    if (parser.isSet(jsonOpt)) {
        // The party is read again only to get the labour insurance number text from `kikanNum` and
        // `edaNum`.
        const ReportParty party = ReportParty::Find(dm, number.rouId);
        dm.RollbackIfActive();
        const QString rouNumber = RouNumber::Text(party.rouho.kikanNum, party.rouho.edaNum);
        if (!writeOutput(c, parser.value(jsonOpt), ReportJson::ToJson(data, rouNumber)))
            return 1;
    }
    return 0;
}

} // namespace

// Two entries; `run` in `main.cpp` finds a command by an exact match of its name.
QList<CliCommand> reportCommands()
{
    return {
        {QStringLiteral("report"),
         QStringLiteral("report (--rou-id N | --company CODE --number ORDER) --year Y [--merge-small] [--no-motouke]\n"
                        "         [--contribution-rate 0.02|0.05] [--json FILE|-] [--clipboard-text FILE|-]\n"
                        "         [--pdf FILE [--copies 1|3] [--date YYYY-MM-DD | --no-date] [--prefecture NAME]\n"
                        "          [--creation-date YYYY-MM-DD | --no-creation-date] [--designation TEXT]]\n"
                        "                       報告書・総括表のデータと一般拠出金を表示する（--json で JSON、\n"
                        "                       --pdf で印刷するとおりの報告書と総括表、--clipboard-text で\n"
                        "                       クリップボードに送るテキスト）"),
         report},
        {QStringLiteral("report-all"), reportAllUsage(), reportAllCommand},
    };
}
