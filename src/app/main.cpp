#include "app/applicationobjects.h"
#include "app/mainform.h"
#include "app/programstop.h"
#include "app/tesorinapplication.h"
#include "data/apppaths.h"
#include "fb/cp932.h"
#include "platform/stopsignals.h"
#include "print/printfonts.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"
#include "widgets/tesorinicons.h"
#include "widgets/translations.h"
#include "widgets/uifonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

// Presses a button or brings a tab page to the front, found by objectName in any window.
void clickByName(const QString &name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name) {
            window->show();
            return;
        }
        if (auto *button = window->findChild<QAbstractButton *>(name)) {
            if (button->isVisible()) {
                button->click();
                return;
            }
        }
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
            if (QWidget *page = tabs->findChild<QWidget *>(name); page && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
                return;
            }
    }
}

// Hidden aid for looking at the windows without a person at the screen: after a moment the
// window on top (a modal dialog if one is open) is saved as a picture and the program stops.
// Steps separated by "," are done first, one every 300 ms: a name presses that button or brings
// that tab page to the front; NAME=VALUE chooses entry VALUE of a combo box or puts VALUE into a
// box of the window on top; "close" closes the message box on top.
void runScreenshotStep(const QString &step)
{
    if (step == QLatin1String("close")) {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->reject();
        return;
    }
    const QString name = step.section(QLatin1Char('='), 0, 0);
    if (!step.contains(QLatin1Char('='))) {
        clickByName(name);
        return;
    }
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = QApplication::activeWindow();
    if (!top)
        top = MainForm;
    if (!top)
        return;
    const QString value = step.section(QLatin1Char('='), 1);
    if (auto *combo = top->findChild<QComboBox *>(name))
        combo->setCurrentIndex(value.toInt());
    else if (auto *edit = top->findChild<QLineEdit *>(name))
        edit->setText(value);
}

// Schedules the steps, one every 300 ms; returns the time the last one is done.
int scheduleSteps(const QString &steps)
{
    int delay = 300;
    for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QTimer::singleShot(delay, [step] { runScreenshotStep(step); });
        delay += 300;
    }
    return delay;
}

void scheduleScreenshot(const QString &file, const QString &steps)
{
    const int delay = scheduleSteps(steps);
    QTimer::singleShot(delay + 900, [file] {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            top = QApplication::activeWindow();
        if (!top)
            top = MainForm;
        const bool saved = top && top->grab().save(file);
        std::_Exit(saved ? 0 : 1);
    });
}

// Hidden aid for driving the program from another process: the steps as for the screenshot,
// then "steps done" on standard output; the program goes on.
void scheduleDrivenSteps(const QString &steps)
{
    QTimer::singleShot(scheduleSteps(steps), [] {
        std::fputs("steps done\n", stdout);
        std::fflush(stdout);
    });
}

// Hidden aid for timing the start from another process: "shown" on standard output once the
// main window is first exposed on the screen, and the program leaves at once.
class ShownReporter : public QObject
{
public:
    explicit ShownReporter(QWidget *window)
        : m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window == m_window->windowHandle() && window->isExposed()) {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace

int main(int argc, char *argv[])
{
    // Before anything can start a thread or load the database client.
    platform::installStopSignals();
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

        ProgramStop stop;
        // The menu starts the program in its folder; a system-wide install cannot keep the
        // window positions and histories there.
        if (const AppPaths paths = AppPaths::forProgram(QCoreApplication::applicationDirPath());
            !paths.Portable() && paths.Prepare())
            QDir::setCurrent(paths.ConfigDir());
        ApplicationObjects objects(QCoreApplication::applicationDirPath(), ApplicationObjects::Forms::AfterShow);
        QObject::connect(&objects.mainForm(), &TMainForm::Closed, &application, &QCoreApplication::quit);
        if (parser.isSet(screenshot))
            scheduleScreenshot(parser.value(screenshot), parser.value(click));
        else if (parser.isSet(steps))
            scheduleDrivenSteps(parser.value(steps));
        ShownReporter shownReporter(&objects.mainForm());
        if (parser.isSet(exitWhenShown))
            application.installEventFilter(&shownReporter);
        objects.mainForm().show();
        application.exec();
    } catch (...) {
        widgets::showCurrentException();
    }
    ProgramStop::finish(0);
}
