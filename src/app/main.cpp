#include "app/applicationobjects.h"
#include "app/mainform.h"
#include "app/tesorinapplication.h"
#include "widgets/errordisplay.h"
#include "widgets/uifonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>

namespace {

// Hidden aid for looking at the windows without a person at the screen: after a moment the
// window on top (a modal dialog if one is open) is saved as a picture and the program stops.
// A button of the main window may be pressed first to open its window.
void scheduleScreenshot(const QString &file, const QString &clickButton)
{
    if (!clickButton.isEmpty()) {
        QTimer::singleShot(300, [clickButton] {
            if (MainForm)
                if (auto *button = MainForm->findChild<QPushButton *>(clickButton))
                    button->click();
        });
    }
    QTimer::singleShot(1200, [file] {
        QWidget *top = QApplication::activeModalWidget();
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
