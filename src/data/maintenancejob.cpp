/*
 * Runs a maintenance job as a child process and sums up what it wrote in an Outcome. Run passes
 * the credentials and the progress switch through the environment, then polls the child while
 * processing events. Standard output is kept whole. Error output is cut into lines: progress lines
 * go to the caller's callback, and other lines become the user message. A cancel sends a terminate
 * and then a kill, and silence kills at once; after a kill or crash the temporary files beside the
 * targets are removed, and FailureMessage turns the Outcome into text.
 */
#include "data/maintenancejob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace maintenancejob {

namespace {

const QString kProgress = QStringLiteral("@progress ");
const QString kPrefix = QStringLiteral("tesorin-cli: ");

// The temporary files a child with `pid` left beside `target`.
void removeLeftovers(const QStringList &targets, qint64 pid)
{
    // TemporaryPrefix gives a path whose file name is a prefix. Every file in that folder, hidden
    // ones included, whose name begins with it is deleted, so a partial copy goes whatever suffix
    // it has.
    for (const QString &target : targets) {
        const QString prefix = dbmaintenance::TemporaryPrefix(target, pid);
        const QFileInfo info(prefix);
        const QDir dir = info.dir();
        for (const QString &name : dir.entryList({info.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }
}

} // namespace

QString Program()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tesorin-cli");
}

// The order matters. A child that never started carries its own launch message. A silent server
// comes before the exit code, which is -1 after a kill anyway. Exit 0 is success; otherwise the
// child's own words are used, or a plain sentence when it wrote none.
QString FailureMessage(const Outcome &o, const QString &doing)
{
    if (!o.started)
        return o.message;
    if (o.silent)
        return QStringLiteral("データベースサーバーが応答しなくなったため、%1を打ち切りました。"
                              "サーバーとネットワークを確かめて、もう一度行ってください。")
            .arg(doing);
    if (o.exitCode == 0)
        return {};
    if (!o.message.isEmpty())
        return o.message;
    return QStringLiteral("%1できませんでした。").arg(doing);
}

QString ProgressLineFor(const dbmaintenance::Progress &p)
{
    return kProgress + QStringLiteral("%1 %2 %3").arg(p.done).arg(p.total).arg(p.step);
}

bool ParseProgressLine(const QString &line, dbmaintenance::Progress *p)
{
    if (!line.startsWith(kProgress))
        return false;
    // Fields 0 and 1 must be whole numbers, and the rest is rejoined as the step. With exactly two
    // numbers the step is empty. `p` is written only when this returns true.
    const QStringList parts = line.mid(kProgress.size()).split(QLatin1Char(' '));
    if (parts.size() < 2)
        return false;
    bool okDone = false;
    bool okTotal = false;
    const qint64 done = parts.at(0).toLongLong(&okDone);
    const qint64 total = parts.at(1).toLongLong(&okTotal);
    if (!okDone || !okTotal)
        return false;
    p->done = done;
    p->total = total;
    p->step = parts.mid(2).join(QLatin1Char(' '));
    return true;
}

Outcome Run(const Job &job, const dbmaintenance::ProgressFn &progress)
{
    Outcome o;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Never on the command line, where every user of the machine can read it.
    env.insert(QStringLiteral("TESORIN_DB_USER"), job.credentials.user);
    env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), job.credentials.password);
    env.insert(QLatin1String(ProgressLinesVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProgram(job.program.isEmpty() ? Program() : job.program);
    child.setArguments(job.arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start();
    if (!child.waitForStarted(10000)) {
        o.message = QStringLiteral("tesorin-cli を起動できませんでした（%1）。プログラムのフォルダを確認してください。")
                        .arg(QDir::toNativeSeparators(child.program()));
        return o;
    }
    o.started = true;
    // Taken while the child runs, because the pid is part of the temporary names removed at the
    // end.
    const qint64 pid = child.processId();
    QByteArray errBuffer;
    QStringList messages;
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer stopping;
    bool killed = false;
    int lines = 0;
    // An incomplete last line waits in errBuffer until its newline arrives. Progress goes to the
    // callback only until a stop has begun; the first false marks the outcome cancelled, sends
    // terminate and starts the grace clock.
    auto takeLines = [&] {
        errBuffer += child.readAllStandardError();
        qsizetype end;
        while ((end = errBuffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(errBuffer.left(end)).trimmed();
            errBuffer.remove(0, end + 1);
            ++lines;
            dbmaintenance::Progress p;
            if (ParseProgressLine(line, &p)) {
                if (!stopping.isValid() && progress && !progress(p)) {
                    o.cancelled = true;
                    child.terminate();
                    stopping.start();
                }
            } else if (!line.isEmpty()) {
                messages << (line.startsWith(kPrefix) ? line.mid(kPrefix.size()) : line);
            }
        }
    };
    // Each round waits at most 50 ms for the end, then processes events for up to 20 ms, so the
    // progress window and its 中止 stay live.
    while (child.state() != QProcess::NotRunning) {
        child.waitForFinished(50);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QByteArray out = child.readAllStandardOutput();
        const int linesBefore = lines;
        o.out += QString::fromUtf8(out);
        takeLines();
        // Any line is a sign of life: the child writes one at least every second while the
        // server answers.
        if (!out.isEmpty() || lines != linesBefore)
            quiet.restart();
        // Silence counts only before any stop has begun. With silentMs 15000, more than 15 s
        // without a line kills at once, with no terminate first.
        if (!stopping.isValid() && job.silentMs > 0 && quiet.elapsed() > job.silentMs) {
            o.silent = true;
            child.kill();
            killed = true;
            stopping.start();
        } else if (stopping.isValid() && !killed && stopping.elapsed() > job.stopGraceMs) {
            child.kill();
            killed = true;
        }
    }
    o.out += QString::fromUtf8(child.readAllStandardOutput());
    // This newline lets a final line that had none be read too.
    errBuffer += '\n';
    takeLines();
    // exitCode stays -1 after a kill or a crash, so FailureMessage never reads it as success.
    if (child.exitStatus() == QProcess::NormalExit && !killed)
        o.exitCode = child.exitCode();
    if (killed || child.exitStatus() != QProcess::NormalExit)
        removeLeftovers(job.targets, pid);
    o.message = messages.join(QLatin1Char('\n')).replace(QLatin1String(" / "), QLatin1String("\n"));
    return o;
}

} // namespace maintenancejob
