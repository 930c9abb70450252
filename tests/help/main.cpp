#include "helpform_test.h"

#include "app/tesorinapplication.h"
#include "widgets/translations.h"

#include <QTest>

// The suite needs our application object, as the program has it.
int main(int argc, char *argv[])
{
    TesorinApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    widgets::installQtTranslations(application);
    HelpFormTest suite;
    return QTest::qExec(&suite, argc, argv);
}
