#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

class TMainDM;
struct TesorinConfig;
namespace fb {
class Session;
}

// What a command of tesorin-cli gets: the configuration, its own arguments, the database chosen
// by --db or the configuration, and the two output streams.
struct CliContext
{
    fb::Session &session;      // the tool's database session, for every attach and service
    const TesorinConfig &config; // read from the tool's folder once, before any command runs
    QStringList args;          // the command's arguments (after the command name)
    QString databaseOverride;  // --db, empty when not given
    QTextStream &out;
    QTextStream &err;
    // The path of the chosen database, found without opening any database.
    std::function<QString()> databasePath;
    // Opens the data module on the chosen database (created on first call).
    std::function<TMainDM &()> dataModule;
};

struct CliCommand
{
    QString name;
    QString summary;  // one line for --help
    std::function<int(CliContext &)> run;
};

// Thrown by a command for a usage or input error; main prints it on one line and exits 2.
struct CliUsageError
{
    QString message;
};

// Commands of the database foundation (init, version, migrate).
QList<CliCommand> databaseCommands();

// Commands of backup, restore and check (backup, restore, check).
QList<CliCommand> backupCommands();

// Commands of the report build (report).
QList<CliCommand> reportCommands();

// Commands of the works exchange files (import-works, export-works).
QList<CliCommand> worksCommands();

// Commands of the commencement notice (kaishi).
QList<CliCommand> kaishiCommands();
