#include "cli/cliargs.h"

#include "cli/clicontext.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"

namespace {

const char *const SqlRouhoById = "select ROU_ID, MERIT_USE from M_ROUHO where ROU_ID = :ROU_ID";
const char *const SqlCompaniesByCode =
    "select COMP_ID, COMP_CODE, COMP_NAME from M_COMPANY where COMP_CODE = :COMP_CODE order by COMP_ID";
const char *const SqlAllCompanies = "select COMP_ID, COMP_CODE, COMP_NAME from M_COMPANY order by COMP_CODE, COMP_ID";
const char *const SqlRouhoOfCompany =
    "select ROU_ID, ROU_ORDER, ROU_KIKANNUM, ROU_EDANUM, MERIT_USE from M_ROUHO where COMP_ID = :COMP_ID order by ROU_ORDER";

QString companyLine(const fb::Query &q)
{
    return QStringLiteral("  %1　%2").arg(q.asText(QStringLiteral("COMP_CODE")), q.asText(QStringLiteral("COMP_NAME")));
}

QString listOrNone(const QStringList &lines)
{
    return lines.isEmpty() ? QStringLiteral("  （なし）") : lines.join(QLatin1Char('\n'));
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
        throw CliUsageError{
            QStringLiteral("会社コード %1 の会社はありません。登録されている会社:\n%2").arg(compCode).arg(listOrNone(all))};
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
                            .arg(listOrNone(numbers))};
}

} // namespace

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

TMainDM &openDatabase(CliContext &context)
{
    TMainDM &dm = context.dataModule();
    if (!dm.ConnectionOpen() && !dm.LastConnectError().isEmpty())
        throw fb::Error(dm.LastConnectError());
    return dm;
}

void NumberOptions::check(const QCommandLineParser &parser) const
{
    const bool byId = parser.isSet(rouId);
    const bool byCompany = parser.isSet(company) || parser.isSet(number);
    if (byId == byCompany || (byCompany && !(parser.isSet(company) && parser.isSet(number))))
        throw CliUsageError{QStringLiteral("--rou-id N か --company CODE --number ORDER のどちらかを指定してください。")};
}

SelectedNumber selectNumber(TMainDM &dm, const QCommandLineParser &parser, const NumberOptions &options)
{
    options.check(parser);
    if (parser.isSet(options.rouId))
        return numberById(dm, intOption(parser, options.rouId));
    return numberOfCompany(dm, intOption(parser, options.company), intOption(parser, options.number));
}
