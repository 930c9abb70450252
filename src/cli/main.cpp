// tesorin-cli: the program's rules and database from scripts and batch jobs.

#include "cli/clicontext.h"

#include "data/maindm.h"
#include "data/tesorinconfig.h"
#include "fb/cp932.h"
#include "fb/database.h"
#include "fb/error.h"
#include "fb/session.h"
#include "platform/stopsignals.h"
#include "platform/system.h"
#include "print/printfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

QList<CliCommand> allCommands()
{
    QList<CliCommand> commands = databaseCommands();
    commands += backupCommands();
    commands += worksCommands();
    commands += reportCommands();
    commands += kaishiCommands();
    return commands;
}

void usage(QTextStream &s, const QList<CliCommand> &commands)
{
    s << "使い方: tesorin-cli [--db PATH] COMMAND [OPTIONS]\n\n"
         "  --db PATH   使用するデータベース（省略時は Tesorin.ini の設定）\n"
         "  --help      この説明を表示する\n\nCOMMAND:\n";
    for (const CliCommand &c : commands)
        s << "  " << c.summary << '\n';
    s.flush();
}

const char kInterrupted[] = "tesorin-cli: 中断しました\n";

// Said once, by the main thread or by the watchdog, whichever gets there first.
std::atomic<bool> g_interruptSaid{false};

int interrupted()
{
    if (!g_interruptSaid.exchange(true))
        std::fputs(kInterrupted, stderr);
    return platform::exitCodeForSignal(platform::stopSignal());
}

// The main thread did not come back from the engine in time after a stop signal: said (with
// write(2) alone: the main thread may hold the standard streams' locks), the temporary files
// removed; the process's end drops what the command had pending.
void lastResort(int)
{
    if (!g_interruptSaid.exchange(true))
        platform::writeError(kInterrupted, sizeof kInterrupted - 1);
    platform::runStopCleanups();
}

// The server of a running backup, restore or check stopped answering, and the engine cannot
// cancel the call: said (without the standard streams, whose lock the main thread may hold),
// the temporary files removed, and the process ends.
void giveUpOnServer(const QString &message)
{
    const QByteArray text = (QStringLiteral("tesorin-cli: ") + QString(message).replace(QLatin1Char('\n'), QLatin1String(" / "))
                             + QLatin1Char('\n'))
                                .toUtf8();
    platform::writeError(text.constData(), std::size_t(text.size()));
    platform::runStopCleanups();
    platform::exitImmediately(1);
}

int run(fb::Session &session, int argc, char *argv[])
{
    // Reports are drawn with fonts; no window system is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareRuntimeFolder();
    platform::keepLargeFreedBlocks();
    platform::prepareConsoleOutput();
    QGuiApplication app(argc, argv);
    // Where the offscreen plugin has no font configuration of the system to ask (Windows), it
    // looks in this folder, and warns when it has none; the bundled fonts are there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts")));
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const QString problem = fb::cp932Problem(); !problem.isEmpty()) {
        err << "tesorin-cli: " << problem << Qt::endl;
        return 1;
    }
    PrintFonts::LoadBundledFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const QList<CliCommand> commands = allCommands();

    QStringList args = app.arguments().mid(1);
    QString db;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--help")) {
            usage(out, commands);
            return 0;
        }
        if (a == QLatin1String("--db") && !args.isEmpty()) {
            db = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--db="))) {
            db = a.mid(5);
        } else {
            err << "tesorin-cli: 不明なオプションです: " << a << Qt::endl;
            return 2;
        }
    }
    if (args.isEmpty()) {
        usage(err, commands);
        return 2;
    }
    const QString name = args.takeFirst();
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const CliCommand &c) { return c.name == name; });
    if (it == commands.end()) {
        err << "tesorin-cli: 不明なコマンドです: " << name << Qt::endl;
        return 2;
    }
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << "使い方: tesorin-cli [--db PATH] " << it->summary << Qt::endl;
        return 0;
    }

    const TesorinConfig config = TesorinConfig::Load(QCoreApplication::applicationDirPath());
    std::unique_ptr<TMainDM> dm;
    CliContext context{session, config, args, db, out, err, {}, {}};
    // A relative --db is taken from the current folder; host:path names a server's database.
    const QString dbPath = QFileInfo(db).isRelative() && !fb::isRemote(db) ? QFileInfo(db).absoluteFilePath() : db;
    context.databasePath = [&] {
        return db.isEmpty() ? config.DatabasePath() : dbPath;
    };
    context.dataModule = [&]() -> TMainDM & {
        if (!dm) {
            TesorinConfig chosen = config;
            if (!db.isEmpty())
                chosen.databaseName = dbPath;
            dm = std::make_unique<TMainDM>(session, std::move(chosen));
        }
        return *dm;
    };
    try {
        return it->run(context);
    } catch (const platform::Interrupted &) {
        err.flush();
        return interrupted();
    } catch (const CliUsageError &e) {
        err << "tesorin-cli: " << e.message << Qt::endl;
        return 2;
    } catch (const fb::Error &e) {
        if (platform::stopRequested()) {
            err.flush();
            return interrupted();
        }
        err << "tesorin-cli: " << QString(e.message()).replace(QLatin1Char('\n'), QLatin1String(" / ")) << Qt::endl;
        return 1;
    } catch (const std::exception &e) {
        err << "tesorin-cli: " << e.what() << Qt::endl;
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Ours before the engine's, and the engine's taken back after each attachment.
    platform::installStopSignals();
    platform::setStopWatchdog({.graceMs = 2500, .limitMs = 4000, .exitCode = platform::exitCodeForSignal, .lastResort = lastResort});
    fb::Session session;
    session.setServiceGiveUp(giveUpOnServer);
    const int code = run(session, argc, argv);
    // The data module and the services have let go; the process's end lets go of the engine's
    // files, without the client library's exit handlers (they may wait for ever, or unload the
    // engine under a thread of its own).
    session.end();
    platform::exitNow(code);
}
