/*
 * Drives the main window end to end against real database files in temporary program folders. Each
 * test builds a Run, which loads the folder's configuration and constructs the application
 * objects. Its start() shows the window and waits for the start-up update check. Modal dialogs are
 * answered by ModalDriver handlers keyed by object name, and message boxes are captured by
 * MessageScript; both must exist before the action that raises them. init() moves the current
 * folder to a fresh temporary one for every test, which is where window placements are saved.
 */
#include "mainform_test.h"

#include "apptestutil.h"
#include "testdb.h"

#include "app/applicationobjects.h"
#include "data/tesorinconfig.h"
#include "app/mainform.h"
#include "company/editcompanyform.h"
#include "company/edituserform.h"
#include "data/createdbform.h"
#include "config/inifile.h"
#include "data/maindm.h"
#include "data/warningform.h"
#include "fb/query.h"
#include "printdialogs/tprinttesorinform.h"
#include "printdialogs/printkaishitodokeform.h"
#include "widgets/formplacement.h"
#include "works/editmikankoujiform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

using apptest::MessageScript;
using apptest::ModalDriver;

namespace {

// Compared as a whole with QCOMPARE in two settings tests, so it must match the program's
// information box character for character.
const QString kRestart = QStringLiteral(
    "データベースの参照先が変更されました。\n新たに設定されたデータベースの状態をチェックします。Tesorin を再起動してください。");

// Aborts the whole test process with qFatal instead of returning null, so callers dereference the
// result at once. A renamed button in the form stops every suite, not just one test.
QPushButton *button(QWidget &form, const char *name)
{
    auto *b = form.findChild<QPushButton *>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// Walks a fixed list and keeps only the enabled names, so the result keeps that list's order. This
// lets it compare directly with kAllButtons or kFreeButtons. For example, a window with only
// settings, help and close enabled yields exactly kFreeButtons.
QStringList enabledButtons(QWidget &form)
{
    QStringList names;
    for (const char *name : {"CompanyButton", "UserButton", "MikanKoujiButton", "KanryouKoujiButton", "PrintKaishiButton",
                             "PrintHoukokuButton", "SettingButton", "Help_Button", "CloseButton"})
        if (button(form, name)->isEnabled())
            names << QLatin1String(name);
    return names;
}

// Same order as enabledButtons walks and as windowLayout expects the Tab chain to follow;
// reordering one without the others breaks those comparisons.
const QStringList kAllButtons = {QStringLiteral("CompanyButton"),     QStringLiteral("UserButton"),
                                 QStringLiteral("MikanKoujiButton"),  QStringLiteral("KanryouKoujiButton"),
                                 QStringLiteral("PrintKaishiButton"), QStringLiteral("PrintHoukokuButton"),
                                 QStringLiteral("SettingButton"),     QStringLiteral("Help_Button"),
                                 QStringLiteral("CloseButton")};

// The subset that the tests expect to stay enabled whenever the database cannot be used.
const QStringList kFreeButtons = {QStringLiteral("SettingButton"), QStringLiteral("Help_Button"),
                                  QStringLiteral("CloseButton")};

// One run of the program on a program folder: the start-up objects, the spies on the main
// window, and the show that runs the start-up check.
struct Run
{
    // Members are initialised in declaration order, so objects exists before the spies take the
    // main window's address. The spies therefore see every signal from the first show on.
    explicit Run(const QString &exeDir)
        : objects(std::make_unique<ApplicationObjects>(testsupport::session(), TesorinConfig::Load(exeDir)))
        , closed(&objects->mainForm(), &TMainForm::Closed)
        , posted(&objects->mainForm(), &TMainForm::UpdateCheckPosted)
    {
    }
    TMainForm &form() { return objects->mainForm(); }
    TMainDM &dm() { return objects->dataModule(); }
    // The done spy is made before show(), so a check that finishes during processEvents is still
    // counted. The wait runs only when a check was posted and has not yet reported. For example,
    // posted 1 and done 0 waits up to 10000 ms, while posted 0 (start-up ended the program) skips
    // it. A timeout only warns; the test goes on.
    void start()
    {
        QSignalSpy done(&form(), &TMainForm::UpdateCheckDone);
        form().show();
        // Queued work of the show runs: a close, or the update check, which says when it is
        // over.
        QCoreApplication::processEvents();
        if (posted.count() > 0 && done.count() == 0 && !done.wait(10000))
            qWarning("the update check did not finish");
    }

    // Owns the main window and data module; destroying the Run destroys them, which
    // editorsGoBeforeDataModule relies on through run.reset().
    std::unique_ptr<ApplicationObjects> objects;
    QSignalSpy closed;
    // Counts UpdateCheckPosted. Tests read it as whether start-up got as far as the update check:
    // 1 when the window stayed up, 0 when start-up ended the program.
    QSignalSpy posted;
};

// The first column of a query's rows, read through the program's connection.
QStringList column(TMainDM &dm, const QString &sql)
{
    // Uses the program's own database and transaction, so it sees rows the editors wrote through
    // that connection. The SQL must name its column V; a query with no rows gives an empty list.
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(sql);
    q.open();
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.asText(QStringLiteral("V"));
    q.close();
    return values;
}

// Lets the event loop run until it waits for events, as an idle program does (processing
// events with a time limit never waits, so it has no idle turn).
void idleTurn()
{
    QEventLoop loop;
    // The timer bounds the turn at 20 ms. Until it fires, the loop blocks waiting for events,
    // which is the point where the window's idle updates of its buttons get to run before the test
    // checks them.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Placements are written in the current folder (positionKeptInFormIni checks this). A fresh folder
// per test keeps one test's saved positions out of the next. The old folder is kept so cleanup can
// restore it.
void MainFormTest::init()
{
    m_cwd = std::make_unique<testsupport::TempFolder>();
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_cwd->path());
}

// Restores the current folder before the TempFolder is released, so the process is not left
// standing in a folder that is being removed.
void MainFormTest::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_cwd.reset();
}

void MainFormTest::databaseCaptionNamesTheServerAndTheFile()
{
    struct Case {
        const char *name;
        QString path;
        QString caption;
    };
    // In these cases, the part before the first colon, port included, becomes the server name and
    // the rest the file. A path with no such part is described as being on this PC.
    const Case cases[] = {
        {"a server by name", QStringLiteral("officepc:/srv/firebird/tesorin.fdb"),
         QStringLiteral("サーバー「officepc」のデータベース /srv/firebird/tesorin.fdb")},
        {"a server with its port", QStringLiteral("192.168.1.5/3051:/srv/firebird/tesorin.fdb"),
         QStringLiteral("サーバー「192.168.1.5/3051」のデータベース /srv/firebird/tesorin.fdb")},
        {"a file on this PC", QStringLiteral("/home/jimusho/tesorin/TESORINDB.FDB"),
         QStringLiteral("このPCのデータベース /home/jimusho/tesorin/TESORINDB.FDB")},
    };
    for (const Case &c : cases)
        QVERIFY2(TMainForm::DatabaseCaption(c.path) == c.caption, c.name);
}

void MainFormTest::windowLayout()
{
    testsupport::ProgramFolder program;
    // Version 10 is the version the program needs (see the warning test), so start-up opens this
    // database without a creation, update or warning dialog.
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    TMainForm &form = run.form();

    // The title and the foot line say which database: here a file on this PC, all of it shown.
    QVERIFY2(form.windowTitle().startsWith(QStringLiteral("Tesorin － このPCのデータベース ")), qPrintable(form.windowTitle()));
    auto *where = form.findChild<QLabel *>(QStringLiteral("DatabaseLabel"));
    QVERIFY(where && where->isVisible());
    // The label shows DatabasePath with native separators, so on Windows the expected text has
    // backslashes.
    QCOMPARE(where->text(), QStringLiteral("このPCのデータベース %1").arg(QDir::toNativeSeparators(run.dm().DatabasePath())));
    // Tall enough for its own wrapped text at its width, so a long path wraps without being cut
    // off.
    QVERIFY(where->height() >= where->heightForWidth(where->width()));
    QVERIFY(form.rect().contains(QRect(where->mapTo(&form, QPoint(0, 0)), where->size())));
    // Equal minimum and maximum make the size fixed, which fits the missing maximize button
    // checked next.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // Tab goes through the buttons in reading order, group by group.
    QStringList chain;
    QWidget *w = button(form, "CompanyButton");
    // Follows the focus chain until it comes back to its start, keeping only push buttons so that
    // group boxes or other widgets in the chain are skipped. This relies on the chain being a
    // closed circle.
    do {
        if (qobject_cast<QPushButton *>(w))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != button(form, "CompanyButton"));
    QCOMPARE(chain, kAllButtons);

    // Two columns: each group's pair side by side, the free pair aligned with them, 終了 centred.
    auto x = [&](const char *name) { return button(form, name)->mapTo(&form, QPoint(0, 0)).x(); };
    auto y = [&](const char *name) { return button(form, name)->mapTo(&form, QPoint(0, 0)).y(); };
    // Each group's left button must line up with CompanyButton and its right one with UserButton,
    // and both buttons of a pair share one row.
    for (const auto &[left, right] : {std::pair{"CompanyButton", "UserButton"}, {"MikanKoujiButton", "KanryouKoujiButton"},
                                      {"PrintKaishiButton", "PrintHoukokuButton"}, {"SettingButton", "Help_Button"}}) {
        QCOMPARE(y(left), y(right));
        QCOMPARE(x(left), x("CompanyButton"));
        QCOMPARE(x(right), x("UserButton"));
    }
    QVERIFY(y("CompanyButton") < y("MikanKoujiButton"));
    QVERIFY(y("MikanKoujiButton") < y("PrintKaishiButton"));
    QVERIFY(y("PrintKaishiButton") < y("SettingButton"));
    QVERIFY(y("SettingButton") < y("CloseButton"));
    // Allows one pixel for integer halving. For example, a form 301 wide has its half at 150, and
    // a 100-wide button at x 101 centres at 151, which still passes.
    const int closeCentre = x("CloseButton") + button(form, "CloseButton")->width() / 2;
    QVERIFY(qAbs(closeCentre - form.width() / 2) <= 1);
    // Group titles are read through each parent's "title" property. SettingButton's parent is the
    // form itself, so the settings and help pair sits outside any group.
    QCOMPARE(button(form, "CompanyButton")->parentWidget()->property("title").toString(), QStringLiteral("基本情報"));
    QCOMPARE(button(form, "KanryouKoujiButton")->parentWidget()->property("title").toString(), QStringLiteral("工事の入力"));
    QCOMPARE(button(form, "PrintHoukokuButton")->parentWidget()->property("title").toString(), QStringLiteral("印刷"));
    QCOMPARE(button(form, "SettingButton")->parentWidget(), &form);
}

void MainFormTest::captionsAndHints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    // Each row gives a button's object name, the text it must show and its tooltip.
    QTest::newRow("company") << "CompanyButton" << "会社情報の管理" << "会社の情報を登録・編集します。";
    QTest::newRow("user") << "UserButton" << "ユーザ情報の管理" << "社会保険労務士情報を登録・編集します。";
    QTest::newRow("mikan") << "MikanKoujiButton" << "開始工事の管理" << "未完了の事業を登録・編集します。";
    QTest::newRow("kanryou") << "KanryouKoujiButton" << "完了工事の管理" << "有期事業の情報を登録・編集します。";
    QTest::newRow("kaishi") << "PrintKaishiButton" << "開始届" << "一括有期事業開始届を印刷します。";
    QTest::newRow("houkoku") << "PrintHoukokuButton" << "報告書/総括表" << "一括有期事業報告書・総括表を印刷します。";
    QTest::newRow("setting") << "SettingButton" << "設定" << "設定";
    QTest::newRow("help") << "Help_Button" << "ヘルプ" << "ヘルプ";
    QTest::newRow("close") << "CloseButton" << "終了" << "システムを終了します。";
}

void MainFormTest::captionsAndHints()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    testsupport::ProgramFolder program;
    // The window is constructed but never shown, so no start-up check runs; captions and tooltips
    // must already be set at construction.
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    auto *b = objects.mainForm().findChild<QPushButton *>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), hint);
    // The caption fits its button.
    QVERIFY(b->fontMetrics().horizontalAdvance(caption) + 16 <= b->width());
}

void MainFormTest::firstStartCreatesDatabase_data()
{
    QTest::addColumn<bool>("withSample");
    QTest::newRow("with sample") << true;
    QTest::newRow("without sample") << false;
}

void MainFormTest::firstStartCreatesDatabase()
{
    QFETCH(bool, withSample);
    testsupport::ProgramFolder program;
    // Scripts but no database file, so start-up must bring up the creation dialog.
    program.copyScripts();
    if (!withSample) // proves the sample script is not even read
        QVERIFY(QFile::remove(program.file(QStringLiteral("sql/insert_sample.sql"))));
    MessageScript boxes;
    ModalDriver driver;
    bool sampleTickedAtOpening = false;
    bool buttonFocused = false;
    // The handler records the dialog's state before changing it. That is how the test sees that
    // the sample box is ticked and the create button has focus when the dialog opens.
    driver.on(QStringLiteral("CreateDBForm"), [&](QDialog *d) {
        auto *check = d->findChild<QCheckBox *>(QStringLiteral("UseSampleCheckBox"));
        auto *create = d->findChild<QPushButton *>(QStringLiteral("DBCreate_Button"));
        sampleTickedAtOpening = check->isChecked();
        buttonFocused = d->focusWidget() == create;
        check->setChecked(withSample);
        create->click();
    });

    Run run(program.exeDir());
    run.start();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("CreateDBForm")});
    QVERIFY(sampleTickedAtOpening);
    QVERIFY(buttonFocused);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("データベースを作成しました")});
    QVERIFY(QFile::exists(program.file(QStringLiteral("TESORINDB.FDB"))));
    QVERIFY(run.dm().ConnectionOpen());
    QCOMPARE(run.dm().GetDBVersion(), 10);
    // Sample companies exist exactly when the box was left ticked.
    QCOMPARE(apptest::count(run.dm(), QStringLiteral("M_COMPANY")) > 0, withSample);
    QCOMPARE(enabledButtons(run.form()), kAllButtons);
    QCOMPARE(run.closed.count(), 0);
    // Start-up went on to post the update check once, after the database was made.
    QCOMPARE(run.posted.count(), 1);
}

// As the program starts: only the main window and the data module before the window shows;
// the other forms follow in their order once it is on the screen, and a start-up dialog the
// window needs earlier (here the creation dialog of a missing database) is there when asked for.
void MainFormTest::formsFollowTheShownWindow()
{
    // The expected creation order. Children are listed in the order they were parented, so made()
    // returns them in the order the window built them.
    const QStringList order = {QStringLiteral("EditUserForm"),       QStringLiteral("EditCompanyForm"),
                               QStringLiteral("HelpForm"),           QStringLiteral("UpdateForm"),
                               QStringLiteral("CreateDBForm"),       QStringLiteral("EditMikanKoujiForm"),
                               QStringLiteral("PrintKaishiTodokeForm"), QStringLiteral("WarningForm"),
                               QStringLiteral("PrintTesorinForm")};
    auto made = [&order](QWidget &window) {
        QStringList names;
        for (QObject *child : window.children())
            if (order.contains(child->objectName()))
                names << child->objectName();
        return names;
    };
    {
        testsupport::ProgramFolder program;
        apptest::makeDatabase(program.exeDir(), 10);
        // Forms::AfterShow builds only the main window and data module at construction. The null
        // global form pointers and the empty made() prove that nothing else exists before show().
        ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()), ApplicationObjects::Forms::AfterShow);
        QVERIFY(objects.dataModule().ConnectionOpen());
        QVERIFY(!EditUserForm);
        QVERIFY(!PrintTesorinForm);
        QCOMPARE(made(objects.mainForm()), QStringList());
        objects.mainForm().show();
        // Polled because the other forms come from work that runs after show(). PrintTesorinForm
        // is last in the order, so its existence means the whole list is made.
        QTRY_VERIFY(PrintTesorinForm);
        QCOMPARE(made(objects.mainForm()), order);
        QCOMPARE(enabledButtons(objects.mainForm()), kAllButtons);
    }
    {
        // No database here: the creation dialog must be available during show() even though the
        // other forms come later. Rejecting it must close the program.
        testsupport::ProgramFolder program;
        program.copyScripts();
        MessageScript boxes;
        ModalDriver driver;
        driver.on(QStringLiteral("CreateDBForm"), [](QDialog *d) { d->reject(); });
        ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()), ApplicationObjects::Forms::AfterShow);
        QSignalSpy closed(&objects.mainForm(), &TMainForm::Closed);
        objects.mainForm().show();
        QCOMPARE(driver.seen(), QStringList{QStringLiteral("CreateDBForm")});
        QTRY_COMPARE(closed.count(), 1);
    }
}

void MainFormTest::creationErrorKeepsDialogOpen()
{
    testsupport::ProgramFolder program;
    program.copyScripts();
    // Without the creation script, pressing create must fail while the dialog stays up.
    QVERIFY(QFile::remove(program.file(QStringLiteral("sql/create_DB.sql"))));
    MessageScript boxes;
    ModalDriver driver;
    bool stayedOpen = false;
    driver.on(QStringLiteral("CreateDBForm"), [&](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("DBCreate_Button"))->click();
        stayedOpen = d->isVisible();
        // Without this the modal loop would never end, since a failed creation leaves the dialog
        // open.
        d->done(QDialog::Rejected); // the test's way out
    });
    Run run(program.exeDir());
    run.start();

    QVERIFY(stayedOpen);
    QCOMPARE(boxes.boxes().size() >= 1, true);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    QCOMPARE(boxes.boxes().first().caption, QStringLiteral("エラー"));
    // The error text must name the missing script, so a user can tell which file is absent.
    QVERIFY2(boxes.boxes().first().text.contains(QStringLiteral("create_DB.sql")), qPrintable(boxes.boxes().first().text));
    QVERIFY(!boxes.texts().contains(QStringLiteral("データベースを作成しました")));
}

void MainFormTest::oldDatabaseIsMigrated()
{
    testsupport::ProgramFolder program;
    // A version 9 database makes start-up offer the update dialog; Button1 in the handler accepts
    // it.
    apptest::makeDatabase(program.exeDir(), 9);
    MessageScript boxes;
    ModalDriver driver;
    driver.on(QStringLiteral("UpdateForm"), [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("Button1"))->click(); });

    Run run(program.exeDir());
    run.start();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("UpdateForm")});
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("データベースが更新されました。")});
    QCOMPARE(run.dm().GetDBVersion(), 10);
    QVERIFY(run.form().isVisible());
    QCOMPARE(run.closed.count(), 0);
    QCOMPARE(enabledButtons(run.form()), kAllButtons);
}

void MainFormTest::failedMigrationEndsProgram()
{
    testsupport::ProgramFolder program;
    program.copyScripts();
    apptest::makeDatabase(program.exeDir(), 9);
    // Copying the scripts and then deleting the 9-to-10 script makes the accepted update fail.
    QVERIFY(QFile::remove(program.file(QStringLiteral("sql/mig9to10.sql"))));
    MessageScript boxes;
    ModalDriver driver;
    driver.on(QStringLiteral("UpdateForm"), [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("Button1"))->click(); });

    Run run(program.exeDir());
    run.start();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("UpdateForm")});
    // There are exactly two boxes: first the engine's open error, then the update-failed notice.
    QCOMPARE(boxes.boxes().size(), 2);
    QVERIFY(boxes.texts().at(0).startsWith(QStringLiteral("Open失敗:\n")));
    QCOMPARE(boxes.boxes().at(0).kind, messages::Kind::Error);
    QCOMPARE(boxes.texts().at(1), QStringLiteral("データベースの更新に失敗しました。"));
    QTRY_COMPARE(run.closed.count(), 1);
    QVERIFY(!run.form().isVisible());
    // The program closed before reaching the update check.
    QCOMPARE(run.posted.count(), 0);
}

void MainFormTest::newerDatabaseAllowsOnlySettingsHelpExit_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("11") << 11;
    QTest::newRow("12") << 12;
}

void MainFormTest::newerDatabaseAllowsOnlySettingsHelpExit()
{
    QFETCH(int, version);
    testsupport::ProgramFolder program;
    // Any version above 10 must bring up the warning dialog instead of the update dialog.
    apptest::makeDatabase(program.exeDir(), version);
    MessageScript boxes;
    ModalDriver driver;
    QStringList fields;
    driver.on(QStringLiteral("WarningForm"), [&](QDialog *d) {
        for (const char *name : {"SystemEdit", "NeedDBEdit", "UseDBEdit"})
            fields << d->findChild<QLineEdit *>(QLatin1String(name))->text();
        d->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });

    Run run(program.exeDir());
    run.start();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("WarningForm")});
    // The fields show the program's version, the needed version 10 and the version found in the
    // file, in that order.
    QCOMPARE(fields, (QStringList{QStringLiteral(TESORIN_VERSION_TEXT), QStringLiteral("10"), QString::number(version)}));
    // The program's version text must be four dot-separated numbers.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(fields.at(0)).hasMatch());
    QVERIFY(boxes.boxes().isEmpty());
    const QStringList free = {QStringLiteral("SettingButton"), QStringLiteral("Help_Button"), QStringLiteral("CloseButton")};
    QCOMPARE(enabledButtons(run.form()), free);
    // Idle turns keep them so.
    idleTurn();
    QCOMPARE(enabledButtons(run.form()), free);
    QVERIFY(run.form().isVisible());
    QCOMPARE(run.posted.count(), 1);
}

void MainFormTest::idleFollowsDatabaseUsable()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    QCOMPARE(enabledButtons(run.form()), kAllButtons);
    // The button states follow the data module's flag only after an idle turn: when it is false,
    // just the three free buttons stay enabled.
    run.dm().SetDatabaseUsable(false);
    idleTurn();
    QCOMPARE(enabledButtons(run.form()).size(), 3);
    run.dm().SetDatabaseUsable(true);
    idleTurn();
    QCOMPARE(enabledButtons(run.form()), kAllButtons);
}

void MainFormTest::unreadableDatabaseReachesErrorDisplay()
{
    testsupport::ProgramFolder program;
    QFile junk(program.file(QStringLiteral("TESORINDB.FDB")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // A file that exists but is not a database, so no creation dialog appears, but opening it
    // fails.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    MessageScript boxes;
    ModalDriver driver;

    Run run(program.exeDir());
    run.start();

    QVERIFY(driver.seen().isEmpty());
    // Exactly one error box, and then the window stays up with only the free buttons.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    QVERIFY(!boxes.texts().first().isEmpty());
    // The program goes on, with nothing to work on but the settings.
    QVERIFY(run.form().isVisible());
    QCOMPARE(run.closed.count(), 0);
    QCOMPARE(enabledButtons(run.form()), kFreeButtons);
}

void MainFormTest::databaseHeldByAnotherProgram()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    const QString path = program.file(QStringLiteral("TESORINDB.FDB"));
    QProcess holder;
    // A second process holds the database file open.
    holder.start(testsupport::binDir() + QStringLiteral("/tesorin_holddb"), {path});
    QVERIFY(holder.waitForStarted());
    // Reading "attached" before starting the program makes sure the file is already in use. The
    // 60-second limit covers a slow attach.
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("attached"));
    MessageScript boxes;
    ModalDriver driver;

    Run run(program.exeDir());
    run.start();

    // Said once: the Japanese lead first, the engine's own words after it as detail.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    const QStringList lines = boxes.texts().first().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 3, qPrintable(boxes.texts().first()));
    // The first line must be the lead text followed by the full path that failed.
    QCOMPARE(lines.at(0), QStringLiteral("データベースを開けません: ") + path);
    // Only the first character's code is checked.
    QVERIFY2(lines.at(1).at(0).unicode() > 0x7f, qPrintable(lines.at(1))); // Japanese, not the engine's English
    // Only the settings, help and exit stay usable, idle turn after idle turn.
    QCOMPARE(enabledButtons(run.form()), kFreeButtons);
    idleTurn();
    QCOMPARE(enabledButtons(run.form()), kFreeButtons);
    // No editor opens on the closed connection, however it is asked for.
    button(run.form(), "CompanyButton")->click();
    run.form().CompanyButtonClick();
    run.form().UserButtonClick();
    run.form().KanryouKoujiButtonClick();
    run.form().MikanKoujiButtonClick();
    run.form().PrintKaishiButtonClick();
    run.form().PrintHoukokuButtonClick();
    QCoreApplication::processEvents(); // anything they queued

    QVERIFY2(driver.seen().isEmpty(), qPrintable(driver.seen().join(QLatin1Char(','))));
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(run.form().isVisible());
    // Start-up still reached the update check despite the failed open.
    QCOMPARE(run.posted.count(), 1);

    // Closing the helper's input ends its read loop; it then exits with status 0 and releases the
    // file.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(30000));
    QCOMPARE(holder.exitCode(), 0);
}

void MainFormTest::closingTheCreationDialogEndsTheProgram()
{
    // Neither a database nor scripts, so start-up shows the creation dialog.
    testsupport::ProgramFolder program;
    MessageScript boxes;
    ModalDriver driver;
    bool closedByEscape = false;
    driver.on(QStringLiteral("CreateDBForm"), [&](QDialog *d) {
        // Escape must reject the dialog by itself; the fallback below only keeps the test from
        // hanging if it does not.
        QTest::keyClick(d, Qt::Key_Escape);
        closedByEscape = !d->isVisible();
        if (!closedByEscape)
            d->done(QDialog::Rejected); // the test's way out
    });

    Run run(program.exeDir());
    run.start();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("CreateDBForm")});
    QVERIFY(closedByEscape);
    QTRY_COMPARE(run.closed.count(), 1);
    QVERIFY(!run.form().isVisible());
    QVERIFY(boxes.boxes().isEmpty());
    // Ending at the dialog must not leave a database file behind, and no update check is posted.
    QVERIFY(!QFile::exists(program.file(QStringLiteral("TESORINDB.FDB"))));
    QCOMPARE(run.posted.count(), 0);
}

void MainFormTest::creationFailureNamesTheFolderAndSaysWhatToDo()
{
    testsupport::ProgramFolder program;
    // Written by hand: a folder that does not exist, relative to the program's folder.
    IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
    // A relative path to a folder that does not exist, so pressing create fails.
    ini.setValue(QStringLiteral("Config"), QStringLiteral("DatabaseName"), QStringLiteral("other/NEWDB.FDB"));
    QVERIFY(ini.save());
    MessageScript boxes;
    ModalDriver driver;
    bool stayedOpen = false;
    bool closedByButton = false;
    driver.on(QStringLiteral("CreateDBForm"), [&](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("DBCreate_Button"))->click();
        stayedOpen = d->isVisible();
        d->close(); // the window's close button
        closedByButton = !d->isVisible();
        if (!closedByButton)
            d->done(QDialog::Rejected); // the test's way out
    });

    Run run(program.exeDir());
    run.start();

    QVERIFY(stayedOpen);
    QVERIFY(closedByButton);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    const QString text = boxes.texts().first();
    QVERIFY2(text.startsWith(QStringLiteral("データベースを作成できませんでした。")), qPrintable(text));
    // The missing folder is named in full, resolved against the program's folder rather than the
    // current one.
    QVERIFY2(text.contains(QStringLiteral("フォルダがありません: ") + program.file(QStringLiteral("other"))), qPrintable(text));
    // The text must not carry the line-number wording of a script error.
    QVERIFY2(!text.contains(QStringLiteral("行目")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("［実行］")) && text.contains(QStringLiteral("閉じると、プログラムを終了します")),
             qPrintable(text));
    QTRY_COMPARE(run.closed.count(), 1);
    // A failed creation must not create the missing folder as a side effect.
    QVERIFY(!QDir(program.file(QStringLiteral("other"))).exists());
}

void MainFormTest::relativeDatabasePathIsTakenFromTheProgramFolder()
{
    testsupport::ProgramFolder program;
    // The relative path only works if its folder already exists in the program's folder.
    QVERIFY(QDir(program.exeDir()).mkdir(QStringLiteral("data")));
    IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
    ini.setValue(QStringLiteral("Config"), QStringLiteral("DatabaseName"), QStringLiteral("data/MY.FDB"));
    QVERIFY(ini.save());
    MessageScript boxes;
    ModalDriver driver;
    driver.on(QStringLiteral("CreateDBForm"), [](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("UseSampleCheckBox"))->setChecked(false);
        d->findChild<QPushButton *>(QStringLiteral("DBCreate_Button"))->click();
    });

    Run run(program.exeDir());
    run.start();

    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("データベースを作成しました")});
    QVERIFY(QFile::exists(program.file(QStringLiteral("data/MY.FDB"))));
    // The current folder is a different temporary folder, which proves the path was not resolved
    // against it.
    QVERIFY(!QFile::exists(m_cwd->file(QStringLiteral("data/MY.FDB"))));
    QVERIFY(run.dm().ConnectionOpen());
    // The data module keeps the path as written in the ini file, while the file itself is made
    // under the program's folder.
    QCOMPARE(run.dm().DatabaseName(), QStringLiteral("data/MY.FDB"));
    QCOMPARE(run.dm().GetDBVersion(), 10);
    QCOMPARE(enabledButtons(run.form()), kAllButtons);
}

void MainFormTest::settingsSamePathChangesNothing()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    // Made after start(), so they capture only what the settings button causes.
    MessageScript boxes;
    ModalDriver driver;
    QString shownPath;
    driver.on(QStringLiteral("SetDBProForm"), [&](QDialog *d) {
        shownPath = d->findChild<QLineEdit *>(QStringLiteral("JvFilenameEdit1"))->text();
        d->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
    });

    button(run.form(), "SettingButton")->click();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("SetDBProForm")});
    // The dialog opens with the absolute path of the database in use.
    QCOMPARE(shownPath, program.file(QStringLiteral("TESORINDB.FDB")));
    QVERIFY(boxes.boxes().isEmpty());
    // With no Tesorin.ini in the program folder, nothing was saved when the same path was
    // confirmed.
    QVERIFY(!QFile::exists(program.file(QStringLiteral("Tesorin.ini"))));
    QVERIFY(run.dm().ConnectionOpen());
    QVERIFY(run.form().isVisible());
    QCOMPARE(run.closed.count(), 0);
}

void MainFormTest::settingsOtherPathAsksForRestart()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    // A file in the current folder, outside the program's folder, so it differs from the database
    // in use.
    const QString other = m_cwd->file(QStringLiteral("other.fdb"));
    Run run(program.exeDir());
    run.start();
    MessageScript boxes;
    ModalDriver driver;
    driver.on(QStringLiteral("SetDBProForm"), [&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("JvFilenameEdit1"))->setText(other);
        d->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
    });

    button(run.form(), "SettingButton")->click();

    QCOMPARE(boxes.texts(), QStringList{kRestart});
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Information);
    // Saving a different path closes the program right after the restart notice.
    QCOMPARE(run.closed.count(), 1);
    QVERIFY(!run.form().isVisible());
    IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
    ini.load();
    // The ini file and the data module both take the new absolute path as typed.
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("DatabaseName")), other);
    QCOMPARE(run.dm().DatabaseName(), other);
}

void MainFormTest::settingsRefusesABadPathAndKeepsARelativeOneAsTyped()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    QVERIFY(QDir(program.exeDir()).mkdir(QStringLiteral("sub")));
    Run run(program.exeDir());
    run.start();
    MessageScript boxes;
    ModalDriver driver;
    bool stayedOpen = false;
    driver.on(QStringLiteral("SetDBProForm"), [&](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("JvFilenameEdit1"));
        auto *save = d->findChild<QPushButton *>(QStringLiteral("OkButton"));
        // Tries an empty name, then a relative path into a folder that does not exist. Each must
        // be refused with the dialog still up. The early return avoids typing into a closed
        // dialog, and then stayedOpen stays false and the test fails.
        for (const QString &bad : {QString(), QStringLiteral("other/NEWDB.FDB")}) {
            edit->setText(bad);
            save->click();
            stayedOpen = d->isVisible();
            if (!stayedOpen)
                return;
        }
        edit->setText(QStringLiteral("sub/NEWDB.FDB"));
        save->click();
    });

    button(run.form(), "SettingButton")->click();

    QVERIFY(stayedOpen);
    // Three boxes in order: the empty-name prompt, the missing folder, and the restart notice
    // after the valid path.
    QCOMPARE(boxes.boxes().size(), 3);
    QVERIFY2(boxes.texts().at(0).contains(QStringLiteral("ファイル名を入力してください")), qPrintable(boxes.texts().at(0)));
    QVERIFY2(boxes.texts().at(1).contains(program.file(QStringLiteral("other"))), qPrintable(boxes.texts().at(1)));
    QCOMPARE(boxes.texts().at(2), kRestart);
    QCOMPARE(run.closed.count(), 1);
    IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
    ini.load();
    // The relative path is saved as typed, while DatabasePath resolves it against the program's
    // folder.
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("DatabaseName")), QStringLiteral("sub/NEWDB.FDB"));
    QCOMPARE(run.dm().DatabasePath(), program.file(QStringLiteral("sub/NEWDB.FDB")));
}

void MainFormTest::escapeClosesMainWindow()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    run.form().activateWindow();
    // The key goes to the active window, so the test waits until the form is active before
    // pressing Escape.
    QVERIFY(QTest::qWaitForWindowActive(&run.form()));
    QTest::keyClick(&run.form(), Qt::Key_Escape);
    QCOMPARE(run.closed.count(), 1);
    QVERIFY(!run.form().isVisible());
}

void MainFormTest::positionKeptInFormIni()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    {
        Run run(program.exeDir());
        run.start();
        run.form().move(123, 77);
        run.form().close();
    }
    // Read after the first Run has closed its window. The same object is later edited and saved to
    // feed the third run.
    IniFile ini(FormPlacement::IniPath());
    ini.load();
    QCOMPARE(QFileInfo(ini.path()).absolutePath(), QDir(m_cwd->path()).absolutePath());
    QCOMPARE(ini.value(QStringLiteral("MainForm"), QStringLiteral("Left")), QStringLiteral("123"));
    QCOMPARE(ini.value(QStringLiteral("MainForm"), QStringLiteral("Top")), QStringLiteral("77"));
    // The main window has a fixed size, so only its position is stored.
    QVERIFY(!ini.contains(QStringLiteral("MainForm"), QStringLiteral("Width")));
    {
        Run run(program.exeDir());
        run.start();
        QCOMPARE(run.form().pos(), QPoint(123, 77));
        run.form().close();
    }
    // A position off every screen is not taken over.
    ini.setValue(QStringLiteral("MainForm"), QStringLiteral("Left"), QStringLiteral("-20000"));
    QVERIFY(ini.save());
    {
        Run run(program.exeDir());
        run.start();
        // The third run must not place the window at the stored x of -20000.
        QVERIFY(run.form().pos().x() > -20000);
        run.form().close();
    }
}

void MainFormTest::companyButtonOpensCompanyEditor()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    MessageScript boxes;
    ModalDriver driver;
    QString title;
    bool closed = false;
    // The handler adds a company, saves it and closes with the form's own button. Seeing the
    // dialog hidden afterwards shows that the close button ends the modal run.
    driver.on(QStringLiteral("EditCompanyForm"), [&](QDialog *d) {
        title = d->windowTitle();
        d->findChild<QPushButton *>(QStringLiteral("InsertButton"))->click();
        d->findChild<QLineEdit *>(QStringLiteral("E_COMP_CODE"))->setText(QStringLiteral("7"));
        d->findChild<QLineEdit *>(QStringLiteral("E_COMP_NAME"))->setText(QStringLiteral("株式会社青木組"));
        d->findChild<QPushButton *>(QStringLiteral("SaveButton"))->click();
        d->findChild<QPushButton *>(QStringLiteral("CloseButton"))->click();
        closed = !d->isVisible();
    });

    button(run.form(), "CompanyButton")->click();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("EditCompanyForm")});
    QCOMPARE(title, QStringLiteral("会社情報の管理"));
    QVERIFY(closed);
    // Any unexpected box text becomes the failure message.
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    // Saved through the program's own connection, with the company's four numbers.
    QCOMPARE(column(run.dm(), QStringLiteral("select COMP_CODE || ' ' || COMP_NAME as V from M_COMPANY")),
             QStringList{QStringLiteral("7 株式会社青木組")});
    // Saving one company leaves four rows in M_ROUHO, ordered 1 to 4.
    QCOMPARE(column(run.dm(), QStringLiteral("select ROU_ORDER as V from M_ROUHO order by ROU_ORDER")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    QVERIFY(run.form().isVisible());
    QCOMPARE(run.closed.count(), 0);
}

void MainFormTest::userButtonOpensConsultantEditor()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    {
        // The user row is inserted and committed through the program's connection before the
        // editor opens, so the editor has a name to show.
        fb::Query q(run.dm().IBDatabase(), run.dm().IBTransaction());
        q.setSql(QStringLiteral("insert into M_USER (USER_ID, NAME) values (1, :NAME)"));
        q.setText(QStringLiteral("NAME"), QStringLiteral("佐藤花子"));
        q.execute();
        run.dm().CommitIfActive();
    }
    MessageScript boxes;
    ModalDriver driver;
    QStringList shown;
    driver.on(QStringLiteral("EditUserForm"), [&](QDialog *d) {
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("E_Name"));
        shown << d->windowTitle() << name->text();
        name->setText(QStringLiteral("佐藤一郎"));
        d->findChild<QPushButton *>(QStringLiteral("SaveButton"))->click();
    });

    button(run.form(), "UserButton")->click();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("EditUserForm")});
    QCOMPARE(shown, (QStringList{QStringLiteral("ユーザ情報の管理"), QStringLiteral("佐藤花子")}));
    QVERIFY(boxes.boxes().isEmpty());
    // The editor is hidden after saving, though its global pointer still exists.
    QVERIFY(!EditUserForm->isVisible());
    QCOMPARE(column(run.dm(), QStringLiteral("select NAME as V from M_USER")), QStringList{QStringLiteral("佐藤一郎")});
}

void MainFormTest::commencedWorksButtonOpensTheOneEditor()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    QVERIFY(EditMikanKoujiForm);
    // The commenced works editor exists from start-up as a child of the main window.
    QCOMPARE(EditMikanKoujiForm->parentWidget(), &run.form());
    MessageScript boxes;
    ModalDriver driver;
    QList<QDialog *> opened;
    driver.on(QStringLiteral("EditMikanKoujiForm"), [&](QDialog *d) {
        opened << d;
        // Each opening shows one notice. The handler waits until the count of boxes equals the
        // count of openings so far (1, then 2) before closing.
        QTRY_COMPARE(boxes.boxes().size(), opened.size()); // the notice, once it is up
        d->findChild<QPushButton *>(QStringLiteral("Close_Button"))->click();
    });

    // The same window twice, with no pause between: the driver meets it again.
    button(run.form(), "MikanKoujiButton")->click();
    button(run.form(), "MikanKoujiButton")->click();

    QCOMPARE(driver.seen(), (QStringList{QStringLiteral("EditMikanKoujiForm"), QStringLiteral("EditMikanKoujiForm")}));
    // Both openings showed the single editor made at start-up rather than new ones.
    QCOMPARE(opened, (QList<QDialog *>{EditMikanKoujiForm, EditMikanKoujiForm}));
    QCOMPARE(opened.constFirst()->windowTitle(), QStringLiteral("開始工事の管理"));
    QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("一括有期事業開始届の廃止について"),
                                         QStringLiteral("一括有期事業開始届の廃止について")}));
}

void MainFormTest::editorPositionsKeptInFormIni_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("closeButton");
    // Each row gives the main window's button, the object name of the form it opens, and that
    // form's own close button.
    QTest::newRow("company") << "CompanyButton" << "EditCompanyForm" << "CloseButton";
    QTest::newRow("user") << "UserButton" << "EditUserForm" << "CancelButton";
    QTest::newRow("report") << "PrintHoukokuButton" << "PrintTesorinForm" << "Close_Button";
}

void MainFormTest::editorPositionsKeptInFormIni()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, formName);
    QFETCH(QString, closeButton);
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    // Opens the editor in a fresh run of the program, notes where it came up, moves it (unless
    // `moveTo` is null) and closes it with its own button. Returns the dialogs seen and the place.
    auto openOnce = [&](QPoint moveTo) {
        Run run(program.exeDir());
        run.start();
        ModalDriver driver;
        QPoint shownAt;
        driver.on(formName, [&](QDialog *d) {
            shownAt = d->pos();
            if (!moveTo.isNull())
                d->move(moveTo);
            d->findChild<QPushButton *>(closeButton)->click();
        });
        run.form().findChild<QPushButton *>(buttonName)->click();
        // Closing the main window is what writes the placements, the main window's own included.
        run.form().close();
        return std::pair{driver.seen(), shownAt};
    };

    QCOMPARE(openOnce(QPoint(211, 93)).first, QStringList{formName});
    IniFile ini(FormPlacement::IniPath());
    ini.load();
    // The first opening moved the form to (211, 93), and only Left and Top are stored for it.
    QCOMPARE(ini.value(formName, QStringLiteral("Left")), QStringLiteral("211"));
    QCOMPARE(ini.value(formName, QStringLiteral("Top")), QStringLiteral("93"));
    QVERIFY(!ini.contains(formName, QStringLiteral("Width")));
    // The main window's place is stored in the same file as the editors'.
    QVERIFY(ini.contains(QStringLiteral("MainForm"), QStringLiteral("Left")));

    const auto [seen, shownAt] = openOnce(QPoint());
    QCOMPARE(seen, QStringList{formName});
    // A fresh run with no move must bring the form up where the first run left it.
    QCOMPARE(shownAt, QPoint(211, 93));
}

void MainFormTest::editorsGoBeforeDataModule()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    auto run = std::make_unique<Run>(program.exeDir());
    run->start();
    // The company and user editors and the report print dialog are children of the main window.
    // The global pointers show that they exist after start-up.
    QVERIFY(EditCompanyForm);
    QVERIFY(EditUserForm);
    QCOMPARE(EditCompanyForm->parentWidget(), &run->form());
    QCOMPARE(EditUserForm->parentWidget(), &run->form());
    QVERIFY(PrintTesorinForm);
    QCOMPARE(PrintTesorinForm->parentWidget(), &run->form());
    // Both have been bound to the connection once.
    ModalDriver driver;
    driver.on(QStringLiteral("EditCompanyForm"),
              [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("CloseButton"))->click(); });
    driver.on(QStringLiteral("EditUserForm"),
              [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click(); });
    button(run->form(), "CompanyButton")->click();
    button(run->form(), "UserButton")->click();
    QCOMPARE(driver.seen(), (QStringList{QStringLiteral("EditCompanyForm"), QStringLiteral("EditUserForm")}));

    QStringList goneWithConnection;
    TMainDM *const dm = &run->dm();
    for (QObject *editor : {static_cast<QObject *>(EditCompanyForm), static_cast<QObject *>(EditUserForm)})
        connect(editor, &QObject::destroyed, this, [&goneWithConnection, dm, name = editor->objectName()] {
            if (dm->ConnectionOpen())
                goneWithConnection << name;
        });
    // Destroying the Run destroys the window, the editors and the data module.
    run.reset();

    // Sorted because the test does not fix which of the two editors goes first.
    goneWithConnection.sort();
    QCOMPARE(goneWithConnection, (QStringList{QStringLiteral("EditCompanyForm"), QStringLiteral("EditUserForm")}));
    QVERIFY(!EditCompanyForm);
    // The global pointers are null again once their forms are gone.
    QVERIFY(!EditUserForm);
    QVERIFY(!PrintTesorinForm);
}

void MainFormTest::completedWorksEditorIsMadeForEachOpening()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    ModalDriver driver;
    // QPointer becomes null when its dialog is deleted, which shows that each opening's editor was
    // released.
    QList<QPointer<QDialog>> editors;
    QStringList years;
    driver.on(QStringLiteral("EditKoujiForm"), [&](QDialog *d) {
        editors << d;
        auto *year = d->findChild<QLineEdit *>(QStringLiteral("KakuteiYearEdit"));
        years << year->text();
        // The typed year must not carry over to the next opening.
        year->setText(QStringLiteral("1999"));
        d->resize(d->minimumWidth() + 100, 600);
        d->findChild<QPushButton *>(QStringLiteral("Close_Button"))->click();
    });
    button(run.form(), "KanryouKoujiButton")->click();
    button(run.form(), "KanryouKoujiButton")->click();

    QCOMPARE(driver.seen(), (QStringList{QStringLiteral("EditKoujiForm"), QStringLiteral("EditKoujiForm")}));
    // each opening had an editor of its own, released when it closed, starting afresh
    QCOMPARE(editors.size(), 2);
    QVERIFY(!editors.at(0));
    QVERIFY(!editors.at(1));
    // The second opening shows the same year as the first rather than 1999, so it started afresh.
    QCOMPARE(years.at(1), years.at(0));
    QVERIFY(years.at(0) != QStringLiteral("1999"));
    // position and size kept
    IniFile ini(FormPlacement::IniPath());
    ini.load();
    // 885 is the form's minimum width plus the 100 added in the handler. It holds only while that
    // minimum is 785 and the resize is kept.
    QCOMPARE(ini.value(QStringLiteral("EditKoujiForm"), QStringLiteral("Width")), QStringLiteral("885"));
    QCOMPARE(ini.value(QStringLiteral("EditKoujiForm"), QStringLiteral("Height")), QStringLiteral("600"));
}

void MainFormTest::printKaishiButtonOpensCommencementNotice()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    Run run(program.exeDir());
    run.start();
    // Made at start-up in their order: the database dialogs, the commenced works editor, this
    // window, the warning dialog, the report print dialog.
    QVERIFY(PrintKaishiTodokeForm);
    QStringList dialogs;
    for (QObject *child : run.form().children())
        if (qobject_cast<QDialog *>(child))
            dialogs << child->objectName();
    // Only these dialogs are checked, in the order children() lists them.
    const QStringList order = {QStringLiteral("CreateDBForm"), QStringLiteral("EditMikanKoujiForm"),
                               QStringLiteral("PrintKaishiTodokeForm"), QStringLiteral("WarningForm"),
                               QStringLiteral("PrintTesorinForm")};
    QStringList made;
    for (const QString &name : dialogs)
        if (order.contains(name))
            made << name;
    QCOMPARE(made, order);

    MessageScript boxes;
    ModalDriver driver;
    QStringList shown;
    driver.on(QStringLiteral("PrintKaishiTodokeForm"), [&](QDialog *d) {
        // The notice follows the window's first exposure, which a busy machine delivers late.
        QTRY_VERIFY(!boxes.boxes().isEmpty());
        shown << d->windowTitle();
        shown << QString::number(d->findChild<QComboBox *>(QStringLiteral("CompanyComboBox"))->count());
        d->findChild<QPushButton *>(QStringLiteral("CloseButton"))->click();
    });
    // A transaction is left running before the dialog opens.
    run.dm().IBTransaction().ensureStarted();

    button(run.form(), "PrintKaishiButton")->click();

    QCOMPARE(driver.seen(), QStringList{QStringLiteral("PrintKaishiTodokeForm")});
    // The dialog's title, and a company list with no entries from this test database.
    QCOMPARE(shown, (QStringList{QStringLiteral("印刷情報の設定（開始届）"), QStringLiteral("0")}));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().caption, QStringLiteral("お知らせ"));
    QVERIFY(!PrintKaishiTodokeForm->isVisible());
    // Opening and closing the dialog leaves the program's transaction inactive.
    QVERIFY(!run.dm().IBTransaction().isActive());
    QVERIFY(run.form().isVisible());
}
