// The import option and import report dialogs, offscreen.
#include "modaldriver.h"
#include "works/importinfoform.h"
#include "works/koujiimportoptionform.h"
#include "works/worksimport.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using testsupport::ModalDriver;

// QTEST_MAIN runs the private slots, and the _data slot supplies the rows for the slot of the same
// name.
class ImportFormsTest : public QObject
{
    Q_OBJECT
private slots:
    void optionFormReturnsTheCheckBoxStateOnImportOnly_data();
    void optionFormReturnsTheCheckBoxStateOnImportOnly();
    void infoFormShowsTheResultWithCloseFocused();
};

// Each row gives the box's initial state, whether to click it, which button ends the dialog, and
// the expected exec result and final box state. After cancel the box still shows the click, so
// only the exec result distinguishes the two outcomes.
void ImportFormsTest::optionFormReturnsTheCheckBoxStateOnImportOnly_data()
{
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("click");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("checked");
    QTest::newRow("keep ticked, import") << true << false << QStringLiteral("OKButton") << int(QDialog::Accepted) << true;
    QTest::newRow("untick, import") << true << true << QStringLiteral("OKButton") << int(QDialog::Accepted) << false;
    QTest::newRow("tick, cancel") << false << true << QStringLiteral("CancelButton") << int(QDialog::Rejected) << true;
}

void ImportFormsTest::optionFormReturnsTheCheckBoxStateOnImportOnly()
{
    QFETCH(bool, initial);
    QFETCH(bool, click);
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(bool, checked);
    TKoujiImportOptionForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("完了工事インポート設定"));
    auto *box = form.findChild<QCheckBox *>(QStringLiteral("UkeoiCheckBox"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("請負金額・労務比率・賃金総額を再計算する"));
    box->setChecked(initial);
    // exec() blocks, so the callback registered with the driver must act on the shown dialog and
    // close it, or exec() would not return.
    ModalDriver driver;
    driver.on(form.objectName(), [&](QDialog *) {
        if (click)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QCOMPARE(form.exec(), result);
    QCOMPARE(box->isChecked(), checked);
    QCOMPARE(form.okButton()->text(), QStringLiteral("ｲﾝﾎﾟｰﾄ"));
    QCOMPARE(form.cancelButton()->text(), QStringLiteral("ｷｬﾝｾﾙ"));
}

void ImportFormsTest::infoFormShowsTheResultWithCloseFocused()
{
    // SummaryText must give the two counts on separate lines, and FailureText the failures one per
    // line, as the memo checks below expect.
    WorksImport::Result result;
    result.committed = true;
    result.successCount = 3;
    result.failureCount = 2;
    result.failures = {QStringLiteral("業種番号が不正：\"39\",\"0\""), QStringLiteral("ヘッダ")};
    TImportInfoForm form;
    form.SetReport(result.SummaryText(), result.FailureText());
    QCOMPARE(form.windowTitle(), QStringLiteral("インポート（詳細情報）"));
    QCOMPARE(form.infoMemo()->toPlainText(), QStringLiteral("成功：3\n失敗：2"));
    QCOMPARE(form.errorMemo()->toPlainText(), QStringLiteral("業種番号が不正：\"39\",\"0\"\nヘッダ"));
    QCOMPARE(form.errorMemo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.errorMemo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    bool focused = false;
    ModalDriver driver;
    driver.on(form.objectName(), [&](QDialog *) {
        // Focus is read inside the callback, while the dialog is open, because that is when its
        // initial focus is set. A Space key on the close button then accepts the dialog.
        focused = form.focusWidget() == form.closeButton();
        QTest::keyClick(form.closeButton(), Qt::Key_Space);
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(focused);
}

QTEST_MAIN(ImportFormsTest)
#include "importforms_test.moc"
