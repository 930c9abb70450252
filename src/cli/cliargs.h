#pragma once

// What every command of tesorin-cli does with its arguments: parse them, read numbers, open
// the database, and find the labour insurance number the user means.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

struct CliContext;
class TMainDM;

// Parses `args` of `command`; throws CliUsageError for an unknown option or a stray argument.
void parseArgs(QCommandLineParser &parser, const QString &command, const QStringList &args,
               const QList<QCommandLineOption> &options);

// The option's value as an integer; throws CliUsageError when it is not one.
int intOption(const QCommandLineParser &parser, const QCommandLineOption &option);

// The option's value as a date value; throws CliUsageError unless it is a date YYYY-MM-DD.
double dateOption(const QCommandLineParser &parser, const QCommandLineOption &option);

// The data module on the chosen database; throws fb::Error when it could not be opened.
TMainDM &openDatabase(CliContext &context);

// --rou-id N, or --company CODE with --number ORDER.
struct NumberOptions
{
    QCommandLineOption rouId{QStringLiteral("rou-id"), QStringLiteral("労働保険番号の ROU_ID"), QStringLiteral("N")};
    QCommandLineOption company{QStringLiteral("company"), QStringLiteral("会社コード"), QStringLiteral("CODE")};
    QCommandLineOption number{QStringLiteral("number"), QStringLiteral("会社の労働保険番号の順番 (1-4)"), QStringLiteral("ORDER")};
    QList<QCommandLineOption> all() const { return {rouId, company, number}; }
    // Throws CliUsageError unless exactly one of the two ways is given, complete.
    void check(const QCommandLineParser &parser) const;
};

struct SelectedNumber
{
    int rouId = 0;
    bool meritUse = false;
};

// The number chosen on the command line. Throws CliUsageError for an unknown ROU_ID, an
// unknown or ambiguous company code (listing the companies) or a missing position (listing the
// company's numbers).
SelectedNumber selectNumber(TMainDM &dm, const QCommandLineParser &parser, const NumberOptions &options);
