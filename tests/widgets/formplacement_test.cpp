// Windows reopen where they were closed, under a window manager too: what is written at the
// close is what the next opening puts back, the window manager's frame counted alike on both
// ways. The wait cursor of database calls.

#include "data/maindm.h"
#include "fb/callobserver.h"
#include "fb/session.h"
#include "widgets/formplacement.h"
#include "widgets/waitcursor.h"

#include "testdb.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// Opens a window with its placement kept, puts it at `moveTo` (as a user dragging it would,
// by its frame) unless null, waits and closes it; returns the frame's top-left before closing.
QPoint openMoveClose(const QPoint &moveTo, QPoint *shownAt = nullptr)
{
    QWidget window(nullptr, Qt::Window);
    window.setObjectName(QStringLiteral("Probe"));
    window.setWindowTitle(QStringLiteral("Probe"));
    window.resize(320, 200);
    new FormPlacement(&window, QStringLiteral("Probe"));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QPoint(-1, -1);
    QTest::qWait(400); // the window manager puts its frame around the window
    if (shownAt)
        *shownAt = window.frameGeometry().topLeft();
    if (!moveTo.isNull()) {
        window.move(moveTo);
        QTest::qWait(400);
    }
    const QPoint frame = window.frameGeometry().topLeft();
    window.close();
    return frame;
}

// The round trip several times: each opening starts where the one before was closed.
int roundTrip()
{
    const QPoint first = openMoveClose(QPoint(200, 151));
    QPoint at = first;
    for (int i = 0; i < 3; ++i) {
        QPoint shown;
        at = openMoveClose(QPoint(), &shown);
        if (shown != first) {
            std::fprintf(stderr, "opening %d at (%d,%d), closed at (%d,%d)\n", i + 2, shown.x(), shown.y(), first.x(), first.y());
            return 1;
        }
    }
    std::fprintf(stderr, "every opening at (%d,%d)\n", first.x(), first.y());
    return 0;
}

} // namespace

class FormPlacementTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QDir::setCurrent(m_cwd.path()); }

    void aWindowReopensWhereItWasClosed()
    {
        QCOMPARE(roundTrip(), 0);
    }

    void underAWindowManagerTheFrameDoesNotCreep()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        // Openbox places a window's client area where the frame was asked for, as the window
        // managers that made windows creep do. xprop tells when it has taken the screen.
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty())
            QSKIP("xvfb-run, openbox or xprop is not installed: the round trip under a window manager needs them");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_cwd.path());
        // The window manager is ready once it names its check window on the root window (it
        // manages windows from then on); a generous bound keeps a broken one from hanging the case.
        const QString script = QStringLiteral(
            "'%1' & "
            "i=0; until '%2' -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do "
            "i=$((i+1)); if [ $i -gt 300 ]; then echo 'the window manager did not start' >&2; exit 3; fi; sleep 0.1; done; "
            "exec '%3' --round-trip")
                                   .arg(openbox, xprop, QCoreApplication::applicationFilePath());
        p.start(xvfb, {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        QVERIFY(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("every opening at")), qPrintable(output));
    }

    void aDatabaseCallShowsTheWaitCursorUntilItEnds()
    {
        fb::Session &session = testsupport::session();
        WaitCursor cursor(session);
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            // The program starting, no window on the screen yet: nothing to show a cursor on.
            const fb::detail::ObservedCall early(session);
            QVERIFY2(!QGuiApplication::overrideCursor(), "a cursor was set before any window was on the screen");
        }
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            const fb::detail::ObservedCall outer(session);
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                const fb::detail::ObservedCall nested(session);
            }
            QVERIFY2(QGuiApplication::overrideCursor(), "a nested call ended the wait");
        }
        QVERIFY(!QGuiApplication::overrideCursor());

        // Real calls to the engine go through the mark.
        struct Counter : fb::CallObserver {
            int started = 0;
            int ended = 0;
            void callStarted() override { ++started; }
            void callEnded() override { ++ended; }
        } counter;
        session.setCallObserver(&counter);
        {
            testsupport::TestDb db;
            QVERIFY(db.dm().GetDBVersion() > 0);
        }
        session.setCallObserver(nullptr);
        QVERIFY(counter.started > 0);
        QCOMPARE(counter.ended, counter.started);
    }

private:
    QTemporaryDir m_cwd;
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[argc - 1], "--round-trip") == 0) {
        QApplication app(argc, argv);
        return roundTrip();
    }
    QApplication app(argc, argv);
    FormPlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "formplacement_test.moc"
