#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "data/dbmaintenance.h"
#include "data/maindm.h"
#include "platform/stopsignals.h"
#include "platform/terminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

fb::ConnectParams chosenDatabase(CliContext &c)
{
    return TMainDM::ConfiguredParams(QCoreApplication::applicationDirPath(), c.databasePath());
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Progress on stderr at most once a second, so that a small database says nothing; on a
// terminal the line is rewritten in place.
class ProgressLine
{
public:
    ProgressLine(QTextStream &err, const QString &what) : m_err(err), m_what(what), m_tty(platform::isTerminal(2)) { m_clock.start(); }
    ~ProgressLine()
    {
        if (m_shown && m_tty)
            m_err << Qt::endl;
    }

    bool operator()(const dbmaintenance::Progress &p)
    {
        // Ctrl+C or a stop signal cancels, so that nothing half-written is left behind.
        if (platform::stopRequested())
            return false;
        if (m_clock.elapsed() < 1000 * (m_lines + 1))
            return true;
        ++m_lines;
        QString text = m_what + QStringLiteral(": ") + megabytes(p.done);
        if (p.total > 0 && p.done <= p.total)
            text += QStringLiteral(" / %1 (%2%)").arg(megabytes(p.total)).arg(p.done * 100 / p.total);
        if (!p.step.isEmpty())
            text += QStringLiteral(" %1").arg(p.step);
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
    bool m_shown = false;
    int m_lines = 0;
    QElapsedTimer m_clock;
};

int backup(CliContext &c)
{
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("バックアップファイル"), QStringLiteral("FILE"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("backup"), c.args, {out});
    if (parser.value(out).isEmpty())
        throw CliUsageError{QStringLiteral("--out でバックアップファイルを指定してください。")};
    const QString file = QFileInfo(parser.value(out)).absoluteFilePath();
    const fb::ConnectParams db = chosenDatabase(c);
    if (!TMainDM::IsServerPath(db.database) && !QFileInfo::exists(db.database))
        throw fb::Error(QStringLiteral("データベースファイルが見つかりません: %1").arg(QDir::toNativeSeparators(db.database)),
                        fb::Error::Kind::FileAccess);
    {
        ProgressLine progress(c.err, QStringLiteral("バックアップ中"));
        dbmaintenance::Backup(db, file, std::ref(progress));
    }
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
    if (c.databaseOverride.isEmpty())
        throw CliUsageError{QStringLiteral("--db で復元先の新しいファイルを指定してください（既にあるファイルには復元しません）。")};
    const fb::ConnectParams target = chosenDatabase(c);
    dbmaintenance::RestoreResult result;
    {
        ProgressLine progress(c.err, QStringLiteral("復元中"));
        result = dbmaintenance::Restore(parser.value(from), target, QCoreApplication::applicationDirPath(), std::ref(progress));
    }
    for (const QString &name : result.migrations)
        c.out << QStringLiteral("実行: %1").arg(name) << Qt::endl;
    c.out << QStringLiteral("復元しました: %1").arg(QDir::toNativeSeparators(target.database)) << Qt::endl;
    return 0;
}

int check(CliContext &c)
{
    const QCommandLineOption details(QStringLiteral("details"), QStringLiteral("エンジンの検査結果をそのまま表示する"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("check"), c.args, {details});
    const fb::ConnectParams db = chosenDatabase(c);
    if (!TMainDM::IsServerPath(db.database) && !QFileInfo::exists(db.database))
        throw fb::Error(QStringLiteral("データベースファイルが見つかりません: %1").arg(QDir::toNativeSeparators(db.database)),
                        fb::Error::Kind::FileAccess);
    dbmaintenance::CheckResult result;
    {
        ProgressLine progress(c.err, QStringLiteral("検査中"));
        result = dbmaintenance::Check(db, std::ref(progress));
    }
    c.out << result.summary() << Qt::endl;
    if (parser.isSet(details))
        for (const QString &line : result.errorLines)
            c.out << "  " << line << '\n';
    c.out.flush();
    return result.sound() ? 0 : 1;
}

} // namespace

QList<CliCommand> backupCommands()
{
    return {
        {QStringLiteral("backup"), QStringLiteral("backup --out FILE     データベースのバックアップを作成する"), backup},
        {QStringLiteral("restore"), QStringLiteral("restore --from FILE   バックアップを --db の新しいファイルに復元する"), restore},
        {QStringLiteral("check"), QStringLiteral("check [--details]    データベースを検査する（異常があれば終了コード 1）"), check},
    };
}
