/*
 * Drives the company editor through its buttons, keyboard, input method and clipboard against a
 * fresh test database, and checks both what the window shows and what ends up in M_COMPANY,
 * M_ROUHO and T_KOUJI. Each test builds its own Fixture, so no state carries from one test to the
 * next. A Fixture creates the database with or without the sample companies, shows the editor on
 * it, and records message boxes while replying with answers the test queued before the click.
 * Widgets are found by object name. Database checks use the companytest helpers: scalar and count
 * read committed rows in a transaction of their own, while countInMain reads through the editor's
 * own transaction.
 */
#include "companytestdata.h"
#include "formtesthelp.h"

#include "company/editcompanyform.h"
#include "data/maindm.h"
#include "testdb.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

using companytest::count;
using companytest::MessageRecorder;
using companytest::scalar;
using company::ListState;

namespace {

// A fresh database, the editor shown on it and someone answering its message boxes.
struct Fixture
{
    // sample picks a database holding the sample companies (four companies with four numbers each,
    // going by the counts of 4 and 16 checked below) or an empty one. The form is shown at once
    // because focus, visibility and palette checks need it on screen.
    explicit Fixture(bool sample)
        : db(sample)
    {
        form.show();
    }

    // Searches the whole widget tree under the form by object name. If the widget is missing,
    // qFatal stops the run with the name, so a renamed widget fails loudly instead of
    // dereferencing null in the next check.
    template<typename T>
    T *child(const QString &name)
    {
        T *w = form.findChild<T *>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    // The company and owner boxes are named E_ plus their column, so COMP_NAME finds E_COMP_NAME.
    QLineEdit *edit(const QString &column) { return child<QLineEdit>(QStringLiteral("E_") + column); }
    // Grid cells carry the row number from 1 to 4, matching the four rows of RouhoGrid; row 0
    // finds nothing and aborts the run.
    QLineEdit *kikan(int row) { return child<QLineEdit>(QStringLiteral("ROU_KIKANNUM_%1").arg(row)); }
    QLineEdit *eda(int row) { return child<QLineEdit>(QStringLiteral("ROU_EDANUM_%1").arg(row)); }
    // The tick and the rate of a grid row follow the same 1-based naming as the trunk and branch
    // boxes.
    QCheckBox *merit(int row) { return child<QCheckBox>(QStringLiteral("MERIT_USE_%1").arg(row)); }
    QComboBox *rate(int row) { return child<QComboBox>(QStringLiteral("MERIT_RATE_%1").arg(row)); }
    // A simulated mouse click goes through the button's own enabled check, so clicking a greyed
    // button does nothing. everyActionFollowsTheEnablingRule calls the actions directly to get
    // past that check.
    void click(const QString &button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    QTableView *list() { return child<QTableView>(QStringLiteral("DBGrid1")); }
    // The row here is 0-based, unlike the grid rows. The tests rely on the form showing whichever
    // company becomes current in the list.
    void selectRow(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }

    // These counts go through count, which reads only committed rows, so the editor's uncommitted
    // work is not included.
    int companies() { return count(db.dm(), QStringLiteral("select count(*) from M_COMPANY")); }
    int numbers() { return count(db.dm(), QStringLiteral("select count(*) from M_ROUHO")); }
    int works() { return count(db.dm(), QStringLiteral("select count(*) from T_KOUJI")); }

    // Members are built in declaration order. The scratch folder, database and recorder therefore
    // exist before the form is built on db.dm(), and the form is destroyed first. Moving form
    // above db would hand it a data module that is not built yet.
    companytest::ScratchCurrentFolder cwd;
    testsupport::TestDb db;
    MessageRecorder messages;
    TEditCompanyForm form{db.dm()};
};

// The order is significant: letter i of "IESXDC" and caption i in showsTheWindowAsBuilt both refer
// to button i of this list.
const QStringList kButtons = {QStringLiteral("InsertButton"), QStringLiteral("EditButton"),
                              QStringLiteral("SaveButton"), QStringLiteral("CancelButton"),
                              QStringLiteral("DeleteButton"), QStringLiteral("CloseButton")};

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills rows that the slot of the
// same name without the suffix runs once each.
class EditCompanyFormTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheWindowAsBuilt();
    void enablingAndAppearanceFollowTheState_data();
    void enablingAndAppearanceFollowTheState();
    void choosingACompanyShowsItsNumbers();
    void newCompanyIsSavedWithFourNumbers();
    void editSavesCompanyAndNumbers();
    void cancelLeavesNothingBehind();
    void deleteAsksAndRemovesTheWorksOfTheNumbers_data();
    void deleteAsksAndRemovesTheWorksOfTheNumbers();
    void rateThatIsNotANumberIsRefusedAndInputKept();
    void refusedSaveKeepsTheFormInEdit();
    void textBoxesLimitTheirBytes();
    void inputMethodFollowsTheBox();
    void enterMovesTheFocus();
    void numberGridTypedRowByRowAndEscapeRestoresACell();
    void closingWhileEditingAsks();
    void unstorableCharacterIsNamedByItsCaption_data();
    void unstorableCharacterIsNamedByItsCaption();
    void pastedTextOverTheLimitIsRefusedAndSaid_data();
    void pastedTextOverTheLimitIsRefusedAndSaid();
    void spaceTogglesMeritUseInTheGrid();
    void rateOutsideItsRangeIsRefused_data();
    void rateOutsideItsRangeIsRefused();
    void blankOrDuplicateCompanyAsksBeforeSaving_data();
    void blankOrDuplicateCompanyAsksBeforeSaving();
    void unusualOrTakenNumberAsksBeforeSaving_data();
    void unusualOrTakenNumberAsksBeforeSaving();
    void insertStartsAtTheCodeOnTheCompanyTab();
    void everyActionFollowsTheEnablingRule_data();
    void everyActionFollowsTheEnablingRule();
};

void EditCompanyFormTest::showsTheWindowAsBuilt()
{
    // Checks the window as it first opens on the sample data: captions, tab layout, grid shape and
    // which company is shown.
    Fixture f(true);
    QCOMPARE(f.form.windowTitle(), QStringLiteral("会社情報の管理"));
    auto *pages = f.child<QTabWidget>(QStringLiteral("PageControl1"));
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(0), QStringLiteral("会社"));
    QCOMPARE(pages->tabText(1), QStringLiteral("事業主"));
    QCOMPARE(pages->tabText(2), QStringLiteral("労働保険"));
    QCOMPARE(pages->currentIndex(), 0);
    const QStringList captions = {QStringLiteral("追加"), QStringLiteral("編集"), QStringLiteral("保存"),
                                  QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("削除"), QStringLiteral("閉じる")};
    for (int i = 0; i < kButtons.size(); ++i)
        QCOMPARE(f.child<QPushButton>(kButtons.at(i))->text(), captions.at(i));
    // The grid always has four rows, whether or not the company fills them.
    auto *grid = f.child<QTableWidget>(QStringLiteral("RouhoGrid"));
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("ﾒﾘｯﾄ適用"));
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("ﾒﾘｯﾄ増減率(%)"));
    // The rate combo offers 17 preset values but stays editable, so a value outside the list can
    // be typed. The rate range and rate parsing tests rely on that.
    QCOMPARE(f.rate(1)->count(), 17);
    QVERIFY(f.rate(1)->isEditable());
    // the list, in COMP_CODE order, with the first company shown
    QCOMPARE(f.list()->model()->rowCount(), 4);
    // The list is ordered by COMP_CODE, so row 1 (second row, second column) is the company with
    // code 2. Later tests select it as ㈱山田建設.
    QCOMPARE(f.list()->model()->data(f.list()->model()->index(1, 1)).toString(), QStringLiteral("㈱山田建設"));
    // On opening, the first company in the list is current and its fields fill the boxes.
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("株式会社髙橋工務店"));
    // state() reports the mode the tests drive: Browse, Insert, Edit or Closed.
    QCOMPARE(f.form.state(), ListState::Browse);
}

void EditCompanyFormTest::enablingAndAppearanceFollowTheState_data()
{
    // Each row gives: which database, the buttons to click, the expected enabled set, and whether
    // the boxes accept input.
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QString>("action"); // button pressed after showing, or empty
    QTest::addColumn<QString>("enabled"); // the buttons that are enabled, by first letter of kButtons
    QTest::addColumn<bool>("editable");

    // With no company there is nothing to edit or delete, so only Insert and Close are enabled.
    // For example, "IC" leaves Edit, Save, Cancel and Delete grey.
    QTest::newRow("browse, no company") << false << QString() << QStringLiteral("IC") << false;
    QTest::newRow("browse") << true << QString() << QStringLiteral("IEDC") << false;
    // While inserting or editing, only Save, Cancel (X) and Close are enabled, and the database
    // makes no difference.
    QTest::newRow("insert, no company") << false << QStringLiteral("InsertButton") << QStringLiteral("SXC") << true;
    QTest::newRow("insert") << true << QStringLiteral("InsertButton") << QStringLiteral("SXC") << true;
    QTest::newRow("edit") << true << QStringLiteral("EditButton") << QStringLiteral("SXC") << true;
    // Cancel after Edit must give back exactly the browse set.
    QTest::newRow("after cancel") << true << QStringLiteral("EditButton,CancelButton") << QStringLiteral("IEDC")
                                  << false;
}

void EditCompanyFormTest::enablingAndAppearanceFollowTheState()
{
    QFETCH(bool, sample);
    QFETCH(QString, action);
    QFETCH(QString, enabled);
    QFETCH(bool, editable);

    Fixture f(sample);
    // Buttons named in action are clicked in order, left to right.
    if (!action.isEmpty()) {
        for (const QString &button : action.split(QLatin1Char(',')))
            f.click(button);
    }
    // Cancel uses X because C is already taken by Close. For "IEDC", the S and X positions are
    // absent, so Save and Cancel must be disabled.
    const QString letters = QStringLiteral("IESXDC"); // Insert Edit Save (X = cancel) Delete Close
    for (int i = 0; i < kButtons.size(); ++i)
        QVERIFY2(f.child<QPushButton>(kButtons.at(i))->isEnabled() == enabled.contains(letters.at(i)),
                 qPrintable(kButtons.at(i)));
    // The list is disabled exactly while the boxes are editable, so the current company cannot
    // change in the middle of an edit.
    QCOMPARE(f.list()->isEnabled(), !editable);
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->isReadOnly(), !editable);
    QCOMPARE(f.edit(QStringLiteral("DAIHYOU_TEL"))->isReadOnly(), !editable);
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("E_COMP_CODE"))->isReadOnly(), !editable);
    // The grid is enabled instead of set read-only, which disables the whole grid in browse.
    QCOMPARE(f.child<QTableWidget>(QStringLiteral("RouhoGrid"))->isEnabled(), editable);
    // grey in browse, white while editing
    const QColor base = f.edit(QStringLiteral("COMP_NAME"))->palette().color(QPalette::Base);
    // The base colour matches the application's default only while editable; in browse the box is
    // painted differently, so equality flips with the state.
    QCOMPARE(base == QApplication::palette().color(QPalette::Base), editable);

    // what the user types only lands when the box is editable
    const QString before = f.edit(QStringLiteral("COMP_ABBREV"))->text();
    // Real key presses, unlike setText, are ignored by a read-only box, so the text stays the same
    // exactly in browse.
    QTest::keyClicks(f.edit(QStringLiteral("COMP_ABBREV")), QStringLiteral("xy"));
    QCOMPARE(f.edit(QStringLiteral("COMP_ABBREV"))->text() == before, !editable);
}

void EditCompanyFormTest::choosingACompanyShowsItsNumbers()
{
    Fixture f(true);
    // The first company's first number has its tick set with rate -10, and its third grid row is
    // empty.
    QCOMPARE(f.kikan(1)->text(), QStringLiteral("13101512345"));
    QVERIFY(f.merit(1)->isChecked());
    QCOMPARE(f.rate(1)->currentText(), QStringLiteral("-10"));
    QCOMPARE(f.kikan(3)->text(), QString());

    // Row 3 is the last of the four sample companies. Selecting it must reload both the boxes and
    // all four grid rows.
    f.selectRow(3); // 大和道路株式会社
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("大和道路株式会社"));
    QCOMPARE(f.kikan(1)->text(), QStringLiteral("12101604418"));
    QCOMPARE(f.rate(1)->currentText(), QStringLiteral("-35"));
    QCOMPARE(f.kikan(2)->text(), QStringLiteral("13111608820"));
    QVERIFY(!f.merit(2)->isChecked());
    // Every grid row maps to a stored M_ROUHO row with a positive id, including rows whose number
    // is blank.
    for (int id : f.form.rouIds())
        QVERIFY(id > 0);
}

void EditCompanyFormTest::newCompanyIsSavedWithFourNumbers()
{
    Fixture f(false);
    f.click(QStringLiteral("InsertButton"));
    // The code is typed as digits and read back later as the integer 12.
    QTest::keyClicks(f.child<QLineEdit>(QStringLiteral("E_COMP_CODE")), QStringLiteral("12"));
    // Japanese text goes through the typeText helper rather than keyClicks.
    companytest::typeText(f.edit(QStringLiteral("COMP_NAME")), QStringLiteral("株式会社テスト建設"));
    companytest::typeText(f.edit(QStringLiteral("DAIHYOU_NAME")), QStringLiteral("試験　太郎"));
    // The quote makes the trunk number something other than 11 digits, which triggers the shape
    // question on save.
    QTest::keyClicks(f.kikan(1), QStringLiteral("13'101512345"));
    QTest::keyClicks(f.eda(1), QStringLiteral("000"));
    f.merit(1)->setChecked(true);
    // The combo starts on a preset value. Emptying its edit text first makes the typed "-15"
    // replace that value instead of being appended to it.
    f.rate(1)->setEditText(QString());
    QTest::keyClicks(f.rate(1)->lineEdit(), QStringLiteral("-15"));
    QTest::keyClicks(f.kikan(3), QStringLiteral("14108301764"));
    // The quote is not a digit: asked about, and saved as typed when the user says so.
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("SaveButton"));

    QCOMPARE(f.messages.seen.size(), 1);
    // The question names the row and shows trunk and branch joined by a dash. Row 3's plain
    // 11-digit number must not be mentioned.
    QVERIFY2(f.messages.lastText().contains(QStringLiteral("1行目の労働保険番号「13'101512345-000」")), qPrintable(f.messages.lastText()));
    QVERIFY2(!f.messages.lastText().contains(QStringLiteral("3行目")), qPrintable(f.messages.lastText()));
    QCOMPARE(f.form.state(), ListState::Browse);
    QCOMPARE(f.companies(), 1);
    // count only converts the single value read to an int, so it also reads the one COMP_ID here.
    const int compId = count(f.db.dm(), QStringLiteral("select COMP_ID from M_COMPANY"));
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select COMP_NAME from M_COMPANY")).toString(),
             QStringLiteral("株式会社テスト建設"));
    QCOMPARE(count(f.db.dm(), QStringLiteral("select COMP_CODE from M_COMPANY")), 12);
    // LIST returns a blob, so the cast turns it into text that scalar can read. Blank grid rows
    // come out as "2:::F:0", which shows they are stored as empty strings with tick F and rate 0.
    // A NULL column would make the whole concatenation NULL, and LIST would drop that row.
    QCOMPARE(scalar(f.db.dm(),
                    QStringLiteral("select cast(list(ROU_ORDER || ':' || ROU_KIKANNUM || ':' || ROU_EDANUM || ':' || "
                                   "MERIT_USE || ':' || cast(MERIT_RATE as integer), '|') as varchar(400)) from "
                                   "(select * from M_ROUHO where COMP_ID = :ID order by ROU_ORDER)"),
                    {{QStringLiteral("ID"), compId}})
                 .toString(),
             QStringLiteral("1:13'101512345:000:T:-15|2:::F:0|3:14108301764::F:0|4:::F:0"));
    // the list shows the new company and the grid its numbers as read back
    QCOMPARE(f.list()->model()->rowCount(), 1);
    // After the save the grid is reloaded from the database: the quote survives, and a blank rate
    // comes back as 0.
    QCOMPARE(f.kikan(1)->text(), QStringLiteral("13'101512345"));
    QCOMPARE(f.rate(2)->currentText(), QStringLiteral("0"));
}

void EditCompanyFormTest::editSavesCompanyAndNumbers()
{
    Fixture f(true);
    f.selectRow(1); // ㈱山田建設
    // Ids are taken before editing. After the save they must be unchanged, which shows the rows
    // were updated in place rather than deleted and inserted again.
    const auto rouIds = f.form.rouIds();
    f.click(QStringLiteral("EditButton"));
    // keyClicks types at the cursor, so the old phone number is cleared first.
    f.edit(QStringLiteral("COMP_TEL"))->clear();
    QTest::keyClicks(f.edit(QStringLiteral("COMP_TEL")), QStringLiteral("048-000-0000"));
    QTest::keyClicks(f.kikan(3), QStringLiteral("11100000001"));
    // findText picks the preset entry "-5" rather than typing into the combo.
    f.rate(2)->setCurrentIndex(f.rate(2)->findText(QStringLiteral("-5")));
    f.merit(2)->setChecked(true);
    f.click(QStringLiteral("SaveButton"));

    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QCOMPARE(f.form.state(), ListState::Browse);
    QCOMPARE(f.companies(), 4);
    // Still 16 numbers: filling row 3 updates its existing blank row instead of adding one.
    QCOMPARE(f.numbers(), 16);
    QCOMPARE(f.form.rouIds(), rouIds);
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select COMP_TEL from M_COMPANY where COMP_CODE = 2")).toString(),
             QStringLiteral("048-000-0000"));
    // The tick and the whole-number rate are joined, so tick T with rate -5 reads "T-5".
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select MERIT_USE || cast(MERIT_RATE as integer) from M_ROUHO where ROU_ID = :ID"),
                    {{QStringLiteral("ID"), rouIds[1]}})
                 .toString(),
             QStringLiteral("T-5"));
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select ROU_KIKANNUM from M_ROUHO where ROU_ID = :ID"),
                    {{QStringLiteral("ID"), rouIds[2]}})
                 .toString(),
             QStringLiteral("11100000001"));
    // still on the changed company
    QCOMPARE(f.list()->currentIndex().row(), 1);
}

void EditCompanyFormTest::cancelLeavesNothingBehind()
{
    Fixture f(true);
    f.click(QStringLiteral("InsertButton"));
    companytest::typeText(f.edit(QStringLiteral("COMP_NAME")), QStringLiteral("取消建設"));
    QTest::keyClicks(f.kikan(1), QStringLiteral("13101512345"));
    // Cancel after Insert must leave no company and no number rows in the committed data.
    f.click(QStringLiteral("CancelButton"));
    QCOMPARE(f.form.state(), ListState::Browse);
    QCOMPARE(f.companies(), 4);
    QCOMPARE(f.numbers(), 16);
    // the current company is shown again
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("株式会社髙橋工務店"));
    // The company that was current before Insert is shown again, with its grid numbers.
    QCOMPARE(f.kikan(1)->text(), QStringLiteral("13101512345"));

    // Cancel after Edit reloads what was cleared, both in the boxes and in the grid.
    f.click(QStringLiteral("EditButton"));
    f.edit(QStringLiteral("COMP_NAME"))->clear();
    f.kikan(2)->clear();
    f.click(QStringLiteral("CancelButton"));
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("株式会社髙橋工務店"));
    QCOMPARE(f.kikan(2)->text(), QStringLiteral("14104698765"));
    // The committed row was never touched by the cancelled edit.
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select COMP_NAME from M_COMPANY where COMP_CODE = 1")).toString(),
             QStringLiteral("株式会社髙橋工務店"));
}

void EditCompanyFormTest::deleteAsksAndRemovesTheWorksOfTheNumbers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // The answer is stored as an int and cast back to a StandardButton when it is queued.
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
}

void EditCompanyFormTest::deleteAsksAndRemovesTheWorksOfTheNumbers()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);

    Fixture f(true);
    // Row 2 of the list is the third sample company by code.
    f.selectRow(2); // 有限会社中村設備工業
    const auto rouIds = f.form.rouIds();
    // works under two of its numbers (the sample has them under the first only)
    companytest::addWork(f.db.dm(), rouIds[3]);
    companytest::addWork(f.db.dm(), rouIds[3]);
    // Counts the works under all four of the company's numbers. The two just added plus the
    // sample's own works make the count more than 2.
    const int own = count(f.db.dm(),
                          QStringLiteral("select count(*) from T_KOUJI where ROU_ID in (:A, :B, :C, :D)"),
                          {{QStringLiteral("A"), rouIds[0]}, {QStringLiteral("B"), rouIds[1]},
                           {QStringLiteral("C"), rouIds[2]}, {QStringLiteral("D"), rouIds[3]}});
    QVERIFY(own > 2);
    // The total taken first lets the test check that only this company's works disappear and other
    // companies' works stay.
    const int allWorks = f.works();

    f.messages.answers << QMessageBox::StandardButton(answer);
    f.click(QStringLiteral("DeleteButton"));
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().text,
             QStringLiteral("会社データを削除すると、その会社に登録していた工事データも削除されます。よろしいですか？"));
    // The delete question is a warning with Yes and Cancel.
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Warning);
    QCOMPARE(f.messages.seen.first().buttons, QMessageBox::Yes | QMessageBox::Cancel);

    // After Yes, one company, its four number rows and all its works are gone, leaving 16 - 4 = 12
    // number rows. After Cancel nothing changes.
    QCOMPARE(f.companies(), deleted ? 3 : 4);
    QCOMPARE(f.numbers(), deleted ? 12 : 16);
    QCOMPARE(f.works(), deleted ? allWorks - own : allWorks);
    QCOMPARE(f.list()->model()->rowCount(), deleted ? 3 : 4);
    QCOMPARE(f.form.state(), ListState::Browse);
    // the company that became current is shown with its own numbers
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(),
             deleted ? QStringLiteral("大和道路株式会社") : QStringLiteral("有限会社中村設備工業"));
    QCOMPARE(f.kikan(1)->text(), deleted ? QStringLiteral("12101604418") : QStringLiteral("14108301764"));
}

void EditCompanyFormTest::rateThatIsNotANumberIsRefusedAndInputKept()
{
    Fixture f(false);
    f.click(QStringLiteral("InsertButton"));
    companytest::typeText(f.edit(QStringLiteral("COMP_NAME")), QStringLiteral("率誤り建設"));
    QTest::keyClicks(f.kikan(2), QStringLiteral("13101512345"));
    f.rate(2)->setEditText(QString());
    // The rate "abc" goes into row 2's combo, whose trunk number is well formed.
    QTest::keyClicks(f.rate(2)->lineEdit(), QStringLiteral("abc"));
    f.click(QStringLiteral("SaveButton"));

    QCOMPARE(f.messages.seen.size(), 1);
    // An unreadable rate is refused with an error and no question. The message names the field by
    // its caption and repeats the typed text.
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QVERIFY2(f.messages.lastText().contains(QStringLiteral("ﾒﾘｯﾄ増減率")), qPrintable(f.messages.lastText()));
    QVERIFY(f.messages.lastText().contains(QStringLiteral("abc")));
    // After a refusal the form stays in Insert with everything typed left as it was, and nothing
    // is written.
    QCOMPARE(f.form.state(), ListState::Insert);
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("率誤り建設"));
    QCOMPARE(f.kikan(2)->text(), QStringLiteral("13101512345"));
    QCOMPARE(f.rate(2)->currentText(), QStringLiteral("abc"));
    QCOMPARE(f.companies(), 0);
    QCOMPARE(f.numbers(), 0);

    // corrected, the same input saves
    f.rate(2)->setEditText(QStringLiteral("-20"));
    // The corrected save adds no message box, since the count stays at 1.
    f.click(QStringLiteral("SaveButton"));
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.companies(), 1);
    // ROU_ORDER = 2 is unique here because the empty database now holds one company.
    QCOMPARE(count(f.db.dm(), QStringLiteral("select cast(MERIT_RATE as integer) from M_ROUHO where ROU_ORDER = 2")), -20);
}

void EditCompanyFormTest::refusedSaveKeepsTheFormInEdit()
{
    Fixture f(true);
    f.click(QStringLiteral("EditButton"));
    // Set directly, past the box's own limit, so that the database refuses it.
    const QString tooLong = QString(21, QChar(0x5EFA));
    f.edit(QStringLiteral("COMP_NAME"))->setText(tooLong);
    // A new trunk number in row 3 gives the save a number row to write before the company row
    // fails.
    QTest::keyClicks(f.kikan(3), QStringLiteral("99999999999"));
    f.click(QStringLiteral("SaveButton"));

    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QVERIFY2(f.messages.lastText().contains(QStringLiteral("長すぎる")), qPrintable(f.messages.lastText()));
    // The refused save leaves the form in Edit with the too-long name and the new number still in
    // the boxes.
    QCOMPARE(f.form.state(), ListState::Edit);
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), tooLong);
    QCOMPARE(f.kikan(3)->text(), QStringLiteral("99999999999"));
    // numbers are written before the company: they must have been rolled back too
    QCOMPARE(companytest::countInMain(f.db.dm(), QStringLiteral("select count(*) from M_ROUHO where "
                                                                "ROU_KIKANNUM = '99999999999'")),
             0);
    // The committed company row is untouched.
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select COMP_NAME from M_COMPANY where COMP_CODE = 1")).toString(),
             QStringLiteral("株式会社髙橋工務店"));
}

void EditCompanyFormTest::textBoxesLimitTheirBytes()
{
    Fixture f(false);
    f.click(QStringLiteral("InsertButton"));
    // Each character that does not fit is left out with a hint beside the box, never silently,
    // and never with a message box that would swallow the keys typed after it.
    QLineEdit *name = f.edit(QStringLiteral("COMP_NAME")); // 40 bytes
    // 21 full-width characters are typed into a 40-byte box; 20 use the 40 bytes, so the 21st is
    // dropped.
    companytest::typeText(name, QString(21, QChar(0x3042)));
    QCOMPARE(name->text(), QString(20, QChar(0x3042)));
    // The hint beside the box starts with the field's caption and its byte limit.
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("会社名は40バイト")), qPrintable(companytest::shownHint(f.form)));

    // a conversion that does not fit whole: the part that fits is taken
    QLineEdit *daihyou = f.edit(QStringLiteral("DAIHYOU_NAME")); // 20 bytes
    // An input-method commit of 11 full-width characters into 20 bytes keeps the first 10.
    companytest::commitText(daihyou, QString(11, QChar(0x5C71)));
    QCOMPARE(daihyou->text(), QString(10, QChar(0x5C71)));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("事業主氏名は20バイト（全角10文字")),
             qPrintable(companytest::shownHint(f.form)));
    // Once the box is full, a further commit adds nothing.
    companytest::commitText(daihyou, QString(1, QChar(0x5C71)));
    QCOMPARE(daihyou->text(), QString(10, QChar(0x5C71)));
    // a conversion replacing the selection counts what stays
    daihyou->setSelection(0, 5);
    companytest::commitText(daihyou, QString(6, QChar(0x5DDD)));
    QCOMPARE(daihyou->text(), QString(5, QChar(0x5DDD)) + QString(5, QChar(0x5C71)));

    QLineEdit *eda = f.eda(1); // 10 bytes
    // Digits count one byte each, so 11 typed into the 10-byte branch box keep the first 10.
    QTest::keyClicks(eda, QStringLiteral("12345678901"));
    QCOMPARE(eda->text(), QStringLiteral("1234567890"));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("枝番号（1行目）は10バイト")), qPrintable(companytest::shownHint(f.form)));

    // the rate's box sits in a combo box, which takes the keys for it
    QComboBox *rate = f.rate(2); // 20 bytes
    rate->lineEdit()->clear();
    // Keys go to the combo itself, which forwards them to its line edit; there too, 21 digits are
    // cut to 20.
    QTest::keyClicks(rate, QString(21, QLatin1Char('1')));
    QCOMPARE(rate->currentText(), QString(20, QLatin1Char('1')));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("ﾒﾘｯﾄ増減率（2行目）は20バイト")),
             qPrintable(companytest::shownHint(f.form)));
    // Cleared again so that the 20-digit rate does not get the save below refused as an
    // out-of-range rate.
    rate->lineEdit()->clear();

    QLineEdit *code = f.child<QLineEdit>(QStringLiteral("E_COMP_CODE"));
    // The code box takes digits only and at most four, so "12a345" loses the letter and is cut to
    // "1234". No message box appears.
    QTest::keyClicks(code, QStringLiteral("12a345"));
    QCOMPARE(code->text(), QStringLiteral("1234"));
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));

    // what fits is saved as typed, once the user has agreed to a number of an unusual shape
    f.messages.seen.clear();
    f.messages.answers << QMessageBox::Yes;
    f.click(QStringLiteral("SaveButton"));
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Warning);
    // The name saved is the 20 characters that fit, exactly as they stand in the box.
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select COMP_NAME from M_COMPANY")).toString(), QString(20, QChar(0x3042)));
}

void EditCompanyFormTest::inputMethodFollowsTheBox()
{
    Fixture f(true);
    // Boxes for Japanese text must keep the input method, except while they are read-only.
    const QStringList japanese = {QStringLiteral("COMP_NAME"), QStringLiteral("COMP_ADDRESS"),
                                  QStringLiteral("DAIHYOU_NAME"), QStringLiteral("DAIHYOU_ADDRESS")};
    // Boxes for numbers, codes and phone numbers must have the input method off and ask for a
    // numeric keyboard.
    const QStringList off = {QStringLiteral("COMP_TEL"), QStringLiteral("COMP_ZIP"), QStringLiteral("DAIHYOU_ZIP"),
                             QStringLiteral("DAIHYOU_TEL"), QStringLiteral("COMP_CODE")};
    // checked after a change of read-only state, which re-enables a line edit's input method
    for (const QString &step : {QStringLiteral("EditButton"), QStringLiteral("CancelButton"), QStringLiteral("InsertButton")}) {
        f.click(step);
        for (const QString &c : japanese)
            QVERIFY2(f.edit(c)->testAttribute(Qt::WA_InputMethodEnabled) || f.edit(c)->isReadOnly(), qPrintable(c));
        for (const QString &c : off) {
            QVERIFY2(!f.edit(c)->testAttribute(Qt::WA_InputMethodEnabled), qPrintable(step + c));
            QVERIFY(f.edit(c)->inputMethodHints() & Qt::ImhPreferNumbers);
        }
        for (int row = 1; row <= 4; ++row) {
            QVERIFY(!f.kikan(row)->testAttribute(Qt::WA_InputMethodEnabled));
            QVERIFY(!f.rate(row)->testAttribute(Qt::WA_InputMethodEnabled));
        }
    }
    // After Insert the name box is editable, so its input method must be on.
    QVERIFY(f.edit(QStringLiteral("COMP_NAME"))->testAttribute(Qt::WA_InputMethodEnabled));
}

void EditCompanyFormTest::enterMovesTheFocus()
{
    Fixture f(true);
    // The window is activated and the test waits for it, because focusWidget is only set inside
    // the active window.
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.click(QStringLiteral("EditButton"));
    QLineEdit *code = f.child<QLineEdit>(QStringLiteral("E_COMP_CODE"));
    // Edit starts on the code box, since the company tab is the current one here.
    QCOMPARE(QApplication::focusWidget(), code);
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.edit(QStringLiteral("COMP_NAME")));
    // Enter on the keypad must behave like Return: it moves to the next box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), f.edit(QStringLiteral("COMP_ABBREV")));
    // Enter must not act as a default button: the window stays in Edit and stays open.
    QCOMPARE(f.form.state(), ListState::Edit); // Enter saved nothing
    QVERIFY(f.form.isVisible());

    // in the number grid Enter goes along the row, then to the start of the next one, and
    // after the last row to 保存
    f.child<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    // Starts at row 1's trunk number on the grid tab, then walks trunk, branch, tick, rate and on
    // to row 2's trunk.
    f.kikan(1)->setFocus();
    const QList<QWidget *> walk = {f.eda(1), f.merit(1), f.rate(1), f.kikan(2)};
    for (QWidget *next : walk) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Return from the last row's rate moves focus to Save but does not press it.
    f.rate(4)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.child<QPushButton>(QStringLiteral("SaveButton")));
    QCOMPARE(f.form.state(), ListState::Edit);
}

void EditCompanyFormTest::numberGridTypedRowByRowAndEscapeRestoresACell()
{
    Fixture f(false);
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.click(QStringLiteral("InsertButton"));
    // the code takes four digits; a fifth is said beside it and typing goes on
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00077"));
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("E_COMP_CODE"))->text(), QStringLiteral("0007"));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("会社コードは4桁まで")), qPrintable(companytest::shownHint(f.form)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return has moved focus to the name box, so the company name goes there.
    companytest::typeText(QApplication::focusWidget(), QStringLiteral("佐藤建設"));
    f.child<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentWidget(f.child<QWidget>(QStringLiteral("RouhoTab")));
    // Focus is given as if by Tab, the way a user reaches the grid from the keyboard.
    f.kikan(1)->setFocus(Qt::TabFocusReason);
    // row 1: trunk, branch, tick, rate; then row 2's trunk
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("13101234567"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Space toggles row 1's tick while it has focus; MERIT_USE later reads T.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-15"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return from row 1's rate goes to the start of row 2.
    QCOMPARE(QApplication::focusWidget(), f.kikan(2));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("13101999999"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Escape undoes the cell being typed in, and only it; the window stays in edit
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("99"));
    // Escape must restore the branch to its value before typing, which is empty, and leave row 2's
    // trunk as typed.
    QCOMPARE(f.eda(2)->text(), QStringLiteral("99"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.eda(2)->text(), QString());
    QCOMPARE(f.kikan(2)->text(), QStringLiteral("13101999999"));
    QVERIFY(f.form.isVisible());
    // Escape in a cell neither closes the window nor cancels the insert.
    QCOMPARE(f.form.state(), ListState::Insert);
    // Focus is still in row 2's branch box, so "002" is typed there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("002"));
    f.rate(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    // Escape in the rate combo empties what was typed, and the blank rate is later stored as 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.rate(2)->currentText(), QString());
    QVERIFY(f.form.isVisible());
    f.click(QStringLiteral("SaveButton"));
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    // The column name and the row order are pasted into the SQL text. ROU_ORDER picks a single row
    // because only one company exists.
    const auto number = [&](int order, const char *column) {
        return scalar(f.db.dm(), QStringLiteral("select %1 from M_ROUHO where ROU_ORDER = %2").arg(QLatin1String(column)).arg(order));
    };
    QCOMPARE(number(1, "ROU_KIKANNUM").toString(), QStringLiteral("13101234567"));
    QCOMPARE(number(1, "ROU_EDANUM").toString(), QStringLiteral("001"));
    QCOMPARE(number(1, "MERIT_USE").toString(), QStringLiteral("T"));
    QCOMPARE(number(1, "MERIT_RATE").toInt(), -15);
    QCOMPARE(number(2, "ROU_KIKANNUM").toString(), QStringLiteral("13101999999"));
    QCOMPARE(number(2, "ROU_EDANUM").toString(), QStringLiteral("002"));
    QCOMPARE(number(2, "MERIT_RATE").toInt(), 0);
}

void EditCompanyFormTest::closingWhileEditingAsks()
{
    Fixture f(true);
    f.click(QStringLiteral("EditButton"));
    f.edit(QStringLiteral("COMP_NAME"))->setText(QStringLiteral("未保存"));

    // Cancel on the close question keeps the window open, in Edit, with the unsaved text.
    f.messages.answers << QMessageBox::Cancel;
    f.click(QStringLiteral("CloseButton"));
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().text, QStringLiteral("編集中の内容は破棄されます。よろしいですか？"));
    // Closing while editing asks for confirmation with Ok and Cancel, not Yes and Cancel.
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Confirmation);
    QCOMPARE(f.messages.seen.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.form.state(), ListState::Edit);
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("未保存"));

    f.messages.answers << QMessageBox::Ok;
    f.click(QStringLiteral("CloseButton"));
    // Ok closes the window, leaves the state Closed and ends the main transaction without
    // committing the edit.
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.form.state(), ListState::Closed);
    QVERIFY(!f.db.dm().IBTransaction().isActive());
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select COMP_NAME from M_COMPANY where COMP_CODE = 1")).toString(),
             QStringLiteral("株式会社髙橋工務店"));

    // in browse it closes without asking, and shows afresh next time
    f.form.show();
    // Showing the window again reloads from the database in Browse, so the discarded text is gone.
    QCOMPARE(f.form.state(), ListState::Browse);
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("株式会社髙橋工務店"));
    f.click(QStringLiteral("CloseButton"));
    // Still two boxes in all: closing from browse adds no question.
    QCOMPARE(f.messages.seen.size(), 2);
    QVERIFY(!f.form.isVisible());
}

void EditCompanyFormTest::unstorableCharacterIsNamedByItsCaption_data()
{
    // The three columns give the widget's object name, the caption the message must use and the
    // tab that must come forward.
    QTest::addColumn<QString>("box");     // objectName
    QTest::addColumn<QString>("caption"); // what the message must call it
    QTest::addColumn<QString>("page");    // the tab that must come to the front
    QTest::newRow("会社名略称") << "E_COMP_ABBREV" << "会社名略称" << "CompanyTab";
    QTest::newRow("事業主氏名") << "E_DAIHYOU_NAME" << "事業主氏名" << "DaihyouTab";
    // Grid cells are named in messages by their caption plus the row in parentheses.
    QTest::newRow("枝番号, row 3") << "ROU_EDANUM_3" << "枝番号（3行目）" << "RouhoTab";
}

void EditCompanyFormTest::unstorableCharacterIsNamedByItsCaption()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, page);
    Fixture f(true);
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.click(QStringLiteral("EditButton"));
    auto *pages = f.child<QTabWidget>(QStringLiteral("PageControl1"));
    // Moves to the tab after the box's own tab, wrapping around. For RouhoTab at index 2 of 3 this
    // gives (2 + 1) % 3 = 0.
    pages->setCurrentIndex((pages->indexOf(f.child<QWidget>(page)) + 1) % pages->count()); // another tab
    QLineEdit *edit = f.child<QLineEdit>(box);
    // The Korean character is set directly, with no typing, so that only the save decides whether
    // it can be stored.
    edit->setText(QStringLiteral("한"));
    f.click(QStringLiteral("SaveButton"));

    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    const QString text = f.messages.lastText();
    QVERIFY2(text.contains(caption), qPrintable(text));
    // Rejects any uppercase word joined by an underscore, such as COMP_ABBREV, so the message
    // cannot show a raw column name.
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Z]{2,}_[A-Z]"))), qPrintable(text)); // no column name
    QVERIFY2(text.contains(QStringLiteral("한")), qPrintable(text));
    QCOMPARE(f.form.state(), ListState::Edit);
    // The refusal brings the box's tab to the front and gives the box focus, with its text kept
    // for correction.
    QCOMPARE(pages->currentWidget()->objectName(), page);
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), QStringLiteral("한"));
}

void EditCompanyFormTest::pastedTextOverTheLimitIsRefusedAndSaid_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("limit"); // what the message must say
    // 33 full-width characters are 66 bytes against 40.
    QTest::newRow("会社名, 33 full-width") << "E_COMP_NAME" << QString(33, QChar(0x5EFA)) << "会社名は40バイト（全角20文字、半角40文字）";
    // 17 half-width digits are 17 bytes against 16.
    QTest::newRow("郵便番号, 17 half-width") << "E_COMP_ZIP" << QString(17, QLatin1Char('1')) << "郵便番号は16バイト（全角8文字、半角16文字）";
    // Row 2's trunk box allows 20 bytes, so 21 digits are over it; the message names the row.
    QTest::newRow("基幹番号, row 2") << "ROU_KIKANNUM_2" << QString(21, QLatin1Char('9')) << "基幹番号（2行目）は20バイト";
}

void EditCompanyFormTest::pastedTextOverTheLimitIsRefusedAndSaid()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, limit);
    Fixture f(false);
    f.click(QStringLiteral("InsertButton"));
    QLineEdit *edit = f.child<QLineEdit>(box);
    QApplication::clipboard()->setText(pasted);
    // A paste over the limit inserts nothing, unlike typing, which keeps what fits. It is reported
    // with an error box starting with the limit.
    edit->paste();
    QCOMPARE(edit->text(), QString());
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QVERIFY2(f.messages.lastText().startsWith(limit), qPrintable(f.messages.lastText()));

    // what fits goes in without a word
    QApplication::clipboard()->setText(pasted.left(pasted.size() / 2));
    edit->paste();
    QCOMPARE(edit->text(), pasted.left(pasted.size() / 2));
    QCOMPARE(f.messages.seen.size(), 1);
}

void EditCompanyFormTest::spaceTogglesMeritUseInTheGrid()
{
    Fixture f(true);
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.click(QStringLiteral("EditButton"));
    f.child<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentWidget(f.child<QWidget>(QStringLiteral("RouhoTab")));
    // Reached by the keyboard: Enter from the branch number goes on to the tick of its row.
    f.eda(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.merit(1));
    const bool before = f.merit(1)->isChecked();
    // Each Space flips the tick, so two presses bring it back to where it started.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.merit(1)->isChecked(), !before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.merit(1)->isChecked(), before);
    // and by Tab from the branch number of the same row
    f.eda(2)->setFocus(Qt::TabFocusReason);
    // Tab from row 2's branch also lands on row 2's tick.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.merit(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(f.merit(2)->isChecked());
    f.click(QStringLiteral("SaveButton"));
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    // rouIds()[1] is row 2's stored id, so this reads the tick just set.
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select MERIT_USE from M_ROUHO where ROU_ID = :ID"),
                    {{QStringLiteral("ID"), f.form.rouIds()[1]}})
                 .toString(),
             QStringLiteral("T"));
}

void EditCompanyFormTest::rateOutsideItsRangeIsRefused_data()
{
    // Only rates from -40 to 40 inclusive are accepted. Decimals are allowed; exponent notation is
    // not, so "1e3" is refused here.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("stored");
    // Refused rows record 0.0 for the stored value, because nothing is saved for them.
    QTest::newRow("1e3") << "1e3" << false << 0.0;
    QTest::newRow("41") << "41" << false << 0.0;
    QTest::newRow("-40.5") << "-40.5" << false << 0.0;
    QTest::newRow("1000") << "1000" << false << 0.0;
    QTest::newRow("40") << "40" << true << 40.0;
    QTest::newRow("-40") << "-40" << true << -40.0;
    QTest::newRow("12.5") << "12.5" << true << 12.5;
}

// For each row, a new company is started and the typed rate goes into row 3.
void EditCompanyFormTest::rateOutsideItsRangeIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, stored);
    Fixture f(false);
    f.click(QStringLiteral("InsertButton"));
    companytest::typeText(f.edit(QStringLiteral("COMP_NAME")), QStringLiteral("率確認建設"));
    // The preset text is cleared first so the typed text replaces it.
    f.rate(3)->setEditText(QString());
    QTest::keyClicks(f.rate(3)->lineEdit(), typed);
    f.click(QStringLiteral("SaveButton"));
    if (accepted) {
        QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
        // The rate is compared as a double, so 12.5 must come back with its fraction.
        QCOMPARE(scalar(f.db.dm(), QStringLiteral("select MERIT_RATE from M_ROUHO where ROU_ORDER = 3")).toDouble(), stored);
        return;
    }
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    const QString text = f.messages.lastText();
    // The error names the lower bound, the upper bound and the row.
    QVERIFY2(text.contains(QStringLiteral("-40")) && text.contains(QStringLiteral("40")) && text.contains(QStringLiteral("3行目")),
             qPrintable(text));
    QCOMPARE(f.form.state(), ListState::Insert);
    // A refused rate stays in the combo as typed, the form stays in Insert, and no company is
    // written.
    QCOMPARE(f.rate(3)->currentText(), typed);
    QCOMPARE(f.companies(), 0);
}

namespace {
// The two parts of the save question: a blank name and a code used by another company.
const QString blank = QStringLiteral("会社名が入力されていません");
const QString taken = QStringLiteral("会社コード 1 は「株式会社髙橋工務店」でも使われています");
}

void EditCompanyFormTest::blankOrDuplicateCompanyAsksBeforeSaving_data()
{
    // insert chooses between a new company and editing the company with code 2, which is row 1 of
    // the list.
    QTest::addColumn<bool>("insert"); // a new company, or company code 2 edited
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("said"); // what the question must mention; empty: no question
    QTest::newRow("new, blank") << true << QString() << QString() << QStringList{blank};
    // Code 1 belongs to the first sample company, so a new company using it must be asked about.
    QTest::newRow("new, code of another") << true << "1" << "新規建設" << QStringList{taken};
    // With both problems, one question mentions both parts.
    QTest::newRow("new, both") << true << "1" << QString() << QStringList{blank, taken};
    QTest::newRow("new, fine") << true << "9" << "新規建設" << QStringList{};
    // Keeping the edited company's own code is not a duplicate.
    QTest::newRow("edit, own code kept") << false << "2" << "㈱山田建設" << QStringList{};
    QTest::newRow("edit, code of another") << false << "1" << "㈱山田建設" << QStringList{taken};
    QTest::newRow("edit, name cleared") << false << "2" << QString() << QStringList{blank};
}

void EditCompanyFormTest::blankOrDuplicateCompanyAsksBeforeSaving()
{
    QFETCH(bool, insert);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, said);
    // Each row runs twice, Cancel first and then Yes, each time on a fresh database.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        Fixture f(true);
        if (insert) {
            f.click(QStringLiteral("InsertButton"));
        } else {
            f.selectRow(1); // ㈱山田建設, code 2
            f.click(QStringLiteral("EditButton"));
        }
        f.edit(QStringLiteral("COMP_CODE"))->setText(code);
        f.edit(QStringLiteral("COMP_NAME"))->setText(name);
        // A trunk number in row 4 shows afterwards whether anything was saved.
        QTest::keyClicks(f.kikan(4), QStringLiteral("13101599999"));
        f.messages.answers << answer;
        f.click(QStringLiteral("SaveButton"));

        if (said.isEmpty()) {
            QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
            QCOMPARE(f.form.state(), ListState::Browse);
            QCOMPARE(count(f.db.dm(), QStringLiteral("select count(*) from M_ROUHO where ROU_KIKANNUM = '13101599999'")), 1);
            // The return ends both passes, because with no question the Yes pass would only repeat
            // this one.
            return; // the answer plays no part
        }
        QCOMPARE(f.messages.seen.size(), 1);
        const messages::Box &box = f.messages.seen.first();
        QCOMPARE(box.kind, messages::Kind::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        for (const QString &part : said)
            QVERIFY2(box.text.contains(part), qPrintable(box.text));
        // When only one part is expected, the other part must be absent from the text.
        if (said.size() == 1)
            QVERIFY2(!box.text.contains(said.first() == taken ? blank : taken), qPrintable(box.text));
        // Read the same way in both passes, the count shows whether the number rows were written.
        const int saved = count(f.db.dm(), QStringLiteral("select count(*) from M_ROUHO where ROU_KIKANNUM = '13101599999'"));
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(f.form.state(), insert ? ListState::Insert : ListState::Edit);
            QCOMPARE(f.edit(QStringLiteral("COMP_CODE"))->text(), code);
            QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), name);
            QCOMPARE(f.kikan(4)->text(), QStringLiteral("13101599999"));
            // Cancel writes nothing and keeps every box as typed, with the form still in Insert or
            // Edit.
            QCOMPARE(saved, 0);
            QCOMPARE(f.companies(), 4);
        } else {
            QCOMPARE(f.form.state(), ListState::Browse);
            QCOMPARE(saved, 1);
            // Yes saves despite the warning: Insert adds a fifth company, and Edit keeps four.
            QCOMPARE(f.companies(), insert ? 5 : 4);
        }
    }
}

void EditCompanyFormTest::unusualOrTakenNumberAsksBeforeSaving_data()
{
    QTest::addColumn<bool>("insert"); // a new company, or ㈱山田建設 (code 2) edited
    QTest::addColumn<QString>("kikan3");
    QTest::addColumn<QString>("kikan4");
    QTest::addColumn<QString>("eda4");
    QTest::addColumn<QStringList>("said"); // what the question must mention; empty: no question
    // Wording used when the trunk number is not eleven digits.
    const QString shape = QStringLiteral("府県2桁・所掌1桁・管轄2桁・基幹番号6桁の11桁の数字になっていません");
    // "13-1-09-599999" has 2 + 1 + 2 + 6 = 11 digits once the dashes are ignored, so it raises no
    // question and is stored as typed.
    QTest::newRow("dashes") << true << QString() << "13-1-09-599999" << "000" << QStringList{};
    // Blanks and full-width digits are also read as an 11-digit number, and are stored as typed.
    QTest::newRow("blanks and full-width digits") << true << QString() << "13 1 09 ５９９９９９" << "０００" << QStringList{};
    // Ten digits get the shape question; it names row 4 and shows trunk and branch joined by a
    // dash.
    QTest::newRow("ten digits") << true << QString() << "1310959999" << "000"
                                << QStringList{QStringLiteral("4行目の労働保険番号「1310959999-000」は"), shape};
    QTest::newRow("a letter") << true << QString() << "13109A99999" << "000" << QStringList{shape};
    // The comparison with other companies ignores dashes, so "13-1-01-512345" matches the first
    // company's 13101512345-000.
    QTest::newRow("another company's, typed with dashes")
        << true << QString() << "13-1-01-512345" << "000"
        << QStringList{QStringLiteral("4行目の労働保険番号「13-1-01-512345-000」は「株式会社髙橋工務店」でも登録されています")};
    // A shared trunk number with a different branch does not count as taken.
    QTest::newRow("another company's, another branch") << true << QString() << "13101512345" << "001" << QStringList{};
    // Row 3 is filled with the same number without dashes and the same branch, so row 4 is
    // reported as repeating row 3.
    QTest::newRow("twice in the grid") << true << "13109599999" << "13-1-09-599999" << "000"
                                       << QStringList{QStringLiteral("4行目の労働保険番号「13-1-09-599999-000」は3行目と同じ番号です")};
    // The edited company's own stored numbers are not reported as taken by another company.
    QTest::newRow("edit, own numbers kept") << false << QString() << "13109599999" << "000" << QStringList{};
    QTest::newRow("edit, another company's")
        << false << QString() << "13101512345" << "000"
        << QStringList{QStringLiteral("「株式会社髙橋工務店」でも登録されています")};
}

void EditCompanyFormTest::unusualOrTakenNumberAsksBeforeSaving()
{
    QFETCH(bool, insert);
    QFETCH(QString, kikan3);
    QFETCH(QString, kikan4);
    QFETCH(QString, eda4);
    QFETCH(QStringList, said);
    // Counts rows holding the number exactly as typed, so a match also shows the text was stored
    // unchanged.
    const QString stored = QStringLiteral("select count(*) from M_ROUHO where ROU_KIKANNUM = :K and ROU_EDANUM = :E");
    const companytest::Params typed{{QStringLiteral("K"), kikan4}, {QStringLiteral("E"), eda4}};
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Yes}) {
        Fixture f(true);
        // Taken on each fresh database, so every pass compares against its own starting count.
        const int before = count(f.db.dm(), stored, typed);
        if (insert) {
            f.click(QStringLiteral("InsertButton"));
            f.edit(QStringLiteral("COMP_CODE"))->setText(QStringLiteral("9"));
            f.edit(QStringLiteral("COMP_NAME"))->setText(QStringLiteral("新規建設"));
        } else {
            f.selectRow(1);
            f.click(QStringLiteral("EditButton"));
        }
        // Row 3 gets row 4's branch too, so the two full numbers match for the duplicate check.
        if (!kikan3.isEmpty()) {
            f.kikan(3)->setText(kikan3);
            f.eda(3)->setText(eda4);
        }
        f.kikan(4)->setText(kikan4);
        f.eda(4)->setText(eda4);
        f.messages.answers << answer;
        f.click(QStringLiteral("SaveButton"));

        if (said.isEmpty()) {
            QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
            QCOMPARE(f.form.state(), ListState::Browse);
            QCOMPARE(count(f.db.dm(), stored, typed), before + 1);
            return; // the answer plays no part
        }
        QCOMPARE(f.messages.seen.size(), 1);
        const messages::Box &box = f.messages.seen.first();
        QCOMPARE(box.kind, messages::Kind::Warning);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        for (const QString &part : said)
            QVERIFY2(box.text.contains(part), qPrintable(box.text));
        if (answer == QMessageBox::Cancel) {
            QCOMPARE(f.form.state(), insert ? ListState::Insert : ListState::Edit);
            QCOMPARE(f.kikan(4)->text(), kikan4);
            QCOMPARE(f.eda(4)->text(), eda4);
            QCOMPARE(count(f.db.dm(), stored, typed), before);
        } else {
            QCOMPARE(f.form.state(), ListState::Browse);
            QCOMPARE(count(f.db.dm(), stored, typed), before + 1);
        }
    }
}

void EditCompanyFormTest::insertStartsAtTheCodeOnTheCompanyTab()
{
    Fixture f(true);
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    auto *pages = f.child<QTabWidget>(QStringLiteral("PageControl1"));
    // From either of the other tabs, Insert switches to the company tab and focuses the code box.
    // Cancel returns to browse before the next pass.
    for (const QString &tab : {QStringLiteral("RouhoTab"), QStringLiteral("DaihyouTab")}) {
        pages->setCurrentWidget(f.child<QWidget>(tab));
        f.click(QStringLiteral("InsertButton"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("CompanyTab"));
        QCOMPARE(QApplication::focusWidget(), f.edit(QStringLiteral("COMP_CODE")));
        f.click(QStringLiteral("CancelButton"));
    }
    // 編集 starts on the tab the user is looking at
    pages->setCurrentWidget(f.child<QWidget>(QStringLiteral("DaihyouTab")));
    f.click(QStringLiteral("EditButton"));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("DaihyouTab"));
    QCOMPARE(QApplication::focusWidget(), f.edit(QStringLiteral("DAIHYOU_NAME")));
}

void EditCompanyFormTest::everyActionFollowsTheEnablingRule_data()
{
    // Each action run directly (a shortcut or a script reaches it without its button): when
    // its button is greyed it must leave the window exactly as it was.
    QTest::addColumn<bool>("sample");
    // before is a button clicked normally to reach the state in which action's button is grey.
    QTest::addColumn<QString>("before"); // button clicked first
    QTest::addColumn<QString>("action");
    QTest::newRow("save in browse") << true << QString() << "SaveButton";
    QTest::newRow("cancel in browse") << true << QString() << "CancelButton";
    QTest::newRow("insert while editing") << true << "EditButton" << "InsertButton";
    QTest::newRow("edit while inserting") << true << "InsertButton" << "EditButton";
    QTest::newRow("delete while editing") << true << "EditButton" << "DeleteButton";
    // With no company, Edit and Delete are grey, so running them directly must do nothing.
    QTest::newRow("edit, no company") << false << QString() << "EditButton";
    QTest::newRow("delete, no company") << false << QString() << "DeleteButton";
}

void EditCompanyFormTest::everyActionFollowsTheEnablingRule()
{
    QFETCH(bool, sample);
    QFETCH(QString, before);
    QFETCH(QString, action);
    Fixture f(sample);
    if (!before.isEmpty())
        f.click(before);
    // This check confirms the row really tests a greyed action.
    QVERIFY(!f.child<QPushButton>(action)->isEnabled());
    const ListState state = f.form.state();
    // Text typed into the name box would be lost by any reload or state change.
    f.edit(QStringLiteral("COMP_NAME"))->setText(QStringLiteral("入力中"));
    // A Yes is queued so that an action which wrongly asked would go ahead. The check that no box
    // was seen then catches the question anyway.
    f.messages.answers << QMessageBox::Yes;
    // Maps each button to the action it stands for and calls it directly, bypassing the button's
    // enabled check. Close is left out because no row runs it.
    const QMap<QString, std::function<void()>> run = {
        {QStringLiteral("InsertButton"), [&] { f.form.InsertActionExecute(); }},
        {QStringLiteral("EditButton"), [&] { f.form.EditActionExecute(); }},
        {QStringLiteral("SaveButton"), [&] { f.form.SaveActionExecute(); }},
        {QStringLiteral("CancelButton"), [&] { f.form.CancelActionExecute(); }},
        {QStringLiteral("DeleteButton"), [&] { f.form.DeleteActionExecute(); }},
    };
    run.value(action)();
    QCOMPARE(f.form.state(), state);
    QCOMPARE(f.edit(QStringLiteral("COMP_NAME"))->text(), QStringLiteral("入力中"));
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    // No row may add or remove a company: 4 with the sample data, 0 without.
    QCOMPARE(f.companies(), sample ? 4 : 0);
}

// QTEST_MAIN creates the application and runs every test slot. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditCompanyFormTest)
#include "editcompanyform_test.moc"
