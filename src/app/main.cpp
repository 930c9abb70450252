#include "app/applicationobjects.h"
#include "app/mainform.h"
#include "app/tesorinapplication.h"
#include "widgets/errordisplay.h"
#include "widgets/tesorinicons.h"
#include "widgets/uifonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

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
// Buttons or tab pages (comma-separated objectNames) may be pressed first, one after another.
void scheduleScreenshot(const QString &file, const QString &clickButtons)
{
    const QStringList names = clickButtons.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < names.size(); ++i)
        QTimer::singleShot(300 * (i + 1), [name = names.at(i)] { clickByName(name); });
    QTimer::singleShot(900 + 300 * int(names.size()), [file] {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            top = QApplication::activeWindow();
        if (!top)
            top = MainForm;
        const bool saved = top && top->grab().save(file);
        std::_Exit(saved ? 0 : 1);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    TesorinApplication application(argc, argv);
    try {
        application.setApplicationName(QStringLiteral("Tesorin"));
        application.setApplicationDisplayName(QStringLiteral("Tesorin"));
        application.setApplicationVersion(QStringLiteral(TESORIN_VERSION_TEXT));
        application.setDesktopFileName(QStringLiteral("tesorin"));
        application.setWindowIcon(widgets::programIcon());
        application.setQuitOnLastWindowClosed(false);
        widgets::applyJapaneseFonts(application);

        QTranslator translator;
        if (translator.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&translator);

        QCommandLineParser parser;
        QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(), QStringLiteral("file"));
        QCommandLineOption click(QStringLiteral("screenshot-click"), QString(), QStringLiteral("button"));
        screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
        click.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOptions({screenshot, click});
        parser.process(application);

        ApplicationObjects objects(QCoreApplication::applicationDirPath());
        QObject::connect(&objects.mainForm(), &TMainForm::Closed, &application, &QCoreApplication::quit);
        if (parser.isSet(screenshot))
            scheduleScreenshot(parser.value(screenshot), parser.value(click));
        objects.mainForm().show();
        application.exec();
    } catch (...) {
        widgets::showCurrentException();
    }
    return 0;
}
