// The completion dialog on its own, over a commenced work of a small fixture: what it shows,
// when it looks the ratio up, what 登録 refuses and what it writes (without committing).
#include "companytestdata.h"
#include "formtesthelp.h"
#include "worktestdata.h"

#include "calendar/noxdateedit.h"
#include "config/inifile.h"
#include "widgets/formplacement.h"
#include "works/completekoujiform.h"
#include "works/industrypicker.h"
#include "works/moneyedit.h"
#include "testdb.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using companytest::MessageRecorder;
using worktest::addCommenced;
using worktest::day;

namespace {

// A commenced work planned for 2020 with 5,000,000 yen, and the dialog open on it.
struct Fixture
{
    // The default work is K-1, runs from 2020-02-03 to 2020-09-30 and is for 5,000,000 yen. A test
    // that needs other values passes its own Commenced.
    explicit Fixture(worktest::Commenced work = {QStringLiteral("K-1"), QStringLiteral("開始の名称"), day(2020, 2, 3),
                                                  day(2020, 9, 30), 5000000})
    {
        // The companies go in before the work; the new work's id is kept for OpenWork and for
        // pending.
        worktest::addCompanies(db.dm());
        id = addCommenced(db.dm(), worktest::Rou, work);
    }

    // Opens the dialog on the work, shown and active so that leaving a box is leaving it.
    void open()
    {
        // On failure QVERIFY records it and returns from open only; the calling test carries on,
        // already failed.
        QVERIFY(dialog.OpenWork(id));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Each helper ends with applyState, as the tests do themselves after direct clicks on the
        // tick box.
        dialog.applyState();
    }

    template<typename T>
    T *child(const QString &name)
    {
        return companytest::namedChild<T>(dialog, name);
    }
    IndustryPicker *industry() { return child<IndustryPicker>(QStringLiteral("IndustComboBox")); }
    MoneyEdit *money(const QString &name) { return child<MoneyEdit>(name); }
    TNoxDateEdit *begin() { return child<TNoxDateEdit>(QStringLiteral("BeginEdit")); }
    QString ratio() { return child<QLineEdit>(QStringLiteral("RoumuritsuEdit"))->text(); }
    QString wage() { return money(QStringLiteral("ChinginEdit"))->text(); }
    QCheckBox *santei() { return child<QCheckBox>(QStringLiteral("SanteiCheckBox")); }
    // A real mouse click, so a disabled button does not fire, and the handler runs as it would for
    // a user.
    void click(const QString &name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }

    // Puts the focus in a box, types into it as a user would and leaves it with Tab.
    void type(QWidget *box, const QString &text)
    {
        box->setFocus();
        // Boxes such as the date edit or the picker pass the focus to an inner widget, so the
        // check accepts the focus proxy.
        QCOMPARE(QApplication::focusWidget(), box->focusProxy() ? box->focusProxy() : box);
        // Selecting everything first makes the Delete below clear the whole text; for the picker,
        // its line edit holds the text.
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->selectAll();
        if (auto *picker = qobject_cast<IndustryPicker *>(box))
            picker->lineEdit()->selectAll();
        // Keys go to the widget that has the focus, which may be the proxy rather than box itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
        // Tab moves the focus on, which is when the dialog takes the entry in. Typing an empty
        // text clears the box and still leaves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        dialog.applyState();
    }
    // Leaves a box without typing, so its current text counts as entered, as with a date set by
    // setText.
    void leave(QWidget *box)
    {
        box->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        dialog.applyState();
    }

    // What the main transaction holds for the work (the dialog does not commit).
    QString pending(const QString &column)
    {
        // Reads through IBTransaction, the transaction whose posted but uncommitted changes these
        // tests expect to see.
        fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
        q.setSql(QStringLiteral("select %1 from T_KOUJI where KOUJI_ID = :ID").arg(column));
        q.setInt(QStringLiteral("ID"), id);
        q.open();
        // A NULL column comes back as the text <null>, so it can be told apart from an empty
        // string.
        return q.isNull(column) ? QStringLiteral("<null>") : q.asText(column);
    }

    // Members are built in this order, so the dialog is constructed before the constructor body
    // adds the companies and the work.
    companytest::ScratchCurrentFolder cwd;
    testsupport::TestDb db;
    MessageRecorder messages;
    int id = 0;
    TCompleteKoujiForm dialog{db.dm()};
};

} // namespace

class CompleteKoujiFormTest : public QObject
{
    Q_OBJECT

private slots:
    void opensACommencedWorkEmpty();
    void valueSetWithoutIndustryComputesNothingElse();
    void ratioOnlyWhenIndustryOrStartChanged();
    void registrationNeedsEveryAmount();
    void wageBasedEntryKeepsTheTypedWage();
    void wageTypedByKeyboardReplacesTheComputedOne();
    void valueSetFillsTheEmptyAdditionAndDeduction_data();
    void valueSetFillsTheEmptyAdditionAndDeduction();
    void valueSetAsksBeforeReplacingWhatWasTyped();
    void typingPastANameLimitGoesOn();
    void negativeContractAmountIsStored();
    void aContractAmountWithoutARatioGivesAWageOfZero();
    void amountsBeyondAColumnAreRefused();
    void aPeriodThatEndsBeforeItBeginsIsRefused();
    void taxLabelFollowsTheStartDate_data();
    void taxLabelFollowsTheStartDate();
    void escapeCancelsAndThePositionIsKept();
    void goneWorkIsNotOpened();
};

void CompleteKoujiFormTest::opensACommencedWorkEmpty()
{
    Fixture f;
    f.open();
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("登録情報の編集"));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(f.dialog.minimumSize(), f.dialog.maximumSize()); // fixed size
    // open leaves the focus on the industry picker.
    QCOMPARE(QApplication::focusWidget(), f.industry());
    // the industry list starts with an empty entry; nothing chosen, its texts greyed
    QCOMPARE(f.industry()->count(), 10);
    QCOMPARE(f.industry()->itemText(0), QString());
    QCOMPARE(f.industry()->itemText(7), QStringLiteral("36-2"));
    QVERIFY(!f.industry()->industId());
    QVERIFY(!f.child<QLabel>(QStringLiteral("IndustSummaryText"))->isEnabled());
    for (const char *name : {"KoujiNameEdit", "KoujiAddressEdit", "BeginEdit", "EndEdit", "UkeoiGakuEdit", "UkeoiIncEdit",
                             "UkeoiDecEdit", "UkeoiEdit", "RoumuritsuEdit", "ChinginEdit"})
        QCOMPARE(f.child<QLineEdit>(QLatin1String(name))->text(), QString());
    QVERIFY(!f.santei()->isChecked());
    QVERIFY(f.child<QLineEdit>(QStringLiteral("RoumuritsuEdit"))->isReadOnly());
    QVERIFY(f.money(QStringLiteral("ChinginEdit"))->isReadOnly());
    // 値セット says what it copies
    const QString tip = f.child<QPushButton>(QStringLiteral("Button1"))->toolTip();
    QVERIFY2(tip.startsWith(QStringLiteral("開始届の値をセットします。")), qPrintable(tip));
    for (const char *item : {"事業の名称", "所在地", "事業の期間", "請負金額", "加算する額", "控除する額"})
        QVERIFY2(tip.contains(QString::fromUtf8(item)), item);
    QCOMPARE(f.child<QLabel>(QStringLiteral("LabelUkeoiZei"))->text(), QString());

    // choosing an industry shows its texts
    f.industry()->setIndustId(8);
    QCOMPARE(f.child<QLabel>(QStringLiteral("IndustSummarySubText"))->text(), QStringLiteral("その他のもの"));
    QCOMPARE(f.child<QLabel>(QStringLiteral("IndustSubText"))->text(), QStringLiteral("2"));
    QVERIFY(f.child<QLabel>(QStringLiteral("IndustSummaryText"))->isEnabled());
    // and the empty entry takes it back
    f.industry()->setCurrentIndex(0);
    QVERIFY(!f.industry()->industId());
    QVERIFY(!f.child<QLabel>(QStringLiteral("IndustSummaryText"))->isEnabled());
}

void CompleteKoujiFormTest::valueSetWithoutIndustryComputesNothingElse()
{
    Fixture f;
    f.open();
    // Button1 is 値セット. With no industry chosen it copies the work's values but leaves the ratio
    // and the wage empty.
    f.click(QStringLiteral("Button1"));
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("開始の名称"));
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("KoujiAddressEdit"))->text(), QStringLiteral("東京都世田谷区"));
    QCOMPARE(f.begin()->Date(), day(2020, 2, 3));
    QCOMPARE(f.child<TNoxDateEdit>(QStringLiteral("EndEdit"))->Date(), day(2020, 9, 30));
    QCOMPARE(f.money(QStringLiteral("UkeoiGakuEdit"))->text(), QStringLiteral("5,000,000"));
    QCOMPARE(f.money(QStringLiteral("UkeoiEdit"))->text(), QStringLiteral("5,000,000"));
    // with the contract amount set, nothing added and nothing deducted
    QCOMPARE(f.money(QStringLiteral("UkeoiIncEdit"))->text(), QStringLiteral("0"));
    QCOMPARE(f.money(QStringLiteral("UkeoiDecEdit"))->text(), QStringLiteral("0"));
    QCOMPARE(f.ratio(), QString());
    QCOMPARE(f.wage(), QString());

    // choosing the industry and leaving the picker brings the ratio and the wage total
    f.type(f.industry(), QStringLiteral("35"));
    QCOMPARE(f.industry()->industId(), std::optional<int>(5));
    QCOMPARE(f.ratio(), QStringLiteral("23"));
    QCOMPARE(f.wage(), QStringLiteral("1,150,000"));
    // Nothing along this path shows a message.
    QVERIFY(f.messages.seen.isEmpty());
}

void CompleteKoujiFormTest::ratioOnlyWhenIndustryOrStartChanged()
{
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    f.type(f.begin(), QStringLiteral("2015/03/31")); // period 2012: 21
    QCOMPARE(f.ratio(), QStringLiteral("21"));
    // With no addition or deduction the contract amount follows the amount typed, and the wage is
    // 21% of 1,000,000 = 210,000.
    f.type(f.money(QStringLiteral("UkeoiGakuEdit")), QStringLiteral("1000000"));
    QCOMPARE(f.money(QStringLiteral("UkeoiEdit"))->text(), QStringLiteral("1,000,000"));
    QCOMPARE(f.wage(), QStringLiteral("210,000"));

    // a new start date in the box, not yet left: leaving the picker unchanged looks nothing up
    f.begin()->setText(QStringLiteral("2015/04/01"));
    // Leaving the unchanged picker looks nothing up, even though the date box holds a new date.
    f.leave(f.industry());
    QCOMPARE(f.ratio(), QStringLiteral("21"));
    // leaving the start date with a new date does (period 2015: 23)
    f.leave(f.begin());
    QCOMPARE(f.ratio(), QStringLiteral("23"));
    QCOMPARE(f.wage(), QStringLiteral("230,000"));
    // another industry: its ratio in the same period
    f.type(f.industry(), QStringLiteral("31"));
    // Industry 31 has 19 in the same period.
    QCOMPARE(f.ratio(), QStringLiteral("19"));
    // an industry emptied and the ratio stays as it was; the work cannot be registered without it
    f.type(f.industry(), QString());
    QVERIFY(!f.industry()->industId());
    QVERIFY(!f.ratio().isEmpty());
}

void CompleteKoujiFormTest::registrationNeedsEveryAmount()
{
    Fixture f;
    f.open();
    // With every box empty, the warning lists all ten items in the dialog's order, each ending in
    // CR LF.
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.messages.seen.last().kind, messages::Kind::Warning);
    QCOMPARE(f.messages.lastText(),
             QStringLiteral("以下の項目が正しく入力されていません。\r\n\r\n業種番号\r\n事業の名称\r\n事業の期間（自）\r\n"
                            "事業の期間（至）\r\n請負代金の額\r\n加算する額\r\n控除する額\r\n請負金額\r\n労務費率\r\n賃金総額\r\n"));

    f.type(f.industry(), QStringLiteral("35"));
    // 値セット fills the addition and the deduction with 0; the two type calls below empty them again.
    f.click(QStringLiteral("Button1"));
    f.type(f.money(QStringLiteral("UkeoiIncEdit")), QString());
    f.type(f.money(QStringLiteral("UkeoiDecEdit")), QString());
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.messages.lastText(),
             QStringLiteral("以下の項目が正しく入力されていません。\r\n\r\n加算する額\r\n控除する額\r\n"));
    // A refusal keeps the dialog open and writes nothing, so MIKANRYOU is still T.
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.pending(QStringLiteral("MIKANRYOU")), QStringLiteral("T"));

    // 0 is enough
    f.type(f.money(QStringLiteral("UkeoiIncEdit")), QStringLiteral("0"));
    f.type(f.money(QStringLiteral("UkeoiDecEdit")), QStringLiteral("0"));
    f.click(QStringLiteral("OKButton"));
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!f.dialog.isVisible());
    // Accepting writes F for completed, the revision 2018 found for 2020-02-03, and a wage of 23%
    // of 5,000,000.
    QCOMPARE(f.pending(QStringLiteral("MIKANRYOU")), QStringLiteral("F"));
    QCOMPARE(f.pending(QStringLiteral("KAITEI_ID")), QStringLiteral("2018"));
    QCOMPARE(f.pending(QStringLiteral("CHINGIN")), QStringLiteral("1150000"));
    QCOMPARE(f.pending(QStringLiteral("S_KOUJI_NAME")), QStringLiteral("開始の名称"));
    // posted, not committed
    QCOMPARE(companytest::count(f.db.dm(), QStringLiteral("select count(*) from T_KOUJI where MIKANRYOU = 'F'")), 0);
}

void CompleteKoujiFormTest::wageBasedEntryKeepsTheTypedWage()
{
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    f.click(QStringLiteral("Button1"));
    QCOMPARE(f.ratio(), QStringLiteral("23"));

    // Ticking santei clears the ratio, makes the wage box writable and moves the focus into it.
    QTest::mouseClick(f.santei(), Qt::LeftButton);
    f.dialog.applyState();
    QCOMPARE(f.ratio(), QString());
    QCOMPARE(QApplication::focusWidget(), f.money(QStringLiteral("ChinginEdit")));
    QVERIFY(!f.money(QStringLiteral("ChinginEdit"))->isReadOnly());
    f.type(f.money(QStringLiteral("ChinginEdit")), QStringLiteral("777777"));
    // leaving the amount boxes and the start date box keeps it
    f.type(f.money(QStringLiteral("UkeoiGakuEdit")), QStringLiteral("6000000"));
    // The 6,000,001 typed here is replaced by the sum 6,000,000 + 0 − 0 = 6,000,000 once the
    // addition and the deduction are entered.
    f.type(f.money(QStringLiteral("UkeoiEdit")), QStringLiteral("6000001"));
    f.type(f.begin(), QStringLiteral("2019/05/01"));
    QCOMPARE(f.wage(), QStringLiteral("777,777"));
    QCOMPARE(f.ratio(), QString());

    f.type(f.money(QStringLiteral("UkeoiIncEdit")), QStringLiteral("0"));
    f.type(f.money(QStringLiteral("UkeoiDecEdit")), QStringLiteral("0"));
    QCOMPARE(f.money(QStringLiteral("UkeoiEdit"))->text(), QStringLiteral("6,000,000"));
    f.click(QStringLiteral("OKButton"));
    QVERIFY(!f.dialog.isVisible());
    // A wage-based work is stored with ratio 0 and the typed wage.
    QCOMPARE(f.pending(QStringLiteral("ROUMURITSU")).toDouble(), 0.0);
    QCOMPARE(f.pending(QStringLiteral("CHINGIN")), QStringLiteral("777777"));

    // unticking looks the ratio up again and computes the wage total
    Fixture g;
    g.open();
    g.type(g.industry(), QStringLiteral("35"));
    g.click(QStringLiteral("Button1"));
    // Two clicks tick and untick the box; applyState runs once afterwards.
    QTest::mouseClick(g.santei(), Qt::LeftButton);
    QTest::mouseClick(g.santei(), Qt::LeftButton);
    g.dialog.applyState();
    QCOMPARE(g.ratio(), QStringLiteral("23"));
    QCOMPARE(g.wage(), QStringLiteral("1,150,000"));
    QVERIFY(g.money(QStringLiteral("ChinginEdit"))->isReadOnly());
}

void CompleteKoujiFormTest::wageTypedByKeyboardReplacesTheComputedOne()
{
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    f.click(QStringLiteral("Button1"));
    QCOMPARE(f.wage(), QStringLiteral("1,150,000"));
    // Focus by TabFocusReason and then Space toggle the box from the keyboard; the focus then
    // moves to the wage box, as with a click.
    f.santei()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), f.money(QStringLiteral("ChinginEdit")));
    // typed digits replace the amount shown, as in a spreadsheet
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2100000"));
    // While the box is being edited the digits show without grouping; Return formats them.
    QCOMPARE(f.wage(), QStringLiteral("2100000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.wage(), QStringLiteral("2,100,000"));
    f.child<QPushButton>(QStringLiteral("OKButton"))->setFocus(Qt::TabFocusReason);
    // Return on the focused OK button registers the work without any message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(f.pending(QStringLiteral("CHINGIN")), QStringLiteral("2100000"));
    // Ticking by keyboard gives the same stored result as the mouse: ratio 0.
    QCOMPARE(f.pending(QStringLiteral("ROUMURITSU")).toDouble(), 0.0);
}

void CompleteKoujiFormTest::valueSetFillsTheEmptyAdditionAndDeduction_data()
{
    QTest::addColumn<QString>("addition"); // typed before 値セット; empty: left empty
    QTest::addColumn<QString>("ukeoi");
    QTest::addColumn<QString>("chingin");
    // In both rows the contract amount is 5,000,000 plus the addition, and the wage is 23% of
    // that; 23% of 5,100,000 = 1,173,000.
    QTest::newRow("both empty") << QString() << "5000000" << "1150000";
    QTest::newRow("addition typed") << "100000" << "5100000" << "1173000";
}

void CompleteKoujiFormTest::valueSetFillsTheEmptyAdditionAndDeduction()
{
    QFETCH(QString, addition);
    QFETCH(QString, ukeoi);
    QFETCH(QString, chingin);
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    if (!addition.isEmpty())
        f.type(f.money(QStringLiteral("UkeoiIncEdit")), addition);
    // 値セット and 登録 by the keyboard alone
    f.child<QPushButton>(QStringLiteral("Button1"))->setFocus(Qt::TabFocusReason);
    // Return on the focused 値セット button presses it; the deduction becomes 0 in either row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.money(QStringLiteral("UkeoiDecEdit"))->text(), QStringLiteral("0"));
    // After 値セット, one Tab reaches OK, and the next Return presses it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.child<QPushButton>(QStringLiteral("OKButton")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    // An addition typed before 値セット is kept; an empty one is filled with 0.
    QCOMPARE(f.pending(QStringLiteral("UKEOI_INC")), addition.isEmpty() ? QStringLiteral("0") : addition);
    QCOMPARE(f.pending(QStringLiteral("UKEOI_DEC")), QStringLiteral("0"));
    QCOMPARE(f.pending(QStringLiteral("UKEOI")), ukeoi);
    QCOMPARE(f.pending(QStringLiteral("CHINGIN")), chingin);
}

void CompleteKoujiFormTest::valueSetAsksBeforeReplacingWhatWasTyped()
{
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    // setText puts a name in without leaving the box, as a value already typed.
    f.child<QLineEdit>(QStringLiteral("KoujiNameEdit"))->setText(QStringLiteral("完了の名称"));
    f.type(f.money(QStringLiteral("UkeoiGakuEdit")), QStringLiteral("5000000")); // the notice's own amount
    // Enter after Enter from the last box reaches 値セット, and one more presses it.
    f.santei()->setFocus(Qt::TabFocusReason);
    // Return from the tick box moves the focus on, as Tab would, here to 値セット.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.child<QPushButton>(QStringLiteral("Button1")));
    // These are the answers to the next two questions, in order: the first refuses, the second
    // agrees.
    f.messages.answers = {QMessageBox::Cancel, QMessageBox::Yes};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Only the replacement question is asked; no other message follows it.
    QCOMPARE(f.messages.seen.size(), 1);
    // Only what would change is named.
    QCOMPARE(f.messages.lastText(),
             QStringLiteral("入力済みの次の項目を開始届の値に置き換えます。よろしいですか？\n\n事業の名称"));
    // Cancel leaves every box as it was, including empty ones such as the start date.
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("完了の名称"));
    QVERIFY(f.begin()->DateIsNull());

    // A second Return on 値セット asks again, gets Yes, and all the values are copied.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.messages.seen.size(), 2);
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("KoujiNameEdit"))->text(), QStringLiteral("開始の名称"));
    QCOMPARE(f.begin()->Date(), day(2020, 2, 3));
}

void CompleteKoujiFormTest::typingPastANameLimitGoesOn()
{
    Fixture f;
    f.open();
    auto *name = f.child<QLineEdit>(QStringLiteral("KoujiNameEdit")); // 100 bytes
    name->setFocus(Qt::TabFocusReason);
    // 51 copies of one kanji go in: the 51st is dropped because 50 fill the 100 bytes, and a hint
    // rather than a message explains why.
    companytest::typeText(name, QString(51, QChar(0x5DE5)));
    QCOMPARE(name->text(), QString(50, QChar(0x5DE5)));
    QVERIFY2(companytest::shownHint(f.dialog).startsWith(QStringLiteral("事業の名称は100バイト")),
             qPrintable(companytest::shownHint(f.dialog)));
    // Return moves the focus to the address box, where 61 characters committed at once are cut to
    // 60 to fit the 120 bytes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    companytest::commitText(QApplication::focusWidget(), QString(61, QChar(0x753A)));
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("KoujiAddressEdit"))->text(), QString(60, QChar(0x753A)));
    QVERIFY2(companytest::shownHint(f.dialog).startsWith(QStringLiteral("所在地は120バイト")),
             qPrintable(companytest::shownHint(f.dialog)));
    // Neither cut shows a message box, only a hint.
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    // a paste that does not fit keeps its message
    QApplication::clipboard()->setText(QStringLiteral("追加"));
    name->paste();
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QCOMPARE(name->text(), QString(50, QChar(0x5DE5)));
}

void CompleteKoujiFormTest::aContractAmountWithoutARatioGivesAWageOfZero()
{
    Fixture f;
    f.open();
    // No industry, so no ratio: the empty ratio counts as 0 and the wage follows the boxes.
    f.type(f.money(QStringLiteral("UkeoiGakuEdit")), QStringLiteral("3000000"));
    QCOMPARE(f.money(QStringLiteral("UkeoiEdit"))->text(), QStringLiteral("3,000,000"));
    QCOMPARE(f.ratio(), QString());
    QCOMPARE(f.wage(), QStringLiteral("0"));
}

void CompleteKoujiFormTest::negativeContractAmountIsStored()
{
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    f.click(QStringLiteral("Button1"));
    // 5,000,000 + 200,000 − 6,000,000 = −800,000, and 23% of that is −184,000.
    f.type(f.money(QStringLiteral("UkeoiIncEdit")), QStringLiteral("200000"));
    f.type(f.money(QStringLiteral("UkeoiDecEdit")), QStringLiteral("6000000"));
    QCOMPARE(f.money(QStringLiteral("UkeoiEdit"))->text(), QStringLiteral("-800,000"));
    QCOMPARE(f.wage(), QStringLiteral("-184,000"));
    f.click(QStringLiteral("OKButton"));
    QVERIFY(!f.dialog.isVisible());
    // The negative amount reaches the column unchanged.
    QCOMPARE(f.pending(QStringLiteral("UKEOI")), QStringLiteral("-800000"));
}

void CompleteKoujiFormTest::amountsBeyondAColumnAreRefused()
{
    Fixture f;
    f.open();
    // one box: refused when left, the box shows 0
    f.type(f.money(QStringLiteral("UkeoiGakuEdit")), QStringLiteral("3000000000"));
    QTRY_COMPARE(f.messages.lastText(), QStringLiteral("「請負代金の額」には-2,147,483,648～2,147,483,647円の金額を入力してください"));
    // The refused box is set to 0 and keeps the focus.
    QCOMPARE(f.money(QStringLiteral("UkeoiGakuEdit"))->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), f.money(QStringLiteral("UkeoiGakuEdit")));

    // parts that fit but add up to more: no wrapped-around amount
    f.type(f.money(QStringLiteral("UkeoiGakuEdit")), QStringLiteral("2147483647"));
    f.type(f.money(QStringLiteral("UkeoiIncEdit")), QStringLiteral("1"));
    QTRY_COMPARE(f.messages.lastText(), TCompleteKoujiForm::UkeoiOverflowMessage());
    QCOMPARE(f.money(QStringLiteral("UkeoiEdit"))->text(), QString());
}

void CompleteKoujiFormTest::aPeriodThatEndsBeforeItBeginsIsRefused()
{
    Fixture f;
    f.open();
    f.type(f.industry(), QStringLiteral("35"));
    f.click(QStringLiteral("Button1"));
    // Both boxes get 0 so that the period is the only thing wrong.
    f.type(f.money(QStringLiteral("UkeoiIncEdit")), QStringLiteral("0"));
    f.type(f.money(QStringLiteral("UkeoiDecEdit")), QStringLiteral("0"));
    auto *end = f.child<TNoxDateEdit>(QStringLiteral("EndEdit"));
    // 2020/2/2 is one day before the start, 2020-02-03, which 値セット copied.
    f.type(end, QStringLiteral("2020/2/2"));
    f.click(QStringLiteral("OKButton"));

    QVERIFY(f.dialog.isVisible());
    // Exactly one message is shown, and it is an Error, not the missing-items warning.
    QVERIFY2(f.messages.seen.size() == 1, qPrintable(f.messages.lastText()));
    QVERIFY2(f.messages.seen.last().kind == messages::Kind::Error, qPrintable(f.messages.lastText()));
    QCOMPARE(f.messages.lastText(), QStringLiteral("事業の期間の至（2020/02/02）が自（2020/02/03）より前になっています。\r\n"
                                                   "至の日付を確かめてください。"));
    // The focus returns to the end box. The date typed is kept and nothing is written.
    QCOMPARE(QApplication::focusWidget(), end->focusProxy() ? end->focusProxy() : end);
    QCOMPARE(end->Date(), day(2020, 2, 2));
    QCOMPARE(f.pending(QStringLiteral("MIKANRYOU")), QStringLiteral("T"));

    // the same day ends a one-day work and completes it
    f.type(end, QStringLiteral("2020/2/3"));
    f.click(QStringLiteral("OKButton"));
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.pending(QStringLiteral("MIKANRYOU")), QStringLiteral("F"));
}

void CompleteKoujiFormTest::taxLabelFollowsTheStartDate_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("bold");
    // The label changes on 2015-04-01: plain 税込 before it, bold 税抜 from that day on, and nothing
    // without a date.
    QTest::newRow("before_april_2015") << QStringLiteral("2015/03/31") << QStringLiteral("（税込）") << false;
    QTest::newRow("from_april_2015") << QStringLiteral("2015/04/01") << QStringLiteral("（税抜）") << true;
    QTest::newRow("no_date") << QString() << QString() << false;
}

void CompleteKoujiFormTest::taxLabelFollowsTheStartDate()
{
    QFETCH(QString, begin);
    QFETCH(QString, label);
    QFETCH(bool, bold);
    Fixture f;
    f.open();
    // A date goes in first, so that the no_date row clears a date rather than starting from an
    // empty box.
    f.type(f.begin(), QStringLiteral("2020/01/01"));
    f.type(f.begin(), begin);
    auto *tax = f.child<QLabel>(QStringLiteral("LabelUkeoiZei"));
    QCOMPARE(tax->text(), label);
    QCOMPARE(tax->font().bold(), bold);
}

void CompleteKoujiFormTest::escapeCancelsAndThePositionIsKept()
{
    Fixture f;
    f.open();
    f.click(QStringLiteral("Button1"));
    // Moving the dialog before Escape gives the saved position a value that open did not set.
    f.dialog.move(123, 145);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
    QVERIFY(!f.dialog.isVisible());
    // Escape writes nothing: the name that 値セット put in the box never reaches the row.
    QCOMPARE(f.pending(QStringLiteral("KOUJI_NAME")), QStringLiteral("<null>"));
    // Closing stores the position in the placement ini, under CompleteKoujiForm, with Left holding
    // the x coordinate.
    IniFile ini(FormPlacement::IniPath());
    ini.load();
    QCOMPARE(ini.value(QStringLiteral("CompleteKoujiForm"), QStringLiteral("Left")),
             QString::number(f.dialog.pos().x()));
}

void CompleteKoujiFormTest::goneWorkIsNotOpened()
{
    Fixture f;
    // A recorder made in the test itself; its messages are the ones counted below.
    MessageRecorder messages;
    // An id 100 past the only work added names no work: OpenWork returns false after one Error
    // message.
    QVERIFY(!f.dialog.OpenWork(f.id + 100));
    QCOMPARE(messages.seen.size(), 1);
    QCOMPARE(messages.seen.last().kind, messages::Kind::Error);
}

QTEST_MAIN(CompleteKoujiFormTest)
#include "completekoujiform_test.moc"
