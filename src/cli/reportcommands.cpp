#include "cli/clicontext.h"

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

struct SelectedNumber
{
    int rouId = 0;
    bool meritUse = false;
};

const char *const SqlRouhoById = "select ROU_ID, MERIT_USE from M_ROUHO where ROU_ID = :ROU_ID";
const char *const SqlCompaniesByCode =
    "select COMP_ID, COMP_CODE, COMP_NAME from M_COMPANY where COMP_CODE = :COMP_CODE order by COMP_ID";
const char *const SqlAllCompanies = "select COMP_ID, COMP_CODE, COMP_NAME from M_COMPANY order by COMP_CODE, COMP_ID";
const char *const SqlRouhoOfCompany =
    "select ROU_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE from M_ROUHO where COMP_ID = :COMP_ID order by ROU_ORDER";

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

int intOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok)
        throw CliUsageError{QStringLiteral("--%1 には整数を指定してください: %2").arg(option.names().first(), parser.value(option))};
    return value;
}

QString companyLine(const fb::Query &q)
{
    return QStringLiteral("  %1　%2").arg(q.asText(QStringLiteral("COMP_CODE")), q.asText(QStringLiteral("COMP_NAME")));
}

SelectedNumber numberById(TMainDM &dm, int rouId)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QLatin1String(SqlRouhoById));
    q.setInt(QStringLiteral("ROU_ID"), rouId);
    q.open();
    if (q.eof())
        throw CliUsageError{QStringLiteral("労働保険番号が見つかりません（ROU_ID %1）。").arg(rouId)};
    return {rouId, q.asText(QStringLiteral("MERIT_USE")) == QLatin1String("T")};
}

SelectedNumber numberOfCompany(TMainDM &dm, int compCode, int order)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QLatin1String(SqlCompaniesByCode));
    q.setInt(QStringLiteral("COMP_CODE"), compCode);
    q.open();
    QStringList matches;
    int compId = 0;
    for (; !q.eof(); q.next()) {
        compId = q.asInt(QStringLiteral("COMP_ID"));
        matches << companyLine(q);
    }
    q.close();
    if (matches.size() > 1) {
        throw CliUsageError{QStringLiteral("会社コード %1 の会社が複数あります:\n%2\n--rou-id で労働保険番号を指定してください。")
                                .arg(compCode)
                                .arg(matches.join(QLatin1Char('\n')))};
    }
    if (matches.isEmpty()) {
        q.setSql(QLatin1String(SqlAllCompanies));
        q.open();
        QStringList all;
        for (; !q.eof(); q.next())
            all << companyLine(q);
        throw CliUsageError{QStringLiteral("会社コード %1 の会社はありません。登録されている会社:\n%2")
                                .arg(compCode)
                                .arg(all.isEmpty() ? QStringLiteral("  （なし）") : all.join(QLatin1Char('\n')))};
    }

    q.setSql(QLatin1String(SqlRouhoOfCompany));
    q.setInt(QStringLiteral("COMP_ID"), compId);
    q.open();
    QStringList numbers;
    for (; !q.eof(); q.next()) {
        if (q.asInt(QStringLiteral("ROU_ORDER")) == order)
            return {q.asInt(QStringLiteral("ROU_ID")), q.asText(QStringLiteral("MERIT_USE")) == QLatin1String("T")};
        numbers << QStringLiteral("  %1: %2-%3 (ROU_ID %4)")
                       .arg(q.asText(QStringLiteral("ROU_ORDER")), q.asText(QStringLiteral("ROU_KIKANNUM")),
                            q.asText(QStringLiteral("ROU_EDANUM")), q.asText(QStringLiteral("ROU_ID")));
    }
    throw CliUsageError{QStringLiteral("会社コード %1 に番号 %2 の労働保険番号はありません。登録されている番号:\n%3")
                            .arg(compCode)
                            .arg(order)
                            .arg(numbers.isEmpty() ? QStringLiteral("  （なし）") : numbers.join(QLatin1Char('\n')))};
}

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
    const QCommandLineOption rouIdOpt(QStringLiteral("rou-id"), QStringLiteral("労働保険番号の ROU_ID"), QStringLiteral("N"));
    const QCommandLineOption companyOpt(QStringLiteral("company"), QStringLiteral("会社コード"), QStringLiteral("CODE"));
    const QCommandLineOption numberOpt(QStringLiteral("number"), QStringLiteral("会社の労働保険番号の順番 (1-4)"), QStringLiteral("ORDER"));
    const QCommandLineOption yearOpt(QStringLiteral("year"), QStringLiteral("事業の終了年度（西暦）"), QStringLiteral("Y"));
    const QCommandLineOption mergeOpt(QStringLiteral("merge-small"), QStringLiteral("500万円未満の工事をまとめて印刷する"));
    const QCommandLineOption noMotoukeOpt(QStringLiteral("no-motouke"), QStringLiteral("工事がないとき元請実績なしの行を作らない"));
    const QCommandLineOption rateOpt(QStringLiteral("contribution-rate"), QStringLiteral("平成25年度の一般拠出金率 0.02 または 0.05"), QStringLiteral("RATE"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"), QStringLiteral("JSON を書き出すファイル（- で標準出力）"), QStringLiteral("FILE"));

    QCommandLineParser parser;
    parser.addOptions({rouIdOpt, companyOpt, numberOpt, yearOpt, mergeOpt, noMotoukeOpt, rateOpt, jsonOpt});
    if (!parser.parse(QStringList{QStringLiteral("report")} + c.args))
        throw CliUsageError{parser.errorText()};
    if (!parser.positionalArguments().isEmpty())
        throw CliUsageError{QStringLiteral("余分な引数があります: %1").arg(parser.positionalArguments().join(QLatin1Char(' ')))};

    const bool byId = parser.isSet(rouIdOpt);
    const bool byCompany = parser.isSet(companyOpt) || parser.isSet(numberOpt);
    if (byId == byCompany || (byCompany && !(parser.isSet(companyOpt) && parser.isSet(numberOpt))))
        throw CliUsageError{QStringLiteral("--rou-id N か --company CODE --number ORDER のどちらかを指定してください。")};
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

    TMainDM &dm = c.dataModule();
    if (!dm.ConnectionOpen() && !dm.LastConnectError().isEmpty())
        throw fb::Error(dm.LastConnectError());

    const SelectedNumber number = byId ? numberById(dm, intOption(parser, rouIdOpt))
                                       : numberOfCompany(dm, intOption(parser, companyOpt), intOption(parser, numberOpt));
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
