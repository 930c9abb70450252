/*
 * Tests the user-editing dialog TEditUserForm against a test database. They cover its layout,
 * saving and cancelling, moving between boxes with Enter, the byte limits of each column and the
 * errors and hints it shows. Each test builds its own Fixture, so every case starts from a fresh
 * working folder, database, message recorder and form. The tests drive the form only through its
 * widgets and keys, then read the M_USER table to check the outcome.
 */
#include "companytestdata.h"
#include "formtesthelp.h"

#include "company/edituserform.h"
#include "testdb.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using companytest::count;
using companytest::MessageRecorder;
using companytest::scalar;

namespace {

// Members are built in declaration order, so db exists before form receives db.dm(), and messages
// exists before the form can raise anything.
struct Fixture
{
    // sample is handed straight to TestDb; every test here uses the default false.
    explicit Fixture(bool sample = false)
        : db(sample)
    {
    }

    // Looks a box up by object name and aborts the whole run with qFatal if it is absent, so a
    // renamed widget fails loudly instead of dereferencing null later.
    QLineEdit *box(const char *name)
    {
        auto *w = form.findChild<QLineEdit *>(QLatin1String(name));
        if (!w)
            qFatal("no box %s", name);
        return w;
    }
    void click(const char *name) { QTest::mouseClick(form.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton); }
    // Counts rows in M_USER; the tests compare it against 0 or 1 to tell whether a save wrote
    // anything.
    int users() { return count(db.dm(), QStringLiteral("select count(*) from M_USER")); }

    companytest::ScratchCurrentFolder cwd;
    testsupport::TestDb db;
    MessageRecorder messages;
    TEditUserForm form{db.dm()};
};

} // namespace

class EditUserFormTest : public QObject
{
    Q_OBJECT

private slots:
    void showsFiveBoxesOnOneTab();
    void firstSaveCreatesTheRowAndItIsShownAgain();
    void cancelOnAnEmptyDatabaseLeavesNoRow_data();
    void cancelOnAnEmptyDatabaseLeavesNoRow();
    void refusedSaveKeepsTheWindowAndInput();
    void enterWalksTheBoxesWithoutSaving();
    void enterOnAFocusedButtonPressesIt_data();
    void enterOnAFocusedButtonPressesIt();
    void unstorableCharacterIsNamedByItsCaption();
    void pastedTextOverTheLimitIsRefusedAndSaid();
    void typingPastTheLimitLosesNoLaterKey();
};

// Checks the layout: one tab holding all five boxes, the tooltips, and input methods on only the
// name and address boxes.
void EditUserFormTest::showsFiveBoxesOnOneTab()
{
    Fixture f;
    QCOMPARE(f.form.windowTitle(), QStringLiteral("ユーザ情報の管理"));
    auto *pages = f.form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    QCOMPARE(pages->count(), 1);
    QCOMPARE(pages->tabText(0), QStringLiteral("印刷情報"));
    for (const char *name : {"E_Name", "E_Zip", "E_Tel", "E_Address", "E_Tesorin_Memo"})
        QVERIFY(pages->widget(0)->isAncestorOf(f.box(name)));
    QCOMPARE(f.box("E_Name")->toolTip(), QStringLiteral("総括表 - [社会保険労務士記載欄] - [氏名] の初期値です。"));
    QVERIFY(f.box("E_Name")->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(f.box("E_Address")->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!f.box("E_Zip")->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(!f.box("E_Tel")->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(f.form.findChild<QPushButton *>(QStringLiteral("SaveButton"))->toolTip(), QStringLiteral("変更を保存します。"));
    QCOMPARE(f.form.findChild<QPushButton *>(QStringLiteral("CancelButton"))->toolTip(),
             QStringLiteral("変更をキャンセルします。"));
    // 氏名 is 20 bytes: ten full-width characters
    f.form.show();
    // Eleven two-byte characters make 22 bytes, so the eleventh is dropped and exactly ten (20
    // bytes) remain.
    companytest::typeText(f.box("E_Name"), QString(11, QChar(0x5C71)));
    QCOMPARE(f.box("E_Name")->text(), QString(10, QChar(0x5C71)));
}

// On an empty database the form starts as a new row; the first save inserts USER_ID 1, and
// reopening loads that row for editing.
void EditUserFormTest::firstSaveCreatesTheRowAndItIsShownAgain()
{
    Fixture f;
    f.form.show();
    QVERIFY(f.form.isNewRow());
    companytest::typeText(f.box("E_Name"), QStringLiteral("佐々木　恵"));
    QTest::keyClicks(f.box("E_Tel"), QStringLiteral("03-5555-0101"));
    companytest::typeText(f.box("E_Tesorin_Memo"), QStringLiteral("事務代理者"));
    f.click("SaveButton");
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.form.result(), int(QDialog::Accepted));
    QCOMPARE(f.users(), 1);
    // Under standard SQL a null operand makes the whole concatenation null, so this exact match
    // also shows that the untouched ZIP is stored as an empty string.
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select USER_ID || '/' || NAME || '/' || ZIP || '/' || TEL || '/' || "
                                              "TESORIN_MEMO from M_USER"))
                 .toString(),
             QStringLiteral("1/佐々木　恵//03-5555-0101/事務代理者"));

    f.form.show();
    QVERIFY(!f.form.isNewRow());
    QCOMPARE(f.box("E_Name")->text(), QStringLiteral("佐々木　恵"));
    QCOMPARE(f.box("E_Tel")->text(), QStringLiteral("03-5555-0101"));
    QCOMPARE(f.box("E_Zip")->text(), QString());
    f.box("E_Zip")->setText(QStringLiteral("100-0001"));
    f.click("SaveButton");
    // The second save updates the loaded row rather than inserting, so the count stays at 1.
    QCOMPARE(f.users(), 1);
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select ZIP from M_USER where USER_ID = 1")).toString(),
             QStringLiteral("100-0001"));
}

void EditUserFormTest::cancelOnAnEmptyDatabaseLeavesNoRow_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("ｷｬﾝｾﾙ") << false;
    QTest::newRow("Escape") << true;
}

// Both ways of cancelling must reject the dialog, write nothing and leave no transaction open; the
// typed text must not survive into the next showing.
void EditUserFormTest::cancelOnAnEmptyDatabaseLeavesNoRow()
{
    QFETCH(bool, escape);
    Fixture f;
    f.form.show();
    companytest::typeText(f.box("E_Name"), QStringLiteral("取消"));
    if (escape)
        QTest::keyClick(f.box("E_Name"), Qt::Key_Escape);
    else
        f.click("CancelButton");
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.form.result(), int(QDialog::Rejected));
    QCOMPARE(f.users(), 0);
    QVERIFY(!f.db.dm().IBTransaction().isActive());
    // shown again, it starts empty
    f.form.show();
    QCOMPARE(f.box("E_Name")->text(), QString());
    QVERIFY(f.form.isNewRow());
}

void EditUserFormTest::refusedSaveKeepsTheWindowAndInput()
{
    Fixture f;
    f.form.show();
    // setText bypasses the per-keystroke limit, so the overlong memo reaches the save check.
    const QString tooLong = QString(21, QChar(0x5C71)); // 42 bytes in a 40-byte column
    f.box("E_Tesorin_Memo")->setText(tooLong);
    companytest::typeText(f.box("E_Name"), QStringLiteral("山田"));
    f.click("SaveButton");
    // Exactly one error is expected; the dialog stays open with both boxes unchanged so the user
    // can correct them.
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.box("E_Tesorin_Memo")->text(), tooLong);
    QCOMPARE(f.box("E_Name")->text(), QStringLiteral("山田"));
    QCOMPARE(f.users(), 0);

    // After the memo is shortened, the same form saves normally and closes.
    f.box("E_Tesorin_Memo")->setText(QStringLiteral("提出代行者"));
    f.click("SaveButton");
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.users(), 1);
}

// Waiting for the window to become active makes the focus checks use real keyboard focus. Each
// Enter moves to the next box in order and never saves, even when it lands on SaveButton.
void EditUserFormTest::enterWalksTheBoxesWithoutSaving()
{
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QCOMPARE(QApplication::focusWidget(), f.box("E_Name"));
    QStringList walked;
    for (int i = 0; i < 5; ++i) {
        // Even steps send Return and odd steps keypad Enter: i=0 moves from E_Name to E_Zip with
        // Return, i=1 moves to E_Tel with keypad Enter, so both keys are shown to walk.
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Enter : Qt::Key_Return,
                        i % 2 ? Qt::KeypadModifier : Qt::NoModifier);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{QStringLiteral("E_Zip"), QStringLiteral("E_Tel"), QStringLiteral("E_Address"),
                                  QStringLiteral("E_Tesorin_Memo"), QStringLiteral("SaveButton")}));
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.users(), 0);
}

// Each row names the button to reach and the row count expected afterwards; 1 also means the
// dialog is accepted.
void EditUserFormTest::enterOnAFocusedButtonPressesIt_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("users");
    QTest::newRow("保存") << "SaveButton" << 1;
    QTest::newRow("ｷｬﾝｾﾙ") << "CancelButton" << 0;
}

// Five Returns carry focus from E_Name to SaveButton, as in the walk test; one Tab goes on to
// CancelButton. Return on the focused button then presses it.
void EditUserFormTest::enterOnAFocusedButtonPressesIt()
{
    QFETCH(QString, button);
    QFETCH(int, users);
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    companytest::typeText(f.box("E_Name"), QStringLiteral("佐藤"));
    // Enter walks the boxes to 保存, as a user does, and on to ｷｬﾝｾﾙ by Tab
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (button == QLatin1String("CancelButton"))
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), button);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!f.form.isVisible());
    // The expected result follows from users: 1 gives Accepted, 0 gives Rejected.
    QCOMPARE(f.form.result(), users ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(f.users(), users);
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
}

// A character the column cannot hold must be reported with the box caption and the offending
// character, not the column name.
void EditUserFormTest::unstorableCharacterIsNamedByItsCaption()
{
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.box("E_Name")->setText(QStringLiteral("金한"));
    // Focus is first moved away so the check at the end proves that the failed save puts focus
    // back on the bad box.
    f.box("E_Tel")->setFocus();
    f.click("SaveButton");
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    const QString text = f.messages.lastText();
    QVERIFY2(text.contains(QStringLiteral("氏名")) && text.contains(QStringLiteral("한")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("NAME")), qPrintable(text));
    QVERIFY(f.form.isVisible());
    QCOMPARE(QApplication::focusWidget(), f.box("E_Name"));
    QCOMPARE(f.users(), 0);
}

// Unlike typing, a paste over the limit is refused whole: the box stays empty and an error message
// is raised.
void EditUserFormTest::pastedTextOverTheLimitIsRefusedAndSaid()
{
    Fixture f;
    f.form.show();
    QApplication::clipboard()->setText(QString(21, QChar(0x5C71))); // 42 bytes
    f.box("E_Tesorin_Memo")->paste();
    QCOMPARE(f.box("E_Tesorin_Memo")->text(), QString());
    QCOMPARE(f.messages.seen.size(), 1);
    QCOMPARE(f.messages.seen.first().kind, messages::Kind::Error);
    QVERIFY2(f.messages.lastText().startsWith(
                 QStringLiteral("提出代行者・事務代理者は40バイト（全角20文字、半角40文字）までです。")),
             qPrintable(f.messages.lastText()));
}

// Typing over a limit keeps the part that fits and shows a hint rather than a message box, so
// later keys are not swallowed.
void EditUserFormTest::typingPastTheLimitLosesNoLaterKey()
{
    Fixture f;
    f.form.show();
    f.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    QCOMPARE(QApplication::focusWidget(), f.box("E_Name"));
    // 13 full-width characters into the 20 bytes of 氏名: the ten that fit are taken, a hint
    // says why, and the keys that follow land where they are typed.
    companytest::typeText(QApplication::focusWidget(), QStringLiteral("社会保険労務士　佐藤　花子"));
    // The string has 13 characters; the first ten (7 + 1 + 2) fill the 20 bytes.
    QCOMPARE(f.box("E_Name")->text(), QStringLiteral("社会保険労務士　佐藤"));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("氏名は20バイト（全角10文字、半角20文字）までです。")),
             qPrintable(companytest::shownHint(f.form)));
    QCOMPARE(QApplication::focusWidget(), f.box("E_Name"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(companytest::shownHint(f.form), QString()); // not over the next box
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100-0001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("03-1234-5678"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    companytest::typeText(QApplication::focusWidget(), QStringLiteral("東京都千代田区"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // a converted text longer than the 40 bytes left: what fits is taken
    companytest::commitText(QApplication::focusWidget(), QString(25, QChar(0x5C71)));
    // Twenty two-byte characters fill the memo's 40 bytes exactly, and the other five are dropped.
    QCOMPARE(f.box("E_Tesorin_Memo")->text(), QString(20, QChar(0x5C71)));
    QVERIFY2(companytest::shownHint(f.form).startsWith(QStringLiteral("提出代行者・事務代理者は40バイト")),
             qPrintable(companytest::shownHint(f.form)));
    // The overflow only produced a hint, so no message was recorded.
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // 保存
    QVERIFY(!f.form.isVisible());
    QVERIFY2(f.messages.seen.isEmpty(), qPrintable(f.messages.lastText()));
    // Each box's value, including both truncated ones, must reach its own column.
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select NAME from M_USER")).toString(), QStringLiteral("社会保険労務士　佐藤"));
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select ZIP from M_USER")).toString(), QStringLiteral("100-0001"));
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select TEL from M_USER")).toString(), QStringLiteral("03-1234-5678"));
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select ADDRESS from M_USER")).toString(), QStringLiteral("東京都千代田区"));
    QCOMPARE(scalar(f.db.dm(), QStringLiteral("select TESORIN_MEMO from M_USER")).toString(), QString(20, QChar(0x5C71)));
}

QTEST_MAIN(EditUserFormTest)
#include "edituserform_test.moc"
