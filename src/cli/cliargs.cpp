/*
 * Shared argument handling for tesorin-cli commands: parsing under a fixed command name, reading
 * integer and date options, opening the data module, and resolving which labour insurance number a
 * command works on. Input problems are raised as CliUsageError, and a database that needs sign-in
 * or failed to connect raises fb::Error. selectNumber first checks the option combination, then
 * finds the number either directly by ROU_ID or by company code and position through CompanyStore,
 * over the data module's database and transaction. Its error messages list the registered
 * companies or numbers so the user can correct the command line.
 */
#include "cli/cliargs.h"

#include "cli/clicontext.h"
#include "calendar/datevalue.h"
#include "company/companystore.h"
#include "data/maindm.h"
#include "fb/error.h"

#include <QDate>

namespace {

// A new store over the data module's current database and transaction is built for each lookup.
CompanyStore storeOf(TMainDM &dm)
{
    return CompanyStore(dm.IBDatabase(), dm.IBTransaction());
}

QString companyLine(const CompanyStore::CompanyRow &company)
{
    // compCode is optional, so a company without a code shows an empty code column before the
    // full-width space.
    return QStringLiteral("  %1　%2").arg(company.compCode ? QString::number(*company.compCode) : QString(),
                                          company.compName);
}

QString listOrNone(const QStringList &lines)
{
    return lines.isEmpty() ? QStringLiteral("  （なし）") : lines.join(QLatin1Char('\n'));
}

// Only the existence of the ROU_ID is checked here; the merit flag is taken from the stored row.
SelectedNumber numberById(TMainDM &dm, int rouId)
{
    const std::optional<CompanyStore::RouhoRow> number = storeOf(dm).findRouho(rouId);
    if (!number)
        throw CliUsageError{QStringLiteral("労働保険番号が見つかりません（ROU_ID %1）。").arg(rouId)};
    return {rouId, number->meritUse};
}

// Every company is scanned for the code rather than stopping at the first match, so duplicate
// codes are found. Two or more matches are refused, and none lists all companies.
SelectedNumber numberOfCompany(TMainDM &dm, int compCode, int order)
{
    CompanyStore store = storeOf(dm);
    const QList<CompanyStore::CompanyRow> companies = store.loadCompanies();
    QStringList matches;
    int compId = 0;
    for (const CompanyStore::CompanyRow &company : companies) {
        if (company.compCode != compCode)
            continue;
        // compId holds the last match, which is the only one once the size check below has passed.
        compId = company.compId;
        matches << companyLine(company);
    }
    if (matches.size() > 1) {
        throw CliUsageError{QStringLiteral("会社コード %1 の会社が複数あります:\n%2\n--rou-id で労働保険番号を指定してください。")
                                .arg(compCode)
                                .arg(matches.join(QLatin1Char('\n')))};
    }
    if (matches.isEmpty()) {
        QStringList all;
        for (const CompanyStore::CompanyRow &company : companies)
            all << companyLine(company);
        throw CliUsageError{
            QStringLiteral("会社コード %1 の会社はありません。登録されている会社:\n%2").arg(compCode).arg(listOrNone(all))};
    }

    const CompanyStore::RouhoRows rows = store.loadRouho(compId);
    QStringList numbers;
    // Positions are 1-based over the store's RouhoCount rows, and a row whose rouId is 0 is an
    // empty slot that is neither returned nor listed. For example, --number 2 returns rows[1] when
    // it is filled; an empty slot at the asked position falls through to the error listing the
    // filled ones.
    for (int n = 1; n <= CompanyStore::RouhoCount; ++n) {
        const CompanyStore::RouhoRow &row = rows[size_t(n - 1)];
        if (row.rouId == 0)
            continue;
        if (n == order)
            return {row.rouId, row.meritUse};
        numbers << QStringLiteral("  %1: %2-%3 (ROU_ID %4)")
                       .arg(QString::number(n), row.kikanNum, row.edaNum, QString::number(row.rouId));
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
    // The command name goes first because QCommandLineParser takes the first element as the
    // program name; otherwise the first real argument would be consumed.
    if (!parser.parse(QStringList{command} + args))
        throw CliUsageError{parser.errorText()};
    // Positional words are refused, so every command using this helper takes options only.
    if (!parser.positionalArguments().isEmpty())
        throw CliUsageError{QStringLiteral("余分な引数があります: %1").arg(parser.positionalArguments().join(QLatin1Char(' ')))};
}

int intOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    // An empty or non-numeric value fails toInt. The message names the option by its first name.
    if (!ok)
        throw CliUsageError{QStringLiteral("--%1 には整数を指定してください: %2").arg(option.names().first(), parser.value(option))};
    return value;
}

double dateOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    // Only the exact form yyyy-MM-dd is accepted, and an impossible day such as 2023-02-30 is also
    // invalid.
    const QDate date = QDate::fromString(parser.value(option), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw CliUsageError{QStringLiteral("--%1 は YYYY-MM-DD の日付です: %2").arg(option.names().first(), parser.value(option))};
    return calendar::toDateValue(date);
}

TMainDM &openDatabase(CliContext &context)
{
    TMainDM &dm = context.dataModule();
    // A database still waiting for credentials is refused with the places where the user name and
    // password can be given.
    if (dm.NeedsSignIn())
        throw fb::Error(QStringLiteral("データベースサーバー「%1」のユーザー名とパスワードを、環境変数 TESORIN_DB_USER と "
                                       "TESORIN_DB_PASSWORD、または Tesorin.ini の [Config] User と Password で指定してください。")
                            .arg(fb::serverOf(dm.DatabasePath())),
                        fb::Error::Kind::Login);
    // A closed connection counts as a failure only when an error text was recorded; otherwise the
    // module is returned as it is.
    if (!dm.ConnectionOpen() && !dm.LastConnectError().isEmpty())
        throw fb::Error(dm.LastConnectError());
    return dm;
}

void NumberOptions::check(const QCommandLineParser &parser) const
{
    const bool byId = parser.isSet(rouId);
    const bool byCompany = parser.isSet(company) || parser.isSet(number);
    // The two ways must not both be given or both be absent, and the company way needs both of its
    // options. For example, --company 5 alone, --rou-id with --number, or no option at all are
    // each refused.
    if (byId == byCompany || (byCompany && !(parser.isSet(company) && parser.isSet(number))))
        throw CliUsageError{QStringLiteral("--rou-id N か --company CODE --number ORDER のどちらかを指定してください。")};
}

SelectedNumber selectNumber(TMainDM &dm, const QCommandLineParser &parser, const NumberOptions &options)
{
    options.check(parser);
    // check has ensured that exactly one complete way is given, so intOption reads only options
    // that are set.
    if (parser.isSet(options.rouId))
        return numberById(dm, intOption(parser, options.rouId));
    return numberOfCompany(dm, intOption(parser, options.company), intOption(parser, options.number));
}
