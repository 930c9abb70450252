/*
 * Tests the fiscal year report dialog TPrintTesorinForm. It covers the defaults, the year rules,
 * the company and number lists, report building, clipboard copy, the preview, the debug grids and
 * writing one PDF per number into a folder. Each Fixture makes a scratch current folder and a
 * TestDb, fills it with the printformtest office unless the sample office is asked for, and shows
 * the form, so every test starts on a visible dialog. Today is fixed at 2025-06-02 for the whole
 * class. Modal windows are handled by ModalDriver or by timers that find
 * QApplication::activeModalWidget and close it, because clicking a button that opens one blocks
 * until it closes.
 */
#include "../company/formtesthelp.h"
#include "printformtestdata.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateeditpickerform.h"
#include "fb/cp932.h"
#include "print/pdfoutput.h"
#include "print/printdocument.h"
#include "print/reportprintinput.h"
#include "reports/reportclipboard.h"
#include "reports/reportmessages.h"
#include "printdialogs/tprinttesorinform.h"
#include "modaldriver.h"
#include "testdb.h"
#include "widgets/translations.h"
#include "widgets/uifonts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTreeView>
#include <QtTest>

using companytest::MessageRecorder;
using testsupport::ModalDriver;
using namespace printformtest;

namespace {

// 2025 is Reiwa 7, which the fiscal year label checks rely on.
const QDate Today(2025, 6, 2);

struct Fixture
{
    // The office of the tests, or the sample office delivered with the program.
    explicit Fixture(bool sample = false)
        : db(sample)
    {
        // The sample database brings its own rows, so the test office is added only otherwise.
        // fillOffice commits before form shows, so the form sees the rows.
        if (!sample)
            fillOffice(db.dm());
        form.show();
    }

    template<typename T = QWidget>
    T *child(const char *name)
    {
        auto *w = form.findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QComboBox *companies() { return child<QComboBox>("CompanyComboBox"); }
    QComboBox *numbers() { return child<QComboBox>("RouhoComboBox"); }
    QLineEdit *year() { return child<QLineEdit>("YearEdit"); }
    TNoxDateEdit *teishutsu() { return child<TNoxDateEdit>("TeishutsuDateEdit"); }
    TNoxDateEdit *sakusei() { return child<TNoxDateEdit>("SakuseiDateEdit"); }
    QCheckBox *check(const char *name) { return child<QCheckBox>(name); }
    // The company is set first, because choosing it refills RouhoComboBox; the number index is
    // then applied to the new list.
    void choose(int company, int number = 0)
    {
        companies()->setCurrentIndex(company);
        numbers()->setCurrentIndex(number);
    }

    companytest::ScratchCurrentFolder cwd;
    testsupport::TestDb db;
    MessageRecorder messages;
    TPrintTesorinForm form{db.dm()};
};

} // namespace

class TPrintTesorinFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts and today are set once for the class, and cleanupTestCase passes an empty date
        // back. Caption widths in lookOfTheDialogAndTheNotice are measured with these fonts.
        widgets::applyJapaneseFonts(*qApp);
        calendar::setTodayForTesting(Today);
    }
    void cleanupTestCase() { calendar::setTodayForTesting(QDate()); }

    void showsEveryControlWithItsDefaults();
    void showingAgainStartsOver();
    void companyChoiceListsItsNumbersWithTheFirstChosen();
    void previewNeedsAYearFrom2000To2099_data();
    void previewNeedsAYearFrom2000To2099();
    void yearsFrom2026AskFirst_data();
    void yearsFrom2026AskFirst();
    void noWorksGiveTheNoWorksRowOrAMessage_data();
    void noWorksGiveTheNoWorksRowOrAMessage();
    void industry31ReportShowsTheNotice();
    void leavingTheApplicationDateOverwritesTheCreationDate();
    void enterMovesToTheNextControl();
    void shortcutCopiesTheReportText();
    void shortcutCopiesFromThePreviewWindowToo();
    void closingRollsBackTheMainTransaction();
    void previewDocumentHoldsTheSheetsAndTheSummaryInEveryCopy_data();
    void previewDocumentHoldsTheSheetsAndTheSummaryInEveryCopy();
    void previewOpensThePreviewWindow();
    void debugGridsShowTheThreeTables();
    void pdfIkkatsuWritesEveryNumberAndSumsUp();
    void pdfIkkatsuStopsBetweenNumbersWhenCancelled();
    void pdfIkkatsuFolderDialogSpeaksJapanese();
    void lookOfTheDialogAndTheNotice();
    void lookOfThePreviewOfTheSampleCompany();
};

void TPrintTesorinFormTest::showsEveryControlWithItsDefaults()
{
    Fixture f;
    QCOMPARE(f.form.windowTitle(), QStringLiteral("印刷情報の設定"));
    QCOMPARE(f.year()->text(), QStringLiteral("2025"));
    QCOMPARE(f.year()->maxLength(), 4);
    // The year field has input methods off, so only direct key input reaches it. The user name
    // field keeps them on for Japanese, and the telephone field has them off.
    QVERIFY(!f.year()->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(f.child<QLabel>("LabelWarekiNendo")->text(), QStringLiteral("(令和7年度)"));
    const double today = calendar::toDateValue(Today);
    QCOMPARE(f.teishutsu()->Date(), today);
    QCOMPARE(f.sakusei()->Date(), today);

    auto *chiiki = f.child<QComboBox>("ChiikiComboBox");
    QVERIFY(chiiki->isEditable());
    // The office list holds 47 entries, with index 12 for the Tokyo office, and nothing is
    // preselected.
    QCOMPARE(chiiki->count(), 47);
    QCOMPARE(chiiki->itemText(0), QStringLiteral("北海道"));
    QCOMPARE(chiiki->itemText(12), QStringLiteral("東京"));
    QCOMPARE(chiiki->itemText(46), QStringLiteral("沖縄"));
    QCOMPARE(chiiki->maxVisibleItems(), 10);
    QCOMPARE(chiiki->currentIndex(), -1);
    QCOMPARE(chiiki->currentText(), QString());

    auto *group = f.child<QGroupBox>("UserGroupBox");
    QCOMPARE(group->title(), QStringLiteral("社会保険労務士記載欄"));
    auto *memo = f.child<QComboBox>("UserMemoComboBox");
    QVERIFY(group->isAncestorOf(memo) && group->isAncestorOf(f.sakusei()));
    QVERIFY(memo->isEditable());
    QCOMPARE(memo->count(), 2);
    QCOMPARE(memo->itemText(0), QStringLiteral("提出代行者"));
    QCOMPARE(memo->itemText(1), QStringLiteral("事務代理者"));
    // The consultant's details from M_USER.
    QCOMPARE(memo->currentText(), QStringLiteral("事務代理者"));
    QCOMPARE(f.child<QLineEdit>("UserEdit")->text(), QStringLiteral("佐藤花子"));
    QCOMPARE(f.child<QLineEdit>("UserTelEdit")->text(), QStringLiteral("03-1111-2222"));
    QVERIFY(f.child<QLineEdit>("UserEdit")->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!f.child<QLineEdit>("UserTelEdit")->testAttribute(Qt::WA_InputMethodEnabled));

    QCOMPARE(f.check("MotoukeCheckBox")->text(), QStringLiteral("工事が登録されていない場合、元請実績なし　と印字する"));
    QVERIFY(f.check("MotoukeCheckBox")->isChecked());
    QCOMPARE(f.check("HukushaCheckBox")->text(), QStringLiteral("事業主控・正・副の3部を印刷する"));
    QVERIFY(!f.check("HukushaCheckBox")->isChecked());
    QCOMPARE(f.check("MatomePrintCheckBox")->text(), QStringLiteral("500万円未満の工事をまとめて印刷する"));
    QVERIFY(!f.check("MatomePrintCheckBox")->isChecked());

    QCOMPARE(f.companies()->count(), 2);
    // Each item is the company code, a full-width space and the name.
    QCOMPARE(f.companies()->itemText(0), QStringLiteral("1　株式会社髙橋工務店"));
    QCOMPARE(f.companies()->itemText(1), QStringLiteral("2　㈱山田建設"));
    QCOMPARE(f.companies()->currentIndex(), -1);
    QCOMPARE(f.numbers()->count(), 0);
    // With nothing chosen, both ids read 0.
    QCOMPARE(f.form.CompId(), 0);
    QCOMPARE(f.form.RouId(), 0);
    // QApplication::focusWidget may be null when the window is not active on the test display, so
    // the form's own focus widget is used then.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : f.form.focusWidget(), f.companies());

    auto *preview = f.child<QPushButton>("PreviewButton");
    QCOMPARE(preview->text(), QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"));
    // Unlike the start notice dialog, the preview is enabled without a company: here only the year
    // decides.
    QVERIFY(preview->isEnabled());
    QCOMPARE(f.child<QPushButton>("Close_Button")->text(), QStringLiteral("閉じる"));
    // The debug and editor buttons exist but stay hidden; Debug_ButtonClick is called directly in
    // debugGridsShowTheThreeTables.
    for (const char *hidden : {"BitBtn1", "Debug_Button", "frxRHEditBtn", "frxRSEditBtn"})
        QVERIFY2(!f.child<QPushButton>(hidden)->isVisible(), hidden);
    auto *copy = f.child<QAction>("ClipboardCopyAction");
    QCOMPARE(copy->text(), QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞｺﾋﾟｰ"));
    QCOMPARE(copy->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
}

// hide and show reset the year, the dates, the office and the company choice, which also empties
// the number list.
void TPrintTesorinFormTest::showingAgainStartsOver()
{
    Fixture f;
    f.choose(0, 1);
    f.year()->setText(QStringLiteral("2018"));
    f.teishutsu()->SetDate(calendar::toDateValue(QDate(2019, 5, 1)));
    f.child<QComboBox>("ChiikiComboBox")->setCurrentIndex(12);
    f.check("HukushaCheckBox")->setChecked(true);
    f.form.hide();
    f.form.show();
    QCOMPARE(f.year()->text(), QStringLiteral("2025"));
    QCOMPARE(f.teishutsu()->Date(), calendar::toDateValue(Today));
    QCOMPARE(f.child<QComboBox>("ChiikiComboBox")->currentText(), QString());
    QCOMPARE(f.companies()->currentIndex(), -1);
    QCOMPARE(f.numbers()->count(), 0);
    QCOMPARE(f.form.RouId(), 0);
    // The options stay as the user left them.
    QVERIFY(f.check("HukushaCheckBox")->isChecked());
}

// Choosing company 1 lists its four ROU_ORDER rows as number and branch, with the empty ones shown
// as "-", and selects the first. RouId and MeritUse follow the chosen row: Rou1 has MERIT_USE 'T'
// and Rou2 'F'.
void TPrintTesorinFormTest::companyChoiceListsItsNumbersWithTheFirstChosen()
{
    Fixture f;
    f.companies()->setCurrentIndex(0);
    QCOMPARE(f.form.CompId(), int(Comp1));
    QStringList items;
    for (int i = 0; i < f.numbers()->count(); ++i)
        items << f.numbers()->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("13101512345-000"), QStringLiteral("14104698765-001"), QStringLiteral("-"),
                                 QStringLiteral("-")}));
    QCOMPARE(f.numbers()->currentIndex(), 0);
    QCOMPARE(f.form.RouId(), int(Rou1));
    QVERIFY(f.form.MeritUse());

    f.numbers()->setCurrentIndex(1);
    QCOMPARE(f.form.RouId(), int(Rou2));
    QVERIFY(!f.form.MeritUse());
    // SelectedParty exposes the M_ROUHO and M_COMPANY values behind the current choice.
    QCOMPARE(f.form.SelectedParty().rouho.edaNum, QStringLiteral("001"));

    // A company without numbers: an empty list and no number.
    f.companies()->setCurrentIndex(1);
    QCOMPARE(f.form.CompId(), int(Comp2));
    QCOMPARE(f.numbers()->count(), 0);
    QCOMPARE(f.form.RouId(), 0);
    QVERIFY(!f.form.MeritUse());
    QCOMPARE(f.form.SelectedParty().company.compName, QStringLiteral("㈱山田建設"));
}

// The year field takes digits only and at most four, so "20a18" becomes 2018 and "20185" is cut to
// 2018. Outside 2000 to 2099 the button and both actions are disabled. The era label is still
// filled for 2100, as Reiwa 82, but is blank for 1999. Fiscal 2019 is Reiwa 1 and 2099 is Reiwa
// 81.
void TPrintTesorinFormTest::previewNeedsAYearFrom2000To2099_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("era");
    QTest::newRow("1999") << QStringLiteral("1999") << QStringLiteral("1999") << false << QString();
    QTest::newRow("2000") << QStringLiteral("2000") << QStringLiteral("2000") << true << QStringLiteral("(平成12年度)");
    QTest::newRow("2019") << QStringLiteral("2019") << QStringLiteral("2019") << true << QStringLiteral("(令和1年度)");
    QTest::newRow("2099") << QStringLiteral("2099") << QStringLiteral("2099") << true << QStringLiteral("(令和81年度)");
    QTest::newRow("2100") << QStringLiteral("2100") << QStringLiteral("2100") << false << QStringLiteral("(令和82年度)");
    QTest::newRow("empty") << QString() << QString() << false << QString();
    QTest::newRow("letters are refused") << QStringLiteral("20a18") << QStringLiteral("2018") << true
                                         << QStringLiteral("(平成30年度)");
    QTest::newRow("five digits are cut") << QStringLiteral("20185") << QStringLiteral("2018") << true
                                         << QStringLiteral("(平成30年度)");
}

void TPrintTesorinFormTest::previewNeedsAYearFrom2000To2099()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, enabled);
    QFETCH(QString, era);
    Fixture f;
    // The number plays no part.
    f.choose(1);
    f.year()->clear();
    // The year is typed key by key, so the validator and the length limit filter each character as
    // they would for a user.
    QTest::keyClicks(f.year(), typed);
    QCOMPARE(f.year()->text(), shown);
    QCOMPARE(f.child<QPushButton>("PreviewButton")->isEnabled(), enabled);
    QCOMPARE(f.child<QAction>("PreviewAction")->isEnabled(), enabled);
    QCOMPARE(f.child<QAction>("ClipboardCopyAction")->isEnabled(), enabled);
    QCOMPARE(f.child<QLabel>("LabelWarekiNendo")->text(), era);
}

// From 2026, which is Reiwa 8, PrepareReport first asks a Yes/No warning, and the answer queued in
// messages.answers decides. No gives no report; Yes goes on with FiscalYear set to the typed year.
// 2025 builds without asking, so the queued No is never used.
void TPrintTesorinFormTest::yearsFrom2026AskFirst_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("built");
    QTest::newRow("2025 goes on without asking") << QStringLiteral("2025") << int(QMessageBox::No) << false << true;
    QTest::newRow("2026 No stops") << QStringLiteral("2026") << int(QMessageBox::No) << true << false;
    QTest::newRow("2026 Yes goes on") << QStringLiteral("2026") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("2099 No stops") << QStringLiteral("2099") << int(QMessageBox::No) << true << false;
}

void TPrintTesorinFormTest::yearsFrom2026AskFirst()
{
    QFETCH(QString, year);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, built);
    Fixture f;
    f.choose(0);
    f.year()->setText(year);
    f.messages.answers << QMessageBox::StandardButton(answer);
    const std::optional<ReportData> report = f.form.PrepareReport();
    QCOMPARE(report.has_value(), built);
    // Only the first box is compared, since other messages may follow the question.
    const bool question = !f.messages.seen.isEmpty() && f.messages.seen.first().text == ReportMessages::UnsupportedYear();
    QCOMPARE(question, asked);
    if (asked) {
        const messages::Box &box = f.messages.seen.first();
        QCOMPARE(box.kind, messages::Kind::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(box.text.startsWith(QStringLiteral("令和8年度以降の確定分については、このバージョンではサポート対象外です。")));
    }
    if (built)
        QCOMPARE(report->FiscalYear, year.toInt());
}

// Company index -1 leaves no company chosen. For year 2020 neither test work is found, so every
// row has no works.
void TPrintTesorinFormTest::noWorksGiveTheNoWorksRowOrAMessage_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<bool>("motouke");
    QTest::newRow("number without works, 元請実績なし") << 0 << true;
    QTest::newRow("number without works, no row asked") << 0 << false;
    QTest::newRow("no company, 元請実績なし") << -1 << true;
    QTest::newRow("no company, no row asked") << -1 << false;
}

void TPrintTesorinFormTest::noWorksGiveTheNoWorksRowOrAMessage()
{
    QFETCH(int, company);
    QFETCH(bool, motouke);
    Fixture f;
    f.companies()->setCurrentIndex(company);
    f.year()->setText(QStringLiteral("2020"));
    f.check("MotoukeCheckBox")->setChecked(motouke);
    const std::optional<ReportData> report = f.form.PrepareReport();
    if (motouke) {
        QVERIFY(report);
        QVERIFY(f.messages.seen.isEmpty());
        // With the box ticked, one placeholder row with KOUJI_ID -1 stands for the works.
        QCOMPARE(report->BasicHoukoku.size(), size_t(1));
        QCOMPARE(report->BasicHoukoku.front().KOUJI_NAME.value_or(QString()), QStringLiteral("元請実績なし"));
        QCOMPARE(report->BasicHoukoku.front().KOUJI_ID, -1);
        // The summary still has its full layout of 9 × 3 + 1 = 28 rows, the same count the debug
        // grid shows.
        QCOMPARE(report->FormatedSoukatsu.size(), size_t(9 * 3 + 1));
    } else {
        QVERIFY(!report);
        QCOMPARE(f.messages.seen.size(), 1);
        QCOMPARE(f.messages.seen.first().kind, messages::Kind::Information);
        QCOMPARE(f.messages.lastText(), QStringLiteral("検索条件に一致するレコードは見つかりませんでした。"));
    }
}

// For 2018 no message appears. For 2019 the second work is included, and the Cd31InfoDialog notice
// is recorded once with its name, texts and a minimum width of at least 540.
void TPrintTesorinFormTest::industry31ReportShowsTheNotice()
{
    Fixture f;
    f.choose(0);
    f.year()->setText(QStringLiteral("2018"));
    QVERIFY(f.form.PrepareReport());
    QVERIFY(f.messages.seen.isEmpty());

    f.year()->setText(QStringLiteral("2019"));
    const std::optional<ReportData> report = f.form.PrepareReport();
    QVERIFY(report);
    QCOMPARE(f.messages.seen.size(), 1);
    const messages::Box &box = f.messages.seen.first();
    QCOMPARE(box.name, QStringLiteral("Cd31InfoDialog"));
    QCOMPARE(box.kind, messages::Kind::Information);
    QCOMPARE(box.text, QStringLiteral("業種番号31「水力発電施設、ずい道等新設事業」について"));
    QVERIFY(box.detail.startsWith(QStringLiteral("厚生労働省より平成30年4月~令和3年3月の業種番号31")));
    QCOMPARE(box.expandedText, QStringLiteral("※登録した際の賃金総額と印字される賃金総額が異なる場合がございます。"));
    QVERIFY(box.minimumWidth >= 540);
    // The work was recomputed with ratio 18.
    QCOMPARE(report->BasicHoukoku.front().ROUMURITSU.value_or(0), 18.0);
    // 50,000,000 × 18 % = 9,000,000, down from the 9,500,000 stored with ratio 19.
    QCOMPARE(report->BasicHoukoku.front().CHINGIN.value_or(0), 9000000.0);
}

// The creation date the user typed holds until the application date is left; then it is
// overwritten with the application date's text. R7/05/20 is Reiwa 7, which is 2025-05-20. An
// emptied application date leaves the creation date at 0.0, so the print info has no date and the
// memo is the designation alone.
void TPrintTesorinFormTest::leavingTheApplicationDateOverwritesTheCreationDate()
{
    Fixture f;
    f.form.activateWindow();
    // Focus changes below only produce focus events once the window is really active.
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.sakusei()->setFocus();
    f.sakusei()->selectAll();
    QTest::keyClicks(f.sakusei(), QStringLiteral("2025/05/01"));
    f.teishutsu()->setFocus();
    QCOMPARE(f.sakusei()->Date(), calendar::toDateValue(QDate(2025, 5, 1)));
    f.teishutsu()->selectAll();
    QTest::keyClicks(f.teishutsu(), QStringLiteral("R7/05/20"));
    QTest::keyClick(f.teishutsu(), Qt::Key_Tab);
    QCOMPARE(f.teishutsu()->Date(), calendar::toDateValue(QDate(2025, 5, 20)));
    QCOMPARE(f.sakusei()->text(), f.teishutsu()->text());
    QCOMPARE(f.sakusei()->Date(), calendar::toDateValue(QDate(2025, 5, 20)));

    // An emptied application date empties the creation date too.
    f.teishutsu()->setFocus();
    f.teishutsu()->clear();
    QTest::keyClick(f.teishutsu(), Qt::Key_Tab);
    QCOMPARE(f.sakusei()->Date(), 0.0);
    const ReportPrintInfo info = f.form.PrintInfo();
    QVERIFY(!info.IsPrintDate());
    QCOMPARE(ReportPrintInput::VariablesOf(info).print_user_memo, QStringLiteral("事務代理者"));
}

// Return moves from the year to the application date and from the name to the telephone, without
// accepting the dialog.
void TPrintTesorinFormTest::enterMovesToTheNextControl()
{
    Fixture f;
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.year()->setFocus();
    QTest::keyClick(f.year(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.teishutsu()));
    auto *user = f.child<QLineEdit>("UserEdit");
    user->setFocus();
    QTest::keyClick(user, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("UserTelEdit"));
    QVERIFY(f.form.isVisible());
}

void TPrintTesorinFormTest::shortcutCopiesTheReportText()
{
    Fixture f;
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.choose(0);
    f.year()->setText(QStringLiteral("2018"));
    f.child<QComboBox>("ChiikiComboBox")->setCurrentIndex(12);
    QGuiApplication::clipboard()->clear();
    // Ctrl+Shift+C builds the report and copies it as key, tab, value lines ended by CRLF. The
    // last part of the telephone number, 2222, appears under the member number key. One work fits
    // one sheet, so there is no continuation section.
    QTest::keyClick(&f.form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.messages.lastText(), QStringLiteral("コピーしました"));
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.startsWith(QStringLiteral("[一括有期事業報告書]\r\n労働保険番号/府県\t13\r\n")));
    QVERIFY(text.contains(QStringLiteral("明細[1]/名称\t桜丘保育園改修工事\r\n")));
    QVERIFY(text.contains(QStringLiteral("あて先\t東京\r\n")));
    QVERIFY(text.contains(QStringLiteral("事業主/氏名\t株式会社髙橋工務店　代表取締役　髙橋　健一\r\n")));
    QVERIFY(text.contains(QStringLiteral("社会保険労務士/表示\t事務代理者\r\n")));
    QVERIFY(text.contains(QStringLiteral("社会保険労務士/電話番号/加入者番号\t2222\r\n")));
    QVERIFY(!text.contains(QStringLiteral("[続紙")));

    // No works and no 元請実績なし row: the message, and the clipboard keeps what it had.
    f.check("MotoukeCheckBox")->setChecked(false);
    f.year()->setText(QStringLiteral("2021"));
    // When building fails, the message appears and the clipboard keeps the text of the previous
    // copy.
    f.child<QAction>("ClipboardCopyAction")->trigger();
    QCOMPARE(f.messages.lastText(), QStringLiteral("検索条件に一致するレコードは見つかりませんでした。"));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void TPrintTesorinFormTest::shortcutCopiesFromThePreviewWindowToo()
{
    Fixture f;
    f.choose(0);
    f.year()->setText(QStringLiteral("2018"));
    QGuiApplication::clipboard()->clear();
    bool reached = false;
    // The zero timer fires inside the modal loop that click() starts. It checks the modal widget's
    // name, presses the shortcut in the preview and closes it. reached proves that the preview was
    // the window handled.
    QTimer::singleShot(0, [&] {
        QWidget *preview = QApplication::activeModalWidget();
        if (!preview || preview->objectName() != QLatin1String("PrintPreviewWindow"))
            return;
        reached = true;
        preview->activateWindow();
        if (QTest::qWaitForWindowActive(preview))
            QTest::keyClick(preview, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        preview->close();
    });
    f.child<QPushButton>("PreviewButton")->click();
    QVERIFY(reached);
    QCOMPARE(f.messages.lastText(), QStringLiteral("コピーしました"));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("[一括有期事業報告書]\r\n労働保険番号/府県\t13\r\n")));
}

void TPrintTesorinFormTest::closingRollsBackTheMainTransaction()
{
    Fixture f;
    // The update runs without a commit on the main transaction. Close_Button must roll it back, so
    // reading again on the data module's transaction afterwards finds the original name.
    exec(f.db.dm(), QStringLiteral("update M_COMPANY set COMP_NAME = 'X' where COMP_ID = 2"));
    f.child<QPushButton>("Close_Button")->click();
    QVERIFY(!f.form.isVisible());
    fb::Query q(f.db.dm().IBDatabase(), f.db.dm().IBTransaction());
    q.setSql(QStringLiteral("select COMP_NAME from M_COMPANY where COMP_ID = 2"));
    q.open();
    QCOMPARE(q.asText(QStringLiteral("COMP_NAME")), QStringLiteral("㈱山田建設"));
}

// Rows give either one unmarked copy, or three copies marked in printing order.
void TPrintTesorinFormTest::previewDocumentHoldsTheSheetsAndTheSummaryInEveryCopy_data()
{
    QTest::addColumn<bool>("three");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("one copy") << false << QStringList{QString()};
    QTest::newRow("three copies") << true << QStringList{QStringLiteral("事業主控"), QStringLiteral("正"), QStringLiteral("副")};
}

void TPrintTesorinFormTest::previewDocumentHoldsTheSheetsAndTheSummaryInEveryCopy()
{
    QFETCH(bool, three);
    QFETCH(QStringList, marks);
    Fixture f;
    f.choose(0);
    f.year()->setText(QStringLiteral("2018"));
    // Seven works: two report sheets.
    for (int i = 0; i < 6; ++i)
        addWork(f.db.dm(), 10 + i, Rou1, 5, "2018-06-01", "2019-01-31", 1000000 + i, 23, 230000, 2018,
                QStringLiteral("追加工事%1").arg(i));
    // Committed with retaining, so the form's queries on the same transaction see the new works.
    f.db.dm().IBTransaction().commitRetaining();
    f.check("HukushaCheckBox")->setChecked(three);
    const std::optional<ReportDocument> document = f.form.PrepareDocument();
    QVERIFY(document);
    QCOMPARE(document->reportSheets(), 2);
    QCOMPARE(f.form.ReportSheetCount(), 2);
    const PrintDocument &doc = document->document;
    // Three pages: two sheets plus the summary. The copy count is separate and is applied when
    // printing.
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.copies(), marks.size());
    // The preview shows copy 0: 正 when three copies are asked for.
    QCOMPARE(doc.copyName(0), three ? QStringLiteral("正") : QString());

    // What printing puts on paper: every sheet and the summary page in each copy, in order,
    // each with its copy's mark.
    testsupport::TempFolder out;
    const QString pdf = out.file(QStringLiteral("preview.pdf"));
    // Writing the PDF repeats all three pages for each copy. pdftotext therefore yields 3 × copies
    // pages, and page p belongs to copy p / 3. For example, page index 4 is copy 1 (正), and since
    // 4 % 3 = 1 it is a report sheet.
    PdfOutput::Write(doc, pdf, document->title());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext is not installed (package poppler-utils): the PDF cannot be read back");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(120000));
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, so the split leaves an empty last piece.
    pages.removeLast();
    QCOMPARE(pages.size(), 3 * int(marks.size()));
    // Only 事業主控 and 副 are checked for absence on other copies' pages; 正 is checked only where it
    // is expected.
    const QStringList allMarks{QStringLiteral("事業主控"), QStringLiteral("副")};
    for (int p = 0; p < pages.size(); ++p) {
        const QString mark = marks.at(p / 3);
        // Spaces are removed so that layout spacing cannot split a mark or a title.
        const QString page = QString(pages.at(p)).remove(QLatin1Char(' '));
        if (!mark.isEmpty())
            QVERIFY2(page.contains(mark), qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(mark)));
        for (const QString &other : allMarks)
            if (other != mark)
                QVERIFY2(!page.contains(other), qPrintable(QStringLiteral("page %1 shows %2").arg(p + 1).arg(other)));
        // Two report sheets, then the summary table.
        QCOMPARE(page.contains(QStringLiteral("一括有期事業総括表")), p % 3 == 2);
    }
}

// The preview must be modal with the form as parent. One work gives one sheet plus the summary, so
// the page label reads "/ 2". The title joins the report names, the fiscal year and its era.
void TPrintTesorinFormTest::previewOpensThePreviewWindow()
{
    Fixture f;
    f.choose(0);
    f.year()->setText(QStringLiteral("2018"));
    QString title;
    QString pages;
    bool modal = false;
    ModalDriver driver;
    driver.on(QStringLiteral("PrintPreviewWindow"), [&](QDialog *preview) {
        title = preview->windowTitle();
        modal = preview->isModal() && preview->parentWidget() == &f.form;
        if (auto *count = preview->findChild<QLabel *>(QStringLiteral("PageCountLabel")))
            pages = count->text().trimmed();
        preview->close();
    });
    f.child<QPushButton>("PreviewButton")->click();
    QCOMPARE(title, QStringLiteral("印刷プレビュー - 一括有期事業報告書・総括表 2018年度(平成30年度)"));
    QVERIFY(modal);
    QCOMPARE(pages, QStringLiteral("/ 2"));
    QVERIFY(f.messages.seen.isEmpty());
}

void TPrintTesorinFormTest::debugGridsShowTheThreeTables()
{
    Fixture f;
    f.choose(0);
    f.year()->setText(QStringLiteral("2018"));
    QList<int> rows;
    QStringList firstColumns;
    ModalDriver driver;
    driver.on(QStringLiteral("DebugForm"), [&](QDialog *grids) {
        for (const char *name : {"BasicHoukokuGrid", "BasicSoukatsuGrid", "FormatedSoukatsuGrid"}) {
            auto *grid = grids->findChild<QTableWidget *>(QLatin1String(name));
            // -1 marks a grid that is missing from the dialog.
            rows << (grid ? grid->rowCount() : -1);
            firstColumns << (grid && grid->columnCount() ? grid->horizontalHeaderItem(0)->text() : QString());
        }
        grids->close();
    });
    // Called directly because Debug_Button is hidden. The DebugForm it opens is closed by the
    // driver.
    f.form.Debug_ButtonClick();
    // One work and its subtotal; one summary row; nine industries of three periods and the older line.
    QCOMPARE(rows, (QList<int>{2, 1, 28}));
    QCOMPARE(firstColumns, (QStringList{QStringLiteral("KOUJI_ID"), QStringLiteral("INDUST_ID"), QStringLiteral("INDUST_ID")}));
}

namespace {

// Notes what it is asked to write and writes a small file in its place.
struct NotingWriter
{
    // File names passed to the writer, in call order.
    QStringList names;
    // Returns a writer that records the file name, writes the ROU_ID and x3 or x1 for the copy
    // option, and reports 2 pages. It captures this, so the NotingWriter must outlive every call.
    ReportAll::DocumentWriter writer()
    {
        return [this](const ReportData &data, const ReportParty &, const ReportPrintInfo &info, const QString &path) {
            names << QFileInfo(path).fileName();
            QSaveFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(data.ROU_ID) + (info.Hukusha ? " x3" : " x1"));
            file.commit();
            return 2;
        };
    }
};

} // namespace

void TPrintTesorinFormTest::pdfIkkatsuWritesEveryNumberAndSumsUp()
{
    Fixture f;
    testsupport::TempFolder out;
    NotingWriter writer;
    f.year()->setText(QStringLiteral("2018"));
    f.check("MotoukeCheckBox")->setChecked(false);
    f.check("HukushaCheckBox")->setChecked(true);
    // With the motouke box off and three copies, company 1's numbers and company 2 are processed.
    // Rou1 has the 2018 work, Rou2 has none, and company 2 has no number rows.
    const std::vector<ReportAll::Result> results = f.form.RunPdfIkkatsu(out.path(), writer.writer());

    // The number with works is written, the one without is skipped, the company without its
    // numbers is reported.
    QCOMPARE(writer.names, QStringList{QStringLiteral("1_13101512345-000_2018.pdf")});
    QCOMPARE(int(results.size()), 3);
    QCOMPARE(results[1].outcome, ReportAll::Result::Outcome::Skipped);
    QCOMPARE(results[2].outcome, ReportAll::Result::Outcome::Failed);
    QFile pdf(out.file(writer.names.first()));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), QByteArray("11 x3"));
    QFile csv(out.file(QStringLiteral("summary.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // summary.csv is CP932 text with a header line and one line per written file. Its fourth
    // field, 2, is the page count the writer returned.
    const QStringList lines = fb::fromCp932(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith(QStringLiteral("1,株式会社髙橋工務店,13101512345-000,2,")));

    QCOMPARE(f.messages.seen.size(), 1);
    const messages::Box &summary = f.messages.seen.first();
    // The summary is a warning because one number failed. It counts written, skipped and failed
    // items and names the failed company.
    QCOMPARE(summary.kind, messages::Kind::Warning);
    QVERIFY(summary.text.contains(QStringLiteral("書き出し 1件、スキップ 1件（工事なし）、失敗 1件")));
    QVERIFY2(summary.text.contains(QStringLiteral("失敗: 2　㈱山田建設: 労働保険番号の行がありません")), qPrintable(summary.text));

    // With 元請実績なし ticked the number without works gets its report too.
    f.messages.seen.clear();
    f.check("MotoukeCheckBox")->setChecked(true);
    writer.names.clear();
    f.form.RunPdfIkkatsu(out.path(), writer.writer());
    QCOMPARE(writer.names, (QStringList{QStringLiteral("1_13101512345-000_2018.pdf"), QStringLiteral("1_14104698765-001_2018.pdf")}));

    // The button's own writer: the sheets and the summary page in three copies.
    f.check("MotoukeCheckBox")->setChecked(false);
    // The real writer with three copies: one sheet plus the summary is 2 pages, × 3 copies = 6
    // pages, read back through pdfinfo's "Pages:" line.
    f.form.RunPdfIkkatsu(out.path(), ReportPrintInput::WritePdf);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {out.file(QStringLiteral("1_13101512345-000_2018.pdf"))});
    QVERIFY(info.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\n"))));
}

void TPrintTesorinFormTest::pdfIkkatsuFolderDialogSpeaksJapanese()
{
    // Qt's own words in Japanese, as the program has them.
    static const bool translated = widgets::installQtTranslations(*QCoreApplication::instance());
    Q_UNUSED(translated);
    Fixture f;
    f.year()->setText(QStringLiteral("2018"));
    testsupport::TempFolder start;
    // The start folder holds one subfolder, so the dialog's list has a row to inspect once it has
    // read the folder.
    QVERIFY(QDir(start.path()).mkdir(QStringLiteral("reports")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(start.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

    QStringList english;
    QStringList columns;
    bool seen = false;
    std::function<void()> look = [&] {
        // The lambda polls every 10 ms until the QFileDialog is the modal widget; look is copied
        // into each timer.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, look);
            return;
        }
        seen = true;
        // Until the folder has been read: its one subfolder is listed.
        const bool read = QTest::qWaitFor([dialog] {
            for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
                if (view->isVisible() && view->model() && view->model()->rowCount(view->rootIndex()) > 0
                    && view->objectName() != QLatin1String("sidebar"))
                    return true;
            return false;
        }, 5000);
        if (!read)
            english << QStringLiteral("<the folder was never listed>");
        // Any visible label, button or cell with two or more Latin letters in a row is treated as
        // untranslated.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(latin))
                english << label->text();
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->text().contains(latin))
                english << button->text();
        for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model())
                continue;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                for (int c = 0; c < view->model()->columnCount(root); ++c) {
                    auto *tree = qobject_cast<QTreeView *>(view);
                    // A tree view reports which columns are hidden; in other views only column 0
                    // counts as shown. Any shown column after the first is collected.
                    const bool shown = tree ? !tree->isColumnHidden(c) : c == 0;
                    const QString text = view->model()->index(r, c, root).data().toString();
                    if (shown && c > 0)
                        columns << text;
                    if (shown && text.contains(QStringLiteral("Folder")))
                        english << text;
                }
        }
        // Rejecting the folder dialog cancels the run, and no message may follow.
        dialog->reject();
    };
    QTimer::singleShot(0, look);
    f.child<QPushButton>("PdfIkkatsuButton")->click();
    QVERIFY(seen);
    // The folders by name only: the platform would write their kind and date in English.
    QCOMPARE(english, QStringList());
    QCOMPARE(columns, QStringList());
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
}

void TPrintTesorinFormTest::pdfIkkatsuStopsBetweenNumbersWhenCancelled()
{
    Fixture f;
    testsupport::TempFolder out;
    NotingWriter writer;
    f.year()->setText(QStringLiteral("2018"));
    QString label;
    // Pressed while the first number is being written: it is finished, no other is begun.
    const ReportAll::DocumentWriter write = writer.writer();
    // The wrapper clicks the progress dialog's cancel button while the first number is being
    // written, then lets that write finish. The run must stop before the second number.
    const auto cancelling = [&](const ReportData &data, const ReportParty &party, const ReportPrintInfo &info, const QString &path) {
        if (auto *progress = f.form.findChild<QProgressDialog *>(QStringLiteral("PdfIkkatsuProgress"))) {
            label = progress->labelText();
            // The cancel button is the only QPushButton the progress dialog has.
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        }
        return write(data, party, info, path);
    };
    const std::vector<ReportAll::Result> results = f.form.RunPdfIkkatsu(out.path(), cancelling);
    // The label gives position and total, "1 / 3", followed by the company name.
    QCOMPARE(label, QStringLiteral("1 / 3　株式会社髙橋工務店"));
    QCOMPARE(int(results.size()), 1);
    QCOMPARE(writer.names, QStringList{QStringLiteral("1_13101512345-000_2018.pdf")});
    QVERIFY(f.messages.lastText().contains(QStringLiteral("中止しました（3件中 1件まで処理）。")));
    // Even after cancelling, summary.csv is written for what was done.
    QVERIFY(QFile::exists(out.file(QStringLiteral("summary.csv"))));
}

void TPrintTesorinFormTest::lookOfTheDialogAndTheNotice()
{
    Fixture f;
    f.choose(0);
    f.year()->setText(QStringLiteral("2019"));
    f.child<QComboBox>("ChiikiComboBox")->setCurrentIndex(12);
    QApplication::processEvents();
    // Every caption is shown whole.
    for (QLabel *label : f.form.findChildren<QLabel *>())
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    for (QCheckBox *box : f.form.findChildren<QCheckBox *>())
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->text()));
    QVERIFY(f.companies()->width() >= f.companies()->sizeHint().width());

    // When TESORIN_SCREENSHOT_DIR is set, screenshots of the dialog and the notice are saved
    // there.
    const QString folder = qEnvironmentVariable("TESORIN_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(f.form.grab().save(QDir(folder).filePath(QStringLiteral("printtesorinform.png"))));
    }

    // The notice itself, shown for real and closed by its OK button.
    const messages::Hook previous = messages::setHook({});
    QSize noticeSize;
    bool expanded = false;
    ModalDriver driver;
    driver.on(QStringLiteral("Cd31InfoDialog"), [&](QDialog *notice) {
        noticeSize = notice->size();
        if (auto *label = notice->findChild<QLabel *>(QStringLiteral("ExpandedLabel")))
            expanded = label->isVisible();
        if (!folder.isEmpty())
            notice->grab().save(QDir(folder).filePath(QStringLiteral("cd31infodialog.png")));
        if (auto *ok = notice->findChild<QPushButton *>())
            ok->click();
    });
    QVERIFY(f.form.PrepareReport());
    messages::setHook(previous);
    QVERIFY2(noticeSize.width() >= 540, qPrintable(QString::number(noticeSize.width())));
    // The extra text of the notice must be visible without being expanded by the user.
    QVERIFY(expanded);
}

// Uses the sample office with three copies asked for. The page label must equal the sheets plus
// one summary page, which shows that the preview shows the sheets once whatever the copy count.
void TPrintTesorinFormTest::lookOfThePreviewOfTheSampleCompany()
{
    Fixture f(true);
    f.choose(0);
    f.year()->setText(QStringLiteral("2024"));
    f.child<QComboBox>("ChiikiComboBox")->setCurrentIndex(12);
    f.check("HukushaCheckBox")->setChecked(true);
    const QString folder = qEnvironmentVariable("TESORIN_SCREENSHOT_DIR");
    int pageCount = 0;
    ModalDriver driver;
    driver.on(QStringLiteral("PrintPreviewWindow"), [&](QDialog *preview) {
        if (auto *count = preview->findChild<QLabel *>(QStringLiteral("PageCountLabel")))
            pageCount = count->text().remove(QLatin1Char('/')).trimmed().toInt();
        if (!folder.isEmpty()) {
            // Resized only for the screenshot, so the saved image has a fixed size.
            preview->resize(1100, 820);
            QApplication::processEvents();
            QDir().mkpath(folder);
            preview->grab().save(QDir(folder).filePath(QStringLiteral("preview-sample.png")));
        }
        preview->close();
    });
    f.form.PreviewActionExecute();
    QCOMPARE(pageCount, f.form.ReportSheetCount() + 1);
    QVERIFY(f.form.ReportSheetCount() >= 1);
}

QTEST_MAIN(TPrintTesorinFormTest)
#include "tprinttesorinform_test.moc"
