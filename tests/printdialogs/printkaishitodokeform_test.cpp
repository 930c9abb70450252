/*
 * Tests the start notice print dialog TPrintKaishiTodokeForm against a KaishiDb database, with the
 * day frozen at 2018-06-15 and message boxes recorded by a MessageRecorder. Each test builds a
 * Fixture. Its members are constructed in declaration order, so today, the scratch folder and the
 * database exist before the form is created on the data module. Controls are found by object name
 * through Fixture::w. Most checks drive show(), reject(), Request() and PrepareReport(), which
 * return what would be printed. Options come from the TESORINOPT environment variable, which the
 * tests that need it set and unset themselves.
 */
#include "formtesthelp.h"
#include "kaishifixture.h"

#include "calendar/clock.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateeditpickerform.h"
#include "config/inifile.h"
#include "data/tesorinconfig.h"
#include "reports/addresseehistory.h"
#include "print/printpreviewwindow.h"
#include "printdialogs/printkaishitodokeform.h"
#include "works/abolitionnotice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using companytest::MessageRecorder;
using kaishitest::KaishiDb;

namespace {

// The date the dialog takes as today: 2018-06-15.
const QDate kToday(2018, 6, 15);

// Freezes the calendar's today for the lifetime of a Fixture. On destruction it passes an empty
// QDate back, so later tests do not keep the frozen date.
struct TodayScope
{
    TodayScope() { calendar::setTodayForTesting(kToday); }
    ~TodayScope() { calendar::setTodayForTesting(QDate()); }
};

// Member order matters: form is built last on db.dm() and destroyed first, before the database and
// the recorder it uses go away.
struct Fixture
{
    // Finds a descendant of the form by object name and type. If none is found, qFatal aborts the
    // whole run, so a renamed control fails at once instead of handing back a null pointer.
    template<typename W = QWidget>
    W *w(const char *name)
    {
        auto *widget = form.findChild<W *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Shows the window and lets the queued notice come.
    void show()
    {
        form.show();
        // One processEvents pass delivers only what is already queued. Tests that wait for the
        // notice use QTRY_COMPARE, which keeps processing events.
        QCoreApplication::processEvents();
    }
    // Counts only the recorded boxes whose caption equals the abolition notice caption. Each
    // comparison adds 1 or 0, and errors and other messages are not counted.
    int notices() const
    {
        int n = 0;
        for (const messages::Box &b : messages.seen)
            n += b.caption == AbolitionNotice::Caption();
        return n;
    }
    void chooseFirstCompany()
    {
        // Setting the index emits the combo box's change signal. That fills RouhoComboBox and
        // selects its first row, as previewNeedsCompanyNumberAndYear checks.
        w<QComboBox>("CompanyComboBox")->setCurrentIndex(0);
    }
    // Reads tesorin.ini from the current folder, which is the scratch folder cwd switched to.
    QStringList history() const { return AddresseeHistory::Load(QDir::current().filePath(QStringLiteral("tesorin.ini"))); }

    TodayScope today;
    companytest::ScratchCurrentFolder cwd;
    KaishiDb db;
    MessageRecorder messages;
    TPrintKaishiTodokeForm form{db.dm()};
};

} // namespace

class PrintKaishiTodokeFormTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultsOnEveryShowing();
    void noticeEachTimeTheWindowIsShown();
    void eraLabelFollowsYearAndMonth_data();
    void eraLabelFollowsYearAndMonth();
    void previewNeedsCompanyNumberAndYear();
    void consultantFieldsFromTheUserRow();
    void creationDateFollowsSubmissionDate();
    void motoukeAndSortBoxesKeepTheirState();
    void sortBoxOnlyWithOptionDaisan();
    void addresseeHistoryNewestFirstInTheCurrentFolder();
    void yearThatIsNoNumberPrintsNothing_data();
    void yearThatIsNoNumberPrintsNothing();
    void monthWithoutWorksTellsSoWithoutMotouke();
    void companyWithoutItsNumbersClosesTheWindow();
    void closingRollsBackAndForgetsCompanies();
    void enterMovesToTheNextField();
    void previewShowsTheSheetsOfTheMonth();
    void numberTooLongForItsCellsPrintsNothing();
};

// Checks the state each showing sets up: year and month from today, both dates set to today, no
// company chosen and the focus on the company box. It then changes those fields, rejects and shows
// again to prove that show puts them back.
void PrintKaishiTodokeFormTest::defaultsOnEveryShowing()
{
    Fixture f;
    QCOMPARE(f.form.windowTitle(), QStringLiteral("印刷情報の設定（開始届）"));
    f.show();
    QCOMPARE(f.w<QComboBox>("CompanyComboBox")->count(), 1);
    QCOMPARE(f.w<QComboBox>("CompanyComboBox")->itemText(0), QStringLiteral("7　株式会社髙橋工務店"));
    // The list holds one company but none is chosen, so RouhoComboBox has nothing to list yet.
    QCOMPARE(f.w<QComboBox>("CompanyComboBox")->currentIndex(), -1);
    QCOMPARE(f.w<QComboBox>("RouhoComboBox")->count(), 0);
    QCOMPARE(f.w<QLineEdit>("YearsEdit")->text(), QStringLiteral("2018"));
    QCOMPARE(f.w<QSpinBox>("MonthEdit")->value(), 6);
    QCOMPARE(f.w<QSpinBox>("MonthEdit")->minimum(), 1);
    QCOMPARE(f.w<QSpinBox>("MonthEdit")->maximum(), 12);
    // 2018 is Heisei 30, so June 2018 gives the label (平成30年6月).
    QCOMPARE(f.w<QLabel>("LabelWareki")->text(), QStringLiteral("(平成30年6月)"));
    QCOMPARE(f.w<TNoxDateEdit>("TeishutsuDateEdit")->text(), QStringLiteral("2018/06/15"));
    QCOMPARE(f.w<TNoxDateEdit>("SakuseiDateEdit")->text(), QStringLiteral("2018/06/15"));
    QCOMPARE(f.w<QComboBox>("ChiikiComboBox")->currentText(), QString());
    QVERIFY(!f.w<QCheckBox>("HukushaCheckBox")->isChecked());
    QVERIFY(f.w<QCheckBox>("MotoukeCheckBox")->isChecked());
    QCOMPARE(f.form.focusWidget(), f.w<QComboBox>("CompanyComboBox"));

    // Changes of one opening are gone at the next.
    f.w<QLineEdit>("YearsEdit")->setText(QStringLiteral("2017"));
    f.w<QSpinBox>("MonthEdit")->setValue(2);
    f.w<QCheckBox>("HukushaCheckBox")->setChecked(true);
    f.w<TNoxDateEdit>("TeishutsuDateEdit")->Clear();
    f.chooseFirstCompany();
    // reject closes the dialog. The next show must undo every change made above, including the
    // chosen company.
    f.form.reject();
    f.show();
    QCOMPARE(f.w<QLineEdit>("YearsEdit")->text(), QStringLiteral("2018"));
    QCOMPARE(f.w<QSpinBox>("MonthEdit")->value(), 6);
    QVERIFY(!f.w<QCheckBox>("HukushaCheckBox")->isChecked());
    QCOMPARE(f.w<TNoxDateEdit>("TeishutsuDateEdit")->text(), QStringLiteral("2018/06/15"));
    QCOMPARE(f.w<QComboBox>("CompanyComboBox")->currentIndex(), -1);
}

void PrintKaishiTodokeFormTest::noticeEachTimeTheWindowIsShown()
{
    Fixture f;
    f.show();
    // The notice comes after the window appears, not during show. QTRY_COMPARE therefore keeps
    // processing events until the count reaches 1 or its timeout passes.
    QTRY_COMPARE(f.notices(), 1); // once the window is on the screen
    const messages::Box &box = f.messages.seen.last();
    QCOMPARE(box.kind, messages::Kind::Information);
    QCOMPARE(box.caption, QStringLiteral("お知らせ"));
    QCOMPARE(box.text, QStringLiteral("一括有期事業開始届の廃止について"));
    QCOMPARE(box.detail, QStringLiteral("平成31年4月1日以降に開始する一括有期事業については、"
                                        "「一括有期事業開始届」を提出する必要がなくなりました。"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Close));
    f.form.reject();
    f.show();
    // The second showing brings a second notice, so the notice is not limited to the first
    // opening.
    QTRY_COMPARE(f.notices(), 2);
}

// The rows cover the era change: April 2019 is still Heisei 31 and May 2019 is Reiwa 1. An empty,
// non-numeric or zero year leaves the label blank.
void PrintKaishiTodokeFormTest::eraLabelFollowsYearAndMonth_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("label");
    QTest::newRow("heisei") << "2018" << 1 << "(平成30年1月)";
    QTest::newRow("last heisei month") << "2019" << 4 << "(平成31年4月)";
    QTest::newRow("first reiwa month") << "2019" << 5 << "(令和1年5月)";
    QTest::newRow("empty year") << "" << 5 << "";
    QTest::newRow("not a number") << "20a9" << 5 << "";
    QTest::newRow("year zero") << "0" << 5 << "";
}

void PrintKaishiTodokeFormTest::eraLabelFollowsYearAndMonth()
{
    QFETCH(QString, year);
    QFETCH(int, month);
    QFETCH(QString, label);
    Fixture f;
    f.show();
    // The year and the month are first set to other values. Setting the row's values then always
    // changes them and emits the signals that update the label; setting a spin box to its current
    // value emits nothing.
    f.w<QLineEdit>("YearsEdit")->setText(QStringLiteral("2000"));
    f.w<QSpinBox>("MonthEdit")->setValue(month == 1 ? 2 : 1);
    f.w<QSpinBox>("MonthEdit")->setValue(month);
    f.w<QLineEdit>("YearsEdit")->setText(year);
    QCOMPARE(f.w<QLabel>("LabelWareki")->text(), label);
}

// The preview needs a company, a number and a non-empty year. The year's content is not checked
// here, so "x" enables the action, and PrepareReport refuses the bad year later.
void PrintKaishiTodokeFormTest::previewNeedsCompanyNumberAndYear()
{
    Fixture f;
    f.show();
    auto *preview = f.w<QPushButton>("PreviewButton");
    auto *action = f.w<QAction>("PreviewAction");
    QCOMPARE(preview->text(), QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    QVERIFY(!action->isEnabled());
    QVERIFY(!preview->isEnabled());
    f.chooseFirstCompany();
    QCOMPARE(f.w<QComboBox>("RouhoComboBox")->count(), 4);
    QCOMPARE(f.w<QComboBox>("RouhoComboBox")->currentIndex(), 0);
    // The number is shown as the base number, a hyphen and the branch.
    QCOMPARE(f.w<QComboBox>("RouhoComboBox")->currentText(), QStringLiteral("13101512345-006"));
    QVERIFY(action->isEnabled());
    QVERIFY(preview->isEnabled());
    f.w<QLineEdit>("YearsEdit")->clear();
    QVERIFY(!action->isEnabled());
    f.w<QLineEdit>("YearsEdit")->setText(QStringLiteral("x"));
    QVERIFY(action->isEnabled());

    // PreviewEnabled is a static rule tested apart from the form. With a valid year, either false
    // flag alone disables the preview.
    QVERIFY(!TPrintKaishiTodokeForm::PreviewEnabled(true, false, QStringLiteral("2018")));
    QVERIFY(!TPrintKaishiTodokeForm::PreviewEnabled(false, true, QStringLiteral("2018")));
}

void PrintKaishiTodokeFormTest::consultantFieldsFromTheUserRow()
{
    Fixture f;
    f.show();
    // Before setUser the name field and the memo text are empty, while the two fixed designations
    // are still offered as suggestions.
    QCOMPARE(f.w<QLineEdit>("UserEdit")->text(), QString());
    QCOMPARE(f.w<QComboBox>("UserMemoComboBox")->currentText(), QString());
    QStringList suggestions;
    for (int i = 0; i < f.w<QComboBox>("UserMemoComboBox")->count(); ++i)
        suggestions << f.w<QComboBox>("UserMemoComboBox")->itemText(i);
    QCOMPARE(suggestions, (QStringList{QStringLiteral("提出代行者"), QStringLiteral("事務代理者")}));
    f.form.reject();

    f.db.setUser(QStringLiteral("佐藤　一郎"), QStringLiteral("03-1111-2222"), QStringLiteral("事務代理者"));
    // The user row set after the first showing appears at the next show, so show reads it again
    // each time.
    f.show();
    QCOMPARE(f.w<QLineEdit>("UserEdit")->text(), QStringLiteral("佐藤　一郎"));
    QCOMPARE(f.w<QLineEdit>("UserTelEdit")->text(), QStringLiteral("03-1111-2222"));
    QCOMPARE(f.w<QComboBox>("UserMemoComboBox")->currentText(), QStringLiteral("事務代理者"));
    f.chooseFirstCompany();
    f.w<QLineEdit>("UserEdit")->setText(QStringLiteral("鈴木"));
    // Request reads the controls as they are now. The edited name wins over the stored one, while
    // the telephone and the designation keep the stored values.
    const std::optional<KaishiTodokeRequest> r = f.form.Request();
    QVERIFY(r);
    QCOMPARE(r->User, QStringLiteral("鈴木"));
    QCOMPARE(r->UserTel, QStringLiteral("03-1111-2222"));
    // The memo joins the creation date and the designation with a full-width space: 2018/06/15,
    // then 事務代理者.
    QCOMPARE(r->UserMemo, QStringLiteral("2018/06/15　事務代理者"));
    QCOMPARE(r->ROU_ID, f.db.rouId(1));
    QCOMPARE(r->Year, 2018);
    QCOMPARE(r->Month, 6);
    QCOMPARE(r->PrintDate, kaishitest::dateValue(kToday));
    QVERIFY(r->MotoukePrint);
    QVERIFY(!r->CopyName);
}

// The submission date accepts era input. H30.7.2 is Heisei 30, which is 2018, July 2. The text is
// normalized and copied to the creation date when the field loses focus, so the test moves the
// focus instead of only setting the text.
void PrintKaishiTodokeFormTest::creationDateFollowsSubmissionDate()
{
    Fixture f;
    f.show();
    f.form.activateWindow();
    auto *teishutsu = f.w<TNoxDateEdit>("TeishutsuDateEdit");
    teishutsu->setFocus();
    teishutsu->setText(QStringLiteral("H30.7.2"));
    f.w<QLineEdit>("UserEdit")->setFocus();
    QCOMPARE(teishutsu->text(), QStringLiteral("2018/07/02"));
    QCOMPARE(f.w<TNoxDateEdit>("SakuseiDateEdit")->text(), QStringLiteral("2018/07/02"));

    // Cleared, and the creation date with it: the consultant's column shows the designation alone.
    teishutsu->setFocus();
    teishutsu->clear();
    f.w<QLineEdit>("UserEdit")->setFocus();
    QCOMPARE(f.w<TNoxDateEdit>("SakuseiDateEdit")->text(), QString());
    f.chooseFirstCompany();
    f.w<QComboBox>("UserMemoComboBox")->setCurrentIndex(0);
    const std::optional<KaishiTodokeData> data = f.form.PrepareReport();
    QVERIFY(data);
    // Without a creation date, IsPrintDate is false and the memo carries no date prefix.
    QVERIFY(!data->IsPrintDate);
    QCOMPARE(data->print_user_memo, QStringLiteral("提出代行者"));
}

// DAISAN in TESORINOPT turns on the sort box. The options are read into the data module before
// show. Both boxes keep the user's state across reject and show, unlike the fields that
// defaultsOnEveryShowing sees reset.
void PrintKaishiTodokeFormTest::motoukeAndSortBoxesKeepTheirState()
{
    qputenv("TESORINOPT", "DAISAN");
    Fixture f;
    f.db.dm().SetOptions(TesorinConfig::EnvironmentOptions());
    f.show();
    QVERIFY(f.w<QCheckBox>("JigyouSortCheckBox")->isChecked());
    f.w<QCheckBox>("MotoukeCheckBox")->setChecked(false);
    f.w<QCheckBox>("JigyouSortCheckBox")->setChecked(false);
    f.form.reject();
    f.show();
    QVERIFY(!f.w<QCheckBox>("MotoukeCheckBox")->isChecked());
    QVERIFY(!f.w<QCheckBox>("JigyouSortCheckBox")->isChecked());
    f.w<QCheckBox>("JigyouSortCheckBox")->setChecked(true);
    f.chooseFirstCompany();
    const std::optional<KaishiTodokeRequest> r = f.form.Request();
    QVERIFY(r && r->JigyouSort && !r->MotoukePrint);
    // Unset here so that later tests in this process start without the option.
    qunsetenv("TESORINOPT");
}

// Without the option the sort box is hidden and unchecked, and Request reports no sort. The second
// setting shows that the option is also found in a comma-separated list and in lower case. The
// same form reacts after its options are read again, so show checks the options each time.
void PrintKaishiTodokeFormTest::sortBoxOnlyWithOptionDaisan()
{
    qunsetenv("TESORINOPT");
    Fixture f;
    f.db.dm().SetOptions(TesorinConfig::EnvironmentOptions());
    f.show();
    auto *sort = f.w<QCheckBox>("JigyouSortCheckBox");
    QCOMPARE(sort->text(), QStringLiteral("事業番号ｿｰﾄ(ｸﾞﾙｰﾌﾟ改行)"));
    QVERIFY(!sort->isVisible());
    QVERIFY(!sort->isChecked());
    f.chooseFirstCompany();
    const std::optional<KaishiTodokeRequest> r = f.form.Request();
    QVERIFY(r && !r->JigyouSort);
    f.form.reject();

    qputenv("TESORINOPT", "KAISHI_IO,daisan");
    f.db.dm().SetOptions(TesorinConfig::EnvironmentOptions());
    f.show();
    QVERIFY(sort->isVisible());
    qunsetenv("TESORINOPT");
}

void PrintKaishiTodokeFormTest::addresseeHistoryNewestFirstInTheCurrentFolder()
{
    Fixture f;
    {
        QFile file(QDir::current().filePath(QStringLiteral("tesorin.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file closes at the end of this block, before the form reads or writes it. Its
        // [Config] section is checked later to prove that saving the history keeps other sections.
        file.write("[Config]\r\nDatabaseName=other.fdb\r\n");
    }
    f.show();
    f.chooseFirstCompany();
    auto *chiiki = f.w<QComboBox>("ChiikiComboBox");
    const QStringList offices = {QStringLiteral("渋谷"), QStringLiteral("新宿"), QStringLiteral("品川"),
                                 QStringLiteral("池袋"), QStringLiteral("三田"), QStringLiteral("中央")};
    // Each successful PrepareReport puts the office text at the front of the history, which holds
    // at most five entries.
    for (int i = 0; i < 5; ++i) {
        chiiki->setEditText(offices.at(i));
        QVERIFY(f.form.PrepareReport());
    }
    // The fifth entry keeps all five, newest first.
    QCOMPARE(f.history(), (QStringList{offices[4], offices[3], offices[2], offices[1], offices[0]}));
    // The combo box list is refilled from the history with the newest entry selected.
    QCOMPARE(chiiki->count(), 5);
    QCOMPARE(chiiki->currentIndex(), 0);
    // The sixth pushes the oldest out; a known one moves to the top.
    chiiki->setEditText(offices.at(5));
    QVERIFY(f.form.PrepareReport());
    // The sixth entry drops the oldest: 5,4,3,2,1 with 0 gone. Entering entry 2 again moves it to
    // the front instead of adding a copy, giving 2,5,4,3,1.
    QCOMPARE(f.history(), (QStringList{offices[5], offices[4], offices[3], offices[2], offices[1]}));
    chiiki->setEditText(offices.at(2));
    const std::optional<KaishiTodokeData> data = f.form.PrepareReport();
    QVERIFY(data);
    QCOMPARE(data->print_chiiki, offices.at(2));
    QCOMPARE(f.history(), (QStringList{offices[2], offices[5], offices[4], offices[3], offices[1]}));

    IniFile ini(QDir::current().filePath(QStringLiteral("tesorin.ini")));
    ini.load();
    QCOMPARE(ini.value(QStringLiteral("Config"), QStringLiteral("DatabaseName")), QStringLiteral("other.fdb"));

    // The next showing starts with the newest entry.
    f.form.reject();
    f.show();
    QCOMPARE(chiiki->currentText(), offices.at(2));
    QCOMPARE(chiiki->count(), 5);
}

// The preview rule accepts every row, because the year is not empty. A blank " " still counts as
// text. PrepareReport refuses each row because it wants a year from 1 to 9999 in half-width
// digits.
void PrintKaishiTodokeFormTest::yearThatIsNoNumberPrintsNothing_data()
{
    QTest::addColumn<QString>("year");
    QTest::newRow("letter among the digits") << "20l8";
    QTest::newRow("blank") << " ";
    QTest::newRow("year zero") << "0";
    QTest::newRow("negative") << "-1";
}

void PrintKaishiTodokeFormTest::yearThatIsNoNumberPrintsNothing()
{
    QFETCH(QString, year);
    Fixture f;
    f.show();
    f.chooseFirstCompany();
    f.w<QComboBox>("ChiikiComboBox")->setEditText(QStringLiteral("渋谷"));
    f.w<QLineEdit>("YearsEdit")->setText(year);
    // The action is enabled, so the refusal below comes from PrepareReport and not from the button
    // state.
    QVERIFY(f.w<QAction>("PreviewAction")->isEnabled());
    const int before = f.messages.seen.size();
    QVERIFY(!f.form.PrepareReport());
    QCOMPARE(f.messages.seen.size(), before + 1);
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    QCOMPARE(f.messages.lastText(), QStringLiteral("事業の開始年月の年「%1」は西暦の年ではありません。"
                                                   "1～9999の年を半角数字で入力してください。").arg(year));
    // A refused report leaves the history untouched, so the entered office is not saved.
    QVERIFY(f.history().isEmpty());
}

// A work begun on 2018-06-03 belongs to June. In July the company has no works, so with the box
// ticked PrepareReport gives one placeholder marked isMotoukeNashi. With the box unticked it gives
// an empty list and an information message, but still returns a value.
void PrintKaishiTodokeFormTest::monthWithoutWorksTellsSoWithoutMotouke()
{
    Fixture f;
    f.db.addWork(kaishitest::begunOn(QDate(2018, 6, 3)));
    f.show();
    f.chooseFirstCompany();
    std::optional<KaishiTodokeData> data = f.form.PrepareReport();
    QVERIFY(data);
    QCOMPARE(int(data->Works.size()), 1);
    QVERIFY(!data->Works[0].isMotoukeNashi());

    f.w<QSpinBox>("MonthEdit")->setValue(7);
    data = f.form.PrepareReport();
    QVERIFY(data);
    QVERIFY(data->Works[0].isMotoukeNashi());

    f.w<QCheckBox>("MotoukeCheckBox")->setChecked(false);
    const int before = f.messages.seen.size();
    data = f.form.PrepareReport();
    QVERIFY(data);
    QVERIFY(data->Works.empty());
    QCOMPARE(f.messages.seen.size(), before + 1);
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Information);
    QCOMPARE(f.messages.lastText(), QStringLiteral("検索条件に一致するレコードは見つかりませんでした。"));
}

void PrintKaishiTodokeFormTest::companyWithoutItsNumbersClosesTheWindow()
{
    Fixture f;
    // Removing the ROU_ORDER 3 row makes loading fail.
    f.db.exec(QStringLiteral("delete from M_ROUHO where ROU_ORDER = 3"));
    f.show();
    // After this event pass the window is closed, with one error box and no abolition notice
    // recorded.
    QCoreApplication::processEvents();
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QCOMPARE(f.messages.lastText(), QStringLiteral("読込エラー"));
    QCOMPARE(f.notices(), 0);
}

// PrepareReport leaves the data module's transaction active. The close button must end it and
// empty both combo boxes, so the next show loads the companies again.
void PrintKaishiTodokeFormTest::closingRollsBackAndForgetsCompanies()
{
    Fixture f;
    f.show();
    f.chooseFirstCompany();
    QVERIFY(f.form.PrepareReport());
    QVERIFY(f.db.dm().IBTransaction().isActive());
    f.w<QPushButton>("CloseButton")->click();
    QVERIFY(!f.form.isVisible());
    QVERIFY(!f.db.dm().IBTransaction().isActive());
    QCOMPARE(f.w<QComboBox>("CompanyComboBox")->count(), 0);
    QCOMPARE(f.w<QComboBox>("RouhoComboBox")->count(), 0);
}

void PrintKaishiTodokeFormTest::enterMovesToTheNextField()
{
    Fixture f;
    f.db.setUser(QStringLiteral("佐藤　一郎"), QStringLiteral("03-1111-2222"), QStringLiteral("事務代理者"));
    f.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.chooseFirstCompany();
    // The control that has the focus, by the name of the box it belongs to (an editable combo
    // box hands the focus to its line).
    auto focused = [] {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                return w->objectName();
        return QString();
    };
    f.w<QComboBox>("CompanyComboBox")->setFocus();
    QStringList visited{focused()};
    for (int i = 0; i < 12; ++i) {
        // The key goes to whichever widget has the focus now, because each Return moves the focus
        // on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << focused();
    }
    // Twelve presses visit thirteen controls. The last Return only moves the focus to the preview
    // button; no press here activates it, which is why the window is still visible at the end.
    QCOMPARE(visited, (QStringList{QStringLiteral("CompanyComboBox"), QStringLiteral("RouhoComboBox"), QStringLiteral("YearsEdit"),
                                   QStringLiteral("MonthEdit"), QStringLiteral("TeishutsuDateEdit"), QStringLiteral("ChiikiComboBox"),
                                   QStringLiteral("SakuseiDateEdit"), QStringLiteral("UserMemoComboBox"), QStringLiteral("UserEdit"),
                                   QStringLiteral("UserTelEdit"), QStringLiteral("MotoukeCheckBox"), QStringLiteral("HukushaCheckBox"),
                                   QStringLiteral("PreviewButton")}));
    // Enter passes boxes by without changing what they hold.
    QCOMPARE(f.w<QComboBox>("RouhoComboBox")->currentIndex(), 0);
    QCOMPARE(f.w<QComboBox>("UserMemoComboBox")->currentText(), QStringLiteral("事務代理者"));
    QVERIFY(f.w<QCheckBox>("MotoukeCheckBox")->isChecked());
    QVERIFY(!f.w<QCheckBox>("HukushaCheckBox")->isChecked());
    QVERIFY(f.form.isVisible());
}

// Seven works begun on June 1 to 7, each with its own number, fill two sheets. click() blocks
// while the modal preview runs, so a 20 ms timer fires inside the preview's event loop. The timer
// records the title and the page label, then rejects the preview so click() returns.
void PrintKaishiTodokeFormTest::previewShowsTheSheetsOfTheMonth()
{
    Fixture f;
    for (int day = 1; day <= 7; ++day)
        f.db.addWork(kaishitest::begunOn(QDate(2018, 6, day), QStringLiteral("18-%1").arg(day)));
    f.show();
    f.chooseFirstCompany();
    f.w<QCheckBox>("HukushaCheckBox")->setChecked(true);
    f.w<QComboBox>("ChiikiComboBox")->setEditText(QStringLiteral("渋谷"));

    // Plays the user of the modal preview: notes what it shows and closes it.
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &f.form, [&] {
        if (auto *preview = qobject_cast<PrintPreviewWindow *>(QApplication::activeModalWidget())) {
            seen << preview->windowTitle() << preview->findChild<QLabel *>(QStringLiteral("PageCountLabel"))->text().trimmed();
            preview->reject();
        }
    });
    poll.start(20);
    f.w<QPushButton>("PreviewButton")->click();
    poll.stop();

    // Two sheets; the two copies are drawn when printing, the preview shows the sheets once.
    QCOMPARE(seen, (QStringList{QStringLiteral("印刷プレビュー - 一括有期事業開始届 2018年6月"), QStringLiteral("/ 2")}));
    // Opening the preview saves the entered office to the history.
    QCOMPARE(f.history(), QStringList{QStringLiteral("渋谷")});
    QVERIFY(f.form.isVisible());
}

// A 12-digit base number does not fit the 11 base cells. The preview is never opened, and the
// error names the number with its branch.
void PrintKaishiTodokeFormTest::numberTooLongForItsCellsPrintsNothing()
{
    Fixture f;
    f.db.exec(QStringLiteral("update M_ROUHO set ROU_KIKANNUM = '131015123456' where ROU_ID = 1"));
    f.show();
    f.chooseFirstCompany();
    int previews = 0;
    QTimer poll;
    // The same polling closes and counts any preview that opens, so one that should not appear
    // cannot block the test.
    connect(&poll, &QTimer::timeout, &f.form, [&] {
        if (auto *preview = qobject_cast<PrintPreviewWindow *>(QApplication::activeModalWidget())) {
            ++previews;
            preview->reject();
        }
    });
    poll.start(20);
    f.w<QPushButton>("PreviewButton")->click();
    poll.stop();
    QCOMPARE(previews, 0);
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    QVERIFY(f.messages.lastText().startsWith(QStringLiteral("労働保険番号「131015123456-006」は基幹番号11桁・枝番号3桁の欄に収まりません。")));
}

QTEST_MAIN(PrintKaishiTodokeFormTest)
#include "printkaishitodokeform_test.moc"
