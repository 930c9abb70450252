#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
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

int report(CliContext &c)
{
    const NumberOptions numberOpts;
    const QCommandLineOption yearOpt(QStringLiteral("year"), QStringLiteral("事業の終了年度（西暦）"), QStringLiteral("Y"));
    const QCommandLineOption mergeOpt(QStringLiteral("merge-small"), QStringLiteral("500万円未満の工事をまとめて印刷する"));
    const QCommandLineOption noMotoukeOpt(QStringLiteral("no-motouke"), QStringLiteral("工事がないとき元請実績なしの行を作らない"));
    const QCommandLineOption rateOpt(QStringLiteral("contribution-rate"), QStringLiteral("平成25年度の一般拠出金率 0.02 または 0.05"), QStringLiteral("RATE"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"), QStringLiteral("JSON を書き出すファイル（- で標準出力）"), QStringLiteral("FILE"));

    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("report"), c.args,
              numberOpts.all() + QList<QCommandLineOption>{yearOpt, mergeOpt, noMotoukeOpt, rateOpt, jsonOpt});
    numberOpts.check(parser);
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

    if (!parser.isSet(jsonOpt)) {
        writeText(c.out, data);
        return 0;
    }
    const QByteArray json = ReportJson::ToJson(data);
    const QString target = parser.value(jsonOpt);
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

} // namespace

QList<CliCommand> reportCommands()
{
    return {
        {QStringLiteral("report"),
         QStringLiteral("report (--rou-id N | --company CODE --number ORDER) --year Y [--merge-small] [--no-motouke]\n"
                        "         [--contribution-rate 0.02|0.05] [--json FILE|-]\n"
                        "                       報告書・総括表のデータと一般拠出金を表示する（--json で JSON）"),
         report},
    };
}
