#include "dialogs_test.h"
#include "mainform_test.h"
#include "maintenance_test.h"
#include "updateprompt_test.h"
#include "waiting_test.h"

#include "app/tesorinapplication.h"
#include "widgets/translations.h"

#include <QTest>

#include <vector>

namespace {

// Runs one suite with the command line, keeping of any "Suite::function" arguments only
// those of this suite (without the prefix). Returns -1 when the arguments name none of it.
int runSuite(QObject &suite, int argc, char *argv[])
{
    const QByteArray prefix = QByteArray(suite.metaObject()->className()) + "::";
    std::vector<QByteArray> kept;
    bool named = false;
    bool mine = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.contains("::")) {
            named = true;
            if (arg.startsWith(prefix)) {
                mine = true;
                kept.push_back(arg.mid(prefix.size()));
            }
        } else {
            kept.push_back(arg);
        }
    }
    if (named && !mine)
        return -1;
    std::vector<char *> args{argv[0]};
    for (QByteArray &a : kept)
        args.push_back(a.data());
    return QTest::qExec(&suite, int(args.size()), args.data());
}

} // namespace

// The suites need our application object: its error display is under test.
int main(int argc, char *argv[])
{
    TesorinApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    // As the program does: the toolkit's own dialogs are under test too.
    widgets::installQtTranslations(application);
    int status = 0;
    DialogsTest dialogs;
    MainFormTest mainForm;
    UpdatePromptTest updatePrompt;
    MaintenanceTest maintenance;
    WaitingTest waiting;
    for (QObject *suite : {static_cast<QObject *>(&dialogs), static_cast<QObject *>(&mainForm),
                           static_cast<QObject *>(&updatePrompt), static_cast<QObject *>(&maintenance),
                           static_cast<QObject *>(&waiting)})
        if (const int result = runSuite(*suite, argc, argv); result > 0)
            status |= result;
    return status;
}
