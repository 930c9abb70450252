/*
 * Builds real windows around the date field, its drop-down picker and the timeline form, then
 * measures each text against the room the widget gives it and fails where a caption would be
 * clipped. initTestCase sets the fonts and pins today to 1 June 2020 before any widget exists, so
 * sizes and picker contents do not hang on the machine or the real date; cleanupTestCase hands the
 * pin back. Each test may pass its window to save, which writes a PNG only when the folder
 * variable is set, so the checks themselves never depend on screenshots.
 */
#include "widgets/uifonts.h"
#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateeditpickerform.h"
#include "calendar/noxdateedittimelineform.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// Checks that the date field, its picker and the timeline show their texts whole, and keeps
// pictures of them in the folder named by TESORIN_SCREENSHOT_DIR when it is set.
class NoxDateEditLookTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fieldShowsItsTextWhole();
    void pickerFitsTheScreen();
    void timelineColumnsHoldTheirTexts();

private:
    void save(QWidget *widget, const QString &name);
    QString m_folder;
};

void NoxDateEditLookTest::initTestCase()
{
    // QTEST_MAIN builds a QApplication when the widgets module is linked, so this cast yields the
    // running application rather than null.
    widgets::applyJapaneseFonts(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    calendar::setTodayForTesting(QDate(2020, 6, 1));
    // An unset variable gives an empty string, which save treats as "keep no pictures"; mkpath
    // also makes missing parent folders and succeeds when the folder is already there.
    m_folder = qEnvironmentVariable("TESORIN_SCREENSHOT_DIR");
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
}

void NoxDateEditLookTest::cleanupTestCase()
{
    calendar::setTodayForTesting(QDate());
}

// A failing QVERIFY here returns from save only, so the calling test records the failure but still
// runs its remaining lines.
void NoxDateEditLookTest::save(QWidget *widget, const QString &name)
{
    if (m_folder.isEmpty())
        return;
    QVERIFY(widget->grab().save(QDir(m_folder).filePath(name + u".png"_s)));
}

void NoxDateEditLookTest::fieldShowsItsTextWhole()
{
    QWidget form;
    auto *layout = new QFormLayout(&form);
    // Three fields cover a western date, a short era-style date, and an 1800 date in the same era
    // style, each of which must fit before the button.
    auto *western = new TNoxDateEdit(&form);
    western->SetDate(calendar::toDateValue(QDate(2018, 4, 1)));
    auto *era = new TNoxDateEdit(&form);
    era->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
    era->SetDate(calendar::toDateValue(QDate(2019, 5, 1)));
    auto *old = new TNoxDateEdit(&form);
    old->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
    old->SetDate(calendar::toDateValue(QDate(1800, 1, 1)));
    layout->addRow(u"作成日"_s, western);
    layout->addRow(u"開始日"_s, era);
    layout->addRow(u"生年月日"_s, old);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    for (TNoxDateEdit *edit : {western, era, old}) {
        // The text runs from where the cursor stands before its first character to the
        // drop-down button the line edit shows for the action.
        edit->setCursorPosition(0);
        // With the cursor at position 0 the cursor rectangle's left edge is where the first
        // character is drawn, after the frame, margins and any leading action.
        const int textLeft = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        // Starting at the full width means only a visible tool button can lower it; if none is
        // visible the value stays at the width and the next check fails.
        int buttonLeft = edit->width();
        for (QToolButton *button : edit->findChildren<QToolButton *>()) {
            if (button->isVisible())
                buttonLeft = qMin(buttonLeft, button->geometry().left());
        }
        QVERIFY2(buttonLeft < edit->width(), "the drop-down button is shown");
        const int textWidth = edit->fontMetrics().horizontalAdvance(edit->text());
        // For example, text starting at 4 and 80 pixels wide ends at 84 and passes with the button
        // at 90, but fails with the button at 80.
        QVERIFY2(textLeft + textWidth <= buttonLeft,
                 qPrintable(u"%1: text %2..%3, button at %4"_s.arg(edit->text()).arg(textLeft).arg(textLeft + textWidth)
                                .arg(buttonLeft)));
    }
    save(&form, u"dateedit-fields"_s);
}

void NoxDateEditLookTest::pickerFitsTheScreen()
{
    QWidget form;
    auto *layout = new QFormLayout(&form);
    auto *edit = new TNoxDateEdit(&form);
    edit->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
    edit->SetDate(calendar::toDateValue(QDate(2019, 4, 30)));
    layout->addRow(u"開始日"_s, edit);
    // A fixed window position fixes where the field lies on screen, so the picker's placement is
    // checked from a known spot.
    form.move(40, 40);
    form.show();
    form.activateWindow();
    // The window must be active, not just exposed, for setFocus to take effect and for the key
    // click to reach the field.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    edit->setFocus();
    // Alt+Down is what opens the picker here; Picker() is read only afterwards, since it is
    // expected to return the open picker.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    TNoxDateEditPickerForm *picker = edit->Picker();
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    const QRect screen = picker->screen()->availableGeometry();
    // availableGeometry leaves out areas such as task bars, and contains needs the whole rectangle
    // inside, so any overhang fails.
    QVERIFY(screen.contains(picker->geometry()));
    // Every button shows its caption whole.
    for (QPushButton *button : picker->findChildren<QPushButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // text() returns a copy, so removing the mnemonic marker, which is not drawn, leaves the
        // button untouched; the strict comparison asks for at least one spare pixel.
        const int needed = button->fontMetrics().horizontalAdvance(button->text().remove(u'&'));
        QVERIFY2(needed < button->width(), qPrintable(button->objectName()));
    }
    save(picker, u"dateedit-picker"_s);
    // The picker is closed while the field still exists, before the form goes out of scope.
    edit->CloseUp();
}

void NoxDateEditLookTest::timelineColumnsHoldTheirTexts()
{
    TNoxDateEditTimeLineForm form;
    form.SetBirthDate(calendar::toDateValue(QDate(1980, 5, 15)));
    auto *tree = form.findChild<QTreeWidget *>(u"TimelineTreeList"_s);
    QVERIFY(tree);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    save(&form, u"dateedit-timeline"_s);
    // As it opens, every row is in sight without scrolling.
    QVERIFY(!tree->verticalScrollBar()->isVisible());
    QVERIFY(!tree->horizontalScrollBar()->isVisible());

    tree->expandAll();

    // The iterator walks every item depth-first, children included, and stops at a null item.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        for (int column = 0; column < 3; ++column) {
            // The room a cell leaves for its text: the column less the branch area in front.
            const QModelIndex index = tree->indexFromItem(item, column);
            const int room = tree->visualRect(index).width();
            const int needed = QFontMetrics(item->font(column)).horizontalAdvance(item->text(column));
            // The text must leave at least 8 spare pixels: 100 pixels of text in a 107-pixel cell
            // fails, in a 108-pixel cell passes.
            QVERIFY2(needed + 8 <= room, qPrintable(u"%1: %2 of %3"_s.arg(item->text(column)).arg(needed).arg(room)));
        }
    }
    // findChildren searches recursively, so every label in the form must be at least as wide as
    // its size hint.
    for (QLabel *label : form.findChildren<QLabel *>())
        QVERIFY(label->sizeHint().width() <= label->width());
}

QTEST_MAIN(NoxDateEditLookTest)
#include "noxdateeditlook_test.moc"
