/*
 * Implements the backup, restore and check commands of tesorin-cli and registers them with their
 * help lines. Each command parses its own options with parseArgs, takes the connection parameters
 * of the database chosen by --db or the configuration, and passes a ProgressLine to the
 * dbmaintenance or autobackup routine, which calls it with each progress report. The ProgressLine
 * lives in an inner scope, so its destructor ends a rewritten terminal line before the command
 * prints its result on stdout. Usage problems are thrown as CliUsageError, and check alone turns a
 * failed run into an exit code of its own.
 */
#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "data/autobackup.h"
#include "data/dbmaintenance.h"
#include "data/maindm.h"
#include "data/tesorinconfig.h"
#include "data/maintenancejob.h"
#include "platform/stopsignals.h"
#include "platform/terminal.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// The configuration fills in the connection parameters for the path the context resolves from --db
// or its own setting.
fb::ConnectParams chosenDatabase(CliContext &c)
{
    return c.config.ParamsFor(c.databasePath());
}

// Every size in progress and result lines goes through dbmaintenance::SizeText, so all messages
// use the same unit.
QString megabytes(qint64 bytes)
{
    return dbmaintenance::SizeText(bytes);
}

// Progress on stderr at most once a second, so that a small database says nothing; on a
// terminal the line is rewritten in place.
class ProgressLine
{
public:
    // m_tty is fixed here from whether descriptor 2 (stderr) is a terminal. m_forParent is set
    // when the progress-lines variable exists at all, whatever its value. The clock starts now, so
    // the first threshold counts from construction.
    ProgressLine(QTextStream &err, const QString &what)
        : m_err(err)
        , m_what(what)
        , m_tty(platform::isTerminal(2))
        , m_forParent(qEnvironmentVariableIsSet(maintenancejob::ProgressLinesVariable))
    {
        m_clock.start();
    }
    // Only a line rewritten in place on a terminal lacks its newline, so only that case needs one
    // here before later output.
    ~ProgressLine()
    {
        if (m_shown && m_tty)
            m_err << Qt::endl;
    }

    // The maintenance routine calls this with each report. Returning false asks it to cancel, and
    // true lets it go on.
    bool operator()(const dbmaintenance::Progress &p)
    {
        // Ctrl+C or a stop signal cancels, so that nothing half-written is left behind.
        if (platform::stopRequested())
            return false;
        if (m_forParent) {
            // The program that started us reads these (and takes silence for a hung server).
            if (m_lines == 0 || m_clock.elapsed() >= 250 * m_lines) {
                ++m_lines;
                m_err << maintenancejob::ProgressLineFor(p) << '\n';
                m_err.flush();
            }
            return true;
        }
        // Plain mode writes line k+1 only after k+1 seconds, so a job that ends within the first
        // second prints no progress at all.
        if (m_clock.elapsed() < 1000 * (m_lines + 1))
            return true;
        ++m_lines;
        QString text = m_what + QStringLiteral(":");
        // The done amount appears once anything is known. The total and percentage appear only
        // when the total is known and not exceeded, which avoids dividing by zero and keeps the
        // figure at most 100; for example, 50 done of 200 gives 25%.
        if (p.done > 0 || p.total > 0)
            text += QLatin1Char(' ') + megabytes(p.done);
        if (p.total > 0 && p.done <= p.total)
            text += QStringLiteral(" / %1 (%2%)").arg(megabytes(p.total)).arg(p.done * 100 / p.total);
        if (!p.step.isEmpty())
            text += QStringLiteral(" %1").arg(p.step);
        // On a terminal the carriage return goes back to the line start, and ESC [K erases
        // whatever a longer previous text left behind.
        if (m_tty)
            m_err << '\r' << text << "\x1b[K";
        else
            m_err << text << '\n';
        m_err.flush();
        m_shown = true;
        return true;
    }

private:
    QTextStream &m_err;
    QString m_what;
    bool m_tty;
    bool m_forParent;
    bool m_shown = false;
    int m_lines = 0;
    QElapsedTimer m_clock;
};

// --out may name a file or an existing folder. Only a folder allows --keep and goes through
// autobackup::Run, which picks the dated file name and returns it so the result line reports the
// real file.
int backup(CliContext &c)
{
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("バックアップファイル、または既にあるフォルダ"), QStringLiteral("FILE|FOLDER"));
    const QCommandLineOption keep(QStringLiteral("keep"), QStringLiteral("フォルダに残すこのデータベースのバックアップの数"), QStringLiteral("N"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("backup"), c.args, {out, keep});
    if (parser.value(out).isEmpty())
        throw CliUsageError{QStringLiteral("--out でバックアップファイルまたはフォルダを指定してください。")};
    const QString target = QFileInfo(parser.value(out)).absoluteFilePath();
    // The folder test is made on the path as it exists now, so a path that does not exist yet is
    // treated as a file.
    const bool intoFolder = QFileInfo(target).isDir();
    int keepCount = autobackup::DefaultKeep;
    if (parser.isSet(keep)) {
        bool ok = false;
        keepCount = parser.value(keep).toInt(&ok);
        if (!ok || keepCount < 1)
            throw CliUsageError{QStringLiteral("--keep には 1 以上の数を指定してください。")};
        if (!intoFolder)
            throw CliUsageError{QStringLiteral("--keep は --out に既にあるフォルダを指定したときに使います: %1")
                                    .arg(QDir::toNativeSeparators(target))};
    }
    const fb::ConnectParams db = chosenDatabase(c);
    // A missing local file is reported before any service is started; a server path is left for
    // the server to check.
    if (!TMainDM::IsServerPath(db.database) && !QFileInfo::exists(db.database))
        throw fb::Error(QStringLiteral("データベースファイルが見つかりません: %1").arg(QDir::toNativeSeparators(db.database)),
                        fb::Error::Kind::FileAccess);
    QString file = target;
    {
        ProgressLine progress(c.err, QStringLiteral("バックアップ中"));
        if (intoFolder) {
            autobackup::Settings settings;
            settings.folder = target;
            settings.keep = keepCount;
            // std::ref keeps one ProgressLine for all callbacks, so its clock, line count and
            // shown flag carry over between reports.
            file = autobackup::Run(c.session, db, settings, QDateTime::currentDateTime(), std::ref(progress));
        } else {
            dbmaintenance::Backup(c.session, db, file, std::ref(progress));
        }
    }
    // The size is read from the finished file after the progress scope has closed.
    c.out << QStringLiteral("バックアップを作成しました: %1 (%2)").arg(QDir::toNativeSeparators(file), megabytes(QFileInfo(file).size()))
          << Qt::endl;
    return 0;
}

int restore(CliContext &c)
{
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("復元するバックアップファイル"), QStringLiteral("FILE"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("restore"), c.args, {from});
    if (parser.value(from).isEmpty())
        throw CliUsageError{QStringLiteral("--from でバックアップファイルを指定してください。")};
    // The target must be named explicitly with --db. Without it the configured database would be
    // chosen, so the command refuses rather than restore onto it.
    if (c.databaseOverride.isEmpty())
        throw CliUsageError{QStringLiteral("--db で復元先の新しいファイルを指定してください（既にあるファイルには復元しません）。")};
    const fb::ConnectParams target = chosenDatabase(c);
    dbmaintenance::RestoreResult result;
    {
        ProgressLine progress(c.err, QStringLiteral("復元中"));
        // The tool's folder is passed along with the source and target. The migrations the restore
        // reports having run are listed afterwards, before the final line.
        result = dbmaintenance::Restore(c.session, parser.value(from), target, c.config.paths.ExeDir(), std::ref(progress));
    }
    for (const QString &name : result.migrations)
        c.out << QStringLiteral("実行: %1").arg(name) << Qt::endl;
    c.out << QStringLiteral("復元しました: %1").arg(QDir::toNativeSeparators(target.database)) << Qt::endl;
    return 0;
}

// Exit 0 sound, 1 damage found, 2 no answer (in use, server lost, missing, refused).
int check(CliContext &c)
{
    const QCommandLineOption details(QStringLiteral("details"), QStringLiteral("エンジンの検査結果をそのまま表示する"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("check"), c.args, {details});
    const fb::ConnectParams db = chosenDatabase(c);
    dbmaintenance::CheckResult result;
    // Only CheckNotDone is turned into exit 2. When a stop request caused it, it is rethrown to
    // the caller instead.
    try {
        ProgressLine progress(c.err, QStringLiteral("検査中"));
        result = dbmaintenance::Check(c.session, db, std::ref(progress));
    } catch (const dbmaintenance::CheckNotDone &e) {
        if (platform::stopRequested())
            throw;
        // Newlines in the message become " / " so the error stays on one stderr line.
        c.err << QStringLiteral("tesorin-cli: ") << QString(e.message()).replace(QLatin1Char('\n'), QLatin1String(" / ")) << Qt::endl;
        return 2;
    }
    c.out << result.summary() << Qt::endl;
    // Only with --details are the engine's own result lines printed, indented under the summary.
    if (parser.isSet(details))
        for (const QString &line : result.errorLines)
            c.out << "  " << line << '\n';
    c.out.flush();
    // A check that ran gives 0 when sound and 1 otherwise.
    return result.sound() ? 0 : 1;
}

} // namespace

// Each summary may span several lines; continuation lines are indented to line up under the
// description column of the help.
QList<CliCommand> backupCommands()
{
    return {
        {QStringLiteral("backup"),
         QStringLiteral("backup --out FILE     データベースのバックアップを作成する（既にあるバックアップ以外は上書きしない）\n"
                        "  backup --out FOLDER [--keep N]\n"
                        "                       フォルダに日時入りのバックアップを作り、このデータベースの最新 N 件（既定 10）を残す"),
         backup},
        {QStringLiteral("restore"), QStringLiteral("restore --from FILE   バックアップを --db の新しいファイルに復元する"), restore},
        {QStringLiteral("check"),
         QStringLiteral("check [--details]    データベースを検査する（異常なし 0、損傷あり 1、検査できなかったとき 2）"), check},
    };
}
