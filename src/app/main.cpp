#include "app/applicationobjects.h"
#include "app/mainform.h"
#include "app/programstop.h"
#include "app/tesorinapplication.h"
#include "data/tesorinconfig.h"
#include "fb/cp932.h"
#include "fb/session.h"
#include "platform/stopsignals.h"
#include "platform/system.h"
#include "print/printfonts.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"
#include "widgets/shownreporter.h"
#include "widgets/tesorinicons.h"
#include "widgets/translations.h"
#include "widgets/uifonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// The window a step's control is looked for in: the modal dialog on top, else the active
// window, else the main window.
QWidget *topWindow()
{
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = QApplication::activeWindow();
    if (!top)
        top = MainForm;
    return top;
}

// Presses a button or brings a tab page to the front, found by objectName in any window.
// Returns whether it was found; the press is queued, so that a dialog it opens runs its own
// loop, where the next steps go on.
bool clickByName(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) {
            window->show();
            return true;
        }
        if (auto *button = window->findChild<QAbstractButton *>(name)) {
            if (button->isVisible() && button->isEnabled()) {
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
                return true;
            }
        }
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
            if (QWidget *page = tabs->findChild<QWidget *>(name); page && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
                return true;
            }
    }
    return false;
}

// One step of the hidden aids below: a name presses that button or brings that tab page to the
// front; NAME=VALUE chooses entry VALUE of a combo box or puts VALUE into a box of the window on
// top; "close" closes the message box on top. Returns false while its control is not there.
bool runScreenshotStep(const QString &step)
{
    if (step == QLatin1String("close")) {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return false;
        QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
        return true;
    }
    const QString name = step.section(QLatin1Char('='), 0, 0);
    if (!step.contains(QLatin1Char('=')))
        return clickByName(name);
    QWidget *top = topWindow();
    if (!top)
        return false;
    const QString value = step.section(QLatin1Char('='), 1);
    if (auto *combo = top->findChild<QComboBox *>(name)) {
        combo->setCurrentIndex(value.toInt());
        return true;
    }
    if (auto *edit = top->findChild<QLineEdit *>(name)) {
        edit->setText(value);
        return true;
    }
    return false;
}

// Plays the steps separated by ",", each once its control is there (looked for every
// kStepMs), then runs `done`. A step whose control does not come within kStepBoundMs ends the
// program with status 3, naming the step: a driver that went on would report steps it never
// played.
class StepPlayer : public QObject
{
public:
    StepPlayer(const QString &steps, std::function<void()> done)
        : m_steps(steps.split(QLatin1Char(','), Qt::SkipEmptyParts))
        , m_done(std::move(done))
    {
        m_clock.start();
        next();
    }

private:
    static constexpr int kStepMs = 100;
    static constexpr int kStepBoundMs = 30000;

    void next()
    {
        // A new timer for every look: one that fired into a dialog's loop must not hold the rest.
        QTimer::singleShot(kStepMs, this, [this] { play(); });
    }

    void play()
    {
        if (m_index >= m_steps.size()) {
            m_done();
            return;
        }
        const QString step = m_steps.at(m_index);
        if (runScreenshotStep(step)) {
            ++m_index;
            m_clock.restart();
        } else if (m_clock.elapsed() > kStepBoundMs) {
            const QByteArray text = "step not played, its control is missing: " + step.toUtf8() + '\n';
            std::fputs(text.constData(), stderr);
            std::fflush(stderr);
            std::_Exit(3);
        }
        next();
    }

    QStringList m_steps;
    qsizetype m_index = 0;
    QElapsedTimer m_clock;
    std::function<void()> m_done;
};

// Hidden aid for looking at the windows without a person at the screen: the steps are played,
// then after a moment the window on top (a modal dialog if one is open) is saved as a picture
// and the program stops.
void scheduleScreenshot(const QString &file, const QString &steps)
{
    new StepPlayer(steps, [file] {
        QTimer::singleShot(900, [file] {
            QWidget *top = topWindow();
            const bool saved = top && top->grab().save(file);
            std::_Exit(saved ? 0 : 1);
        });
    });
}

// Hidden aid for driving the program from another process: the steps as for the screenshot,
// then "steps done" on standard output; the program goes on.
void scheduleDrivenSteps(const QString &steps)
{
    new StepPlayer(steps, [] {
        std::fputs("steps done\n", stdout);
        std::fflush(stdout);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything can start a thread or load the database client.
    platform::installStopSignals();
    platform::keepLargeFreedBlocks();
    // The database session lives until the process leaves through ProgramStop.
    fb::Session session;
    TesorinApplication application(argc, argv);
    try {
        application.setApplicationName(QStringLiteral("Tesorin"));
        application.setApplicationDisplayName(QStringLiteral("Tesorin"));
        application.setApplicationVersion(QStringLiteral(TESORIN_VERSION_TEXT));
        application.setDesktopFileName(QStringLiteral("tesorin"));
        application.setWindowIcon(widgets::programIcon());
        application.setQuitOnLastWindowClosed(false);
        PrintFonts::LoadBundledFonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        widgets::applyJapaneseFonts(application);

        widgets::installQtTranslations(application);
        // Every text read or written goes through it: without it nothing can be done safely.
        if (const QString problem = fb::cp932Problem(); !problem.isEmpty()) {
            messages::error(nullptr, problem);
            return 1;
        }

        QCommandLineParser parser;
        QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("file"));
        QCommandLineOption click(QStringLiteral("screenshot-click"), QString(), QStringLiteral("button"));
        QCommandLineOption steps(QStringLiteral("steps"), QString(), QStringLiteral("steps"));
        QCommandLineOption exitWhenShown(QStringLiteral("exit-when-shown"), QString());
        screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
        click.setFlags(QCommandLineOption::HiddenFromHelp);
        steps.setFlags(QCommandLineOption::HiddenFromHelp);
        exitWhenShown.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({screenshot, click, steps, exitWhenShown});
        parser.process(application);

        ProgramStop stop(session);
        // The menu starts the program in its folder; a system-wide install cannot keep the
        // window positions and histories there.
        const TesorinConfig config = TesorinConfig::Load(QCoreApplication::applicationDirPath());
        if (!config.paths.Portable())
            QDir::setCurrent(config.paths.ConfigDir());
        ApplicationObjects objects(session, config, ApplicationObjects::Forms::AfterShow);
        stop.setDataModule(&objects.dataModule());
        const auto forget = qScopeGuard([&stop] { stop.setDataModule(nullptr); });
        QObject::connect(&objects.mainForm(), &TMainForm::Closed, &application, &QCoreApplication::quit);
        if (parser.isSet(screenshot))
            scheduleScreenshot(parser.value(screenshot), parser.value(click));
        else if (parser.isSet(steps))
            scheduleDrivenSteps(parser.value(steps));
        widgets::ShownReporter shownReporter(&objects.mainForm());
        if (parser.isSet(exitWhenShown))
            application.installEventFilter(&shownReporter);
        objects.mainForm().show();
        application.exec();
        // The window is closed and its backup made: the rollback and detach that follow must
        // not hold the program on a server that stopped answering.
        platform::exitDeadline(ProgramStop::CloseBoundMs, 0);
    } catch (...) {
        widgets::showCurrentException();
    }
    ProgramStop::finish(session, 0);
}
