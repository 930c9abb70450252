// The commenced works editor on a small fixture: two companies, works planned around February
// 2020. Controls are found by their names; message boxes are answered through the hook.
#include "companytestdata.h"
#include "formtesthelp.h"
#include "worktestdata.h"

#include "calendar/noxdateedit.h"
#include "data/tesorinconfig.h"
#include "fb/cp932.h"
#include "works/abolitionnotice.h"
#include "works/completekoujiform.h"
#include "works/editmikankoujiform.h"
#include "works/exchangefiledialog.h"
#include "works/exchangefields.h"
#include "works/worksexport.h"
#include "works/industrypicker.h"
#include "works/moneyedit.h"
#include "works/worklistmodel.h"
#include "works/workstore.h"
#include "modaldriver.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

using companytest::count;
using companytest::MessageRecorder;
using companytest::scalar;
using worktest::addCommenced;
using worktest::Commenced;
using worktest::day;
using worktest::Rou;
using testsupport::ModalDriver;

namespace {

// Object names of the twelve buttons, in the same order as the captions list in
// showsTheWindowAsBuilt, which pairs the two by index; enabledStatesFollowTheList loops over this
// list, so each state check covers every button.
const QStringList kButtons = {
    QStringLiteral("InsertButton"),  QStringLiteral("EditButton"),    QStringLiteral("OKButton"),
    QStringLiteral("CancelButton"),  QStringLiteral("DeleteButton"),  QStringLiteral("CompleteButton"),
    QStringLiteral("BitBtn1"),       QStringLiteral("Export_Button"), QStringLiteral("Import_Button"),
    QStringLiteral("Close_Button"),  QStringLiteral("SearchButton"),  QStringLiteral("ChangeButton")};

// A fresh database with the two companies, the editor and someone answering its boxes.
struct Fixture
{
    // The members are built before this body runs, in declaration order (cwd, db, messages, form),
    // so the form already holds db.dm() when the companies are added; tests add their works after
    // this and before show().
    Fixture()
    {
        worktest::addCompanies(db.dm());
    }

    // Shows the form and waits, while spinning the event loop, until the notice box of this
    // showing has been recorded; only then are the enabled states applied, so a test starts from a
    // window whose controls match its state.
    void show()
    {
        form.show();
        // the notice comes once the window is up
        QTRY_VERIFY(noticeCount() > shownNotices);
        // Remembering the count makes the next show() wait for a new notice: after one showing
        // this is 1, so a second show() needs a count of 2 and is not satisfied by the old box.
        shownNotices = noticeCount();
        // The notice comes after the window is up, so the controls are brought in line with the
        // state only once it has been answered.
        form.applyState();
    }

    // Counts the recorded boxes whose caption is the notice's, so warnings, errors and
    // confirmations answered during a test do not raise the count.
    int noticeCount() const
    {
        int n = 0;
        for (const messages::Box &b : messages.seen)
            n += b.caption == AbolitionNotice::Caption() ? 1 : 0;
        return n;
    }

    // Every lookup goes through the object name on the form, so a renamed control makes its test
    // fail here instead of finding another widget.
    template<typename T>
    T *child(const QString &name)
    {
        return companytest::namedChild<T>(form, name);
    }
    QPushButton *button(const QString &name) { return child<QPushButton>(name); }
    QLineEdit *edit(const QString &name) { return child<QLineEdit>(name); }
    TNoxDateEdit *date(const QString &name) { return child<TNoxDateEdit>(name); }
    // The amount box is a MoneyEdit, not a QLineEdit, so it has its own getter.
    MoneyEdit *amount() { return child<MoneyEdit>(QStringLiteral("UkeoiGakuEdit")); }
    // The list of works; its model rows follow form.list().
    QTableView *grid() { return child<QTableView>(QStringLiteral("DBGrid")); }

    // Presses a button as a user would once the window has caught up with its state.
    void click(const QString &name)
    {
        // Applying the state first means the enabled check below sees what a user would see; a
        // disabled button fails the check and is not pressed, since QVERIFY2 returns from click.
        form.applyState();
        QPushButton *b = button(name);
        QVERIFY2(b->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
        QTest::mouseClick(b, Qt::LeftButton);
        // Applied again so the checks after the click see the state it led to.
        form.applyState();
    }

    // Chooses company 1 and its number `order`, limited to a month or not, and searches.
    void search(int order = 1, int year = 0, int month = 0)
    {
        // Index 0 is company 1, since the companies are listed in code order.
        child<QComboBox>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
        // The number box is zero-based while `order` counts from 1: search(2, 2019, 1) picks index
        // 1.
        child<QComboBox>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(order - 1);
        auto *limit = child<QCheckBox>(QStringLiteral("YearsCheckBox"));
        // A year of 0 leaves the box unticked, which lists every month; the all_months row relies
        // on this.
        limit->setChecked(year != 0);
        // The year and month are typed only when limited, so an unticked search leaves the boxes
        // at today's year and month.
        if (year != 0) {
            edit(QStringLiteral("YearEdit"))->setText(QString::number(year));
            child<QSpinBox>(QStringLiteral("MonthEdit"))->setValue(month);
        }
        click(QStringLiteral("SearchButton"));
    }

    // Reads the rows the form holds, not the grid's cells, and renders each through the model's
    // display text for one column; the default column gives the work numbers, in list order.
    QStringList listed(WorkListModel::Column column = WorkListModel::SJigyouBangou)
    {
        QStringList out;
        for (const WorkRow &r : form.list().rows())
            out << WorkListModel::displayText(r, column);
        return out;
    }

    // Making a row current is what loads that work into the edit boxes, as the tests that read
    // KoujiNameEdit after this show.
    void selectRow(int row) { grid()->setCurrentIndex(grid()->model()->index(row, 0)); }

    // Fills the required boxes of a work in edit.
    void fillWork(const QString &bangou, const QString &name)
    {
        edit(QStringLiteral("JigyouBangouEdit"))->setText(bangou);
        edit(QStringLiteral("KoujiNameEdit"))->setText(name);
        date(QStringLiteral("SBeginEdit"))->SetDate(day(2020, 2, 3));
        date(QStringLiteral("SEndEdit"))->SetDate(day(2020, 6, 30));
    }

    // The condition is appended as written, so callers quote their own values; the default "1 = 1"
    // counts every work in T_KOUJI.
    int works(const QString &where = QStringLiteral("1 = 1"))
    {
        return count(db.dm(), QStringLiteral("select count(*) from T_KOUJI where ") + where);
    }

    // Declared first, so it is built before the database and torn down after it.
    companytest::ScratchCurrentFolder cwd;
    testsupport::TestDb db;
    MessageRecorder messages;
    // Declared last, so it is built on an already open database and destroyed before the database
    // and the recorder it talks to.
    TEditMikanKoujiForm form{db.dm()};
    // Number of notices already recorded when the last show() returned.
    int shownNotices = 0;
};

// The month fixture: planned starts around February 2020 under number 1 of company 1, and
// works that are never listed there.
void addMonthFixture(TMainDM &dm)
{
    // The two works just outside February 2020, January 31 and March 1, test both ends of the
    // month; the works are added out of date order, so the order a search lists comes from the
    // search and not from insertion.
    addCommenced(dm, Rou, {QStringLiteral("J-0131"), QStringLiteral("一月末"), day(2020, 1, 31)});
    addCommenced(dm, Rou, {QStringLiteral("J-0301"), QStringLiteral("三月一日"), day(2020, 3, 1)});
    // 2020 is a leap year, so February 29 is the last day the February search must still include.
    addCommenced(dm, Rou, {QStringLiteral("J-0229"), QStringLiteral("閏日"), day(2020, 2, 29)});
    addCommenced(dm, Rou, {QStringLiteral("J-0201"), QStringLiteral("二月一日"), day(2020, 2, 1)});
    addCommenced(dm, Rou, {QStringLiteral("J-0215"), QStringLiteral("二月中"), day(2020, 2, 15)});
    // completed, another number, another company
    addCommenced(dm, Rou, {QStringLiteral("X-DONE"), QStringLiteral("完了済"), day(2020, 2, 10), 0, 1, 0,
                           QStringLiteral("F")});
    // This work and the two around it never appear in any search of number 1 of company 1:
    // all_months lists five works, not eight.
    addCommenced(dm, worktest::OtherRou, {QStringLiteral("X-ROU2"), QStringLiteral("別番号"), day(2020, 2, 10)});
    addCommenced(dm, worktest::OtherCompanyRou, {QStringLiteral("X-COMP2"), QStringLiteral("別会社"), day(2020, 2, 10)});
}

// Plays the dialog of this objectName, as a Dialog, each time it comes up while the driver
// lives. A check that fails in `work` returns early: the driver then closes the dialog, so that
// the test fails instead of waiting forever.
template<typename Dialog>
std::unique_ptr<ModalDriver> onDialog(const QString &name, std::function<void(Dialog *)> work)
{
    // Returned by unique_ptr so the caller decides how long the driver lives, and with it how long
    // dialogs of this name are played.
    auto driver = std::make_unique<ModalDriver>();
    // `work` is moved into the handler, so the caller's function object is not used afterwards.
    driver->on(name, [work = std::move(work)](QDialog *dialog) {
        // qobject_cast yields null when the dialog is not a Dialog; QVERIFY then fails and returns
        // before `work` runs.
        auto *typed = qobject_cast<Dialog *>(dialog);
        QVERIFY(typed);
        work(typed);
    });
    return driver;
}

} // namespace

// Each private slot is one test and each _data slot feeds rows to the slot of the same name; every
// test builds its own Fixture, so no database or window outlives it.
class EditMikanKoujiFormTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheWindowAsBuilt();
    void noticeComesOnEveryShowing();
    void noticeComesOverTheWindowOnceItIsUp();
    void exchangeButtonsFollowTheOption_data();
    void exchangeButtonsFollowTheOption();
    void enabledStatesFollowTheList();
    void searchListsTheMonthInOrder_data();
    void searchListsTheMonthInOrder();
    void sameStartIsOrderedByNumberAsText();
    void yearThatIsNoWholeNumberIsRefused_data();
    void yearThatIsNoWholeNumberIsRefused();
    void valuesAreStoredVerbatim_data();
    void valuesAreStoredVerbatim();
    void requiredItemsRefuseTheSave();
    void editSavesAndCancelRollsBack();
    void savedWorksStayListedUntilTheNextSearch();
    void deleteAndDeleteAllAsk();
    void closingWhileEditingAsksAndRollsBack();
    void companyWithoutFourNumbersClosesTheWindow();
    void completionMovesTheWorkToTheCompletedList();
    void cancelledCompletionLeavesTheWorkUntouched();
    void exportAndImportCommencedWorks();
    void exportWritesTheListAsShown();
    void enterMovesThroughTheWork();
    void tabLeavesTheList();
    void typingPastALimitGoesOn();
};

void EditMikanKoujiFormTest::showsTheWindowAsBuilt()
{
    Fixture f;
    // show() already waits for the notice, so the first recorded box below is that notice.
    f.show();
    QCOMPARE(f.form.windowTitle(), QStringLiteral("開始工事の管理"));
    QCOMPARE(f.form.minimumWidth(), 635);
    // constFirst is the notice because nothing before show() raises a box.
    const messages::Box &notice = f.messages.seen.constFirst();
    QCOMPARE(notice.kind, messages::Kind::Information);
    QCOMPARE(notice.text, QStringLiteral("一括有期事業開始届の廃止について"));
    QCOMPARE(notice.detail,
             QStringLiteral("平成31年4月1日以降に開始する一括有期事業については、「一括有期事業開始届」を提出する必要がなくなりました。"));
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::Close));

    const QStringList captions = {QStringLiteral("追加"),     QStringLiteral("編集"),     QStringLiteral("保存"),
                                  QStringLiteral("ｷｬﾝｾﾙ"),   QStringLiteral("削除"),     QStringLiteral("完了登録"),
                                  QStringLiteral("全て削除"), QStringLiteral("ｴｸｽﾎﾟｰﾄ"), QStringLiteral("ｲﾝﾎﾟｰﾄ"),
                                  QStringLiteral("閉じる"),   QStringLiteral("検索"),     QStringLiteral("再検索")};
    // Each button is checked against the caption at the same index.
    for (int i = 0; i < kButtons.size(); ++i)
        QCOMPARE(f.button(kButtons.at(i))->text(), captions.at(i));
    QCOMPARE(f.child<QCheckBox>(QStringLiteral("YearsCheckBox"))->text(), QStringLiteral("事業の開始年月を指定する"));
    QVERIFY(!f.child<QCheckBox>(QStringLiteral("YearsCheckBox"))->isChecked());
    // The year and month boxes start from the clock, so the expected values are read from today's
    // date as well.
    QCOMPARE(f.edit(QStringLiteral("YearEdit"))->text(), QString::number(QDate::currentDate().year()));
    QCOMPARE(f.child<QSpinBox>(QStringLiteral("MonthEdit"))->value(), QDate::currentDate().month());
    QCOMPARE(f.child<QSpinBox>(QStringLiteral("MonthEdit"))->minimum(), 1);
    QCOMPARE(f.child<QSpinBox>(QStringLiteral("MonthEdit"))->maximum(), 12);

    const QStringList headings = {QStringLiteral("事業番号"),   QStringLiteral("事業の名称"), QStringLiteral("所在地"),
                                  QStringLiteral("期間（自）"), QStringLiteral("期間（至）"), QStringLiteral("出力年月"),
                                  QStringLiteral("請負金額"),   QStringLiteral("発注者詳細")};
    QAbstractItemModel *model = f.grid()->model();
    // Eight columns, matched heading by heading below.
    QCOMPARE(model->columnCount(), headings.size());
    for (int i = 0; i < headings.size(); ++i)
        QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), headings.at(i));
    QCOMPARE(f.date(QStringLiteral("PBeginEdit"))->toolTip(),
             QStringLiteral("この工事を任意の開始届に印刷できるようになります。"));
    // The short wareki style is what turns 2020-02-03 into "R02/02/03" in
    // enabledStatesFollowTheList.
    QCOMPARE(f.date(QStringLiteral("SBeginEdit"))->DispDateStyle(), TNoxDateEdit::ddsWarekiShort);
    // Eleven digits covers amounts up to the 2,147,483,647 limit that requiredItemsRefuseTheSave
    // tests.
    QCOMPARE(f.amount()->maxDigits(), 11);

    // the companies in code order, none chosen
    auto *company = f.child<QComboBox>(QStringLiteral("CompanyComboBox"));
    QCOMPARE(company->count(), 2);
    QCOMPARE(company->itemText(0), QStringLiteral("1　テスト建設"));
    // No company is chosen after showing, so the search stays unavailable until one is picked.
    QCOMPARE(company->currentIndex(), -1);
    QCOMPARE(f.form.state(), WorkListState::Closed);
}

void EditMikanKoujiFormTest::noticeComesOnEveryShowing()
{
    Fixture f;
    f.show();
    // One notice per showing so far.
    QCOMPARE(f.noticeCount(), 1);
    // Closing hides the form without destroying it, so it can be shown again below.
    f.click(QStringLiteral("Close_Button"));
    QVERIFY(!f.form.isVisible());
    // shownNotices is 1 here, so show() waits for a second notice.
    f.show();
    QCOMPARE(f.noticeCount(), 2);
    // each showing starts again from today's month, unticked, no company
    QCOMPARE(f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->currentIndex(), -1);
}

void EditMikanKoujiFormTest::noticeComesOverTheWindowOnceItIsUp()
{
    Fixture f;
    // Installs an empty Hook for this scope, so the notice comes up as a real modal QMessageBox
    // that the timer below can find and close.
    const messages::HookScope realBoxes{messages::Hook()};
    // away from the middle of the screen, where a box without its window would go
    f.form.resize(640, 480);
    f.form.move(0, 0);
    QString text;
    bool exposed = false;
    QPoint boxMiddle;
    // Polls every 10 ms for the active modal box; only the first one is taken, because `text` is
    // filled then and the guard returns early afterwards.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !text.isEmpty())
            return;
        text = box->text();
        // Recorded at the moment the box is seen: the box must come only after the window is
        // exposed.
        exposed = f.form.windowHandle() && f.form.windowHandle()->isExposed();
        boxMiddle = box->frameGeometry().center();
        // Closing the box lets the form's showing finish; without it the test would wait on the
        // modal box.
        box->done(QMessageBox::Close);
    });
    watch.start(10);
    f.form.show();
    // QTRY_COMPARE keeps spinning the event loop, which lets the timer fire, until the box has
    // been seen.
    QTRY_COMPARE(text, AbolitionNotice::Instruction());
    QVERIFY(exposed);
    const QPoint formMiddle = f.form.frameGeometry().center();
    // The box must be centred over the window, within 4 pixels of Manhattan distance between the
    // two frame centres.
    QVERIFY2((boxMiddle - formMiddle).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box (%1,%2), window (%3,%4)")
                            .arg(boxMiddle.x()).arg(boxMiddle.y()).arg(formMiddle.x()).arg(formMiddle.y())));
}

void EditMikanKoujiFormTest::exchangeButtonsFollowTheOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("shown");
    // The option variable may hold several comma-separated switches; only the presence of
    // KAISHI_IO matters, in any letter case, as the lower-case row shows.
    QTest::newRow("unset") << QString() << false;
    QTest::newRow("other_switch") << QStringLiteral("DAISAN") << false;
    QTest::newRow("kaishi_io_lower_case") << QStringLiteral("kaishi_io") << true;
    QTest::newRow("both_switches") << QStringLiteral("DAISAN,KAISHI_IO") << true;
}

void EditMikanKoujiFormTest::exchangeButtonsFollowTheOption()
{
    QFETCH(QString, option);
    QFETCH(bool, shown);
    // The previous value is saved so the variable is put back for later tests.
    const QByteArray before = qgetenv("TESORINOPT");
    qputenv("TESORINOPT", option.toUtf8());
    Fixture f;
    // The options are read from the environment after the variable is set and handed to the data
    // module before showing, so the form sees them when it lays out its buttons.
    f.db.dm().SetOptions(TesorinConfig::EnvironmentOptions());
    f.show();
    QCOMPARE(f.button(QStringLiteral("Export_Button"))->isVisible(), shown);
    QCOMPARE(f.button(QStringLiteral("Import_Button"))->isVisible(), shown);
    qputenv("TESORINOPT", before);
}

void EditMikanKoujiFormTest::enabledStatesFollowTheList()
{
    Fixture f;
    // One work in February 2020, so a February search lists exactly one row.
    addCommenced(f.db.dm(), Rou, {QStringLiteral("A-1"), QStringLiteral("工事"), day(2020, 2, 3)});
    f.show();
    QLineEdit *year = f.edit(QStringLiteral("YearEdit"));
    auto *month = f.child<QSpinBox>(QStringLiteral("MonthEdit"));
    const auto enabled = [&f](const QString &name) { return f.button(name)->isEnabled(); };

    // closed, no company: only 閉じる; the month boxes enabled but read-only until ticked
    for (const QString &name : kButtons)
        QCOMPARE(enabled(name), name == QStringLiteral("Close_Button"));
    // The year and month boxes stay enabled but read-only while unticked, so they show their
    // values without taking input.
    QVERIFY(year->isEnabled() && year->isReadOnly());
    QVERIFY(month->isEnabled() && month->isReadOnly());
    QVERIFY(!f.grid()->isEnabled());
    QVERIFY(f.edit(QStringLiteral("KoujiNameEdit"))->isReadOnly());
    f.child<QCheckBox>(QStringLiteral("YearsCheckBox"))->setChecked(true);
    f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
    // Ticking the box and choosing a company do not re-apply the state by themselves here, so
    // applyState is called before checking the boxes.
    f.form.applyState();
    QVERIFY(!year->isReadOnly() && !month->isReadOnly());
    QVERIFY(enabled(QStringLiteral("SearchButton")));
    // Company 1 has four numbers to choose from; companyWithoutFourNumbersClosesTheWindow shows
    // what happens when one is missing.
    QCOMPARE(f.child<QComboBox>(QStringLiteral("RouhoComboBox"))->count(), 4);

    // browsing one work
    f.search(1, 2020, 2);
    QCOMPARE(f.form.state(), WorkListState::Browse);
    // While browsing, every button but 保存, キャンセル and 検索 is enabled.
    for (const QString &name : kButtons)
        QCOMPARE(enabled(name), name != QStringLiteral("OKButton") && name != QStringLiteral("CancelButton")
                                    && name != QStringLiteral("SearchButton"));
    // The search boxes are locked while a list is open; 再検索 is the way back to them.
    QVERIFY(!year->isEnabled() && !f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->isEnabled());
    QVERIFY(f.grid()->isEnabled());
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("工事"));
    // 2020-02-03 shown in the short wareki style: R02 is Reiwa year 2.
    QCOMPARE(f.date(QStringLiteral("SBeginEdit"))->text(), QStringLiteral("R02/02/03"));

    // inserting: the boxes writable and empty but for the amount 0
    f.click(QStringLiteral("InsertButton"));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    // While inserting, only 保存, キャンセル and 閉じる are enabled, and the list is locked so the row
    // cannot change under the edit.
    for (const QString &name : kButtons)
        QCOMPARE(enabled(name), name == QStringLiteral("OKButton") || name == QStringLiteral("CancelButton")
                                    || name == QStringLiteral("Close_Button"));
    QVERIFY(!f.grid()->isEnabled());
    QVERIFY(!f.edit(QStringLiteral("KoujiNameEdit"))->isReadOnly());
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), QString());
    QCOMPARE(f.date(QStringLiteral("SBeginEdit"))->text(), QString());
    QCOMPARE(f.amount()->text(), QStringLiteral("0"));
    // Cancel returns to browsing, so 再検索 is enabled for the next step.
    f.click(QStringLiteral("CancelButton"));

    // re-search closes the list and empties the boxes
    f.click(QStringLiteral("ChangeButton"));
    QCOMPARE(f.form.state(), WorkListState::Closed);
    QCOMPARE(f.grid()->model()->rowCount(), 0);
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), QString());
    QCOMPARE(f.date(QStringLiteral("SBeginEdit"))->text(), QString());
    // Re-applied so the search button reflects the Closed state before it is checked.
    f.form.applyState();
    QVERIFY(enabled(QStringLiteral("SearchButton")));
}

void EditMikanKoujiFormTest::searchListsTheMonthInOrder_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("expected");
    // Both February 1 and February 29 are listed, while January 31 and March 1 are not.
    QTest::newRow("february_2020_both_ends_inclusive")
        << 2020 << 2 << QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0215"), QStringLiteral("J-0229")};
    QTest::newRow("january_2020") << 2020 << 1 << QStringList{QStringLiteral("J-0131")};
    // February 2019 has no works, so the list opens empty.
    QTest::newRow("a_month_without_works") << 2019 << 2 << QStringList{};
    // Year 0 leaves the box unticked: all five works of number 1, ordered by planned start, and
    // none of the three X- works.
    QTest::newRow("all_months") << 0 << 0
                                << QStringList{QStringLiteral("J-0131"), QStringLiteral("J-0201"),
                                               QStringLiteral("J-0215"), QStringLiteral("J-0229"),
                                               QStringLiteral("J-0301")};
}

void EditMikanKoujiFormTest::searchListsTheMonthInOrder()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QStringList, expected);
    Fixture f;
    addMonthFixture(f.db.dm());
    f.show();
    f.search(1, year, month);
    QCOMPARE(f.form.state(), WorkListState::Browse);
    QCOMPARE(f.listed(), expected);
    // The first row becomes current when anything is listed; an empty list has no current row
    // (-1).
    QCOMPARE(f.grid()->currentIndex().row(), expected.isEmpty() ? -1 : 0);
}

void EditMikanKoujiFormTest::sameStartIsOrderedByNumberAsText()
{
    Fixture f;
    // Four works with the same planned start, to test the order among them.
    for (const char *number : {"9", "A-1", "10", "1-2"})
        addCommenced(f.db.dm(), Rou, {QLatin1String(number), QStringLiteral("同日"), day(2020, 2, 3)});
    // An earlier start goes first whatever its number.
    addCommenced(f.db.dm(), Rou, {QStringLiteral("0"), QStringLiteral("前日"), day(2020, 2, 2)});
    f.show();
    f.search();
    // Same-day works are ordered as text, not as numbers: "1-2" comes before "10" because '-'
    // sorts before '0', "10" before "9" because '1' is below '9', and "9" before "A-1" because
    // digits sort before letters.
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("0"), QStringLiteral("1-2"), QStringLiteral("10"),
                                      QStringLiteral("9"), QStringLiteral("A-1")}));
}

void EditMikanKoujiFormTest::yearThatIsNoWholeNumberIsRefused_data()
{
    QTest::addColumn<QString>("year");
    QTest::newRow("letters") << QStringLiteral("20x0");
    // An empty year is refused like letters, a decimal or zero.
    QTest::newRow("empty") << QString();
    QTest::newRow("decimal") << QStringLiteral("20.5");
    QTest::newRow("zero") << QStringLiteral("0");
}

void EditMikanKoujiFormTest::yearThatIsNoWholeNumberIsRefused()
{
    QFETCH(QString, year);
    Fixture f;
    addMonthFixture(f.db.dm());
    f.show();
    f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
    f.child<QCheckBox>(QStringLiteral("YearsCheckBox"))->setChecked(true);
    f.edit(QStringLiteral("YearEdit"))->setText(year);
    f.click(QStringLiteral("SearchButton"));
    // The refusal is an error box, and the search does not go on: the state stays Closed and
    // nothing is listed.
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    QCOMPARE(f.messages.lastText(), TEditMikanKoujiForm::YearRefusal());
    QCOMPARE(f.form.state(), WorkListState::Closed);
    QCOMPARE(f.grid()->model()->rowCount(), 0);
}

void EditMikanKoujiFormTest::valuesAreStoredVerbatim_data()
{
    QTest::addColumn<QString>("bangou");
    QTest::addColumn<QString>("name");
    // Quotes, comment markers and parameter-like names in the values must be stored exactly as
    // typed, never read as part of a statement.
    QTest::newRow("quote") << QStringLiteral("O'1") << QStringLiteral("大手'町ビル');");
    QTest::newRow("comment") << QStringLiteral("1--2") << QStringLiteral("工事 -- 残り /* 注 */");
    QTest::newRow("parameter_name") << QStringLiteral(":ROU_ID") << QStringLiteral(":ROU_ID and 1=1 :KOUJI_ID");
    // Characters of the CP932 set beyond plain kana and kanji, which must survive the round trip
    // through the database.
    QTest::newRow("cp932_symbols") << QStringLiteral("①-1") << QStringLiteral("㈱髙橋～新築");
}

void EditMikanKoujiFormTest::valuesAreStoredVerbatim()
{
    QFETCH(QString, bangou);
    QFETCH(QString, name);
    Fixture f;
    f.show();
    f.search();
    f.click(QStringLiteral("InsertButton"));
    f.fillWork(bangou, name);
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    // No box but the notice: the save raised no warning or error.
    QCOMPARE(f.messages.seen.size(), 1); // the notice only
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select S_JIGYOU_BANGOU from T_KOUJI")).toString(), bangou);
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select S_KOUJI_NAME from T_KOUJI")).toString(), name);
    // Saved with amount 0 and MIKANRYOU 'T', the value commenced works keep until completion sets
    // 'F'.
    QCOMPARE(f.works(QStringLiteral("ROU_ID = 11 and MIKANRYOU = 'T' and S_UKEOI_GAKU = 0")), 1);
    // The listed row shows the name as saved.
    QCOMPARE(f.listed(WorkListModel::SKoujiName), QStringList{name});
    // and read back into the boxes
    QCOMPARE(f.edit(QStringLiteral("JigyouBangouEdit"))->text(), bangou);
}

void EditMikanKoujiFormTest::requiredItemsRefuseTheSave()
{
    Fixture f;
    f.show();
    f.search();
    f.click(QStringLiteral("InsertButton"));

    // nothing typed: the four texts and dates; the amount box shows 0, which is enough
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Warning);
    // With nothing typed, the message lists the four missing items one per line, in the order of
    // the form's boxes; the amount is not among them because the insert put 0 there.
    QCOMPARE(f.messages.lastText(), QStringLiteral("以下の項目が入力されていません。\r\n\r\n"
                                                   "事業番号\r\n事業の名称\r\n事業の期間（自）\r\n事業の期間（至）\r\n"));
    QCOMPARE(f.form.state(), WorkListState::Insert);

    // an empty amount is refused
    f.fillWork(QStringLiteral("A-1"), QStringLiteral("工事"));
    // Clearing the amount makes it empty, which is refused on its own.
    f.amount()->clear();
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("以下の項目が入力されていません。\r\n\r\n請負金額\r\n"));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    // No refused save writes anything.
    QCOMPARE(f.works(), 0);

    // more than a yen column holds is refused, not wrapped
    f.amount()->setText(QStringLiteral("2,147,483,648"));
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("「請負金額」には-2,147,483,648～2,147,483,647円の金額を入力してください"));
    QCOMPARE(f.works(), 0);

    // Back to a valid amount, so the next refusal can only come from the period.
    f.amount()->setValue(0);
    // a period that ends before it begins is refused, the focus on 至
    f.date(QStringLiteral("SEndEdit"))->SetDate(day(2020, 2, 2));
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    QCOMPARE(f.messages.lastText(), QStringLiteral("事業の期間の至（2020/02/02）が自（2020/02/03）より前になっています。\r\n"
                                                   "至の日付を確かめてください。"));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    // The focus may sit in a widget inside the date edit, so either the edit or one of its
    // descendants having it passes.
    QVERIFY(f.date(QStringLiteral("SEndEdit"))->hasFocus() || f.date(QStringLiteral("SEndEdit"))->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(f.works(), 0);

    // A valid period again: the save now goes through and the state returns to Browse.
    f.date(QStringLiteral("SEndEdit"))->SetDate(day(2020, 6, 30));
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    // The amount of 0 set above is stored as 0, with the period as given.
    QCOMPARE(f.works(QStringLiteral("S_UKEOI_GAKU = 0 and S_BEGIN = '2020-02-03' and S_END = '2020-06-30'")), 1);
}

void EditMikanKoujiFormTest::editSavesAndCancelRollsBack()
{
    Fixture f;
    // Its id is kept to check later that the edit changed this work and no other.
    const int first = addCommenced(f.db.dm(), Rou,
                                   {QStringLiteral("A-1"), QStringLiteral("元の名前"), day(2020, 2, 3), day(2020, 8, 31)});
    addCommenced(f.db.dm(), Rou, {QStringLiteral("A-2"), QStringLiteral("二件目"), day(2020, 2, 4)});
    f.show();
    f.search();
    // Choosing a row loads its work into the boxes.
    f.selectRow(1);
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("二件目"));

    // cancel: nothing written, the boxes show the work again
    f.selectRow(0);
    f.click(QStringLiteral("EditButton"));
    f.edit(QStringLiteral("KoujiNameEdit"))->setText(QStringLiteral("捨てる名前"));
    // Cancel throws the typed name away and shows the stored one again.
    f.click(QStringLiteral("CancelButton"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("元の名前"));
    // The stored name is unchanged.
    QCOMPARE(f.works(QStringLiteral("S_KOUJI_NAME = '元の名前'")), 1);

    // save: the change and a notice month; the completed-work columns untouched
    f.click(QStringLiteral("EditButton"));
    f.edit(QStringLiteral("KoujiNameEdit"))->setText(QStringLiteral("新しい名前"));
    f.date(QStringLiteral("PBeginEdit"))->SetDate(day(2020, 4, 1));
    // A negative amount lies inside the allowed range, so it is saved.
    f.amount()->setValue(-5000);
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    // The edit changes the name, the notice month and the amount while MATOME and MIKANRYOU keep
    // their values.
    QCOMPARE(f.works(QStringLiteral("KOUJI_ID = %1 and S_KOUJI_NAME = '新しい名前' and P_BEGIN = '2020-04-01' "
                                    "and S_UKEOI_GAKU = -5000 and MATOME = 'F' and MIKANRYOU = 'T'")
                         .arg(first)),
             1);
    // The notice month column shows year and month only: 2020-04-01 becomes "2020/04".
    QCOMPARE(f.listed(WorkListModel::PBegin).constFirst(), QStringLiteral("2020/04"));
    // Saving keeps the edited work current.
    QCOMPARE(f.grid()->currentIndex().row(), 0);
}

void EditMikanKoujiFormTest::savedWorksStayListedUntilTheNextSearch()
{
    Fixture f;
    addMonthFixture(f.db.dm());
    f.show();
    f.search(1, 2020, 2);
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0215"), QStringLiteral("J-0229")}));

    // moved out of the month: still listed in its place, with what was saved
    f.selectRow(1);
    f.click(QStringLiteral("EditButton"));
    f.date(QStringLiteral("SBeginEdit"))->SetDate(day(2020, 3, 15));
    f.date(QStringLiteral("SEndEdit"))->SetDate(day(2020, 9, 30));
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    // Now beginning in March, the work no longer matches the search but keeps its place in the
    // list.
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0215"), QStringLiteral("J-0229")}));
    QCOMPARE(f.listed(WorkListModel::SBegin).at(1), QStringLiteral("2020/03/15"));
    QCOMPARE(f.grid()->currentIndex().row(), 1); // the cursor stays on the saved work

    // a new work of another month joins the list where the current row was
    f.selectRow(2);
    f.click(QStringLiteral("InsertButton"));
    f.fillWork(QStringLiteral("N-0401"), QStringLiteral("四月の工事"));
    f.date(QStringLiteral("SBeginEdit"))->SetDate(day(2020, 4, 1));
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0215"), QStringLiteral("N-0401"),
                                      QStringLiteral("J-0229")}));
    // The inserted row carries the id the database gave the new work.
    QCOMPARE(f.form.list().row(2).koujiId,
             scalar(f.db.dm(), QStringLiteral("select KOUJI_ID from T_KOUJI where S_JIGYOU_BANGOU = 'N-0401'")).toInt());
    QCOMPARE(f.grid()->currentIndex().row(), 2);
    QCOMPARE(f.edit(QStringLiteral("JigyouBangouEdit"))->text(), QStringLiteral("N-0401"));

    // deleting it leaves the row after it current
    f.selectRow(2);
    // The answer is queued before the click, so the recorder gives it to the confirmation box.
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("DeleteButton"));
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0215"), QStringLiteral("J-0229")}));
    // After deleting row 2, J-0229 moves up to index 2 and stays current.
    QCOMPARE(f.grid()->currentIndex().row(), 2);
    QCOMPARE(f.works(QStringLiteral("S_JIGYOU_BANGOU = 'N-0401'")), 0);

    // the next search lists the month as stored
    f.click(QStringLiteral("ChangeButton"));
    f.search(1, 2020, 2);
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0229")}));
}

void EditMikanKoujiFormTest::deleteAndDeleteAllAsk()
{
    Fixture f;
    addMonthFixture(f.db.dm());
    f.show();
    f.search(1, 2020, 2);
    f.selectRow(1);

    // Cancel on the confirmation deletes nothing.
    f.messages.answers << QMessageBox::Cancel;
    f.click(QStringLiteral("DeleteButton"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Warning);
    QCOMPARE(f.messages.lastText(), QStringLiteral("この工事データを削除します。よろしいですか？"));
    QCOMPARE(f.listed().size(), 3);

    // Yes deletes the current work, J-0215.
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("DeleteButton"));
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0229")}));
    QCOMPARE(f.works(QStringLiteral("S_JIGYOU_BANGOU = 'J-0215'")), 0);

    // 全て削除 removes what is listed, nothing else
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("BitBtn1"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("表示中のすべての工事データを削除します。よろしいですか？"));
    QCOMPARE(f.listed(), QStringList{});
    // Eight works minus the three deleted from February leaves five.
    QCOMPARE(f.works(), 5);
    // No commenced February work of the number searched is left.
    QCOMPARE(f.works(QStringLiteral("S_BEGIN between '2020-02-01' and '2020-02-29' and ROU_ID = 11 and MIKANRYOU = 'T'")),
             0);
}

void EditMikanKoujiFormTest::closingWhileEditingAsksAndRollsBack()
{
    Fixture f;
    addCommenced(f.db.dm(), Rou, {QStringLiteral("A-1"), QStringLiteral("工事"), day(2020, 2, 3)});
    f.show();
    f.search();
    f.click(QStringLiteral("EditButton"));
    f.edit(QStringLiteral("KoujiNameEdit"))->setText(QStringLiteral("未保存"));

    // Cancel keeps the window open and the edit going.
    f.messages.answers << QMessageBox::Cancel;
    f.click(QStringLiteral("Close_Button"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("編集中の内容は破棄されます。よろしいですか？"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Confirmation);
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.form.state(), WorkListState::Edit);

    // Ok discards the edit and closes.
    f.messages.answers << QMessageBox::Ok;
    f.click(QStringLiteral("Close_Button"));
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.form.state(), WorkListState::Closed);
    // No transaction is left open after closing, and the stored name is the old one, so the edit
    // was rolled back.
    QVERIFY(!f.db.dm().IBTransaction().isActive());
    // The company box is emptied on close; each showing fills it again.
    QCOMPARE(f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->count(), 0); // records freed
    QCOMPARE(f.works(QStringLiteral("S_KOUJI_NAME = '工事'")), 1);
}

void EditMikanKoujiFormTest::companyWithoutFourNumbersClosesTheWindow()
{
    Fixture f;
    // Removing this row leaves one company short of its four numbers.
    companytest::exec(f.db.dm(), QStringLiteral("delete from M_ROUHO where ROU_ID = 23"));
    // f.show() would wait for a notice that never comes here, so the form is shown directly.
    f.form.show();
    // The form hides itself after the load fails.
    QTRY_VERIFY(!f.form.isVisible());
    // The load error is the only box: no notice is shown.
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.lastText(), QStringLiteral("読込エラー"));
}

void EditMikanKoujiFormTest::completionMovesTheWorkToTheCompletedList()
{
    Fixture f;
    // A work with amount and notice month given, so the check below can see them carried into the
    // completed columns.
    const int id = addCommenced(f.db.dm(), Rou,
                                {QStringLiteral("K-1"), QStringLiteral("完了する工事"), day(2020, 2, 3), day(2020, 9, 30),
                                 5000000, day(2020, 3, 1)});
    addCommenced(f.db.dm(), Rou, {QStringLiteral("K-2"), QStringLiteral("残る工事"), day(2020, 2, 4)});
    f.show();
    f.search();
    // Row 0 is K-1, which starts a day before K-2.
    f.selectRow(0);

    bool seen = false;
    const auto driver = onDialog<TCompleteKoujiForm>(QStringLiteral("CompleteKoujiForm"), [&seen, id](TCompleteKoujiForm *dialog) {
        seen = dialog->KoujiID() == id;
        // The industry is set through the picker and then IndustComboBoxExit is called, as leaving
        // the box would, so the dialog acts on the new industry.
        dialog->findChild<IndustryPicker *>(QStringLiteral("IndustComboBox"))->setIndustId(5); // 35
        dialog->IndustComboBoxExit();
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        dialog->findChild<MoneyEdit *>(QStringLiteral("UkeoiIncEdit"))->setValue(0);
        dialog->findChild<MoneyEdit *>(QStringLiteral("UkeoiDecEdit"))->setValue(0);
        dialog->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    });
    // The click returns only after the completion dialog has been played and closed.
    f.click(QStringLiteral("CompleteButton"));
    QVERIFY(seen);
    // The completed work leaves the list of commenced works.
    QCOMPARE(f.listed(), QStringList{QStringLiteral("K-2")});
    // committed: another transaction sees the completed work with its particulars kept
    QCOMPARE(f.works(QStringLiteral("KOUJI_ID = %1 and MIKANRYOU = 'F' and INDUST_ID = 5 and KAITEI_ID = 2018 "
                                    "and KOUJI_NAME = '完了する工事' and \"BEGIN\" = '2020-02-03' "
                                    "and \"END\" = '2020-09-30' and UKEOI_GAKU = 5000000 and UKEOI = 5000000 "
                                    "and UKEOI_INC = 0 and UKEOI_DEC = 0 and ROUMURITSU = 23 and CHINGIN = 1150000 "
                                    "and S_JIGYOU_BANGOU = 'K-1' and S_UKEOI_GAKU = 5000000 "
                                    "and P_BEGIN = '2020-03-01' and MATOME = 'F'")
                         .arg(id)),
             1);
    // and it is a completed work of fiscal year 2020, where its end date lies
    WorkStore store(f.db.dm().IBDatabase(), f.db.dm().IBTransaction());
    // Loading the completed works of number 1 for 2020 finds the work, and 2019 finds none.
    const QList<WorkRow> completed = store.loadCompleted({Rou, 2020});
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed.constFirst().koujiId, id);
    QVERIFY(store.loadCompleted({Rou, 2019}).isEmpty());
}

void EditMikanKoujiFormTest::cancelledCompletionLeavesTheWorkUntouched()
{
    Fixture f;
    const int id = addCommenced(f.db.dm(), Rou, {QStringLiteral("K-1"), QStringLiteral("工事"), day(2020, 2, 3),
                                                 day(2020, 9, 30), 5000000});
    f.show();
    f.search();
    // Button1 is pressed first, so Escape cancels a dialog that was already being filled in.
    const auto driver = onDialog<TCompleteKoujiForm>(QStringLiteral("CompleteKoujiForm"), [](TCompleteKoujiForm *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    f.click(QStringLiteral("CompleteButton"));
    QCOMPARE(f.listed(), QStringList{QStringLiteral("K-1")});
    // The work is still commenced, and its completed columns are still empty.
    QCOMPARE(f.works(QStringLiteral("KOUJI_ID = %1 and MIKANRYOU = 'T' and KOUJI_NAME is null and UKEOI_GAKU is null "
                                    "and KAITEI_ID is null")
                         .arg(id)),
             1);
    // No work anywhere is marked completed.
    QCOMPARE(companytest::countInMain(f.db.dm(), QStringLiteral("select count(*) from T_KOUJI where MIKANRYOU = 'F'")),
             0);
}

void EditMikanKoujiFormTest::exportAndImportCommencedWorks()
{
    const QByteArray before = qgetenv("TESORINOPT");
    qputenv("TESORINOPT", "KAISHI_IO");
    Fixture f;
    f.db.dm().SetOptions(TesorinConfig::EnvironmentOptions());
    // The name holds double quotes, which the file must write doubled inside its quoted field.
    addCommenced(f.db.dm(), Rou, {QStringLiteral("E-1"), QStringLiteral("書き出す\"工事\""), day(2020, 2, 3),
                                  day(2020, 6, 30), 1200000, day(2020, 4, 1)});
    f.show();
    f.search();
    const QString file = f.db.exeDir() + QStringLiteral("/commenced.csv");
    // For any purpose the file dialog returns this path instead of asking.
    ExchangeFileDialog::HookScope files([&file](ExchangeFileDialog::Purpose) { return file; });

    f.click(QStringLiteral("Export_Button"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("エクスポートが終了しました"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // CP932 bytes, every field quoted, quotes doubled, dates as yyyy/MM/dd, the amount without
    // separators and the line ended by CRLF; the address and orderer were not given here and come
    // from addCommenced.
    QCOMPARE(written.readAll(),
             fb::toCp932(QStringLiteral("\"E-1\",\"書き出す\"\"工事\"\"\",\"東京都世田谷区\",\"2020/02/03\",\"2020/06/30\","
                                        "\"2020/04/01\",\"1200000\",\"発注者\"\r\n")));
    written.close();

    // read back into number 2, with an unusable line beside it
    QVERIFY(written.open(QIODevice::Append));
    written.write(fb::toCp932(QStringLiteral("\"E-2\",\"日付なし\",\"\",\"\",\"\"\r\n")));
    written.close();
    // into number 2, listed for a month the work does not begin in
    f.click(QStringLiteral("ChangeButton"));
    // Number 2, January 2019: an empty list into which the import goes.
    f.search(2, 2019, 1);
    QString report;
    const auto driver = onDialog<QDialog>(QStringLiteral("ImportInfoForm"), [&report](QDialog *dialog) {
        report = dialog->findChild<QPlainTextEdit *>(QStringLiteral("InfoMemo"))->toPlainText();
        dialog->accept();
    });
    f.click(QStringLiteral("Import_Button"));
    // The report counts one success and one failure.
    QCOMPARE(report, QStringLiteral("成功：1\n失敗：1"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("インポートが終了しました"));
    // the new work is listed all the same, until the next search
    QCOMPARE(f.listed(WorkListModel::SKoujiName), QStringList{QStringLiteral("書き出す\"工事\"")});
    QCOMPARE(f.grid()->currentIndex().row(), 0);
    // Stored under the number searched with, its notice month kept from the file.
    QCOMPARE(f.works(QStringLiteral("ROU_ID = 12 and MIKANRYOU = 'T' and P_BEGIN = '2020-04-01'")), 1);
    f.click(QStringLiteral("ChangeButton"));
    // A new search of the same month lists nothing, since the work begins in February 2020.
    f.search(2, 2019, 1);
    QCOMPARE(f.listed(), QStringList{});
    // The variable is put back for later tests.
    qputenv("TESORINOPT", before);
}

// The file holds the list as it stands: a work saved here with a planned start outside the month
// searched for and a work imported here stay listed until the next search, and are written too,
// in the list's order; the works of the month that nobody touched are written once each.
void EditMikanKoujiFormTest::exportWritesTheListAsShown()
{
    const QByteArray before = qgetenv("TESORINOPT");
    qputenv("TESORINOPT", "KAISHI_IO");
    Fixture f;
    f.db.dm().SetOptions(TesorinConfig::EnvironmentOptions());
    addMonthFixture(f.db.dm());
    f.show();
    f.search(1, 2020, 2);
    QCOMPARE(f.listed(), (QStringList{QStringLiteral("J-0201"), QStringLiteral("J-0215"), QStringLiteral("J-0229")}));

    // a new work begun in June, saved here
    f.click(QStringLiteral("InsertButton"));
    // Begins in June, outside the month searched, and stays listed after the save.
    f.fillWork(QStringLiteral("N-0601"), QStringLiteral("六月の工事"));
    f.date(QStringLiteral("SBeginEdit"))->SetDate(day(2020, 6, 1));
    f.date(QStringLiteral("SEndEdit"))->SetDate(day(2020, 9, 30));
    f.click(QStringLiteral("OKButton"));
    // an imported work begun in May
    const QString importFile = f.db.exeDir() + QStringLiteral("/import.csv");
    {
        QFile in(importFile);
        QVERIFY(in.open(QIODevice::WriteOnly));
        // An empty notice month and orderer, to check they are written back as empty fields.
        in.write(fb::toCp932(QStringLiteral("\"I-0501\",\"五月の工事\",\"大阪府\",\"2020/05/01\",\"2020/07/31\",\"\",\"300000\",\"\"\r\n")));
    }
    {
        // The hook and the driver end with the block, so the export below gets its own path.
        ExchangeFileDialog::HookScope files([&importFile](ExchangeFileDialog::Purpose) { return importFile; });
        const auto driver = onDialog<QDialog>(QStringLiteral("ImportInfoForm"), [](QDialog *dialog) { dialog->accept(); });
        f.click(QStringLiteral("Import_Button"));
    }
    // The three February works plus the saved and the imported one.
    QCOMPARE(f.listed().size(), 5);
    QVERIFY(f.listed().contains(QStringLiteral("N-0601")));
    QVERIFY(f.listed().contains(QStringLiteral("I-0501")));

    const QString file = f.db.exeDir() + QStringLiteral("/shown.csv");
    ExchangeFileDialog::HookScope files([&file](ExchangeFileDialog::Purpose) { return file; });
    f.click(QStringLiteral("Export_Button"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("エクスポートが終了しました"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Empty parts are skipped, so the CRLF after the last line gives no empty entry.
    const QStringList lines = fb::fromCp932(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList numbers;
    for (const QString &line : lines)
        numbers << line.section(QLatin1Char(','), 0, 0);
    QStringList shown;
    for (const QString &n : f.listed())
        shown << QLatin1Char('"') + n + QLatin1Char('"');
    // The numbers in the file follow the list's order, each once.
    QCOMPARE(numbers, shown);
    // The work saved here has no address or orderer and amount 0.
    QVERIFY(lines.contains(QStringLiteral("\"N-0601\",\"六月の工事\",\"\",\"2020/06/01\",\"2020/09/30\",\"\",\"0\",\"\"")));
    QVERIFY(lines.contains(QStringLiteral("\"I-0501\",\"五月の工事\",\"大阪府\",\"2020/05/01\",\"2020/07/31\",\"\",\"300000\",\"\"")));
    qputenv("TESORINOPT", before);
}

void EditMikanKoujiFormTest::enterMovesThroughTheWork()
{
    Fixture f;
    f.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    // Showing puts the focus on the company box.
    QCOMPARE(QApplication::focusWidget(), f.child<QComboBox>(QStringLiteral("CompanyComboBox")));
    f.search();
    f.click(QStringLiteral("InsertButton"));
    const QStringList order = {QStringLiteral("JigyouBangouEdit"), QStringLiteral("KoujiNameEdit"),
                               QStringLiteral("KoujiAddressEdit"), QStringLiteral("SBeginEdit"),
                               QStringLiteral("SEndEdit"),         QStringLiteral("PBeginEdit"),
                               QStringLiteral("HacchushaEdit"),    QStringLiteral("UkeoiGakuEdit")};
    // Inserting moves the focus to the first box of the work.
    QCOMPARE(QApplication::focusWidget()->objectName(), order.constFirst());
    for (int i = 1; i < order.size(); ++i) {
        // Enter moves the focus on to the next box, in the order listed above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(i));
    }
    // Enter in the last box saves nothing: the state is still Insert.
    QCOMPARE(f.form.state(), WorkListState::Insert); // Enter saved nothing
    // Escape does not close the window
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The window stays after Escape.
    QVERIFY(f.form.isVisible());
}

void EditMikanKoujiFormTest::tabLeavesTheList()
{
    Fixture f;
    addMonthFixture(f.db.dm());
    f.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.search();
    QVERIFY(f.listed().size() > 2);
    f.selectRow(1);
    const QString shown = f.edit(QStringLiteral("KoujiNameEdit"))->text();
    // TabFocusReason gives the grid focus as tabbing into it would.
    f.grid()->setFocus(Qt::TabFocusReason);
    // as in the completed works editor: Tab goes on to the buttons, the work shown stays
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f.grid());
    // Leaving the list does not change the current row or the work shown.
    QCOMPARE(f.grid()->currentIndex().row(), 1);
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), shown);
    f.grid()->setFocus(Qt::TabFocusReason);
    // Backtab leaves the list too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(QApplication::focusWidget() != f.grid());
    // the arrow keys still choose the work
    f.grid()->setFocus(Qt::TabFocusReason);
    // Down moves from row 1 to row 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(f.grid()->currentIndex().row(), 2);
}

void EditMikanKoujiFormTest::typingPastALimitGoesOn()
{
    Fixture f;
    f.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.search();
    f.click(QStringLiteral("InsertButton"));
    // Boxes recorded so far, to check that typing past the limit raises none.
    const int before = int(f.messages.seen.size());
    // 事業番号 holds 16 bytes; the key after the limit is left out with a hint, Enter goes on
    QCOMPARE(QApplication::focusWidget(), f.edit(QStringLiteral("JigyouBangouEdit")));
    // Seventeen ASCII characters, one byte each: the last one is one past the 16-byte limit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12345678901234567"));
    // The seventeenth key is left out.
    QCOMPARE(f.edit(QStringLiteral("JigyouBangouEdit"))->text(), QStringLiteral("1234567890123456"));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("事業番号は16バイト")),
             qPrintable(companytest::shownHint(f.form)));
    // Enter still moves on to the name box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    companytest::typeText(QApplication::focusWidget(), QStringLiteral("新築工事"));
    QCOMPARE(f.edit(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("新築工事"));
    // The hint is not a message box: no box was recorded while typing.
    QCOMPARE(int(f.messages.seen.size()), before);
}

// Builds a main that creates the application object the widgets need and runs every slot in order.
QTEST_MAIN(EditMikanKoujiFormTest)
#include "editmikankoujiform_test.moc"
