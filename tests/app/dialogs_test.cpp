#include "dialogs_test.h"

#include "apptestutil.h"
#include "testdb.h"

#include "app/tesorinapplication.h"
#include "data/createdbform.h"
#include "data/setdbproform.h"
#include "data/updateform.h"
#include "fb/error.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

using apptest::MessageScript;
using apptest::ModalDriver;

namespace {
const QString kCurrent = QStringLiteral("/data/TESORINDB.FDB");
}

void DialogsTest::settingsDialogResult_data()
{
    QTest::addColumn<QString>("typed"); // empty: the path is left as handed in
    QTest::addColumn<QString>("how");   // "ok", "cancel", "esc"
    QTest::addColumn<int>("result");
    QTest::newRow("same path saved") << QString() << "ok" << int(QDialog::Rejected);
    QTest::newRow("other path saved") << "/other/DB.FDB" << "ok" << int(QDialog::Accepted);
    QTest::newRow("path differing in case only") << "/data/tesorindb.fdb" << "ok" << int(QDialog::Accepted);
    QTest::newRow("other path, Esc") << "/other/DB.FDB" << "esc" << int(QDialog::Rejected);
    QTest::newRow("other path, cancel") << "/other/DB.FDB" << "cancel" << int(QDialog::Rejected);
}

void DialogsTest::settingsDialogResult()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, result);
    TSetDBProForm dialog;
    dialog.SetDatabaseName(kCurrent);
    dialog.open();
    QCOMPARE(dialog.JvFilenameEdit1()->text(), kCurrent);
    if (!typed.isEmpty()) {
        dialog.JvFilenameEdit1()->clear();
        QTest::keyClicks(dialog.JvFilenameEdit1(), typed);
    }
    if (how == QLatin1String("ok"))
        dialog.OkButton()->click();
    else if (how == QLatin1String("cancel"))
        dialog.CancelButton()->click();
    else
        QTest::keyClick(dialog.JvFilenameEdit1(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    if (result == QDialog::Accepted)
        QCOMPARE(dialog.DatabaseName(), typed);
}

void DialogsTest::settingsDialogEnterMovesOn()
{
    TSetDBProForm dialog;
    dialog.SetDatabaseName(kCurrent);
    dialog.open();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.JvFilenameEdit1());
    QTest::keyClick(dialog.JvFilenameEdit1(), Qt::Key_End);
    QTest::keyClicks(dialog.JvFilenameEdit1(), QStringLiteral("X"));
    QTest::keyClick(dialog.JvFilenameEdit1(), Qt::Key_Return);
    // Enter moved on instead of saving.
    QVERIFY(dialog.isVisible());
    QCOMPARE(QApplication::focusWidget(), dialog.OkButton());
    // On the button Enter presses it.
    QTest::keyClick(dialog.OkButton(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.DatabaseName(), kCurrent + QLatin1Char('X'));
}

void DialogsTest::settingsDialogFileChooser()
{
    testsupport::TempFolder folder;
    const QString chosen = folder.file(QStringLiteral("chosen.fdb"));
    TSetDBProForm dialog;
    dialog.SetDatabaseName(kCurrent);
    dialog.open();
    ModalDriver driver;
    QStringList filters;
    driver.on(QStringLiteral("DatabaseFileDialog"), [&](QDialog *d) {
        auto *files = static_cast<QFileDialog *>(d);
        filters = files->nameFilters();
        files->selectFile(chosen);
        d->accept(); // QFileDialog::accept, reached through the public base
    });
    dialog.BrowseButton()->click();
    QCOMPARE(driver.seen(), QStringList{QStringLiteral("DatabaseFileDialog")});
    QCOMPARE(filters, (QStringList{QStringLiteral("fdbファイル(*.fdb)"), QStringLiteral("すべてのファイル (*.*)")}));
    // A file that does not exist yet may be chosen: it is created at the next start.
    QCOMPARE(dialog.JvFilenameEdit1()->text(), chosen);
    QVERIFY(dialog.isVisible());
    dialog.OkButton()->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.DatabaseName(), chosen);
}

void DialogsTest::creationAndUpdateDialogsIgnoreEscape_data()
{
    QTest::addColumn<bool>("creation");
    QTest::newRow("creation") << true;
    QTest::newRow("update") << false;
}

void DialogsTest::creationAndUpdateDialogsIgnoreEscape()
{
    QFETCH(bool, creation);
    std::unique_ptr<QDialog> dialog;
    if (creation)
        dialog = std::make_unique<TCreateDBForm>();
    else
        dialog = std::make_unique<TUpdateForm>();
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    dialog->open();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    dialog->close();
    QVERIFY(dialog->isVisible());
    dialog->done(QDialog::Rejected);
}

void DialogsTest::errorDisplayKeepsProgramAlive_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("shown");
    QTest::newRow("database error") << 0 << QStringLiteral("データベースに接続できません。");
    QTest::newRow("standard exception") << 1 << QStringLiteral("範囲外です");
    QTest::newRow("foreign object") << 2 << QString();
}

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
        throw 42;
    }, Qt::QueuedConnection);
    bool after = false;
    QMetaObject::invokeMethod(&target, [&after] { after = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(after);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Error);
    QCOMPARE(boxes.boxes().first().caption, QStringLiteral("エラー"));
    QCOMPARE(boxes.boxes().first().text, shown);
}
