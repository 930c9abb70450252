// Cold start of the program to its main window on the screen, against a bare Qt window with a
// dozen buttons that attaches to the same database once before it shows (this program started
// in its second mode, --bare). Both run as processes of their own on the X display of the run
// (xvfb-run -a build/bin/startup_bench), one after the other, each told to say when its window
// is first exposed and to leave at once. Prints the median times and their ratio; exits 1 when
// the program takes 1.1 bare starts or more.
//
//   startup_bench [rounds]       the comparison (rounds of both, 15 when not given)
//   startup_bench --bare FILE    the bare window on database FILE

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/session.h"
#include "fb/database.h"
#include "testdb.h"
#include "widgets/shownreporter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QProcess>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double Limit = 1.1;

int bareWindow(int argc, char **argv, const QString &database)
{
    QApplication app(argc, argv);
    fb::Session session;
    fb::Database db(session);
    fb::ConnectParams params;
    params.database = database;
    db.setParams(params);
    db.attach();
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *grid = new QGridLayout(&window);
    for (int i = 0; i < 12; ++i)
        grid->addWidget(new QPushButton(QStringLiteral("ボタン%1").arg(i + 1), &window), i / 2, i % 2);
    widgets::ShownReporter reporter(&window);
    app.installEventFilter(&reporter);
    window.show();
    return app.exec();
}

// Milliseconds from starting the process to its "shown" line; -1 when it never came.
double timeToShown(const QString &program, const QStringList &args, const QString &folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double shown = -1;
    while (p.waitForReadyRead(20000)) {
        if (p.readAll().contains(widgets::ShownReporter::ShownLine)) {
            shown = double(t.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    return shown;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--bare")
        return bareWindow(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("startup_bench: no X display; run it as xvfb-run -a build/bin/startup_bench\n", stderr);
        return 2;
    }
    const int rounds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 15;

    QString database;
    QString program;
    std::unique_ptr<testsupport::ProgramFolder> folder;
    {
        QCoreApplication app(argc, argv);
        const QString bin = QCoreApplication::applicationDirPath();
        // A program folder of its own with the program, its database (sample data) and no
        // configuration: the program opens TESORINDB.FDB beside itself, as on an office's desk.
        folder = std::make_unique<testsupport::ProgramFolder>();
        {
            TMainDM dm(testsupport::session(), folder->exeDir());
            dbsetup::CreateDatabase(dm, true);
        }
        database = QDir(folder->exeDir()).filePath(QStringLiteral("TESORINDB.FDB"));
        program = QDir(folder->exeDir()).filePath(QStringLiteral("tesorin"));
        if (!QFile::copy(QDir(bin).filePath(QStringLiteral("tesorin")), program)) {
            std::fputs("startup_bench: cannot copy the program\n", stderr);
            return 2;
        }
        // The data module has detached: with no attachment left the engine closes the file
        // (no linger is set), so the programs started below may open it.

        const QString self = QCoreApplication::applicationFilePath();
        std::vector<double> bare;
        std::vector<double> tesorin;
        // Alternate the two; the first round warms the caches and does not count.
        for (int round = 0; round <= rounds; ++round) {
            const double b = timeToShown(self, {QStringLiteral("--bare"), database}, folder->exeDir());
            const double t = timeToShown(program, {QStringLiteral("--exit-when-shown")}, folder->exeDir());
            if (b < 0 || t < 0) {
                std::fprintf(stderr, "startup_bench: a window never showed (bare %.0f, program %.0f)\n", b, t);
                return 2;
            }
            if (round > 0) {
                bare.push_back(b);
                tesorin.push_back(t);
            }
        }
        const double ratio = median(tesorin) / median(bare);
        std::printf("start to window shown, median of %d: program %.1f ms (%.1f .. %.1f), bare window with one attach "
                    "%.1f ms (%.1f .. %.1f), ratio %.2f (limit %.2f)\n",
                    rounds, median(tesorin), *std::min_element(tesorin.begin(), tesorin.end()),
                    *std::max_element(tesorin.begin(), tesorin.end()), median(bare),
                    *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()), ratio,
                    Limit);
        return ratio < Limit ? 0 : 1;
    }
}
