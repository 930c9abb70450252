// The completed works editor driven by its controls' names on a fresh sample database.
#include "calendar/clock.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateeditpickerform.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/editkoujiform.h"
#include "works/exchangefiledialog.h"
#include "works/importinfoform.h"
#include "works/industrypicker.h"
#include "works/koujiimportoptionform.h"
#include "works/moneyedit.h"
#include "works/worklistmodel.h"
#include "works/workstore.h"

#include "companytestdata.h"
#include "formtesthelp.h"
#include "testdb.h"
#include "worktestdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using companytest::MessageRecorder;

namespace {

// Company 1 of the sample is the first entry of 会社名; its third and fourth numbers
// (ROU_ID 3 and 4) hold no works.
constexpr int CompanyIndex = 0;
// Index 2 of RouhoComboBox is the third number of company 1, whose works carry ROU_ID Rou; the
// export test picks NumberIndex + 1 to reach the fourth number, OtherRou.
constexpr int NumberIndex = 2;
// Works added by addWork go under this number unless told otherwise, and worksOf(Rou) counts what
// a save or delete left in T_KOUJI for it.
constexpr int Rou = 3;
// Works under this number share company and year with the searched ones, so they show whether a
// search or a delete-all stays within the chosen 労働保険番号.
constexpr int OtherRou = 4;

using worktest::day;

// Today as the editor sees it, for the lifetime of the object.
class FixedToday
{
public:
    // Sets the date the calendar code reports as today; the fiscal-year default of KakuteiYearEdit
    // is derived from it.
    explicit FixedToday(QDate today) { calendar::setTodayForTesting(today); }
    // A null QDate clears the override, so one test's date does not carry into the next fixture.
    ~FixedToday() { calendar::setTodayForTesting(QDate()); }
};

// The order here must match kButtonLetters letter for letter, and the caption list in
// showsTheWindowAsBuilt: index i of each names the same button.
const QStringList kButtons = {QStringLiteral("New_Button"),   QStringLiteral("Edit_Button"),
                              QStringLiteral("OK_Button"),    QStringLiteral("Cancel_Button"),
                              QStringLiteral("Delete_Button"), QStringLiteral("BitBtn1"),
                              QStringLiteral("Export_Button"), QStringLiteral("Import_Button"),
                              QStringLiteral("Search_Button"), QStringLiteral("Change_Button"),
                              QStringLiteral("Close_Button")};
// add, edit, save, cancel (X), delete, delete all (L), export (O), import, search (F), re-search, close
const QString kButtonLetters = QStringLiteral("AESXDLOIFRC");

// Builds one sample database and one editor per test; members are built in declaration order, so
// the clock and database exist before the form that reads them.
struct Fixture
{
    // dropTable: a master table taken away before the window opens.
    explicit Fixture(QDate today = QDate(2021, 8, 1), const QString &dropTable = {})
        : clock(today)
    {
        // The form is already constructed here, as a member, so the drop only changes what it
        // reads once shown; the master-data test expects the load error to be recorded by the time
        // this constructor returns.
        if (!dropTable.isEmpty()) {
            // The drop runs and commits in its own transaction, apart from the dm's main
            // transaction that the editor works in.
            fb::ScopedTransaction tr(db.dm().IBDatabase());
            fb::Query q(db.dm().IBDatabase(), *tr);
            q.setSql(QStringLiteral("drop table ") + dropTable);
            q.execute();
            tr.commit();
        }
        // Showing the window is what the tests treat as opening the editor; the state stays Closed
        // until a search.
        form.show();
        // Leaving a box only counts in the active window.
        form.activateWindow();
        // Without an active window, focus-out reactions such as the amount checks would not run
        // and the typing helpers would test nothing.
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the editor did not become the active window");
    }

    // Finds a widget by object name; tests address every control this way, so renaming a control
    // in the form means renaming it here too.
    template<typename T>
    T *child(const QString &name)
    {
        T *w = form.findChild<T *>(name);
        // qFatal stops the whole run, so a missing control is reported by name instead of crashing
        // later on a null pointer.
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    QPushButton *button(const QString &name) { return child<QPushButton>(name); }
    void click(const QString &name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    QLineEdit *edit(const QString &name) { return child<QLineEdit>(name); }
    MoneyEdit *money(const QString &name) { return child<MoneyEdit>(name); }
    QCheckBox *check(const QString &name) { return child<QCheckBox>(name); }
    IndustryPicker *picker() { return child<IndustryPicker>(QStringLiteral("GyoushuLookupComboBox")); }
    TNoxDateEdit *date(const QString &name) { return child<TNoxDateEdit>(name); }
    QTableView *grid() { return child<QTableView>(QStringLiteral("DBGrid1")); }
    // Counts the rows the editor's list model holds, which can differ from worksOf, which counts
    // rows in the database.
    int listed() { return form.list().rowCount(); }

    // 会社名, 労働保険番号 and the year (nullopt: every year), then 検索.
    void search(std::optional<int> year, int number = NumberIndex)
    {
        // The combos are set directly; the editor is expected to fill RouhoComboBox on the company
        // change before the number index is set.
        child<QComboBox>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(CompanyIndex);
        child<QComboBox>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(number);
        // nullopt unticks the year box and leaves its text as it was, so the search covers every
        // year.
        check(QStringLiteral("UseYearCheckBox"))->setChecked(year.has_value());
        if (year)
            edit(QStringLiteral("KakuteiYearEdit"))->setText(QString::number(*year));
        click(QStringLiteral("Search_Button"));
        // Every caller relies on the search having moved the editor out of Closed into Browse.
        QCOMPARE(form.state(), WorkListState::Browse);
    }

    // 保存 clicked: the box with the focus is left first, as with a mouse.
    void save()
    {
        // Any message box shown during the click counts as a failed save, and its text becomes the
        // failure message; the state after the click is left for the caller to check.
        const int seen = int(messages.seen.size());
        click(QStringLiteral("OK_Button"));
        QVERIFY2(messages.seen.size() == seen, qPrintable(messages.lastText()));
    }

    // Leaves a box as the user does, so that its reaction runs.
    void leave(QWidget *box)
    {
        // Tab moves the focus on, so the box's focus-out handling (formatting, limits,
        // recalculation) runs as it does for a user.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Clears the box with select-all and Backspace, then types key by key, so input filters and
    // hints see each character; Tab at the end triggers the box's leave reaction.
    void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        // With empty text only the Backspace happens, which is how tests put an empty value into
        // an amount box before leaving it.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Writes the work straight through WorkStore on the dm's database and main transaction, not
    // through the editor, and hands back what insertCompleted returns, which callers use as the
    // KOUJI_ID.
    int addWork(const QString &name, double begin, double end, int rouId = Rou)
    {
        return WorkStore(db.dm().IBDatabase(), db.dm().IBTransaction())
            .insertCompleted(worktest::completedWork(name, begin, end, rouId));
    }

    // Everything a work row holds, "|"-separated, read outside the editor's transaction.
    QString stored(int koujiId)
    {
        // Field order in the result, counted from 0 for QString::section: INDUST_ID, KOUJI_NAME,
        // KOUJI_ADDRESS, BEGIN, END, UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN,
        // KAITEI_ID, MATOME, MIKANRYOU, P_BEGIN, ROU_ID; a NULL column shows as the word null.
        return companytest::scalar(
                   db.dm(),
                   QStringLiteral("select coalesce(INDUST_ID, 'null') || '|' || coalesce(KOUJI_NAME, 'null') || '|' || "
                                  "coalesce(KOUJI_ADDRESS, 'null') || '|' || coalesce(\"BEGIN\", 'null') || '|' || "
                                  "coalesce(\"END\", 'null') || '|' || coalesce(UKEOI_GAKU, 'null') || '|' || "
                                  "coalesce(UKEOI_INC, 'null') || '|' || coalesce(UKEOI_DEC, 'null') || '|' || "
                                  "coalesce(UKEOI, 'null') || '|' || coalesce(ROUMURITSU, 'null') || '|' || "
                                  "coalesce(CHINGIN, 'null') || '|' || coalesce(KAITEI_ID, 'null') || '|' || "
                                  "coalesce(trim(MATOME), 'null') || '|' || coalesce(trim(MIKANRYOU), 'null') || '|' || "
                                  "coalesce(P_BEGIN, 'null') || '|' || ROU_ID from T_KOUJI where KOUJI_ID = :ID"),
                   {{QStringLiteral("ID"), koujiId}})
            .toString();
    }

    int lastKoujiId()
    {
        // The highest id stands for the work most recently saved, which is how the tests read back
        // a save made just before.
        return companytest::count(db.dm(), QStringLiteral("select max(KOUJI_ID) from T_KOUJI"));
    }

    int worksOf(int rouId)
    {
        // Counts database rows for one number whatever the editor lists, so it catches rows
        // written outside the searched year.
        return companytest::count(db.dm(), QStringLiteral("select count(*) from T_KOUJI where ROU_ID = :R"),
                                  {{QStringLiteral("R"), rouId}});
    }

    // A trigger that refuses to write a work of this name.
    void refuseName(const QString &name)
    {
        // The exception and trigger are created and committed before the editor saves anything;
        // their names are fixed, so this can run once per fixture.
        fb::ScopedTransaction tr(db.dm().IBDatabase());
        fb::Query q(db.dm().IBDatabase(), *tr);
        q.setSql(QStringLiteral("create exception E_TEST_REFUSED 'write refused by the test trigger'"));
        q.execute();
        // The trigger fires on insert and update, so a refused name fails a new work and an edited
        // one alike; its exception text is what aFailedSaveKeepsWhatWasTyped looks for in the
        // error.
        q.setSql(QStringLiteral("create trigger T_TEST_REFUSED for T_KOUJI before insert or update as begin "
                                "if (new.KOUJI_NAME = '%1') then exception E_TEST_REFUSED; end")
                     .arg(name));
        q.execute();
        tr.commit();
    }

    // Fills a new work's boxes by setting them and leaving the ones whose leaving matters.
    void fillNewWork(const QString &name, const QString &begin, const QString &end, const QString &price)
    {
        // The industry code is put in as edit text and then left with Tab, since the code is
        // resolved into an industry, its texts and the ratio only when the picker is left.
        picker()->setFocus();
        picker()->setEditText(QStringLiteral("35"));
        QTest::keyClick(picker(), Qt::Key_Tab);
        // Name and address are set without leaving them; nothing the tests check depends on their
        // leave reaction.
        edit(QStringLiteral("DBEdit1"))->setText(name);
        edit(QStringLiteral("DBEdit2"))->setText(QStringLiteral("東京都世田谷区"));
        // Dates and price are typed and left, so the ratio lookup on the start date and the wage
        // total run; with code 35 and 2020 start dates the tests expect ratio 23.
        type(date(QStringLiteral("KoujiBeginDateEdit")), begin);
        type(date(QStringLiteral("KoujiEndDateEdit")), end);
        type(money(QStringLiteral("DBEdit5")), price);
    }

    // Declared first so it is built first and destroyed last: the override covers the form's whole
    // life.
    FixedToday clock;
    companytest::ScratchCurrentFolder cwd;
    // The database is built before the form, which takes db.dm() in its constructor.
    testsupport::TestDb db{true};
    // Declared before the form, so the recorder exists while the form is built, shown and
    // destroyed.
    MessageRecorder messages;
    TEditKoujiForm form{db.dm()};
};

// Answers the next modal dialog of type T once it is open.
template<typename T>
void whenOpen(std::function<void(T *)> answer)
{
    // A zero timer fires on the next event-loop pass; if no modal of type T is active yet, the
    // lambda queues itself again and keeps checking.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog) {
            whenOpen<T>(answer); // not open yet
            return;
        }
        answer(dialog);
    });
}

} // namespace

// Each slot builds its own Fixture and so its own fresh database; a slot ending in _data supplies
// the rows for the slot of the same name.
class EditKoujiFormTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheWindowAsBuilt();
    void opensOnTheFiscalYearOfToday_data();
    void opensOnTheFiscalYearOfToday();
    void enabledStatesFollowTheListState_data();
    void enabledStatesFollowTheListState();
    void addsAWorkWithTheKeyboardAlone();
    void theFiscalYearHoldsTheWorksThatEndedInIt_data();
    void theFiscalYearHoldsTheWorksThatEndedInIt();
    void aDeductionLargerThanTheRestGivesZero();
    void amountsOverTheLimitAreRefused();
    void aWageBasedWorkKeepsItsTypedTotal();
    void aWageTypedAfterTheTickIsStored();
    void anAmountBoxSaysWhatItLeavesOut_data();
    void anAmountBoxSaysWhatItLeavesOut();
    void aWorkSavedOutsideTheYearLeavesTheListButIsStored();
    void untickingCompletedMovesTheWorkToTheCommencedWorks();
    void addingInARowStartsTheNextWork();
    void anUnknownIndustryCodeIsRefused();
    void emptyingTheIndustryTakesTheRatioAway();
    void deleteAndDeleteAllAskAndRemoveExactlyTheWorksShown();
    void aFailedSaveKeepsWhatWasTyped();
    void masterDataThatFailsToLoadIsSaidAndNoRatioIsStored();
    void aPeriodThatEndsBeforeItBeginsIsRefused();
    void closingWhileEditingAsks();
    void exportAndImportGoThroughTheDialogs();
};

void EditKoujiFormTest::showsTheWindowAsBuilt()
{
    Fixture f;
    QCOMPARE(f.form.windowTitle(), QStringLiteral("完了工事の管理"));
    QCOMPARE(f.form.minimumWidth(), 785);
    QVERIFY(f.form.width() >= 785);
    // A shown editor is Closed until the first search, which is why the list controls start
    // disabled.
    QCOMPARE(f.form.state(), WorkListState::Closed);
    const QStringList captions = {QStringLiteral("追加"),     QStringLiteral("編集"),   QStringLiteral("保存"),
                                  QStringLiteral("ｷｬﾝｾﾙ"),    QStringLiteral("削除"),   QStringLiteral("全て削除"),
                                  QStringLiteral("ｴｸｽﾎﾟｰﾄ"), QStringLiteral("ｲﾝﾎﾟｰﾄ"), QStringLiteral("検索"),
                                  QStringLiteral("再検索"),   QStringLiteral("閉じる")};
    // Captions are read in kButtons order, so the captions list has to follow that order.
    for (int i = 0; i < kButtons.size(); ++i)
        QCOMPARE(f.button(kButtons.at(i))->text(), captions.at(i));
    QCOMPARE(f.check(QStringLiteral("UseYearCheckBox"))->text(), QStringLiteral("事業の終了年度を指定する"));
    QVERIFY(f.check(QStringLiteral("UseYearCheckBox"))->isChecked());
    QCOMPARE(f.check(QStringLiteral("CheckBox1"))->text(), QStringLiteral("有期事業を連続で追加する"));
    QCOMPARE(f.check(QStringLiteral("CheckBox1"))->toolTip(),
             QStringLiteral("複数の事業を追加するときは、こちらにチェックを入れておくと便利です。"));
    QCOMPARE(f.check(QStringLiteral("MikanryouCheckBox"))->text(), QStringLiteral("完了済みの工事"));

    const QStringList headings = {QStringLiteral("業種"),         QStringLiteral("."),
                                  QStringLiteral("事業の名称"),   QStringLiteral("事業場の所在地"),
                                  QStringLiteral("期間（自）"),   QStringLiteral("期間（至）"),
                                  QStringLiteral("請負代金の額"), QStringLiteral("加算する額"),
                                  QStringLiteral("控除する額"),   QStringLiteral("請負金額"),
                                  QStringLiteral("労務比率"),     QStringLiteral("賃金総額"),
                                  QStringLiteral("まとめ")};
    QCOMPARE(f.grid()->model()->columnCount(), headings.size());
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(f.grid()->model()->headerData(c, Qt::Horizontal).toString(), headings.at(c));
    // 8-digit amounts fit their columns
    const int amount = f.grid()->fontMetrics().horizontalAdvance(QStringLiteral("99,999,999"));
    // Columns 6 to 11 are the amount columns; column 10 is the ratio, which holds no 8-digit
    // amount and is skipped.
    for (int c = 6; c <= 11; ++c) {
        if (c != 10)
            QVERIFY2(f.grid()->columnWidth(c) > amount, qPrintable(headings.at(c)));
    }

    auto *companies = f.child<QComboBox>(QStringLiteral("CompanyComboBox"));
    QCOMPARE(companies->count(), 4);
    // No company is chosen on opening; the number combo is filled once one is.
    QCOMPARE(companies->currentIndex(), -1);
    QCOMPARE(companies->itemText(1), QStringLiteral("2　㈱山田建設"));
    // Choosing company 0 is what fills RouhoComboBox with its four numbers and selects the first.
    companies->setCurrentIndex(0);
    auto *numbers = f.child<QComboBox>(QStringLiteral("RouhoComboBox"));
    QCOMPARE(numbers->count(), 4);
    QCOMPARE(numbers->currentIndex(), 0);
    QCOMPARE(numbers->itemText(0), QStringLiteral("13101512345-000"));
    // The short era style is what makes typed dates show as R02/04/01 in later tests.
    QCOMPARE(f.date(QStringLiteral("KoujiBeginDateEdit"))->DispDateStyle(), TNoxDateEdit::ddsWarekiShort);
}

void EditKoujiFormTest::opensOnTheFiscalYearOfToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("label");
    // The default year turns over on 1 August: 31 July 2021 still gives 2020 and 1 August gives
    // 2021; a January date gives the year before.
    QTest::newRow("31 July: last year") << QDate(2021, 7, 31) << QStringLiteral("2020") << QStringLiteral("(令和2年度)");
    QTest::newRow("1 August: this year") << QDate(2021, 8, 1) << QStringLiteral("2021") << QStringLiteral("(令和3年度)");
    QTest::newRow("January: last year") << QDate(2020, 1, 6) << QStringLiteral("2019") << QStringLiteral("(令和1年度)");
}

void EditKoujiFormTest::opensOnTheFiscalYearOfToday()
{
    QFETCH(QDate, today);
    QFETCH(QString, year);
    QFETCH(QString, label);
    Fixture f(today);
    QCOMPARE(f.edit(QStringLiteral("KakuteiYearEdit"))->text(), year);
    QCOMPARE(f.child<QLabel>(QStringLiteral("KakuteiNendoLabel"))->text(), label);
    // the label follows the text; years without an era label show none
    f.edit(QStringLiteral("KakuteiYearEdit"))->setText(QStringLiteral("1999"));
    QCOMPARE(f.child<QLabel>(QStringLiteral("KakuteiNendoLabel"))->text(), QString());
    // unticking greys the year; ticking with an empty year puts the default back
    f.edit(QStringLiteral("KakuteiYearEdit"))->clear();
    f.check(QStringLiteral("UseYearCheckBox"))->setChecked(false);
    QVERIFY(!f.edit(QStringLiteral("KakuteiYearEdit"))->isEnabled());
    f.check(QStringLiteral("UseYearCheckBox"))->setChecked(true);
    QCOMPARE(f.edit(QStringLiteral("KakuteiYearEdit"))->text(), year);
    QCOMPARE(f.child<QLabel>(QStringLiteral("KakuteiNendoLabel"))->text(), label);
}

void EditKoujiFormTest::enabledStatesFollowTheListState_data()
{
    QTest::addColumn<QString>("steps"); // what is done after showing, "," between steps
    QTest::addColumn<QString>("enabled"); // the enabled buttons, by the letters of kButtonLetters
    QTest::addColumn<bool>("upper");     // 会社名, 労働保険番号, the year check box
    QTest::addColumn<bool>("year");      // the year box enabled and writable
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("editable"); // data boxes, picker and check boxes

    // A shown editor with nothing chosen enables only 閉じる (C), while the upper controls, year box
    // and grid stay enabled.
    QTest::newRow("closed, nothing chosen") << QString() << QStringLiteral("C") << true << true << true << false;
    QTest::newRow("closed, number chosen") << QStringLiteral("choose") << QStringLiteral("FC") << true << true << true
                                           << false;
    // A year box that does not hold a number takes 検索 (F) away; unticking the year (the next row)
    // gives it back, as the year is then not used.
    QTest::newRow("closed, year not a number") << QStringLiteral("choose,clear year") << QStringLiteral("C") << true
                                               << true << true << false;
    QTest::newRow("closed, every year") << QStringLiteral("choose,clear year,untick") << QStringLiteral("FC") << true
                                        << false << true << false;
    QTest::newRow("browse, no works") << QStringLiteral("choose,search") << QStringLiteral("AOIRC") << false << false
                                      << true << false;
    // With works listed, 編集, 削除 and 全て削除 (E, D, L) join the browse buttons; without works only A,
    // O, I, R and C remain.
    QTest::newRow("browse, works") << QStringLiteral("works,choose,search") << QStringLiteral("AEDLOIRC") << false
                                   << false << true << false;
    // While inserting or editing only 保存, ｷｬﾝｾﾙ and 閉じる are on, the grid is disabled and the data
    // boxes take input.
    QTest::newRow("insert") << QStringLiteral("works,choose,search,New_Button") << QStringLiteral("SXC") << false
                            << false << false << true;
    QTest::newRow("edit") << QStringLiteral("works,choose,search,Edit_Button") << QStringLiteral("SXC") << false
                          << false << false << true;
    QTest::newRow("after cancel") << QStringLiteral("works,choose,search,Edit_Button,Cancel_Button")
                                  << QStringLiteral("AEDLOIRC") << false << false << true << false;
    // 再検索 returns to the closed layout with a number chosen, so 検索 is enabled again.
    QTest::newRow("after re-search") << QStringLiteral("works,choose,search,Change_Button") << QStringLiteral("FC")
                                     << true << true << true << false;
}

void EditKoujiFormTest::enabledStatesFollowTheListState()
{
    QFETCH(QString, steps);
    QFETCH(QString, enabled);
    QFETCH(bool, upper);
    QFETCH(bool, year);
    QFETCH(bool, grid);
    QFETCH(bool, editable);

    Fixture f;
    // Steps other than the four keywords are taken as button object names and clicked.
    for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("works")) {
            f.addWork(QStringLiteral("一"), day(2021, 4, 1), day(2021, 5, 31));
        } else if (step == QLatin1String("choose")) {
            f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(CompanyIndex);
            f.child<QComboBox>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(NumberIndex);
        } else if (step == QLatin1String("clear year")) {
            f.edit(QStringLiteral("KakuteiYearEdit"))->clear();
        } else if (step == QLatin1String("untick")) {
            f.check(QStringLiteral("UseYearCheckBox"))->setChecked(false);
        } else if (step == QLatin1String("search")) {
            f.click(QStringLiteral("Search_Button"));
        } else {
            f.click(step);
        }
    }
    // Buttons are read only after this call, which applies the enabled states for the current list
    // state.
    f.form.applyState(); // as the idle pass does

    // Builds the letters of the enabled buttons in kButtons order, so "browse, works" gives
    // AEDLOIRC: add, edit, delete, delete all, export, import, re-search, close.
    QString buttons;
    for (int i = 0; i < kButtons.size(); ++i) {
        if (f.button(kButtons.at(i))->isEnabled())
            buttons += kButtonLetters.at(i);
    }
    QCOMPARE(buttons, enabled);
    QCOMPARE(f.child<QComboBox>(QStringLiteral("CompanyComboBox"))->isEnabled(), upper);
    QCOMPARE(f.child<QComboBox>(QStringLiteral("RouhoComboBox"))->isEnabled(), upper);
    QCOMPARE(f.check(QStringLiteral("UseYearCheckBox"))->isEnabled(), upper);
    QLineEdit *yearBox = f.edit(QStringLiteral("KakuteiYearEdit"));
    // Enabled alone is not enough: a year box that is enabled but read-only counts as not usable.
    QCOMPARE(yearBox->isEnabled() && !yearBox->isReadOnly(), year);
    QCOMPARE(f.grid()->isEnabled(), grid);
    QCOMPARE(f.picker()->isEnabled(), editable);
    QCOMPARE(f.check(QStringLiteral("CheckBox1"))->isEnabled(), true);
    // The application's Base colour is the background of a box that takes input; a read-only data
    // box is expected to show another colour.
    const QColor white = QApplication::palette().color(QPalette::Base);
    for (const char *name : {"DBEdit1", "DBEdit2", "KoujiBeginDateEdit", "KoujiEndDateEdit", "DBEdit5", "DBEdit6",
                             "DBEdit7", "DBEdit8", "DBEdit10"}) {
        QLineEdit *box = f.edit(QLatin1String(name));
        QVERIFY2(box->isReadOnly() == !editable, name);
        // Read-only state and background colour are checked together, so a box cannot look
        // writable while refusing input or the other way round.
        QVERIFY2((box->palette().color(QPalette::Base) == white) == editable, name);
    }
    QCOMPARE(f.picker()->palette().color(QPalette::Base) == white, editable);
    for (const char *name : {"MatomeCheckBox", "MikanryouCheckBox", "SanteiCheckBox"})
        QVERIFY2(f.check(QLatin1String(name))->isEnabled() == editable, name);
    // the ratio comes from the master data in every state
    QVERIFY(f.edit(QStringLiteral("DBEdit9"))->isReadOnly());
    QVERIFY(f.edit(QStringLiteral("DBEdit9"))->palette().color(QPalette::Base) != white);
}

void EditKoujiFormTest::addsAWorkWithTheKeyboardAlone()
{
    Fixture f;
    f.search(2020);
    QCOMPARE(f.listed(), 0);

    // From here on no field may wait on the database: it is out of reach until the save.
    fb::Database &database = f.db.dm().IBDatabase();
    // The working connection parameters are kept to be restored just before the save.
    const fb::ConnectParams reachable = database.params();
    database.detach();
    fb::ConnectParams unreachable = reachable;
    // Appending to the database path leaves the parameters pointing at a file that does not exist,
    // so any query made before the save fails and would show as a message.
    unreachable.database += QStringLiteral(".gone");
    database.setParams(unreachable);

    const auto focused = [] { return QApplication::focusWidget(); };
    const auto enter = [&] { QTest::keyClick(focused(), Qt::Key_Return); };
    const auto typeThenEnter = [&](const QString &text) {
        QTest::keyClicks(focused(), text);
        enter();
    };

    // Space on a focused push button clicks it, so insert mode is entered without the mouse.
    QTest::keyClick(f.button(QStringLiteral("New_Button")), Qt::Key_Space);
    QCOMPARE(f.form.state(), WorkListState::Insert);
    QCOMPARE(focused(), f.picker());
    // Enter after the industry code resolves it and moves on; the summary text then appears
    // without any database access, so it comes from data already held in memory.
    typeThenEnter(QStringLiteral("35"));
    QCOMPARE(f.edit(QStringLiteral("IndustSummaryText"))->text(), QStringLiteral("建築事業（既設建築物設備工事業を除く）"));
    QCOMPARE(focused(), f.check(QStringLiteral("MatomeCheckBox")));
    enter();
    QCOMPARE(focused(), f.edit(QStringLiteral("DBEdit1")));
    companytest::typeText(focused(), QStringLiteral("世田谷区K邸新築工事"));
    enter();
    companytest::commitText(focused(), QStringLiteral("東京都世田谷区用賀三丁目"));
    enter();
    QCOMPARE(focused(), f.check(QStringLiteral("MikanryouCheckBox")));
    enter();
    QCOMPARE(focused(), f.date(QStringLiteral("KoujiBeginDateEdit")));
    // The begin date is typed in era form and the end date in Western form; both come out in the
    // short era style.
    typeThenEnter(QStringLiteral("R2/4/1")); // era form
    typeThenEnter(QStringLiteral("2020/6/30")); // Western form
    QCOMPARE(f.date(QStringLiteral("KoujiBeginDateEdit"))->text(), QStringLiteral("R02/04/01"));
    QCOMPARE(f.date(QStringLiteral("KoujiEndDateEdit"))->text(), QStringLiteral("R02/06/30"));
    // The ratio is looked up for the start date from the data held in memory, since the database
    // cannot be reached here.
    QCOMPARE(f.edit(QStringLiteral("DBEdit9"))->text(), QStringLiteral("23")); // the ratio on the start date
    QCOMPARE(focused(), f.money(QStringLiteral("DBEdit5")));
    // Entering the price box clears the 0 it held, so digits typed replace it instead of being
    // appended.
    QCOMPARE(f.money(QStringLiteral("DBEdit5"))->text(), QString()); // "0" makes way for typing
    typeThenEnter(QStringLiteral("1000000"));
    QCOMPARE(f.money(QStringLiteral("DBEdit5"))->text(), QStringLiteral("1,000,000"));
    typeThenEnter(QStringLiteral("200000"));
    typeThenEnter(QStringLiteral("50000"));
    // 1,000,000 + 200,000 added − 50,000 deducted gives 請負金額 1,150,000.
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("1,150,000"));
    // 1,150,000 at ratio 23 percent gives the wage total 264,500.
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("264,500"));
    f.form.applyState();
    QCOMPARE(f.child<QLabel>(QStringLiteral("LabelUkeoiZei"))->text(), QStringLiteral("（税抜）"));
    // Enter on 請負金額 skips the read-only ratio box and lands on SanteiCheckBox.
    enter(); // 請負金額, then past the read-only ratio
    QCOMPARE(focused(), f.check(QStringLiteral("SanteiCheckBox")));
    enter();
    QCOMPARE(focused(), f.money(QStringLiteral("DBEdit10")));
    enter();
    QCOMPARE(focused(), f.button(QStringLiteral("OK_Button")));
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));

    // The reachable parameters are restored before the save, the first step that needs the
    // database.
    database.setParams(reachable);
    QTest::keyClick(focused(), Qt::Key_Space);
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    QCOMPARE(f.listed(), 1);
    // Stored as typed: the dates in ISO form, the amounts without separators, the ratio as 23.0
    // and the wage 264,500; MATOME, never touched, stays null and P_BEGIN stays null.
    QCOMPARE(f.stored(f.lastKoujiId()),
             QStringLiteral("5|世田谷区K邸新築工事|東京都世田谷区用賀三丁目|2020-04-01|2020-06-30|1000000|200000|50000|"
                            "1150000|23.0|264500|2018|null|F|null|%1")
                 .arg(Rou));
    // After the save the focus returns to 追加, ready for the next work.
    QCOMPARE(focused(), f.button(QStringLiteral("New_Button")));
}

void EditKoujiFormTest::theFiscalYearHoldsTheWorksThatEndedInIt_data()
{
    // A negative year stands for a search with the year unticked.
    QTest::addColumn<int>("year"); // -1: every year
    QTest::addColumn<QStringList>("names");
    QTest::newRow("2019") << 2019 << QStringList{QStringLiteral("三月三十一日まで")};
    QTest::newRow("2020") << 2020 << QStringList{QStringLiteral("四月一日まで")};
    QTest::newRow("every year") << -1 << QStringList{QStringLiteral("三月三十一日まで"), QStringLiteral("四月一日まで")};
}

// The fiscal year runs April to March by end date: a work ending 2020-03-31 belongs to 2019 and
// one ending 2020-04-01 to 2020; both start in March 2019, so the start date does not decide.
void EditKoujiFormTest::theFiscalYearHoldsTheWorksThatEndedInIt()
{
    QFETCH(int, year);
    QFETCH(QStringList, names);
    Fixture f;
    f.addWork(QStringLiteral("四月一日まで"), day(2019, 3, 2), day(2020, 4, 1));
    f.addWork(QStringLiteral("三月三十一日まで"), day(2019, 3, 1), day(2020, 3, 31));
    // Same dates as the 2019 work but under OtherRou, so it must stay out of every row's list.
    f.addWork(QStringLiteral("他の番号"), day(2019, 3, 1), day(2020, 3, 31), OtherRou);
    f.search(year < 0 ? std::nullopt : std::optional<int>(year));
    QStringList listed;
    for (int r = 0; r < f.listed(); ++r)
        listed << f.form.list().row(r).koujiName;
    QCOMPARE(listed, names);
    // the lower panel shows the first work
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), names.first());
    // The lower panel shows the listed work's industry as its code, 35 for the sample works.
    QCOMPARE(f.picker()->currentText(), QStringLiteral("35"));
}

void EditKoujiFormTest::aDeductionLargerThanTheRestGivesZero()
{
    Fixture f;
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    f.type(f.money(QStringLiteral("DBEdit5")), QStringLiteral("1000000"));
    f.type(f.money(QStringLiteral("DBEdit6")), QStringLiteral("200000"));
    // 1,000,000 + 200,000 − 1,200,001 = −1, which is shown as 0; a deduction equal to the rest
    // (the next step) also gives 0.
    f.type(f.money(QStringLiteral("DBEdit7")), QStringLiteral("1200001"));
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("0"));
    f.type(f.money(QStringLiteral("DBEdit7")), QStringLiteral("1200000"));
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("0"));
    f.type(f.money(QStringLiteral("DBEdit7")), QString()); // an empty part is 0
    QCOMPARE(f.money(QStringLiteral("DBEdit7"))->text(), QStringLiteral("0"));
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("1,200,000"));
    // a sum beyond the largest amount is 0 too
    f.type(f.money(QStringLiteral("DBEdit5")), QStringLiteral("2147483647"));
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("0"));
    QVERIFY(f.messages.seen.isEmpty());
}

void EditKoujiFormTest::amountsOverTheLimitAreRefused()
{
    Fixture f;
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    MoneyEdit *price = f.money(QStringLiteral("DBEdit5"));
    // 2,147,483,648 is one above the largest 32-bit int; separators typed into the box are
    // accepted and the value is still refused.
    f.type(price, QStringLiteral("2,147,483,648"));
    // QTRY_COMPARE waits, as the error can be shown after the key events have been handled.
    QTRY_COMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.lastText(), QStringLiteral("「請負代金の額」に2,147,483,647円を超える金額は入力できません"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    // The refused amount is reset to 0 and the focus stays in the box, so the user corrects it
    // there.
    QCOMPARE(price->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), price);

    f.type(price, QStringLiteral("2147483647"));
    QCOMPARE(price->text(), QStringLiteral("2,147,483,647"));
    QCOMPARE(f.messages.seen.size(), 1);

    // a refused 請負金額 is not saved by the click that took the focus from it
    f.fillNewWork(QStringLiteral("上限"), QStringLiteral("2020/4/1"), QStringLiteral("2020/5/1"), QStringLiteral("100"));
    MoneyEdit *ukeoi = f.money(QStringLiteral("DBEdit8"));
    ukeoi->setFocus();
    ukeoi->selectAll();
    // Typed without leaving the box, so the refusal has to happen when the click on 保存 takes the
    // focus away, and that click must then save nothing.
    QTest::keyClicks(ukeoi, QStringLiteral("3000000000"));
    f.click(QStringLiteral("OK_Button"));
    QTRY_COMPARE(f.messages.seen.size(), 2);
    QCOMPARE(f.messages.lastText(), QStringLiteral("「請負金額」に2,147,483,647円を超える金額は入力できません"));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    QCOMPARE(f.worksOf(Rou), 0);
    // an 11-digit 加算する額 does not fit the column either
    f.type(f.money(QStringLiteral("DBEdit6")), QStringLiteral("99999999999"));
    QTRY_COMPARE(f.messages.seen.size(), 3);
    QCOMPARE(f.messages.lastText(), QStringLiteral("「加算する額」に2,147,483,647円を超える金額は入力できません"));
}

void EditKoujiFormTest::aWageBasedWorkKeepsItsTypedTotal()
{
    Fixture f;
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    f.fillNewWork(QStringLiteral("実賃金"), QStringLiteral("2020/4/1"), QStringLiteral("2020/5/1"), QStringLiteral("3000000"));
    // 3,000,000 at ratio 23 percent gives 690,000.
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("690,000"));

    // Ticking SanteiCheckBox empties the ratio and moves the focus to the wage box, whose typed
    // total is then kept.
    QTest::mouseClick(f.check(QStringLiteral("SanteiCheckBox")), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.edit(QStringLiteral("DBEdit9"))->text(), QString());
    QCOMPARE(QApplication::focusWidget(), f.money(QStringLiteral("DBEdit10")));
    f.type(f.money(QStringLiteral("DBEdit10")), QStringLiteral("812345"));
    // leaving the amounts and the start date keeps the typed total
    f.type(f.money(QStringLiteral("DBEdit5")), QStringLiteral("4000000"));
    f.leave(f.money(QStringLiteral("DBEdit8")));
    f.type(f.date(QStringLiteral("KoujiBeginDateEdit")), QStringLiteral("2020/4/2"));
    // With 4,000,000 and no additions or deductions, 請負金額 follows the price, while the typed wage
    // is not recomputed.
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("4,000,000"));
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("812,345"));
    f.save();
    // Fields 8 to 11: 請負金額 4,000,000, ratio stored as 0.0 for a wage-based work, the typed wage
    // 812,345 and KAITEI_ID.
    QCOMPARE(f.stored(f.lastKoujiId()).section(QLatin1Char('|'), 8, 11), QStringLiteral("4000000|0.0|812345|2018"));
    QVERIFY(f.form.list().row(0).santei);

    // unticking looks the ratio up again and computes the total
    f.click(QStringLiteral("Edit_Button"));
    QTest::mouseClick(f.check(QStringLiteral("SanteiCheckBox")), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.edit(QStringLiteral("DBEdit9"))->text(), QStringLiteral("23"));
    // Unticking looks the ratio up again: 4,000,000 at 23 percent gives 920,000.
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("920,000"));
}

void EditKoujiFormTest::aWageTypedAfterTheTickIsStored()
{
    Fixture f;
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    f.fillNewWork(QStringLiteral("賃金で算定"), QStringLiteral("2020/4/1"), QStringLiteral("2020/9/30"), QStringLiteral("8000000"));
    // 8,000,000 at ratio 23 percent gives 1,840,000 before the tick.
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("1,840,000"));
    const auto focused = [] { return QApplication::focusWidget(); };
    // Space on the tick, the wage, Enter, Enter on 保存: as a keyboard user goes
    f.check(QStringLiteral("SanteiCheckBox"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Space);
    QVERIFY(f.check(QStringLiteral("SanteiCheckBox"))->isChecked());
    QCOMPARE(focused(), f.money(QStringLiteral("DBEdit10")));
    QTest::keyClicks(focused(), QStringLiteral("2100000"));
    // The digits stay unformatted while the box has the focus; separators appear once Enter leaves
    // it.
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("2100000"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(focused(), f.button(QStringLiteral("OK_Button")));
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("2,100,000"));
    // Enter on a focused 保存 saves the work; the stored wage is the typed 2,100,000, not the
    // computed 1,840,000.
    QTest::keyClick(focused(), Qt::Key_Return);
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    QCOMPARE(f.stored(f.lastKoujiId()).section(QLatin1Char('|'), 8, 10), QStringLiteral("8000000|0.0|2100000"));

    // every amount box entered by the keyboard offers its amount for replacing
    f.click(QStringLiteral("Edit_Button"));
    for (const char *name : {"DBEdit5", "DBEdit8", "DBEdit10"}) {
        MoneyEdit *box = f.money(QLatin1String(name));
        // Whole-text selection on focus is checked for each box, so typing replaces the amount
        // instead of adding to it.
        box->setFocus(Qt::OtherFocusReason);
        QCOMPARE(box->selectedText(), box->text());
        QVERIFY(!box->text().isEmpty());
    }
}

void EditKoujiFormTest::anAmountBoxSaysWhatItLeavesOut_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("hint");
    // Each row names a box, the keys typed, what the box keeps and the start of the hint it must
    // show; the extra characters are dropped, not refused by a message box.
    QTest::newRow("past 11 digits") << "DBEdit6" << "123456789012" << "12345678901" << "加算する額は11桁までです。";
    QTest::newRow("past 12 digits") << "DBEdit5" << "1234567890123" << "123456789012" << "請負代金の額は12桁までです。";
    QTest::newRow("a letter") << "DBEdit10" << "12x3" << "123" << "賃金総額には半角の数字だけを入力できます。";
    QTest::newRow("year past 4 digits") << "KakuteiYearEdit" << "20201" << "2020" << "西暦の年は4桁までの半角数字で";
}

void EditKoujiFormTest::anAmountBoxSaysWhatItLeavesOut()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, hint);
    Fixture f;
    // The year box is tested with the editor still Closed, where it takes input; the other boxes
    // need insert mode.
    if (box != QLatin1String("KakuteiYearEdit")) {
        f.search(2020);
        f.click(QStringLiteral("New_Button"));
    }
    // The wage box is tested with SanteiCheckBox ticked, as the wage-based tests do before typing
    // a wage.
    if (box == QLatin1String("DBEdit10"))
        QTest::mouseClick(f.check(QStringLiteral("SanteiCheckBox")), Qt::LeftButton, {}, QPoint(5, 5));
    auto *edit = f.form.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    edit->setFocus(Qt::TabFocusReason);
    // Keys go to whatever holds the focus, so the test also fails if the box did not take the
    // focus.
    QTest::keyClicks(QApplication::focusWidget(), typed);
    QCOMPARE(edit->text(), kept);
    // The hint is read from the form while the box keeps the focus.
    QVERIFY2(companytest::shownHint(f.form).startsWith(hint), qPrintable(companytest::shownHint(f.form)));
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
}

void EditKoujiFormTest::aWorkSavedOutsideTheYearLeavesTheListButIsStored()
{
    Fixture f;
    f.addWork(QStringLiteral("年度内"), day(2020, 4, 1), day(2020, 6, 30));
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    // Ending on 2021-04-01 puts the work in fiscal 2021, so after the save the 2020 list still
    // shows only 年度内, while the database holds both works.
    f.fillNewWork(QStringLiteral("翌年度に終了"), QStringLiteral("2021/3/1"), QStringLiteral("2021/4/1"),
                  QStringLiteral("500000"));
    f.save();
    QCOMPARE(f.listed(), 1);
    QCOMPARE(f.form.list().row(0).koujiName, QStringLiteral("年度内"));
    QCOMPARE(f.worksOf(Rou), 2);
    QCOMPARE(f.stored(f.lastKoujiId()).section(QLatin1Char('|'), 1, 1), QStringLiteral("翌年度に終了"));
}

void EditKoujiFormTest::untickingCompletedMovesTheWorkToTheCommencedWorks()
{
    Fixture f;
    const int id = f.addWork(QStringLiteral("開始工事へ"), day(2020, 4, 1), day(2020, 6, 30));
    // Fields a completed work can carry besides the plain ones; the test checks they survive the
    // move unchanged.
    companytest::exec(f.db.dm(),
                      QStringLiteral("update T_KOUJI set S_JIGYOU_BANGOU = '2020-7', S_KOUJI_NAME = '届出の名称', "
                                     "S_BEGIN = '2020-04-01', P_BEGIN = '2020-05-01', MATOME = 'T' where KOUJI_ID = :ID"),
                      {{QStringLiteral("ID"), id}});
    f.search(2020);
    QVERIFY(f.check(QStringLiteral("MatomeCheckBox"))->isChecked());
    f.click(QStringLiteral("Edit_Button"));
    // One click flips the box; after saving, MIKANRYOU holds T, the work leaves the completed
    // list, and MATOME and P_BEGIN keep their values.
    QTest::mouseClick(f.check(QStringLiteral("MikanryouCheckBox")), Qt::LeftButton, {}, QPoint(5, 5));
    f.save();
    QCOMPARE(f.listed(), 0);
    const QString row = f.stored(id);
    QCOMPARE(row.section(QLatin1Char('|'), 12, 14), QStringLiteral("T|T|2020-05-01")); // MATOME, MIKANRYOU, P_BEGIN
    QCOMPARE(companytest::scalar(f.db.dm(),
                                 QStringLiteral("select S_JIGYOU_BANGOU || S_KOUJI_NAME || S_BEGIN from T_KOUJI "
                                                "where KOUJI_ID = :ID"),
                                 {{QStringLiteral("ID"), id}})
                 .toString(),
             QStringLiteral("2020-7届出の名称2020-04-01"));
}

void EditKoujiFormTest::addingInARowStartsTheNextWork()
{
    Fixture f;
    f.search(2020);
    // With CheckBox1 ticked, a successful save starts another new work instead of returning to
    // Browse.
    f.check(QStringLiteral("CheckBox1"))->setChecked(true);
    f.click(QStringLiteral("New_Button"));
    f.fillNewWork(QStringLiteral("一件目"), QStringLiteral("2020/4/1"), QStringLiteral("2020/5/1"), QStringLiteral("100"));
    f.save();
    QCOMPARE(f.form.state(), WorkListState::Insert);
    QCOMPARE(f.listed(), 1);
    // The next work starts with an empty name, price 0 and no industry, while the list already
    // shows the saved one.
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), QString());
    QCOMPARE(f.money(QStringLiteral("DBEdit5"))->text(), QStringLiteral("0"));
    QCOMPARE(f.picker()->currentText(), QString());
}

void EditKoujiFormTest::anUnknownIndustryCodeIsRefused()
{
    Fixture f;
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    QCOMPARE(QApplication::focusWidget(), f.picker());
    // 99 is not a known code here: a warning naming it appears, the focus stays in the picker and
    // no industry is set.
    QTest::keyClicks(f.picker(), QStringLiteral("99"));
    QTest::keyClick(f.picker(), Qt::Key_Return);
    QTRY_COMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Warning);
    QVERIFY(f.messages.lastText().contains(QStringLiteral("99")));
    QCOMPARE(QApplication::focusWidget(), f.picker());
    QVERIFY(!f.picker()->industId());

    f.picker()->setEditText(QString());
    // The code may carry a sub-number after a hyphen; 36-2 resolves to industry 8 and fills the
    // sub text, with no further message.
    QTest::keyClicks(f.picker(), QStringLiteral("36-2"));
    QTest::keyClick(f.picker(), Qt::Key_Return);
    QCOMPARE(f.picker()->industId(), 8);
    QCOMPARE(f.edit(QStringLiteral("IndustSummarySubText"))->text(), QStringLiteral("その他のもの"));
    QCOMPARE(f.messages.seen.size(), 1);
}

void EditKoujiFormTest::emptyingTheIndustryTakesTheRatioAway()
{
    Fixture f;
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    f.fillNewWork(QStringLiteral("業種を消す工事"), QStringLiteral("R2/4/1"), QStringLiteral("R2/6/30"),
                  QStringLiteral("2500000"));
    // 2,500,000 at ratio 23 percent gives 575,000 before the industry is emptied.
    QCOMPARE(f.edit(QStringLiteral("DBEdit9"))->text(), QStringLiteral("23"));
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("575,000"));
    // No industry has no ratio: the old one must not stay and drive the wage total.
    f.picker()->setEditText(QString());
    f.leave(f.picker());
    QVERIFY(!f.picker()->industId());
    // Both ratio and wage drop to 0 on leaving an emptied picker.
    QCOMPARE(f.edit(QStringLiteral("DBEdit9"))->text(), QStringLiteral("0"));
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("0"));
}

void EditKoujiFormTest::deleteAndDeleteAllAskAndRemoveExactlyTheWorksShown()
{
    Fixture f;
    // Three works end in fiscal 2020 under Rou; the fourth ends in 2021 and the fifth is under
    // OtherRou, so only three are listed.
    f.addWork(QStringLiteral("一"), day(2020, 4, 1), day(2020, 5, 1));
    f.addWork(QStringLiteral("二"), day(2020, 4, 2), day(2020, 5, 2));
    f.addWork(QStringLiteral("三"), day(2020, 4, 3), day(2020, 5, 3));
    f.addWork(QStringLiteral("翌年度"), day(2021, 4, 3), day(2021, 5, 3));
    f.addWork(QStringLiteral("他の番号"), day(2020, 4, 3), day(2020, 5, 3), OtherRou);
    f.search(2020);
    QCOMPARE(f.listed(), 3);

    // Selecting grid row 1 loads that work into the lower panel, which is what 削除 acts on.
    f.grid()->setCurrentIndex(f.grid()->model()->index(1, 0));
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), QStringLiteral("二"));
    f.click(QStringLiteral("Delete_Button")); // answered with its default, Cancel
    QCOMPARE(f.messages.lastText(), QStringLiteral("この工事データを削除します。よろしいですか？"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Warning);
    QCOMPARE(f.messages.seen.last().buttons, QMessageBox::Yes | QMessageBox::Cancel);
    QCOMPARE(f.listed(), 3);
    // The queued answer is taken by the next message box, so this delete is confirmed.
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("Delete_Button"));
    QCOMPARE(f.listed(), 2);
    // Three works remain for Rou: 一, 三 and the 2021 one.
    QCOMPARE(f.worksOf(Rou), 3);
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), QStringLiteral("三")); // the row after it

    // Without a queued answer the recorder gives the default, so this first 全て削除 deletes nothing.
    f.click(QStringLiteral("BitBtn1"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("表示中のすべての工事データを削除します。よろしいですか？\r\n"
                                                   "※データは完全に削除され、開始工事にも戻りません。"));
    QCOMPARE(f.worksOf(Rou), 3);
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("BitBtn1"));
    QCOMPARE(f.listed(), 0);
    // Delete-all removes only the listed works; the 2021 work under Rou and the OtherRou work
    // remain.
    QCOMPARE(f.worksOf(Rou), 1); // the other fiscal year
    QCOMPARE(f.worksOf(OtherRou), 1);
    // With nothing listed, 全て削除 is disabled at once, without an explicit applyState call.
    QVERIFY(!f.button(QStringLiteral("BitBtn1"))->isEnabled());
}

void EditKoujiFormTest::aPeriodThatEndsBeforeItBeginsIsRefused()
{
    Fixture f;
    f.search(2024);
    f.click(QStringLiteral("New_Button"));
    // The end date is a month before the begin date; the check runs on 保存, not on leaving the date
    // box.
    f.fillNewWork(QStringLiteral("逆順の工事"), QStringLiteral("2024/8/1"), QStringLiteral("2024/7/1"), QStringLiteral("2500000"));
    f.click(QStringLiteral("OK_Button"));

    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    // The message shows both dates as yyyy/MM/dd with the end first, then asks to check the end
    // date, where the focus is put.
    QCOMPARE(f.messages.lastText(), QStringLiteral("事業の期間の至（2024/07/01）が自（2024/08/01）より前になっています。\r\n"
                                                   "至の日付を確かめてください。"));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    QCOMPARE(QApplication::focusWidget(), f.date(QStringLiteral("KoujiEndDateEdit")));
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), QStringLiteral("逆順の工事"));
    QCOMPARE(f.date(QStringLiteral("KoujiEndDateEdit"))->text(), QStringLiteral("R06/07/01"));
    QCOMPARE(f.worksOf(Rou), 0);

    // a period of one day is sound
    f.type(f.date(QStringLiteral("KoujiEndDateEdit")), QStringLiteral("2024/8/1"));
    f.save();
    QCOMPARE(f.form.state(), WorkListState::Browse);
    QCOMPARE(f.worksOf(Rou), 1);

    // an edited work is held to the same rule
    f.click(QStringLiteral("Edit_Button"));
    // Moving the begin one day past the stored end breaks the rule on an edit too; the editor
    // stays in Edit and the stored row keeps 2024-08-01 for both dates.
    f.type(f.date(QStringLiteral("KoujiBeginDateEdit")), QStringLiteral("2024/8/2"));
    f.click(QStringLiteral("OK_Button"));
    QCOMPARE(f.messages.seen.size(), 2);
    QVERIFY2(f.messages.lastText().startsWith(QStringLiteral("事業の期間の至（2024/08/01）が自（2024/08/02）より前")), qPrintable(f.messages.lastText()));
    QCOMPARE(f.form.state(), WorkListState::Edit);
    QCOMPARE(f.stored(f.lastKoujiId()).section(QLatin1Char('|'), 3, 4), QStringLiteral("2024-08-01|2024-08-01"));
}

void EditKoujiFormTest::aFailedSaveKeepsWhatWasTyped()
{
    Fixture f;
    f.refuseName(QStringLiteral("拒否される工事"));
    f.search(2020);
    f.click(QStringLiteral("New_Button"));
    f.fillNewWork(QStringLiteral("拒否される工事"), QStringLiteral("R2/4/1"), QStringLiteral("R2/6/30"),
                  QStringLiteral("2500000"));
    // A plain click() flips MATOME without the focus moving, so the later check proves the tick
    // survives a failed save.
    f.check(QStringLiteral("MatomeCheckBox"))->click();
    f.click(QStringLiteral("OK_Button"));

    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);
    QVERIFY2(f.messages.lastText().startsWith(QStringLiteral("工事データを保存できませんでした。")), qPrintable(f.messages.lastText()));
    // The database error text is appended to the editor's own message.
    QVERIFY2(f.messages.lastText().contains(QStringLiteral("write refused by the test trigger")), qPrintable(f.messages.lastText()));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    QCOMPARE(f.worksOf(Rou), 0);
    // The count is also taken through countInMain, so neither reading finds a row the refused save
    // left behind.
    QCOMPARE(companytest::countInMain(f.db.dm(), QStringLiteral("select count(*) from T_KOUJI where ROU_ID = 3")), 0);
    // After the failure every box keeps what was typed, including derived values such as 請負金額 and
    // the wage.
    QCOMPARE(f.picker()->currentText(), QStringLiteral("35"));
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), QStringLiteral("拒否される工事"));
    QCOMPARE(f.edit(QStringLiteral("DBEdit2"))->text(), QStringLiteral("東京都世田谷区"));
    QCOMPARE(f.date(QStringLiteral("KoujiBeginDateEdit"))->text(), QStringLiteral("R02/04/01"));
    QCOMPARE(f.date(QStringLiteral("KoujiEndDateEdit"))->text(), QStringLiteral("R02/06/30"));
    QCOMPARE(f.money(QStringLiteral("DBEdit5"))->text(), QStringLiteral("2,500,000"));
    QCOMPARE(f.money(QStringLiteral("DBEdit8"))->text(), QStringLiteral("2,500,000"));
    QCOMPARE(f.money(QStringLiteral("DBEdit10"))->text(), QStringLiteral("575,000"));
    QVERIFY(f.check(QStringLiteral("MatomeCheckBox"))->isChecked());

    // mended, the same work saves
    f.edit(QStringLiteral("DBEdit1"))->setText(QStringLiteral("通る工事"));
    f.click(QStringLiteral("OK_Button"));
    QCOMPARE(f.form.state(), WorkListState::Browse);
    // Fields 1 to 13 of the saved row: the kept values, 0 for the untouched additions and
    // deductions, ratio 23.0, wage 575,000, KAITEI_ID and MATOME T from the earlier click.
    QCOMPARE(f.stored(f.lastKoujiId()).section(QLatin1Char('|'), 1, 13),
             QStringLiteral("通る工事|東京都世田谷区|2020-04-01|2020-06-30|2500000|0|0|2500000|23.0|575000|2018|T|F"));

    // a missing item is named and nothing is written
    f.click(QStringLiteral("New_Button"));
    f.click(QStringLiteral("OK_Button"));
    // An empty new work lists each missing item on its own line with CRLF breaks, in panel order,
    // as a warning, and stays in Insert.
    QCOMPARE(f.messages.lastText(), QStringLiteral("以下の項目が入力されていません。\r\n\r\n業種\r\n事業の名称\r\n"
                                                   "事業の期間（自）\r\n事業の期間（至）\r\n請負金額\r\n労務費率\r\n賃金総額\r\n"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Warning);
    QCOMPARE(f.form.state(), WorkListState::Insert);
}

void EditKoujiFormTest::masterDataThatFailsToLoadIsSaidAndNoRatioIsStored()
{
    // Dropping the ratio-history table makes the master-data load fail once, at opening, with one
    // error.
    Fixture f(QDate(2021, 8, 1), QStringLiteral("M_RITSUHISTORY"));
    QCOMPARE(f.messages.seen.size(), 1);
    QVERIFY2(f.messages.lastText().startsWith(QStringLiteral("マスタデータ（改定期間・労務費率・業種）を読み込めませんでした。")),
             qPrintable(f.messages.lastText()));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Error);

    f.search(std::nullopt);
    const int before = f.worksOf(Rou);
    f.click(QStringLiteral("New_Button"));
    f.fillNewWork(QStringLiteral("比率なし"), QStringLiteral("2020/4/1"), QStringLiteral("2020/6/30"),
                  QStringLiteral("1000000"));
    // no ratio from an empty cache: the box stays empty instead of showing 0 (wage-based)
    QCOMPARE(f.edit(QStringLiteral("DBEdit9"))->text(), QString());
    QVERIFY(!f.check(QStringLiteral("SanteiCheckBox"))->isChecked());

    // Saving is refused with the master-data message again, and nothing is written.
    f.click(QStringLiteral("OK_Button"));
    QCOMPARE(f.messages.seen.size(), 2);
    QVERIFY(f.messages.lastText().startsWith(QStringLiteral("マスタデータ")));
    QCOMPARE(f.form.state(), WorkListState::Insert);
    QCOMPARE(f.worksOf(Rou), before);
}

void EditKoujiFormTest::closingWhileEditingAsks()
{
    Fixture f;
    f.addWork(QStringLiteral("保存済み"), day(2020, 4, 1), day(2020, 5, 1));
    f.search(2020);
    f.click(QStringLiteral("Edit_Button"));
    f.edit(QStringLiteral("DBEdit1"))->setText(QStringLiteral("未保存"));

    // The queued Cancel answers the close confirmation, so the window stays open and keeps the
    // unsaved text.
    f.messages.answers << QMessageBox::Cancel;
    f.click(QStringLiteral("Close_Button"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("編集中の内容は破棄されます。よろしいですか？"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Confirmation);
    QCOMPARE(f.messages.seen.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.form.state(), WorkListState::Edit);
    QCOMPARE(f.edit(QStringLiteral("DBEdit1"))->text(), QStringLiteral("未保存"));

    f.messages.answers << QMessageBox::Ok;
    f.click(QStringLiteral("Close_Button"));
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.form.state(), WorkListState::Closed);
    // Confirming the close leaves the dm's main transaction inactive, and the stored name is still
    // the saved one, so the edit was discarded.
    QVERIFY(!f.db.dm().IBTransaction().isActive());
    QCOMPARE(f.stored(f.lastKoujiId()).section(QLatin1Char('|'), 1, 1), QStringLiteral("保存済み"));
}

void EditKoujiFormTest::exportAndImportGoThroughTheDialogs()
{
    Fixture f;
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("works.csv"));
    f.addWork(QStringLiteral("輸出①"), day(2020, 4, 1), day(2020, 5, 1));
    f.addWork(QStringLiteral("輸出②"), day(2020, 4, 2), day(2020, 5, 2));
    QList<ExchangeFileDialog::Purpose> asked;
    // Every file dialog the editor asks for returns the same path; the purposes asked for are
    // recorded, so the test sees that export asked once, for saving.
    ExchangeFileDialog::HookScope dialogs([&](ExchangeFileDialog::Purpose purpose) {
        asked << purpose;
        return file;
    });

    f.search(2020);
    f.click(QStringLiteral("Export_Button"));
    QCOMPARE(asked, QList<ExchangeFileDialog::Purpose>{ExchangeFileDialog::Purpose::Save});
    QCOMPARE(f.messages.lastText(), QStringLiteral("エクスポートが終了しました"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Two works are listed, and the file holds two CRLF line breaks.
    QCOMPARE(written.readAll().count("\r\n"), 2);

    // into the other, empty number: the option dialog cancelled imports nothing
    f.click(QStringLiteral("Change_Button"));
    f.search(std::nullopt, NumberIndex + 1);
    // The answer is queued before the click because Import_Button blocks while the option dialog
    // is open.
    whenOpen<TKoujiImportOptionForm>([](TKoujiImportOptionForm *d) { d->cancelButton()->click(); });
    f.click(QStringLiteral("Import_Button"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("インポート中止：実行をキャンセルしました。"));
    QCOMPARE(f.worksOf(OtherRou), 0);

    // then imported without recalculation; the choice is kept for the next import
    bool offered = true;
    QString report;
    // The report dialog opens only after the option dialog's OK, so its answer is queued from
    // inside the first answer, before okButton is clicked.
    whenOpen<TKoujiImportOptionForm>([&](TKoujiImportOptionForm *d) {
        offered = d->recalcCheckBox()->isChecked();
        d->recalcCheckBox()->setChecked(false);
        whenOpen<TImportInfoForm>([&](TImportInfoForm *info) {
            report = info->infoMemo()->toPlainText();
            info->closeButton()->click();
        });
        d->okButton()->click();
    });
    f.click(QStringLiteral("Import_Button"));
    // The recalculation box is offered ticked on a first import.
    QVERIFY(offered);
    QCOMPARE(report, QStringLiteral("成功：2"));
    QCOMPARE(f.messages.lastText(), QStringLiteral("インポートが終了しました"));
    QVERIFY(!f.form.recalcOption());
    QCOMPARE(f.listed(), 2);
    QCOMPARE(f.form.list().row(0).koujiName, QStringLiteral("輸出①"));
    // Imported without recalculation, the second work's wage arrives as 264,500.
    QCOMPARE(f.form.list().row(1).chingin, 264500);
    QCOMPARE(f.worksOf(OtherRou), 2);

    // The choice made in the previous import is offered again: the recalculation box now opens
    // unticked.
    whenOpen<TKoujiImportOptionForm>([&](TKoujiImportOptionForm *d) {
        offered = d->recalcCheckBox()->isChecked();
        d->cancelButton()->click();
    });
    f.click(QStringLiteral("Import_Button"));
    QVERIFY(!offered);
}

// QTEST_MAIN creates the QApplication that the widget tests need and runs every private slot in
// declaration order.
QTEST_MAIN(EditKoujiFormTest)
#include "editkoujiform_test.moc"
