/*
 * Checks the dialog that picks a rate: its texts and starting state, how the rate it shows and
 * returns follows the checked option, and that the static Select returns the chosen rate whether
 * the dialog is left with OK or with Escape. Each test builds its own form; the last one works the
 * modal loop through ModalDriver, which acts on the dialog while Select is blocked in it.
 */
#include "modaldriver.h"
#include "printdialogs/tselectippankyoshutsuform.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using testsupport::ModalDriver;

class TSelectIppanKyosyutsuFormTest : public QObject
{
    Q_OBJECT

private slots:
    void showsCaptionTextsAndTheFirstOption()
    {
        TSelectIppanKyosyutsuForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("一般拠出金率の改正（平成26年4月1日～）"));
        QStringList texts;
        // findChildren lists the radio buttons in the order they were created, so the comparison
        // below also checks their order.
        for (QRadioButton *b : form.findChildren<QRadioButton *>())
            texts << b->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("事業継続の場合"), QStringLiteral("平成25年度中に事業を廃止した場合"),
                                     QStringLiteral("平成25年度中に委託（又は解除）した旧労働保険番号分")}));
        // The first option is the one checked when the form opens, which is why Ritsu starts at
        // 0.02 below.
        QVERIFY(form.findChild<QRadioButton *>(QStringLiteral("KeizokuRadioButton"))->isChecked());
        auto *ritsu = form.findChild<QLabel *>(QStringLiteral("RitsuLabel"));
        QCOMPARE(ritsu->text(), QStringLiteral("0.02"));
        QVERIFY(ritsu->font().bold());
        // The check is only relative: the label must be larger than the form's own font, whatever
        // that font is.
        QVERIFY(ritsu->font().pointSize() > form.font().pointSize());
        QVERIFY(ritsu->styleSheet().contains(QStringLiteral("red")));
        // With no close button, closing is left to the OK button and Escape, both tested below.
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(form.Ritsu(), 0.02);
    }

    void rateFollowsTheOption_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<double>("ritsu");
        QTest::addColumn<QString>("shown");
        // Two of the three options share the rate 0.05 and only the first gives 0.02, so each row
        // also checks the label text.
        QTest::newRow("haishi") << QStringLiteral("HaishiRadioButton") << 0.05 << QStringLiteral("0.05");
        QTest::newRow("itaku") << QStringLiteral("ItakuRadioButton") << 0.05 << QStringLiteral("0.05");
        QTest::newRow("keizoku") << QStringLiteral("KeizokuRadioButton") << 0.02 << QStringLiteral("0.02");
    }

    void rateFollowsTheOption()
    {
        QFETCH(QString, option);
        QFETCH(double, ritsu);
        QFETCH(QString, shown);
        TSelectIppanKyosyutsuForm form;
        // Shown so that the mouse clicks reach laid-out widgets.
        form.show();
        // Away and back, so the first option is also reached by a click; clicked on the
        // indicator, as the rest of a stretched button does not take clicks.
        const auto click = [&form](const QString &name) {
            QRadioButton *b = form.findChild<QRadioButton *>(name);
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        };
        // The second option gives 0.05, a known state that differs from the first option's rate.
        click(QStringLiteral("ItakuRadioButton"));
        QCOMPARE(form.Ritsu(), 0.05);
        click(option);
        QCOMPARE(form.Ritsu(), ritsu);
        // The label is compared as text, so a change in how the rate is formatted fails here even
        // when Ritsu is right.
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("RitsuLabel"))->text(), shown);
    }

    void okAndEscapeBothReturnTheSelectedRate()
    {
        // The same scenario runs twice: once closed by the OK button, once by Escape.
        for (const bool escape : {false, true}) {
            double chosen = 0;
            ModalDriver driver;
            // The handler finds the dialog by its object name and runs while Select is modal; it
            // checks a 0.05 option and then closes the dialog. A failing QVERIFY only leaves the
            // lambda.
            driver.on(QStringLiteral("SelectIppanKyosyutsuForm"), [escape](QDialog *dialog) {
                auto *form = qobject_cast<TSelectIppanKyosyutsuForm *>(dialog);
                QVERIFY(form);
                form->findChild<QRadioButton *>(QStringLiteral("HaishiRadioButton"))->setChecked(true);
                if (escape)
                    QTest::keyClick(form, Qt::Key_Escape);
                else
                    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
            });
            // Select blocks until the handler closes the dialog, then returns the rate of the
            // checked option in both cases.
            chosen = TSelectIppanKyosyutsuForm::Select(nullptr);
            QCOMPARE(chosen, 0.05);
        }
    }
};

QTEST_MAIN(TSelectIppanKyosyutsuFormTest)
#include "tselectippankyoshutsuform_test.moc"
