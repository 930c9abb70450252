/*
 * Qt Test cases for the database-settings dialog, the creation and update dialogs, the Japanese
 * text of Qt's own dialogs and the application's handling of exceptions that escape event
 * processing. Each case builds its dialog on a temporary folder, drives it with key or button
 * clicks, and checks the result, the visibility, the handed-back path and the message boxes
 * MessageScript caught. Modal dialogs opened from inside the code under test are answered through
 * ModalDriver by object name, which also records which ones appeared.
 */
#include "dialogs_test.h"

#include "apptestutil.h"
#include "testdb.h"

#include "app/tesorinapplication.h"
#include "data/createdbform.h"
#include "data/maindm.h"
#include "data/setdbproform.h"
#include "data/updateform.h"
#include "fb/error.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

using apptest::MessageScript;
using apptest::ModalDriver;

namespace {

// A program folder with a database path in it, as the settings dialog is handed one.
struct SettingsFolder
{
    // The "sub" folder lets cases test a path inside an existing folder and a path that is itself
    // a folder.
    SettingsFolder() { QDir(folder.path()).mkdir(QStringLiteral("sub")); }
    QString current() const { return folder.file(QStringLiteral("TESORINDB.FDB")); }

    testsupport::TempFolder folder;
};

} // namespace

void DialogsTest::settingsDialogResult_data()
{
    QTest::addColumn<QString>("typed"); // empty: the path is left as handed in
    QTest::addColumn<QString>("how");   // "ok", "cancel", "esc"
    QTest::addColumn<int>("result");
    // Saving the unchanged path gives Rejected, so the dialog reports acceptance only for a
    // changed path; a difference in case alone counts as a change.
    QTest::newRow("same path saved") << QString() << "ok" << int(QDialog::Rejected);
    QTest::newRow("other path saved") << "DB.FDB" << "ok" << int(QDialog::Accepted);
    QTest::newRow("path differing in case only") << "tesorindb.fdb" << "ok" << int(QDialog::Accepted);
    QTest::newRow("other path, Esc") << "DB.FDB" << "esc" << int(QDialog::Rejected);
    QTest::newRow("other path, cancel") << "DB.FDB" << "cancel" << int(QDialog::Rejected);
}

void DialogsTest::settingsDialogResult()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, result);
    SettingsFolder where;
    MessageScript boxes;
    TSetDBProForm dialog;
    dialog.SetDatabaseName(where.current());
    dialog.open();
    QCOMPARE(dialog.JvFilenameEdit1()->text(), where.current());
    // Typed names are made full paths inside the temporary folder, so the accepted name can be
    // compared exactly.
    const QString path = typed.isEmpty() ? QString() : where.folder.file(typed);
    if (!typed.isEmpty()) {
        dialog.JvFilenameEdit1()->clear();
        QTest::keyClicks(dialog.JvFilenameEdit1(), path);
    }
    if (how == QLatin1String("ok"))
        dialog.OkButton()->click();
    else if (how == QLatin1String("cancel"))
        dialog.CancelButton()->click();
    else
        QTest::keyClick(dialog.JvFilenameEdit1(), Qt::Key_Escape);
    // No row may raise a message box, whether it ends in a save or a cancel.
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    if (result == QDialog::Accepted)
        QCOMPARE(dialog.DatabaseName(), path);
}

void DialogsTest::settingsDialogRefusesPathsThatCannotWork_data()
{
    QTest::addColumn<QString>("typed");     // "@" stands for the program folder
    QTest::addColumn<QString>("refusal");   // what the message must say; empty: saved
    QTest::addColumn<QString>("saved");     // the path the dialog hands back
    // Relative paths are checked against the program folder but handed back as typed; the server
    // path, with its host prefix, is accepted without a local folder check.
    QTest::newRow("empty") << QString() << "ファイル名を入力してください" << QString();
    QTest::newRow("blanks") << "   " << "ファイル名を入力してください" << QString();
    QTest::newRow("missing folder, relative") << "other/NEWDB.FDB" << "フォルダがありません: @/other" << QString();
    QTest::newRow("missing folder, full path") << "@/none/NEWDB.FDB" << "フォルダがありません: @/none" << QString();
    QTest::newRow("a folder") << "@/sub" << "「@/sub」はフォルダです" << QString();
    QTest::newRow("relative, folder exists") << "sub/NEWDB.FDB" << QString() << "sub/NEWDB.FDB";
    QTest::newRow("relative, program folder") << "NEWDB.FDB" << QString() << "NEWDB.FDB";
    QTest::newRow("full path, new file") << "@/sub/NEW.FDB" << QString() << "@/sub/NEW.FDB";
    QTest::newRow("server path") << "dbhost:/srv/db/TESORIN.FDB" << QString() << "dbhost:/srv/db/TESORIN.FDB";
}

void DialogsTest::settingsDialogRefusesPathsThatCannotWork()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, saved);
    SettingsFolder where;
    const QString program = where.folder.path();
    // "@" is replaced in all three columns, so the typed path, the expected message and the saved
    // path name the same temporary folder.
    typed.replace(QLatin1Char('@'), program);
    refusal.replace(QLatin1Char('@'), program);
    saved.replace(QLatin1Char('@'), program);
    MessageScript boxes;
    TSetDBProForm dialog;
    dialog.SetDatabaseName(where.current());
    dialog.SetProgramFolder(program);
    dialog.open();
    dialog.JvFilenameEdit1()->setText(typed);
    dialog.OkButton()->click();
    if (refusal.isEmpty()) {
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.DatabaseName(), saved);
        return;
    }
    // A refused path gives exactly one error box, and its text must contain the expected refusal.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    QVERIFY2(boxes.texts().first().contains(refusal), qPrintable(boxes.texts().first()));
    // The dialog stays, with what was typed, for a correction.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.JvFilenameEdit1()->text(), typed);
    QCOMPARE(dialog.focusWidget(), dialog.JvFilenameEdit1());
    // A corrected path then saves on the next click, so the refusal left the dialog usable.
    dialog.JvFilenameEdit1()->setText(where.folder.file(QStringLiteral("FIXED.FDB")));
    dialog.OkButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.DatabaseName(), where.folder.file(QStringLiteral("FIXED.FDB")));
}

void DialogsTest::settingsDialogEnterMovesOn()
{
    SettingsFolder where;
    TSetDBProForm dialog;
    dialog.SetDatabaseName(where.current());
    dialog.open();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.JvFilenameEdit1());
    // End puts the cursor after the handed-in path, so the typed X is appended; hence the expected
    // name is the current path plus X.
    QTest::keyClick(dialog.JvFilenameEdit1(), Qt::Key_End);
    QTest::keyClicks(dialog.JvFilenameEdit1(), QStringLiteral("X"));
    // Return in the path field moves focus to OK instead of accepting.
    QTest::keyClick(dialog.JvFilenameEdit1(), Qt::Key_Return);
    // Enter moved on instead of saving.
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), dialog.OkButton());
    // On the button Enter presses it.
    QTest::keyClick(dialog.OkButton(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.DatabaseName(), where.current() + QLatin1Char('X'));
}

void DialogsTest::settingsDialogFileChooser()
{
    testsupport::TempFolder folder;
    const QString chosen = folder.file(QStringLiteral("chosen.fdb"));
    TSetDBProForm dialog;
    dialog.SetDatabaseName(folder.file(QStringLiteral("TESORINDB.FDB")));
    dialog.open();
    ModalDriver driver;
    QStringList filters;
    QStringList buttons;
    // Runs when the modal file dialog named DatabaseFileDialog opens; it records the filters and
    // button captions, then picks a file that does not exist.
    driver.on(QStringLiteral("DatabaseFileDialog"), [&](QDialog *d) {
        auto *files = static_cast<QFileDialog *>(d);
        filters = files->nameFilters();
        for (QPushButton *b : files->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
            buttons << b->text();
        files->selectFile(chosen);
        d->accept(); // QFileDialog::accept, reached through the public base
    });
    dialog.BrowseButton()->click();
    QCOMPARE(driver.seen(), QStringList{QStringLiteral("DatabaseFileDialog")});
    QCOMPARE(filters, (QStringList{QStringLiteral("fdbファイル(*.fdb)"), QStringLiteral("すべてのファイル (*.*)")}));
    // Qt's own dialog speaks Japanese too (its translation is installed with the program).
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("キャンセル"), QStringLiteral("開く(&O)")}));
    // A file that does not exist yet may be chosen: it is created at the next start.
    QCOMPARE(dialog.JvFilenameEdit1()->text(), chosen);
    QVERIFY(dialog.isVisible());
    dialog.OkButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.DatabaseName(), chosen);
}

void DialogsTest::escapeOnTheDatabaseDialogs_data()
{
    QTest::addColumn<bool>("creation");
    // The creation dialog may be closed (the start-up check then ends the program); the
    // migration must be run, as its result decides whether the program goes on.
    QTest::newRow("creation closes") << true;
    QTest::newRow("update stays") << false;
}

void DialogsTest::escapeOnTheDatabaseDialogs()
{
    QFETCH(bool, creation);
    testsupport::ProgramFolder program;
    TMainDM dm(testsupport::session(), program.exeDir());
    // Escape and the window's close are each tried on a fresh dialog.
    for (const bool byEscape : {true, false}) {
        std::unique_ptr<QDialog> dialog;
        if (creation)
            dialog = std::make_unique<TCreateDBForm>(dm);
        else
            dialog = std::make_unique<TUpdateForm>(dm);
        // Only the creation dialog offers a window close button.
        QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint), creation);
        dialog->open();
        if (byEscape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        // The update dialog stays open after either attempt; the creation dialog closes with
        // Rejected.
        QCOMPARE(dialog->isVisible(), !creation);
        if (creation)
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // done(Rejected) closes a dialog still open, so the next pass starts clean.
        dialog->done(QDialog::Rejected);
    }
}

void DialogsTest::questionBoxSpeaksJapanese()
{
    // Without Qt's Japanese translation the buttons of every question read "Yes", "Cancel".
    ModalDriver driver;
    QStringList captions;
    driver.on(QStringLiteral("MessageBox"), [&](QDialog *d) {
        auto *box = static_cast<QMessageBox *>(d);
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        box->button(QMessageBox::Cancel)->click();
    });
    // confirmDelete answers false when Cancel is clicked.
    QVERIFY(!messages::confirmDelete(nullptr, QStringLiteral("削除してよろしいですか？")));
    QCOMPARE(driver.seen(), QStringList{QStringLiteral("MessageBox")});
    captions.sort();
    QCOMPARE(captions, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("キャンセル")}));
}

void DialogsTest::errorDisplayKeepsProgramAlive_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("shown");
    QTest::newRow("database error") << 0 << QStringLiteral("データベースに接続できません。");
    QTest::newRow("standard exception") << 1 << QStringLiteral("範囲外です");
    QTest::newRow("foreign object") << 2 << QString();
}

// The first queued call throws during event processing; the second runs only if processing went
// on, and QTRY_VERIFY waits for it, so the case shows the error is displayed and the program
// continues.
void DialogsTest::errorDisplayKeepsProgramAlive()
{
    QFETCH(int, what);
    QFETCH(QString, shown);
    QVERIFY(qobject_cast<TesorinApplication *>(QCoreApplication::instance()));
    MessageScript boxes;
    QObject target;
    QMetaObject::invokeMethod(&target, [what, shown] {
        if (what == 0)
            throw fb::Error(shown);
        if (what == 1)
            throw std::out_of_range(shown.toStdString());
        // An object that is no exception class; the expected text for it is empty.
        throw 42;
    }, Qt::QueuedConnection);
    bool after = false;
    QMetaObject::invokeMethod(&target, [&after] { after = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(after);
    // Each kind of throw gives exactly one error box captioned エラー whose text is the exception's
    // message.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    QCOMPARE(boxes.boxes().first().caption, QStringLiteral("エラー"));
    QCOMPARE(boxes.boxes().first().text, shown);
}
