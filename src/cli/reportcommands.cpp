#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "company/userstore.h"
#include "calendar/clock.h"
#include "print/pdfoutput.h"
#include "print/printfonts.h"
#include "print/reportdocument.h"
#include "print/reportparticularsstore.h"
#include "reports/ippankyoshutsukin.h"
#include "reports/reportbuilder.h"
#include "reports/reportfields.h"
#include "reports/reportjson.h"
#include "reports/reportmessages.h"
#include "reports/reportprompts.h"

#include <QCommandLineParser>
#include <QFile>

#include <optional>

namespace {

// The command line answers the questions of the build from its options.
class CliPrompts : public ReportPrompts
{
public:
    CliPrompts(double ritsu2013, QTextStream &err)
        : m_ritsu2013(ritsu2013)
        , m_err(err)
    {
    }
    double SelectIppanKyoshutsukinRitsu() override { return m_ritsu2013; }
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
    void date(const char *name, const std::optional<double> &value)
    {
        if (value)
            add(name, calendar::toQDate(*value).toString(QStringLiteral("yyyy-MM-dd")));
    }
    QString text() const { return m_parts.join(QLatin1String("  ")); }

private:
    void add(const char *name, const QString &value) { m_parts << QLatin1String(name) + QLatin1Char('=') + value; }
    QStringList m_parts;
};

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
    out << QStringLiteral("一般拠出金: 賃金総額 %1 千円 × %2 / 1,000 = %3 円")
               .arg(ReportFields::NumberText(data.Ippan.ChinginTotal),
                    IppanKyoshutsukin::RitsuText(data.Ippan.Ritsu))
               .arg(data.Ippan.Gaku)
        << Qt::endl;
}

// The print options as the print dialog opens: application and creation date today, the
// consultant from M_USER, no prefecture, one copy.
struct PrintOptions
{
    QCommandLineOption pdf{QStringLiteral("pdf"), QStringLiteral("報告書と総括表を書き出す PDF ファイル"), QStringLiteral("FILE")};
    QCommandLineOption copies{QStringLiteral("copies"), QStringLiteral("部数 1 または 3（事業主控・正・副）"), QStringLiteral("N")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("申請年月日（省略時は今日）"), QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption noDate{QStringLiteral("no-date"), QStringLiteral("申請年月日を印字しない")};
    QCommandLineOption prefecture{QStringLiteral("prefecture"), QStringLiteral("提出先都道府県"), QStringLiteral("NAME")};
    QCommandLineOption creationDate{QStringLiteral("creation-date"), QStringLiteral("作成年月日（省略時は今日）"), QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption noCreationDate{QStringLiteral("no-creation-date"), QStringLiteral("作成年月日を印字しない")};
    QCommandLineOption designation{QStringLiteral("designation"), QStringLiteral("提出代行者・事務代理者の表示（省略時は登録内容）"), QStringLiteral("TEXT")};

    QList<QCommandLineOption> all() const
    {
        return {pdf, copies, date, noDate, prefecture, creationDate, noCreationDate, designation};
    }

    // Throws CliUsageError for options that contradict each other or stray values. Checked
    // before the database is opened.
    void check(const QCommandLineParser &parser) const
    {
        if (!parser.isSet(pdf)) {
            for (const QCommandLineOption &o : {copies, date, noDate, prefecture, creationDate, noCreationDate, designation})
                if (parser.isSet(o))
                    throw CliUsageError{QStringLiteral("--%1 は --pdf と一緒に指定してください。").arg(o.names().first())};
            return;
        }
        if (parser.isSet(date) && parser.isSet(noDate))
            throw CliUsageError{QStringLiteral("--date と --no-date は一緒に指定できません。")};
        if (parser.isSet(creationDate) && parser.isSet(noCreationDate))
            throw CliUsageError{QStringLiteral("--creation-date と --no-creation-date は一緒に指定できません。")};
        if (parser.isSet(copies) && parser.value(copies) != QLatin1String("1") && parser.value(copies) != QLatin1String("3"))
            throw CliUsageError{QStringLiteral("--copies は 1 か 3 です: %1").arg(parser.value(copies))};
        if (parser.isSet(prefecture) && !ReportPrintVariables::Prefectures().contains(parser.value(prefecture)))
            throw CliUsageError{QStringLiteral("--prefecture は次のどれかです: %1（指定された値: %2）")
                                    .arg(ReportPrintVariables::Prefectures().join(QLatin1Char(' ')), parser.value(prefecture))};
        if (parser.isSet(date))
            dateOption(parser, date);
        if (parser.isSet(creationDate))
            dateOption(parser, creationDate);
    }

    ReportPrintVariables variables(const QCommandLineParser &parser, TMainDM &dm) const
    {
        const double today = calendar::toDateValue(calendar::today());
        ReportPrintVariables v;
        v.IsPrintDate = !parser.isSet(noDate);
        v.print_date = !v.IsPrintDate ? 0 : parser.isSet(date) ? dateOption(parser, date) : today;
        const double creation = parser.isSet(noCreationDate) ? 0 : parser.isSet(creationDate) ? dateOption(parser, creationDate) : today;
        UserStore users(dm.IBDatabase(), dm.IBTransaction());
        const UserStore::UserRow user = users.load().value_or(UserStore::UserRow{});
        v.print_user_memo = ReportPrintVariables::UserMemo(creation, parser.isSet(designation) ? parser.value(designation) : user.tesorinMemo);
        v.print_user = user.name;
        v.print_user_tel = user.tel;
        v.print_chiiki = parser.value(prefecture);
        v.print_copyName = parser.value(copies) == QLatin1String("3");
        return v;
    }
};

int writeJson(CliContext &c, const ReportData &data, const QString &target)
{
    const QByteArray json = ReportJson::ToJson(data);
    if (target == QLatin1String("-")) {
        c.out << QString::fromUtf8(json);
        c.out.flush();
        return 0;
    }
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size() || !file.flush()) {
        c.err << QStringLiteral("tesorin-cli: 書き込めません: %1 (%2)").arg(target, file.errorString()) << Qt::endl;
        return 1;
    }
    return 0;
}

int report(CliContext &c)
{
    const NumberOptions numberOpts;
    const QCommandLineOption yearOpt(QStringLiteral("year"), QStringLiteral("事業の終了年度（西暦）"), QStringLiteral("Y"));
    const QCommandLineOption mergeOpt(QStringLiteral("merge-small"), QStringLiteral("500万円未満の工事をまとめて印刷する"));
    const QCommandLineOption noMotoukeOpt(QStringLiteral("no-motouke"), QStringLiteral("工事がないとき元請実績なしの行を作らない"));
    const QCommandLineOption rateOpt(QStringLiteral("contribution-rate"), QStringLiteral("平成25年度の一般拠出金率 0.02 または 0.05"), QStringLiteral("RATE"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"), QStringLiteral("JSON を書き出すファイル（- で標準出力）"), QStringLiteral("FILE"));

    const PrintOptions printOpts;

    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("report"), c.args,
              numberOpts.all() + QList<QCommandLineOption>{yearOpt, mergeOpt, noMotoukeOpt, rateOpt, jsonOpt} + printOpts.all());
    numberOpts.check(parser);
    printOpts.check(parser);
    if (!parser.isSet(yearOpt))
        throw CliUsageError{QStringLiteral("--year Y を指定してください。")};
    const int year = intOption(parser, yearOpt);
    if (year < 2000 || year > 2099)
        throw CliUsageError{QStringLiteral("年度は 2000 から 2099 までです: %1").arg(year)};

    double ritsu2013 = IppanKyoshutsukin::Choices().first().ritsu;
    if (parser.isSet(rateOpt)) {
        const QString text = parser.value(rateOpt);
        if (text == QLatin1String("0.02"))
            ritsu2013 = IppanKyoshutsukin::RitsuFrom2014;
        else if (text == QLatin1String("0.05"))
            ritsu2013 = IppanKyoshutsukin::RitsuBefore;
        else
            throw CliUsageError{QStringLiteral("--contribution-rate は 0.02 か 0.05 です: %1").arg(text)};
    }

    if (year >= ReportMessages::FirstUnsupportedYear)
        c.err << ReportMessages::UnsupportedYear().section(QLatin1String("\r\n"), 0, 0) << Qt::endl;

    TMainDM &dm = openDatabase(c);
    const SelectedNumber number = selectNumber(dm, parser, numberOpts);
    ReportRequest request;
    request.ROU_ID = number.rouId;
    request.MeritUse = number.meritUse;
    request.FiscalYear = year;
    request.MatomePrint = parser.isSet(mergeOpt);
    request.MotoukePrint = !parser.isSet(noMotoukeOpt);

    CliPrompts prompts(ritsu2013, c.err);
    ReportBuilder builder(dm);
    const ReportData data = builder.Build(request, prompts);
    dm.RollbackIfActive();
    if (data.status == ReportData::Status::NoRecords) {
        c.err << ReportMessages::NoRecords() << Qt::endl;
        return 1;
    }

    if (!parser.isSet(printOpts.pdf)) {
        if (!parser.isSet(jsonOpt)) {
            writeText(c.out, data);
            return 0;
        }
        return writeJson(c, data, parser.value(jsonOpt));
    }

    const ReportParticulars particulars = ReportParticularsStore::Load(dm.IBDatabase(), dm.IBTransaction(), number.rouId);
    const ReportPrintVariables variables = printOpts.variables(parser, dm);
    dm.RollbackIfActive();
    const PrintFonts::NoticeScope notices([&c](const QString &notice) { c.err << QStringLiteral("tesorin-cli: ") << notice << Qt::endl; });
    // Errors of the forms and of the file (PrintOutputError, FormTemplateError) end the command
    // with their message; the PDF is then left as it was.
    const ReportDocument document = ReportDocument::Build(data, particulars, variables);
    PdfOutput::Write(document.document, parser.value(printOpts.pdf), document.title());
    return parser.isSet(jsonOpt) ? writeJson(c, data, parser.value(jsonOpt)) : 0;
}

} // namespace

QList<CliCommand> reportCommands()
{
    return {
        {QStringLiteral("report"),
         QStringLiteral("report (--rou-id N | --company CODE --number ORDER) --year Y [--merge-small] [--no-motouke]\n"
                        "         [--contribution-rate 0.02|0.05] [--json FILE|-]\n"
                        "         [--pdf FILE [--copies 1|3] [--date YYYY-MM-DD | --no-date] [--prefecture NAME]\n"
                        "          [--creation-date YYYY-MM-DD | --no-creation-date] [--designation TEXT]]\n"
                        "                       報告書・総括表のデータと一般拠出金を表示する（--json で JSON、\n"
                        "                       --pdf で印刷するとおりの報告書と総括表）"),
         report},
    };
}
