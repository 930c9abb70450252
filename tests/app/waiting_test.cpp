#include "waiting_test.h"

#include "app/applicationobjects.h"
#include "data/tesorinconfig.h"
#include "app/mainform.h"
#include "data/maindm.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/session.h"
#include "fb/serverwatch.h"
#include "fb/transaction.h"
#include "fbserver.h"
#include "testdb.h"
#include "widgets/waitcursor.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

// How long the server is held in the cases: over two of the line's seconds.
constexpr auto Hold = std::chrono::milliseconds(2600);

int companyCount(TMainDM &dm)
{
    fb::Transaction t(dm.IBDatabase(), fb::Transaction::Mode::ServerDefault);
    fb::Query q(dm.IBDatabase(), t);
    q.setSql(QStringLiteral("select count(*) as N from M_COMPANY"));
    q.open();
    return q.asInt(QStringLiteral("N"));
}

// Each paint of the waiting line, as it was at that moment.
class LinePaints : public QObject
{
public:
    struct Paint
    {
        QString text;
        QWidget *window;
        QRect geometry;
        bool whole; // the text fits the line: nothing is cut
        bool waitCursor;
    };

    LinePaints() { QCoreApplication::instance()->installEventFilter(this); }
    ~LinePaints() override { QCoreApplication::instance()->removeEventFilter(this); }
    QList<Paint> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("WaitStatusLine")) {
            auto *line = qobject_cast<QLabel *>(watched);
            seen.append({line ? line->text() : QString(), line ? line->window() : nullptr,
                         line ? line->geometry() : QRect(),
                         line && line->height() >= line->heightForWidth(line->width())
                             && (line->wordWrap() || line->width() >= line->sizeHint().width()),
                         QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor});
        }
        return QObject::eventFilter(watched, event);
    }
};

using testsupport::AnswerTimeScope;

// The seconds a paint of the line counted, 0 when its text is not the line's for `server`.
int secondsOf(const QString &text, const QString &server)
{
    for (int s = 1; s <= 120; ++s)
        if (text == WaitCursor::waitingText(s, server))
            return s;
    return 0;
}

// The program on the office's server, its main window shown and active.
struct Program
{
    explicit Program(const QString &exeDir)
        : objects(testsupport::session(), TesorinConfig::Load(exeDir))
    {
        objects.mainForm().show();
        objects.mainForm().activateWindow();
    }
    ApplicationObjects objects;
};

} // namespace

void WaitingTest::init()
{
    m_cwd = std::make_unique<testsupport::TempFolder>();
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_cwd->path());
}

void WaitingTest::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_cwd.reset();
}

void WaitingTest::aHeldCallShowsTheWaitingLineOnTheWindowInUseUntilItEnds()
{
    testsupport::PrivateFbServer server;
    testsupport::ServerTestDb db(server, true);
    // The watch leaves the held server alone: it is let go on before the watch would ask.
    const AnswerTimeScope patient(std::chrono::seconds(60));
    Program program(db.exeDir());
    TMainForm &form = program.objects.mainForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.WorkAllowed());
    TMainDM &dm = program.objects.dataModule();
    const int companies = companyCount(dm);
    QVERIFY(companies > 0);
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("WaitStatusLine")));

    // A timer due at once, set before the call: it may not run inside it.
    bool timerRan = false;
    QTimer::singleShot(0, &form, [&] { timerRan = true; });

    LinePaints paints;
    server.freeze();
    std::thread release([&] {
        std::this_thread::sleep_for(Hold);
        server.thaw();
    });
    int counted = -1;
    try {
        counted = companyCount(dm);
    } catch (const fb::Error &e) {
        release.join();
        QFAIL(qPrintable(e.message()));
    }
    release.join();
    QCOMPARE(counted, companies);
    QVERIFY2(!timerRan, "an event was handled during the call");

    const QString where = QStringLiteral("%1/%2").arg(server.host()).arg(server.port());
    QVERIFY2(paints.seen.size() >= 2, qPrintable(QString::number(paints.seen.size())));
    int last = 0;
    for (const LinePaints::Paint &p : paints.seen) {
        const int seconds = secondsOf(p.text, where);
        QVERIFY2(seconds > last, qPrintable(p.text)); // from the first second on, counting up
        last = seconds;
        QCOMPARE(p.window, static_cast<QWidget *>(&form));
        QVERIFY(p.waitCursor);
        QVERIFY2(p.whole, qPrintable(p.text));
        // At the foot of the window, across it.
        QCOMPARE(p.geometry.bottom(), form.height() - 1);
        QCOMPARE(p.geometry.width(), form.width());
    }
    QVERIFY2(paints.seen.first().text.contains(QStringLiteral("「%1」").arg(where)), qPrintable(paints.seen.first().text));
    QVERIFY(last >= 2);

    // Over with the call.
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("WaitStatusLine")));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCoreApplication::processEvents();
    QVERIFY(timerRan);
}

void WaitingTest::aCallTheWatchEndsReachesTheCallerAsTheEnginesErrorAndTheNextCallWorks()
{
    testsupport::PrivateFbServer server;
    testsupport::ServerTestDb db(server, true);
    Program program(db.exeDir());
    TMainForm &form = program.objects.mainForm();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TMainDM &dm = program.objects.dataModule();
    const int companies = companyCount(dm);

    const QString where = QStringLiteral("「%1/%2」").arg(server.host()).arg(server.port());
    LinePaints paints;
    {
        // The watch gives up on the held server after two of its short questions at most.
        const AnswerTimeScope impatient(std::chrono::milliseconds(1500));
        server.freeze();
        bool thrown = false;
        try {
            companyCount(dm);
        } catch (const fb::Error &e) {
            thrown = true;
            QCOMPARE(int(e.kind()), int(fb::Error::Kind::ConnectionLost));
            QVERIFY2(e.message().contains(where) && e.message().contains(QStringLiteral("応答しない")), qPrintable(e.message()));
        }
        server.thaw();
        QVERIFY(thrown);
    }
    QVERIFY(!paints.seen.isEmpty());
    QVERIFY(!form.findChild<QLabel *>(QStringLiteral("WaitStatusLine")));
    QVERIFY(!QGuiApplication::overrideCursor());

    // The engine's own refusal comes through as well, as it does off the GUI thread.
    const auto refusal = [&] {
        try {
            fb::Transaction t(dm.IBDatabase(), fb::Transaction::Mode::ServerDefault);
            fb::Query q(dm.IBDatabase(), t);
            q.setSql(QStringLiteral("select N from NO_SUCH_TABLE"));
            q.open();
        } catch (const fb::Error &e) {
            return QStringLiteral("%1|%2|%3|%4").arg(int(e.kind())).arg(e.gdsCode()).arg(e.sqlState(), e.message());
        }
        return QString();
    };
    const QString onGuiThread = refusal();
    QString offGuiThread;
    std::thread other([&] { offGuiThread = refusal(); });
    other.join();
    QVERIFY(!onGuiThread.isEmpty());
    QCOMPARE(onGuiThread, offGuiThread);

    // The connection let go at the cut is made again by the next call.
    QCOMPARE(companyCount(dm), companies);
}
