/*
 * Holds what the report commands share. `check` validates the print options before the database is
 * opened, and `info` turns them into `ReportPrintInfo`, with today's date and the stored user as
 * defaults. `ritsu2013Option` maps the rate text to a rate, and `writeOutput` writes bytes to
 * standard output or to a file.
 */
#include "cli/reportprint.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "cli/cliargs.h"
#include "cli/clicontext.h"
#include "company/userstore.h"
#include "data/maindm.h"
#include "print/reportprintvariables.h"
#include "reports/ippankyoshutsukin.h"

#include <QSaveFile>

// Without printed output, the first print option found throws with its first name and `outputs`.
// With printed output, contradicting pairs, a `--copies` other than exactly `"1"` or `"3"` (so
// `"03"` fails) and an unknown prefecture all throw. `dateOption` is called here only to check the
// dates; the values are parsed again in `info`.
void PrintOptions::check(const QCommandLineParser &parser, bool printed, const QString &outputs) const
{
    if (!printed) {
        for (const QCommandLineOption &o : all())
            if (parser.isSet(o))
                throw CliUsageError{QStringLiteral("--%1 は %2 と一緒に指定してください。").arg(o.names().first(), outputs)};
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

ReportPrintInfo PrintOptions::info(const QCommandLineParser &parser, TMainDM &dm) const
{
    // Taken once, so both dates agree even across midnight.
    const double today = calendar::toDateValue(calendar::today());
    ReportPrintInfo info;
    // 0 leaves the date unprinted; `check` has already ruled out `--date` together with
    // `--no-date`.
    info.TeishutsuDate = parser.isSet(noDate) ? 0 : parser.isSet(date) ? dateOption(parser, date) : today;
    info.SakuseiDate = parser.isSet(noCreationDate) ? 0 : parser.isSet(creationDate) ? dateOption(parser, creationDate) : today;
    info.SakuseiDateText = ReportPrintInfo::ShortDate(info.SakuseiDate);
    UserStore users(dm.IBDatabase(), dm.IBTransaction());
    // With no user row, a default `UserRow` is used.
    const UserStore::UserRow user = users.load().value_or(UserStore::UserRow{});
    info.UserMemo = parser.isSet(designation) ? parser.value(designation) : user.tesorinMemo;
    info.User = user.name;
    info.UserTel = user.tel;
    // Empty when `--prefecture` is not given.
    info.Chiiki = parser.value(prefecture);
    // Only `"3"` gives copies; an unset option gives one copy.
    info.Hukusha = parser.value(copies) == QLatin1String("3");
    return info;
}

double ritsu2013Option(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    // Without the option, the rate is the first entry of `IppanKyoshutsukin::Choices`.
    if (!parser.isSet(option))
        return IppanKyoshutsukin::Choices().first().ritsu;
    const QString text = parser.value(option);
    // Exact text match, so `"0.020"` is rejected.
    if (text == QLatin1String("0.02"))
        return IppanKyoshutsukin::RitsuFrom2014;
    if (text == QLatin1String("0.05"))
        return IppanKyoshutsukin::RitsuBefore;
    throw CliUsageError{QStringLiteral("--contribution-rate は 0.02 か 0.05 です: %1").arg(text)};
}

bool writeOutput(CliContext &context, const QString &target, const QByteArray &bytes)
{
    // `-` sends the bytes, decoded as UTF-8, to standard output and flushes at once.
    if (target == QLatin1String("-")) {
        context.out << QString::fromUtf8(bytes);
        context.out.flush();
        return true;
    }
    QSaveFile file(target);
    // `QSaveFile` writes to a temporary file and replaces the target only on `commit`. A failed
    // open, a short write or a failed commit leaves the target as it was and reports
    // `errorString`.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        context.err << QStringLiteral("tesorin-cli: 書き込めません: %1 (%2)").arg(target, file.errorString()) << Qt::endl;
        return false;
    }
    return true;
}
