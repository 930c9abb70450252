/*
 * Qt Test cases for the help window, each of which builds a program folder and ApplicationObjects
 * and then inspects the HelpForm window those objects expose. init and cleanup give every case its
 * own testsupport::WorkingFolder. Label texts are compared as plain text, so rich-text markup does
 * not count. supportLink catches URLs handed to the desktop with UrlCatcher and message boxes with
 * MessageScript. helpButtonDoesNotBlock and updateCheckButtonRunsWizard let ModalDriver report the
 * modal dialogs that were shown.
 */
#include "helpform_test.h"
#include "testdb.h"

#include "apptestutil.h"

#include "app/applicationobjects.h"
#include "app/mainform.h"
#include "config/inifile.h"
#include "data/tesorinconfig.h"
#include "help/helpform.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

using apptest::MessageScript;
using apptest::ModalDriver;

namespace {

// Takes the addresses the help window hands to the desktop instead of opening a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Sends every file, http and https URL that QDesktopServices would open to the open slot
    // instead. The slot is named by string, so it must remain a slot called open.
    UrlCatcher()
    {
        for (const QString &scheme : {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Removes all three handlers so that later cases hand URLs to the desktop again.
    ~UrlCatcher() override
    {
        for (const QString &scheme : {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Every URL handed over, in the order it arrived.
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// A rich-text label's HTML is parsed so that tags and entities do not reach the comparison. Plain
// labels and buttons give their text as is. Any other widget gives an empty string, which cannot
// match an expected text.
QString plainText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return label->textFormat() == Qt::RichText ? doc.toPlainText() : label->text();
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    return {};
}

} // namespace

// Each case gets a new testsupport::WorkingFolder, held until cleanup resets it.
void HelpFormTest::init()
{
    m_cwd = std::make_unique<testsupport::WorkingFolder>();
}

void HelpFormTest::cleanup()
{
    m_cwd.reset();
}

// Each row pairs a widget's object name with its exact visible text. The full-width spaces after
// the step numbers and the spaces inside the brackets have to match too.
void HelpFormTest::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("heading") << "ProcedureHeadingLabel" << "操作手順";
    QTest::newRow("step 1") << "Step1TitleLabel" << "1.　社労士情報を登録します";
    QTest::newRow("step 1 button") << "Step1ButtonLabel" << "[ ユーザ情報の管理 ]";
    QTest::newRow("step 1 text") << "Step1TextLabel"
                                 << "社労士情報（ユーザ情報）を登録します。入力した情報の一部は、開始届・報告書・総括表の社会保険労務士記載欄に印字されます。";
    QTest::newRow("step 2") << "Step2TitleLabel" << "2.　会社情報を登録します";
    QTest::newRow("step 2 button") << "Step2ButtonLabel" << "[ 会社情報の管理 ]";
    QTest::newRow("step 2 text") << "Step2TextLabel"
                                 << "会社情報（顧客情報）を登録します。住所など基本的な情報のほか、労働保険番号などを登録します。";
    QTest::newRow("step 3") << "Step3TitleLabel" << "3.　事業の情報を編集します";
    QTest::newRow("step 3 first button") << "Step3ButtonLabel" << "[ 開始工事の管理 ]";
    QTest::newRow("step 3 second button") << "Step3ButtonLabel2" << "[ 完了工事の管理 ]";
    QTest::newRow("step 3 text") << "Step3TextLabel"
                                 << "会社の労働保険番号ごとに、事業の情報を登録します。ここで入力された情報を元に保険料額などが計算されます。";
    QTest::newRow("step 4") << "Step4TitleLabel" << "4.　印刷します";
    QTest::newRow("step 4 button") << "Step4ButtonLabel" << "[ 印刷 ]";
    QTest::newRow("step 4 text") << "Step4TextLabel" << "事業の情報を元にして、一括有期事業開始届・報告書・総括表を印刷します。";
    QTest::newRow("support link") << "SupportLinkLabel" << "詳細な手順・解説はシステムサポートページをご覧ください";
    QTest::newRow("version heading") << "VersionHeadingLabel" << "バージョン情報";
    QTest::newRow("program name") << "ProductNameLabel" << "Tesorin";
    QTest::newRow("update heading") << "UpdateHeadingLabel" << "システムの更新（アップデート）";
    QTest::newRow("update text") << "UpdateTextLabel" << "リリース状況をチェックし、システムを最新版へと更新します。";
    QTest::newRow("update button") << "UpdateCheckButton" << "更新チェック";
}

// The widget is looked up among the help window's descendants by object name. A missing one fails
// with that name as the message before any text is compared.
void HelpFormTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    testsupport::ProgramFolder program;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    QVERIFY(HelpForm);
    QWidget *w = HelpForm->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(plainText(w), text);
}

// Checks the two tabs by position, object name and caption, that the first page is a scroll area,
// and that each step icon holds a picture.
void HelpFormTest::pages()
{
    testsupport::ProgramFolder program;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    QCOMPARE(HelpForm->windowTitle(), QStringLiteral("ヘルプ"));
    QTabWidget *tabs = HelpForm->PageControl();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("ProcedureSheet"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("操作手順"));
    QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("VersionSheet"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("バージョン"));
    QVERIFY(qobject_cast<QScrollArea *>(tabs->widget(0)));
    // Each step shows the icon of its button, as the main window does.
    for (const char *name : {"Step1ButtonIcon", "Step2ButtonIcon", "Step3ButtonIcon", "Step3ButtonIcon2", "Step4ButtonIcon"}) {
        auto *icon = HelpForm->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(icon && !icon->pixmap().isNull(), name);
    }
    // The main window's user button must have an icon, and so must the program image on the
    // version page.
    QVERIFY(!objects.mainForm().findChild<QPushButton *>(QStringLiteral("UserButton"))->icon().isNull());
    QVERIFY(!HelpForm->findChild<QLabel *>(QStringLiteral("ProgramIconImage"))->pixmap().isNull());
    // On the version page Tab goes to the update button.
    auto *update = HelpForm->findChild<QPushButton *>(QStringLiteral("UpdateCheckButton"));
    // Masking with Qt::TabFocus accepts StrongFocus and WheelFocus as well as TabFocus.
    QCOMPARE(update->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

// Each bracketed help label must equal "[ caption ]", with the caption read live from the main
// window: a group box's title or a button's text. If UserButton reads ユーザ情報の管理, Step1ButtonLabel
// must read [ ユーザ情報の管理 ], so a renamed control fails here.
void HelpFormTest::stepsNameTheMainWindowsCaptions()
{
    testsupport::ProgramFolder program;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    const QList<std::pair<const char *, const char *>> steps = {{"Step1ButtonLabel", "UserButton"},
                                                                 {"Step2ButtonLabel", "CompanyButton"},
                                                                 {"Step3ButtonLabel", "MikanKoujiButton"},
                                                                 {"Step3ButtonLabel2", "KanryouKoujiButton"},
                                                                 {"Step4ButtonLabel", "PrintGroupBox"}};
    for (const auto &[label, control] : steps) {
        QWidget *w = objects.mainForm().findChild<QWidget *>(QLatin1String(control));
        QVERIFY2(w, control);
        const QString caption = qobject_cast<QGroupBox *>(w) ? qobject_cast<QGroupBox *>(w)->title()
                                                              : qobject_cast<QAbstractButton *>(w)->text();
        QCOMPARE(plainText(HelpForm->findChild<QWidget *>(QLatin1String(label))), QStringLiteral("[ %1 ]").arg(caption));
    }
}

// "Escape" and "Ctrl+W" are keys sent to the focused widget. Any other value means pressing Space
// on the close button.
void HelpFormTest::closedByKeyboardOrButton_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Ctrl+W") << "Ctrl+W";
    QTest::newRow("閉じる by Space") << "CloseButton";
}

void HelpFormTest::closedByKeyboardOrButton()
{
    QFETCH(QString, how);
    testsupport::ProgramFolder program;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    HelpForm->show();
    HelpForm->activateWindow();
    // Key clicks go to the focus widget, so the window must be active before any key is sent.
    QVERIFY(QTest::qWaitForWindowActive(HelpForm));
    auto *close = HelpForm->findChild<QPushButton *>(QStringLiteral("CloseButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("閉じる"));
    // from either page
    HelpForm->PageControl()->setCurrentIndex(1);
    HelpForm->findChild<QPushButton *>(QStringLiteral("UpdateCheckButton"))->setFocus(Qt::TabFocusReason);
    if (how == QLatin1String("Escape")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (how == QLatin1String("Ctrl+W")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    } else {
        // Space presses only the focused button, so focus moves to the close button first.
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Space);
    }
    // Only hiding is checked; the window is not required to be destroyed.
    QVERIFY(!HelpForm->isVisible());
}

// A page left selected must not survive hiding: each show starts again at tab 0.
void HelpFormTest::firstPageAtEveryShowing()
{
    testsupport::ProgramFolder program;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    HelpForm->show();
    QCOMPARE(HelpForm->PageControl()->currentIndex(), 0);
    HelpForm->PageControl()->setCurrentIndex(1);
    HelpForm->hide();
    HelpForm->show();
    QCOMPARE(HelpForm->PageControl()->currentIndex(), 0);
    HelpForm->hide();
}

// The label must read "Version " followed by the TESORIN_TEST_PROJECT_VERSION the test build was
// given.
void HelpFormTest::versionIsTheBuildsVersion()
{
    testsupport::ProgramFolder program;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    auto *version = HelpForm->findChild<QLabel *>(QStringLiteral("VersionLabel"));
    HelpForm->show();
    HelpForm->PageControl()->setCurrentIndex(1);
    QCOMPARE(version->text(), QStringLiteral("Version ") + QStringLiteral(TESORIN_TEST_PROJECT_VERSION));
    HelpForm->hide();
}

// Checks that the help button opens the help window without a modal state, leaving every work
// button enabled.
void HelpFormTest::helpButtonDoesNotBlock()
{
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    ModalDriver driver;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    QSignalSpy done(&objects.mainForm(), &TMainForm::UpdateCheckDone);
    objects.mainForm().show();
    // Waits for the main window's startup update check to report done, so the help button is not
    // clicked while it runs.
    QVERIFY(done.wait());
    objects.mainForm().findChild<QPushButton *>(QStringLiteral("Help_Button"))->click();
    QVERIFY(HelpForm->isVisible());
    QVERIFY(!HelpForm->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The main window goes on working beside it.
    for (QPushButton *b : objects.mainForm().WorkButtons())
        QVERIFY(b->isEnabled());
    objects.mainForm().findChild<QPushButton *>(QStringLiteral("Help_Button"))->click();
    // After a second click the main window must still have just one THelpForm child, so the same
    // window is shown again rather than a new one made.
    QCOMPARE(objects.mainForm().findChildren<THelpForm *>().size(), 1);
    // The driver saw no modal dialog at any point.
    QCOMPARE(driver.seen(), QStringList());
}

// Without a setting, manual/index.html beside the program is opened, or a warning appears if it is
// missing. An https address is opened as given. A bare file name is resolved beside the program. A
// javascript: address is refused with a warning that names the setting.
void HelpFormTest::supportLink_data()
{
    QTest::addColumn<QString>("setting"); // [Help] SupportURL; empty: not set
    QTest::addColumn<bool>("manualPresent");
    QTest::addColumn<QString>("opened");  // "manual", "other.html", an address, or empty for none
    QTest::addColumn<QString>("warning");
    QTest::newRow("manual beside the program") << QString() << true << "manual" << QString();
    QTest::newRow("manual missing") << QString() << false << QString() << "マニュアルのファイルが見つかりません";
    QTest::newRow("support page set") << "https://support.example.jp/tesorin/" << false << "https://support.example.jp/tesorin/"
                                      << QString();
    QTest::newRow("file beside the program set") << "other.html" << false << "other.html" << QString();
    QTest::newRow("no web address") << "javascript:alert(1)" << false << QString() << "[Help] SupportURL";
}

// Every file is written before ApplicationObjects is built, because the configuration is loaded
// from the program folder at that point. other.html always exists, so only the setting decides
// whether it is opened.
void HelpFormTest::supportLink()
{
    QFETCH(QString, setting);
    QFETCH(bool, manualPresent);
    QFETCH(QString, opened);
    QFETCH(QString, warning);
    testsupport::ProgramFolder program;
    if (manualPresent) {
        QDir().mkpath(program.file(QStringLiteral("manual")));
        QFile manual(program.file(QStringLiteral("manual/index.html")));
        QVERIFY(manual.open(QIODevice::WriteOnly));
    }
    QFile other(program.file(QStringLiteral("other.html")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // An empty setting writes no ini file at all, which leaves SupportURL unset rather than set to
    // empty.
    if (!setting.isEmpty()) {
        IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
        ini.setValue(QStringLiteral("Help"), QStringLiteral("SupportURL"), setting);
        QVERIFY(ini.save());
    }
    // The catcher and the message script exist before the objects, so nothing the link triggers
    // gets past them.
    UrlCatcher catcher;
    MessageScript boxes;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    auto *link = HelpForm->findChild<QLabel *>(QStringLiteral("SupportLinkLabel"));
    // Emitting linkActivated runs the label's link handling with the target "support" and no mouse
    // click.
    emit link->linkActivated(QStringLiteral("support"));

    QUrl expected;
    if (opened == QLatin1String("manual"))
        expected = QUrl::fromLocalFile(program.file(QStringLiteral("manual/index.html")));
    else if (opened == QLatin1String("other.html"))
        expected = QUrl::fromLocalFile(program.file(QStringLiteral("other.html")));
    else if (!opened.isEmpty())
        expected = QUrl(opened);
    // Exactly one URL in the opening cases, and none in the warning cases.
    QCOMPARE(catcher.urls, expected.isEmpty() ? QList<QUrl>{} : QList<QUrl>{expected});
    QCOMPARE(boxes.boxes().size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        QCOMPARE(boxes.boxes().first().kind, messages::Kind::Warning);
        // The warning only has to contain the expected text. Its wording around that text may
        // change.
        QVERIFY2(boxes.texts().first().contains(warning), qPrintable(boxes.texts().first()));
    }
}

// The update button must raise a dialog named TesorinUpdateWizard. The driver rejects it, and the
// help window stays visible afterwards.
void HelpFormTest::updateCheckButtonRunsWizard()
{
    testsupport::ProgramFolder program;
    ModalDriver driver; // rejects the wizard
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    HelpForm->show();
    HelpForm->PageControl()->setCurrentIndex(1);
    HelpForm->findChild<QPushButton *>(QStringLiteral("UpdateCheckButton"))->click();
    QCOMPARE(driver.seen(), QStringList{QStringLiteral("TesorinUpdateWizard")});
    QVERIFY(HelpForm->isVisible());
    HelpForm->hide();
}

#include "helpform_test.moc"
