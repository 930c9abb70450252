#pragma once

// What the report commands share beside the figures: the options of the filing details and
// copies, the 2013 contribution rate, and writing an output file.

#include "reports/reportprintinfo.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>

struct CliContext;
class TMainDM;

// The filing details and copies of the printed report; without them, as the print dialog
// opens: application and creation date today, the consultant from M_USER, no prefecture, one
// copy.
struct PrintOptions
{
    QCommandLineOption copies{QStringLiteral("copies"), QStringLiteral("部数 1 または 3（事業主控・正・副）"), QStringLiteral("N")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("申請年月日（省略時は今日）"), QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption noDate{QStringLiteral("no-date"), QStringLiteral("申請年月日を印字しない")};
    QCommandLineOption prefecture{QStringLiteral("prefecture"), QStringLiteral("提出先都道府県"), QStringLiteral("NAME")};
    QCommandLineOption creationDate{QStringLiteral("creation-date"), QStringLiteral("作成年月日（省略時は今日）"), QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption noCreationDate{QStringLiteral("no-creation-date"), QStringLiteral("作成年月日を印字しない")};
    QCommandLineOption designation{QStringLiteral("designation"), QStringLiteral("提出代行者・事務代理者の表示（省略時は登録内容）"), QStringLiteral("TEXT")};

    QList<QCommandLineOption> all() const
    {
        return {copies, date, noDate, prefecture, creationDate, noCreationDate, designation};
    }

    // Throws CliUsageError for options that contradict each other or stray values, and for any
    // of them without an output that prints them (`outputs` names those outputs). Checked
    // before the database is opened.
    void check(const QCommandLineParser &parser, bool printed, const QString &outputs) const;

    // Throws fb::Error when M_USER cannot be read.
    ReportPrintInfo info(const QCommandLineParser &parser, TMainDM &dm) const;
};

// --contribution-rate: the 2013 rate, 0.02 (the first choice of the dialog) when not given.
// Throws CliUsageError for any other value than 0.02 and 0.05.
double ritsu2013Option(const QCommandLineParser &parser, const QCommandLineOption &option);

// Writes bytes to standard output ("-") or to the file, which is replaced only once the new
// content is complete. False after saying why on the error stream.
bool writeOutput(CliContext &context, const QString &target, const QByteArray &bytes);

// report-all: every number's report of a fiscal year as PDF in a folder.
int reportAllCommand(CliContext &context);
QString reportAllUsage();
