/*
 * Drives TNoxDateEdit, a line edit holding a date as a day count, together with its drop-down
 * picker form, through Qt Test on a small form with a second field. init fixes today at
 * 2020-06-01, installs a hook that records message boxes instead of showing them, and builds a
 * fresh form. cleanup undoes all three, so tests share no state. The first group types text and
 * leaves with Tab, checking the shown text, the date and whether focus may leave. The second group
 * opens the picker with Alt+Down and works its era selector, spin boxes, calendar and buttons,
 * found by object name.
 */
#include "widgets/messages.h"
#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateediterror.h"
#include "calendar/noxdateeditpickerform.h"
#include "widgets/uifonts.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Gives the day count of a date at midnight, the form that the field's Date() returns.
double dv(int year, int month, int day)
{
    return calendar::toDateValue(QDate(year, month, day));
}

// Holds one call of the message hook; the tests compare its caption, text and buttons.
struct ShownMessage
{
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// A form with the date field and a plain field after it in the tab order.
class Form : public QWidget
{
public:
    // The form has only two focusable widgets, so Tab from the date field lands in next. The tests
    // use this to tell whether focus left.
    Form()
    {
        setObjectName(u"TestForm"_s);
        auto *layout = new QVBoxLayout(this);
        edit = new TNoxDateEdit(this);
        edit->setObjectName(u"DateEdit"_s);
        next = new QLineEdit(this);
        next->setObjectName(u"NextEdit"_s);
        layout->addWidget(edit);
        layout->addWidget(next);
        layout->addStretch(1);
        resize(320, 120);
    }
    TNoxDateEdit *edit;
    QLineEdit *next;
};

} // namespace

// Qt Test runs the private slots in declaration order and calls init before and cleanup after each
// test function. A slot ending in _data supplies the rows for the slot of the same name.
class NoxDateEditTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedTextIsShownInTheFieldsStyle_data();
    void typedTextIsShownInTheFieldsStyle();
    void textThatIsNoDateKeepsTheFocus_data();
    void textThatIsNoDateKeepsTheFocus();
    void emptyFieldIsValid();
    void displayText_data();
    void displayText();
    void textProperty_data();
    void textProperty();
    void seirekiAndWarekiText();
    void dateIsNull();
    void gengouValuesExtension_data();
    void gengouValuesExtension();

    void pickerOpensWithTheFieldsDate();
    void pickerOkTakesTheDateAndIsReleased();
    void pickerCancelAndEscapeChangeNothing();
    void readOnlyFieldOpensNoPicker();
    void pickerButtonTogglesThePicker();
    void pickerClosesOnAClickOutside();
    void pickerYearFieldSwitchesTheCalendar_data();
    void pickerYearFieldSwitchesTheCalendar();
    void pickerEraKeysSelectTheEra();
    void pickerEraSelectorRewritesTheYear();
    void pickerErasAreTheFieldsCalendar_data();
    void pickerErasAreTheFieldsCalendar();
    void pickerEraChosenOverEmptyFieldsHolds_data();
    void pickerEraChosenOverEmptyFieldsHolds();
    void pickerSpinButtons_data();
    void pickerSpinButtons();
    void pickerInvalidFieldsKeepTheLastDate();
    void pickerClearEmptiesTheField();
    void pickerCalendarDoubleClickConfirms();
    void pickerSurvivesItsTimeline();
    void pickerPlacement_data();
    void pickerPlacement();
    void pickerOpensAboveAFieldNearTheBottom();

private:
    void showForm();
    void typeAndLeave(const QString &text);
    TNoxDateEditPickerForm *openPicker();
    // The picker of the field showing date in style, on the shown form.
    TNoxDateEditPickerForm *openPickerOn(double date,
                                         TNoxDateEdit::TNoxDispDateStyle style = TNoxDateEdit::ddsDefaultStyle);
    void chooseEra(const QString &name);
    template <typename T> T *pickerChild(const char *name);

    // Rebuilt in init and reset in cleanup, so every test starts on a new widget with default
    // settings.
    std::unique_ptr<Form> m_form;
    // Filled by the hook set in init and emptied at the start of each test.
    QList<ShownMessage> m_messages;
};

void NoxDateEditTest::initTestCase()
{
    // The cast needs a QApplication, which QTEST_MAIN creates for a widget test. The fonts are set
    // once for the whole run.
    widgets::applyJapaneseFonts(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void NoxDateEditTest::init()
{
    // With today fixed, an empty field opens the picker on 2020-06-01 and SetDateIsNull(false)
    // gives that date.
    calendar::setTodayForTesting(QDate(2020, 6, 1));
    m_messages.clear();
    // The hook answers Ok at once, so no modal box stops the test. The number of recorded boxes
    // shows whether the field complained.
    messages::setHook([this](const messages::Box &box) {
        m_messages.append({box.caption, box.text, box.buttons});
        return QMessageBox::Ok;
    });
    m_form = std::make_unique<Form>();
}

void NoxDateEditTest::cleanup()
{
    // The form is destroyed first, while the hook is still in place, so nothing raised during
    // teardown reaches a real message box.
    m_form.reset();
    messages::setHook({});
    calendar::setTodayForTesting(QDate());
}

void NoxDateEditTest::showForm()
{
    // Focus checks need an active window. A failing QVERIFY here returns only from this helper, so
    // callers that carry on must check QTest::currentTestFailed.
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->edit->setFocus(Qt::TabFocusReason);
    QVERIFY(m_form->edit->hasFocus());
}

void NoxDateEditTest::typeAndLeave(const QString &text)
{
    // Select all and Backspace empty the field first, so the typed text replaces the old one.
    m_form->edit->selectAll();
    QTest::keyClick(m_form->edit, Qt::Key_Backspace);
    // The test keyboard types ASCII only; the rest arrives as an input method would give it.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(m_form->edit, text);
    else
        m_form->edit->insert(text);
    // Tab asks the field to give up focus, which is when it reads and checks the text.
    // processEvents then lets any work posted from that run.
    QTest::keyClick(m_form->edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

TNoxDateEditPickerForm *NoxDateEditTest::openPicker()
{
    QTest::keyClick(m_form->edit, Qt::Key_Down, Qt::AltModifier);
    TNoxDateEditPickerForm *picker = m_form->edit->Picker();
    // Returns nullptr when no picker came up or it never became exposed, so callers can QVERIFY
    // the result.
    if (picker && !QTest::qWaitForWindowExposed(picker))
        return nullptr;
    return picker;
}

TNoxDateEditPickerForm *NoxDateEditTest::openPickerOn(double date, TNoxDateEdit::TNoxDispDateStyle style)
{
    // Style and date are set before the form is shown, so the picker opens on them.
    m_form->edit->SetDispDateStyle(style);
    m_form->edit->SetDate(date);
    showForm();
    // A failed showForm returns quietly, so this check stops a picker from being opened on a form
    // that never got focus.
    if (QTest::currentTestFailed())
        return nullptr;
    return openPicker();
}

// As a user picks it from the list of the era selector.
void NoxDateEditTest::chooseEra(const QString &name)
{
    auto *combo = pickerChild<QComboBox>("GengouComboBox");
    QVERIFY(combo);
    const int index = combo->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    // setCurrentIndex emits currentIndexChanged, the same signal a choice from the list gives.
    combo->setCurrentIndex(index);
}

template <typename T> T *NoxDateEditTest::pickerChild(const char *name)
{
    TNoxDateEditPickerForm *picker = m_form->edit->Picker();
    // Returns nullptr when no picker is open. findChild searches nested children, so spin boxes
    // inside layouts are found.
    return picker ? picker->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void NoxDateEditTest::typedTextIsShownInTheFieldsStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("date");

    const int era = TNoxDateEdit::ddsWarekiShort;
    const int byDefault = TNoxDateEdit::ddsDefaultStyle;
    const int western = TNoxDateEdit::ddsSeirekiShort;
    // In the default style the date is written in Western years, whatever was typed. Six digits
    // are read as a two-digit year of the newest era, so Reiwa 30 is 2019 + 29 = 2048. H31.5.1
    // lies past the last Heisei day, 2019-04-30, and is written as the Reiwa date it falls on.
    // Eight digits are read as year, month and day.
    QTest::newRow("R1.5.1, era style") << era << u"R1.5.1"_s << u"R01/05/01"_s << dv(2019, 5, 1);
    QTest::newRow("R1.5.1, default style") << byDefault << u"R1.5.1"_s << u"2019/05/01"_s << dv(2019, 5, 1);
    QTest::newRow("six digits are a year of the newest era") << byDefault << u"300401"_s << u"2048/04/01"_s
                                                             << dv(2048, 4, 1);
    QTest::newRow("six digits, era style") << era << u"300401"_s << u"R30/04/01"_s << dv(2048, 4, 1);
    QTest::newRow("H30.4.1, era style") << era << u"H30.4.1"_s << u"H30/04/01"_s << dv(2018, 4, 1);
    QTest::newRow("Western with blanks around") << western << u"  2018/4/1 "_s << u"2018/04/01"_s << dv(2018, 4, 1);
    QTest::newRow("heisei past its end, era style") << era << u"H31.5.1"_s << u"R01/05/01"_s << dv(2019, 5, 1);
    QTest::newRow("eight digits") << era << u"19890107"_s << u"S64/01/07"_s << dv(1989, 1, 7);
}

void NoxDateEditTest::typedTextIsShownInTheFieldsStyle()
{
    QFETCH(int, style);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, date);

    m_form->edit->SetDispDateStyle(TNoxDateEdit::TNoxDispDateStyle(style));
    QSignalSpy exited(m_form->edit, &TNoxDateEdit::exited);
    showForm();
    typeAndLeave(typed);

    // The field rewrites the typed text, lets Tab move focus to next, and emits exited once.
    QCOMPARE(m_form->edit->text(), shown);
    QCOMPARE(m_form->edit->Date(), date);
    QVERIFY(m_form->next->hasFocus());
    QCOMPARE(exited.count(), 1);
    QVERIFY(m_messages.isEmpty());
}

void NoxDateEditTest::textThatIsNoDateKeepsTheFocus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("showDialog");

    // Each row is text that reads as no date. The last row turns the message off, to show that
    // focus is kept even without it.
    QTest::newRow("month 13") << u"2018.13.01"_s << true;
    QTest::newRow("30 February") << u"R2.2.30"_s << true;
    QTest::newRow("words") << u"あした"_s << true;
    QTest::newRow("message switched off") << u"2018.13.01"_s << false;
}

void NoxDateEditTest::textThatIsNoDateKeepsTheFocus()
{
    QFETCH(QString, typed);
    QFETCH(bool, showDialog);

    m_form->edit->SetDate(dv(2018, 4, 1));
    m_form->edit->SetShowInvalidDlg(showDialog);
    QSignalSpy exited(m_form->edit, &TNoxDateEdit::exited);
    showForm();
    typeAndLeave(typed);

    // QTRY is used because the message may arrive after the Tab has been handled rather than
    // during it.
    QTRY_COMPARE(m_messages.size(), showDialog ? 1 : 0);
    if (showDialog) {
        QCOMPARE(m_messages[0].caption, u"日付チェック"_s);
        QCOMPARE(m_messages[0].text, u"入力が日付として不正です: "_s + typed);
        QCOMPARE(m_messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // Focus stays and the text stays as typed. Date keeps the last good value, and Text() is empty
    // while the field holds no date.
    QVERIFY(m_form->edit->hasFocus());
    QCOMPARE(m_form->edit->text(), typed);
    QCOMPARE(m_form->edit->Date(), dv(2018, 4, 1));
    QCOMPARE(m_form->edit->Text(), QString());
    QCOMPARE(exited.count(), 0);

    // Putting it right lets the focus go.
    typeAndLeave(u"2018/5/1"_s);
    QVERIFY(m_form->next->hasFocus());
    QCOMPARE(m_form->edit->Date(), dv(2018, 5, 1));
    QCOMPARE(exited.count(), 1);
    QCOMPARE(m_messages.size(), showDialog ? 1 : 0);

    // The same text with AcceptInvalidDate empties the field without a word.
    m_form->edit->setFocus(Qt::TabFocusReason);
    // With AcceptInvalidDate set, the bad text is dropped: the field ends empty, Date is 0 and
    // focus leaves. exited counts a second time, with no further message.
    m_form->edit->SetAcceptInvalidDate(true);
    typeAndLeave(typed);
    QVERIFY(m_form->next->hasFocus());
    QCOMPARE(m_form->edit->text(), QString());
    QCOMPARE(m_form->edit->Date(), 0.0);
    QCOMPARE(exited.count(), 2);
    QCOMPARE(m_messages.size(), showDialog ? 1 : 0);
}

void NoxDateEditTest::emptyFieldIsValid()
{
    m_form->edit->SetDate(dv(2018, 4, 1));
    showForm();
    // Blanks alone count as an empty field, so focus leaves without a message and the date becomes
    // null.
    typeAndLeave(u"   "_s);

    QVERIFY(m_form->next->hasFocus());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_form->edit->Date(), 0.0);
    QVERIFY(m_form->edit->DateIsNull());
    QCOMPARE(m_form->edit->text(), QString());
    QCOMPARE(m_form->edit->SeirekiText(), QString());
}

void NoxDateEditTest::displayText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("calendarType");
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("shown");

    const int era = TNoxDateEdit::ddsWarekiShort;
    const int western = TNoxDateEdit::ddsSeirekiShort;
    const int byDefault = TNoxDateEdit::ddsDefaultStyle;
    using namespace NoxDateUtils;
    // The default style writes Western dates. Before 1868 no era applies, so the Western year
    // follows a "?". The Heisei calendar keeps counting Heisei, so 2020 is H32. Day 0 is an empty
    // field with empty text.
    QTest::newRow("Western") << western << int(cdcDefault) << dv(2018, 4, 1) << u"2018/04/01"_s;
    QTest::newRow("default is Western") << byDefault << int(cdcDefault) << dv(2018, 4, 1) << u"2018/04/01"_s;
    QTest::newRow("heisei") << era << int(cdcDefault) << dv(2018, 4, 1) << u"H30/04/01"_s;
    QTest::newRow("first reiwa day") << era << int(cdcDefault) << dv(2019, 5, 1) << u"R01/05/01"_s;
    QTest::newRow("before meiji") << era << int(cdcDefault) << dv(1800, 1, 1) << u"?1800/01/01"_s;
    QTest::newRow("first meiji day") << era << int(cdcDefault) << dv(1868, 1, 1) << u"M01/01/01"_s;
    QTest::newRow("heisei list runs on") << era << int(cdcAppHeisei) << dv(2020, 6, 1) << u"H32/06/01"_s;
    QTest::newRow("empty") << era << int(cdcDefault) << 0.0 << QString();
}

void NoxDateEditTest::displayText()
{
    QFETCH(int, style);
    QFETCH(int, calendarType);
    QFETCH(double, date);
    QFETCH(QString, shown);

    m_form->edit->SetDispDateStyle(TNoxDateEdit::TNoxDispDateStyle(style));
    m_form->edit->SetWarekiCalendar(NoxDateUtils::TNoxCalendarType(calendarType));
    m_form->edit->SetDate(date);
    QCOMPARE(m_form->edit->text(), shown);
    // DisplayText gives the same string for a date without setting it.
    QCOMPARE(m_form->edit->DisplayText(date), shown);
}

void NoxDateEditTest::textProperty_data()
{
    QTest::addColumn<bool>("acceptInvalid");
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("text");

    // SetText reads the text as a date and writes it in the field's style. Text that is no date
    // leaves an empty field with Date 0. With AcceptInvalidDate set, the raw text stays and Text()
    // returns it, though Date is 0.
    QTest::newRow("date") << false << u"H30.4.1"_s << u"H30/04/01"_s << dv(2018, 4, 1) << u"H30/04/01"_s;
    QTest::newRow("no date") << false << u"2018.13.01"_s << QString() << 0.0 << QString();
    QTest::newRow("no date, accepted") << true << u"2018.13.01"_s << u"2018.13.01"_s << 0.0 << u"2018.13.01"_s;
    QTest::newRow("date, accepting") << true << u"20180401"_s << u"H30/04/01"_s << dv(2018, 4, 1) << u"H30/04/01"_s;
    QTest::newRow("empty") << false << QString() << QString() << 0.0 << QString();
}

void NoxDateEditTest::textProperty()
{
    QFETCH(bool, acceptInvalid);
    QFETCH(QString, set);
    QFETCH(QString, raw);
    QFETCH(double, date);
    QFETCH(QString, text);

    TNoxDateEdit *edit = m_form->edit;
    edit->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
    edit->SetAcceptInvalidDate(acceptInvalid);
    edit->SetDate(dv(2000, 1, 1));
    edit->SetText(set);
    QCOMPARE(edit->text(), raw);
    QCOMPARE(edit->Date(), date);
    QCOMPARE(edit->Text(), text);
    // The Text property reads the same value as Text().
    QCOMPARE(edit->property("Text").toString(), text);
}

void NoxDateEditTest::seirekiAndWarekiText()
{
    TNoxDateEdit *edit = m_form->edit;
    edit->SetDate(dv(2000, 1, 1));
    // Typed and not yet checked: reading it takes the typed date.
    edit->QLineEdit::setText(u"R1.5.1"_s);
    // Reading SeirekiText reads that text and takes its date, so Date() and the shown text change
    // with it.
    QCOMPARE(edit->SeirekiText(), u"2019/05/01"_s);
    QCOMPARE(edit->Date(), dv(2019, 5, 1));
    QCOMPARE(edit->text(), u"2019/05/01"_s);
    QCOMPARE(edit->WarekiText(), u"R01/05/01"_s);

    edit->SetWarekiCalendar(NoxDateUtils::cdcAppHeisei);
    // WarekiText follows the era calendar, and under the Heisei calendar 2019-05-01 is H31.
    QCOMPARE(edit->WarekiText(), u"H31/05/01"_s);

    edit->SetSeirekiText(u"S64.1.7"_s);
    QCOMPARE(edit->Date(), dv(1989, 1, 7));

    // Unread text that is no date makes both readers throw NoxDateEditError naming the text, and
    // Date keeps 1989-01-07.
    edit->QLineEdit::setText(u"2018.13.01"_s);
    try {
        edit->SeirekiText();
        QFAIL("a text that is no date was read");
    } catch (const NoxDateEditError &error) {
        QCOMPARE(error.message(), u"不正な日付文字列: 2018.13.01"_s);
    }
    QVERIFY_THROWS_EXCEPTION(NoxDateEditError, edit->WarekiText());
    QCOMPARE(edit->Date(), dv(1989, 1, 7));
}

void NoxDateEditTest::dateIsNull()
{
    TNoxDateEdit *edit = m_form->edit;
    // A new field starts null, with Date 0.
    QVERIFY(edit->DateIsNull());
    QCOMPARE(edit->Date(), 0.0);

    edit->SetDateIsNull(false);
    // Clearing the null flag on an empty field takes today, which init fixed.
    QCOMPARE(edit->Date(), dv(2020, 6, 1));
    QCOMPARE(edit->text(), u"2020/06/01"_s);

    edit->SetDate(dv(2018, 4, 1));
    // On a field that has a date, the same flag change keeps that date.
    edit->SetDateIsNull(false);
    QCOMPARE(edit->Date(), dv(2018, 4, 1));

    edit->SetDateIsNull(true);
    QCOMPARE(edit->Date(), 0.0);
    QCOMPARE(edit->text(), QString());

    edit->SetDate(dv(2018, 4, 1));
    // Clear has the same effect as SetDateIsNull(true).
    edit->Clear();
    QVERIFY(edit->DateIsNull());
    QCOMPARE(edit->Date(), 0.0);
}

void NoxDateEditTest::gengouValuesExtension_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");

    // Loaded adds a fifth value when the four stored ones form a known run. Numbers get the next
    // step (1,3,5,7 then 9), while letters, full names and short names get Reiwa's. Five values,
    // or four that match no run, are left alone.
    QTest::newRow("numbers") << u"1,2,3,4"_s << u"1,2,3,4,5"_s;
    QTest::newRow("odd numbers") << u"1,3,5,7"_s << u"1,3,5,7,9"_s;
    QTest::newRow("letters") << u"M,T,S,H"_s << u"M,T,S,H,R"_s;
    QTest::newRow("names") << u"明治,大正,昭和,平成"_s << u"明治,大正,昭和,平成,令和"_s;
    QTest::newRow("short names") << u"明,大,昭,平"_s << u"明,大,昭,平,令"_s;
    QTest::newRow("already five") << u"1,2,3,4,5"_s << u"1,2,3,4,5"_s;
    QTest::newRow("some other four") << u"a,b,c,d"_s << u"a,b,c,d"_s;
}

void NoxDateEditTest::gengouValuesExtension()
{
    QFETCH(QString, stored);
    QFETCH(QString, loaded);

    TNoxDateEdit *edit = m_form->edit;
    // A new field starts with five era values.
    QCOMPARE(edit->GengouValues().join(u','), u"1,2,3,4,5"_s);
    edit->SetGengouValues(stored.split(u','));
    QCOMPARE(edit->GengouValues().join(u','), stored);
    // Values set before Loaded are kept exactly; only Loaded extends them.
    edit->Loaded();
    QCOMPARE(edit->GengouValues().join(u','), loaded);
}

void NoxDateEditTest::pickerOpensWithTheFieldsDate()
{
    // The picker is a popup window, opened in era mode with the field's date split across its
    // parts and focus in the year box.
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2018, 4, 1), TNoxDateEdit::ddsWarekiShort);
    QVERIFY(picker);
    QVERIFY(m_form->edit->IsDropDowned());
    QVERIFY(picker->isVisible());
    QVERIFY(picker->windowFlags().testFlag(Qt::Popup));
    QVERIFY(picker->WarekiMode());
    QCOMPARE(picker->PickDate(), dv(2018, 4, 1));

    QCOMPARE(pickerChild<QComboBox>("GengouComboBox")->currentText(), u"平成"_s);
    QCOMPARE(pickerChild<QAbstractSpinBox>("YearEdit")->text(), u"30"_s);
    QCOMPARE(pickerChild<QAbstractSpinBox>("MonthEdit")->text(), u"4"_s);
    QCOMPARE(pickerChild<QAbstractSpinBox>("DayEdit")->text(), u"1"_s);
    QCOMPARE(pickerChild<QCalendarWidget>("MonthCalendar")->selectedDate(), QDate(2018, 4, 1));
    QVERIFY(pickerChild<QAbstractSpinBox>("YearEdit")->hasFocus());
    QVERIFY(pickerChild<QPushButton>("TimelineButton")->isVisible());
    QVERIFY(pickerChild<QPushButton>("TodayButton")->text().startsWith(u"今日:"_s));
    const QStringList eras = [this] {
        QStringList names;
        auto *combo = pickerChild<QComboBox>("GengouComboBox");
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        return names;
    }();
    // Western comes first in the selector, then the eras from newest to oldest.
    QCOMPARE(eras, (QStringList{u"西暦"_s, u"令和"_s, u"平成"_s, u"昭和"_s, u"大正"_s, u"明治"_s}));

    // An empty field opens on today in Western mode; no timeline button when switched off.
    m_form->edit->CloseUp();
    m_form->edit->SetDate(0);
    m_form->edit->SetDispDateStyle(TNoxDateEdit::ddsDefaultStyle);
    m_form->edit->SetUseTimeline(false);
    picker = openPicker();
    QVERIFY(picker);
    QVERIFY(!picker->WarekiMode());
    // With the field empty, the picker shows today, fixed at 2020-06-01, in Western mode.
    QCOMPARE(picker->PickDate(), dv(2020, 6, 1));
    QCOMPARE(pickerChild<QComboBox>("GengouComboBox")->currentText(), u"西暦"_s);
    QCOMPARE(pickerChild<QAbstractSpinBox>("YearEdit")->text(), u"2020"_s);
    QVERIFY(!pickerChild<QPushButton>("TimelineButton")->isVisible());
}

void NoxDateEditTest::pickerOkTakesTheDateAndIsReleased()
{
    QSignalSpy selected(m_form->edit, &TNoxDateEdit::OnDateSelect);
    QPointer<TNoxDateEditPickerForm> picker = openPickerOn(dv(2018, 4, 1));
    QVERIFY(picker);

    auto *day = pickerChild<QAbstractSpinBox>("DayEdit");
    day->setFocus();
    day->selectAll();
    // Typing 20 over the selected day text changes only the day, and OK then writes 2018-04-20
    // into the field.
    QTest::keyClicks(day, u"20"_s);
    auto *ok = pickerChild<QPushButton>("OkButton");
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(m_form->edit->Date(), dv(2018, 4, 20));
    QCOMPARE(m_form->edit->text(), u"2018/04/20"_s);
    QVERIFY(!m_form->edit->IsDropDowned());
    QCOMPARE(selected.count(), 1);
    // OnDateSelect carries the object that confirmed the choice, here the OK button.
    QCOMPARE(selected[0][0].value<QObject *>(), ok);
    // The picker is deleted only after the event loop runs, so QPointer and QTRY_VERIFY wait for
    // its deletion. Focus then returns to the field.
    QTRY_VERIFY(picker.isNull());
    QTRY_VERIFY(m_form->edit->hasFocus());
    QVERIFY(m_messages.isEmpty());
}

void NoxDateEditTest::pickerCancelAndEscapeChangeNothing()
{
    m_form->edit->SetDate(dv(2018, 4, 1));
    showForm();
    QSignalSpy selected(m_form->edit, &TNoxDateEdit::OnDateSelect);

    // Escape in a spin box and the Cancel button must act alike. The picker closes, and the date
    // set inside it by SetPickDate never reaches the field.
    for (const bool escape : {false, true}) {
        QPointer<TNoxDateEditPickerForm> picker = openPicker();
        QVERIFY(picker);
        picker->SetPickDate(dv(2019, 1, 1));
        if (escape)
            QTest::keyClick(pickerChild<QAbstractSpinBox>("MonthEdit"), Qt::Key_Escape);
        else
            QTest::mouseClick(pickerChild<QPushButton>("CancelButton"), Qt::LeftButton);
        QVERIFY(!m_form->edit->IsDropDowned());
        QTRY_VERIFY(picker.isNull());
        QCOMPARE(m_form->edit->Date(), dv(2018, 4, 1));
        QCOMPARE(m_form->edit->text(), u"2018/04/01"_s);
    }
    // Neither way emits OnDateSelect.
    QCOMPARE(selected.count(), 0);
}

void NoxDateEditTest::pickerButtonTogglesThePicker()
{
    showForm();
    m_form->next->setFocus();
    // The drop-down button is a QAction found by object name, so trigger() stands in for a click.
    auto *button = m_form->edit->findChild<QAction *>(u"DropDownButton"_s);
    QVERIFY(button);

    // The first click takes the focus into the field, then opens.
    button->trigger();
    QVERIFY(m_form->edit->IsDropDowned());
    QPointer<TNoxDateEditPickerForm> picker = m_form->edit->Picker();
    button->trigger();
    QVERIFY(!m_form->edit->IsDropDowned());
    QTRY_VERIFY(picker.isNull());

    // A field that refuses to let the focus go keeps the picker of another field shut.
    auto *other = new TNoxDateEdit(m_form.get());
    m_form->layout()->addWidget(other);
    other->show();
    // The test platform leaves no window active once a popup has gone.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->edit->setFocus();
    QVERIFY(m_form->edit->hasFocus());
    // Sets unread text that is no date, bypassing the field's handling.
    m_form->edit->QLineEdit::setText(u"2018.13.01"_s);
    other->findChild<QAction *>(u"DropDownButton"_s)->trigger();
    // Opening the other picker needs focus to leave the first field. That field reads its text,
    // refuses and shows its message, so no picker opens.
    QVERIFY(!other->IsDropDowned());
    QVERIFY(m_form->edit->hasFocus());
    QTRY_COMPARE(m_messages.size(), 1);

    // Once the text is put right the other field takes the focus and opens.
    m_form->edit->QLineEdit::setText(u"2018/12/01"_s);
    other->findChild<QAction *>(u"DropDownButton"_s)->trigger();
    QVERIFY(other->IsDropDowned());
    // The corrected text is read on leaving, so the first field takes 2018-12-01 and no second
    // message appears.
    QCOMPARE(m_form->edit->Date(), dv(2018, 12, 1));
    QCOMPARE(m_messages.size(), 1);
}

void NoxDateEditTest::pickerClosesOnAClickOutside()
{
    m_form->edit->SetDate(dv(2018, 4, 1));
    showForm();
    QSignalSpy selected(m_form->edit, &TNoxDateEdit::OnDateSelect);

    // A click on the field's own drop-down button closes the picker and does not reopen it.
    QPointer<TNoxDateEditPickerForm> picker = openPicker();
    QVERIFY(picker);
    picker->SetPickDate(dv(2019, 1, 1));
    // A point near the right end of the field, where the drop-down button sits.
    const QPoint button(m_form->edit->width() - 10, m_form->edit->height() / 2);
    // Through the window system, so the click meets the open popup first.
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, m_form->edit->mapTo(m_form.get(), button));
    QTRY_VERIFY(picker.isNull());
    QVERIFY(!m_form->edit->IsDropDowned());

    // A click elsewhere on the form (not under the picker) dismisses it as well.
    picker = openPicker();
    QVERIFY(picker);
    picker->SetPickDate(dv(2019, 1, 1));
    const QPoint corner(3, 3);
    // The corner must lie outside the picker, or the click would land inside it.
    QVERIFY(!picker->geometry().contains(m_form->mapToGlobal(corner)));
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, corner);
    QTRY_VERIFY(picker.isNull());
    QVERIFY(!m_form->edit->IsDropDowned());
    // Dismissing by a click outside acts like Cancel: the field keeps its date and no OnDateSelect
    // is emitted.
    QCOMPARE(m_form->edit->Date(), dv(2018, 4, 1));
    QCOMPARE(selected.count(), 0);
}

void NoxDateEditTest::pickerYearFieldSwitchesTheCalendar_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("typedYear");
    QTest::addColumn<QString>("era");
    QTest::addColumn<bool>("warekiMode");
    QTest::addColumn<double>("picked");

    const int era = TNoxDateEdit::ddsWarekiShort;
    const int western = TNoxDateEdit::ddsSeirekiShort;
    // Under Western, a year from 1 to 99 is taken as a year of the newest era, so 30 is Reiwa 30
    // (2048) and 99 is Reiwa 99 (2117); 100 stays a Western year. Under Heisei, 2018 is taken as
    // Western, while 1899 stays a Heisei year: 1988 + 1899 = 3887. 25 is Heisei 25, which is 2013.
    QTest::newRow("30 under 西暦 is 令和30") << western << dv(2018, 4, 1) << u"30"_s << u"令和"_s << true
                                            << dv(2048, 4, 1);
    QTest::newRow("99 under 西暦") << western << dv(2018, 4, 1) << u"99"_s << u"令和"_s << true << dv(2117, 4, 1);
    QTest::newRow("100 under 西暦 stays") << western << dv(2018, 4, 1) << u"100"_s << u"西暦"_s << false
                                          << dv(100, 4, 1);
    QTest::newRow("2018 under 平成 is Western") << era << dv(2018, 4, 1) << u"2018"_s << u"西暦"_s << false
                                                << dv(2018, 4, 1);
    QTest::newRow("1899 under 平成 stays") << era << dv(2018, 4, 1) << u"1899"_s << u"平成"_s << true
                                           << dv(3887, 4, 1);
    QTest::newRow("era year under its era") << era << dv(2018, 4, 1) << u"25"_s << u"平成"_s << true
                                            << dv(2013, 4, 1);
}

void NoxDateEditTest::pickerYearFieldSwitchesTheCalendar()
{
    QFETCH(int, style);
    QFETCH(double, date);
    QFETCH(QString, typedYear);
    QFETCH(QString, era);
    QFETCH(bool, warekiMode);
    QFETCH(double, picked);

    TNoxDateEditPickerForm *picker = openPickerOn(date, TNoxDateEdit::TNoxDispDateStyle(style));
    QVERIFY(picker);
    auto *year = pickerChild<QAbstractSpinBox>("YearEdit");
    QVERIFY(year->hasFocus());
    year->selectAll();
    QTest::keyClicks(year, typedYear);
    // Tab makes the year box read its text, and the era selector, mode, date and calendar page
    // follow.
    QTest::keyClick(year, Qt::Key_Tab);

    QCOMPARE(pickerChild<QComboBox>("GengouComboBox")->currentText(), era);
    QCOMPARE(picker->WarekiMode(), warekiMode);
    // The year text stays as typed even when the era changes.
    QCOMPARE(year->text(), typedYear);
    QCOMPARE(picker->PickDate(), picked);
    QCOMPARE(pickerChild<QCalendarWidget>("MonthCalendar")->selectedDate(), calendar::toQDate(picked));
    QCOMPARE(pickerChild<QCalendarWidget>("MonthCalendar")->yearShown(), calendar::toQDate(picked).year());
}

void NoxDateEditTest::pickerEraKeysSelectTheEra()
{
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2018, 4, 1));
    QVERIFY(picker);
    auto *year = pickerChild<QAbstractSpinBox>("YearEdit");
    auto *combo = pickerChild<QComboBox>("GengouComboBox");
    year->selectAll();
    QTest::keyClicks(year, u"6"_s);

    const struct
    {
        Qt::Key key;
        const char16_t *era;
    } keys[] = {{Qt::Key_H, u"平成"}, {Qt::Key_M, u"明治"}, {Qt::Key_R, u"令和"}, {Qt::Key_S, u"昭和"},
                {Qt::Key_T, u"大正"}};
    // An era letter typed in the year box switches the era without touching the year 6.
    for (const auto &entry : keys) {
        QTest::keyClick(year, entry.key);
        QCOMPARE(combo->currentText(), QString::fromUtf16(entry.era));
        QVERIFY(picker->WarekiMode());
        QCOMPARE(year->text(), u"6"_s);
    }
    QTest::keyClick(year, Qt::Key_Tab);
    // The last key was T, so Tab reads Taisho 6: 1911 + 6 = 1917.
    QCOMPARE(picker->PickDate(), dv(1917, 4, 1));
}

void NoxDateEditTest::pickerEraSelectorRewritesTheYear()
{
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2018, 4, 1));
    QVERIFY(picker);
    auto *year = pickerChild<QAbstractSpinBox>("YearEdit");
    QCOMPARE(year->text(), u"2018"_s);

    chooseEra(u"平成"_s);
    // Choosing an era rewrites the year from the current date, and 2018 is Heisei 30.
    QCOMPARE(year->text(), u"30"_s);
    QVERIFY(picker->WarekiMode());

    // 2018 is not a year of 令和: the year is left to the user.
    chooseEra(u"令和"_s);
    QCOMPARE(year->text(), QString());
    QVERIFY(picker->WarekiMode());

    // With the year gone the fields do not read: nothing is rewritten, but the choice holds.
    chooseEra(u"西暦"_s);
    QCOMPARE(year->text(), QString());
    QVERIFY(!picker->WarekiMode());

    chooseEra(u"令和"_s);
    QTest::keyClicks(year, u"1"_s);
    chooseEra(u"西暦"_s);
    // The test expects Western 2018, the year of the last date that read, so Reiwa 1 with month 4
    // and day 1 leaves PickDate unchanged.
    QCOMPARE(year->text(), u"2018"_s);
    QVERIFY(!picker->WarekiMode());
    QCOMPARE(picker->PickDate(), dv(2018, 4, 1));
}

void NoxDateEditTest::pickerErasAreTheFieldsCalendar_data()
{
    QTest::addColumn<int>("calendarType");
    QTest::addColumn<QStringList>("eras");
    QTest::addColumn<QString>("shownEra");
    QTest::addColumn<QString>("shownYear");

    // 2020-01-01 is Reiwa 2 in the newest calendar, Heisei 32 in the Heisei calendar and 改元 2 in
    // the debug calendar. The selector lists Western and then each era of the field's calendar,
    // newest first.
    QTest::newRow("newest") << int(NoxDateUtils::cdcAppNewest)
                            << QStringList{u"西暦"_s, u"令和"_s, u"平成"_s, u"昭和"_s, u"大正"_s, u"明治"_s}
                            << u"令和"_s << u"2"_s;
    QTest::newRow("平成 without end") << int(NoxDateUtils::cdcAppHeisei)
                                      << QStringList{u"西暦"_s, u"平成"_s, u"昭和"_s, u"大正"_s, u"明治"_s}
                                      << u"平成"_s << u"32"_s;
    QTest::newRow("改元 for 令和") << int(NoxDateUtils::cdcAppDebug)
                                  << QStringList{u"西暦"_s, u"改元"_s, u"平成"_s, u"昭和"_s, u"大正"_s, u"明治"_s}
                                  << u"改元"_s << u"2"_s;
}

void NoxDateEditTest::pickerErasAreTheFieldsCalendar()
{
    QFETCH(int, calendarType);
    QFETCH(QStringList, eras);
    QFETCH(QString, shownEra);
    QFETCH(QString, shownYear);

    m_form->edit->SetWarekiCalendar(NoxDateUtils::TNoxCalendarType(calendarType));
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2020, 1, 1), TNoxDateEdit::ddsWarekiShort);
    QVERIFY(picker);
    auto *combo = pickerChild<QComboBox>("GengouComboBox");
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    QCOMPARE(offered, eras);
    QCOMPARE(combo->currentText(), shownEra);
    auto *year = pickerChild<QAbstractSpinBox>("YearEdit");
    QCOMPARE(year->text(), shownYear);

    // The era letters are the calendar's too: K only where 改元 is.
    year->selectAll();
    QTest::keyClicks(year, u"2"_s);
    // In a calendar without 改元, K is not an era letter and changes nothing. H always picks Heisei.
    QTest::keyClick(year, Qt::Key_K);
    QCOMPARE(combo->currentText(), shownEra);
    QTest::keyClick(year, Qt::Key_H);
    QCOMPARE(combo->currentText(), u"平成"_s);
    QTest::keyClick(year, Qt::Key_K);
    QCOMPARE(combo->currentText(), calendarType == NoxDateUtils::cdcAppDebug ? u"改元"_s : u"平成"_s);
}

void NoxDateEditTest::pickerEraChosenOverEmptyFieldsHolds_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<double>("picked");

    // An empty field opens the picker on today, 2020-06-01, in Western mode.
    QTest::newRow("after クリア, then 30/4/1") << true << dv(2018, 4, 1);
    QTest::newRow("year wiped, then 30") << false << dv(2018, 6, 1);
}

void NoxDateEditTest::pickerEraChosenOverEmptyFieldsHolds()
{
    QFETCH(bool, clearFirst);
    QFETCH(double, picked);

    TNoxDateEditPickerForm *picker = openPickerOn(0);
    QVERIFY(picker);
    auto *year = pickerChild<QAbstractSpinBox>("YearEdit");
    auto *month = pickerChild<QAbstractSpinBox>("MonthEdit");
    auto *day = pickerChild<QAbstractSpinBox>("DayEdit");
    if (clearFirst) {
        // Clear empties all three boxes and sets PickDate to 0.
        QTest::mouseClick(pickerChild<QPushButton>("ClearButton"), Qt::LeftButton);
        QCOMPARE(picker->PickDate(), 0.0);
    } else {
        year->selectAll();
        // Only the year is wiped, so month and day keep 6 and 1 from today.
        QTest::keyClick(year, Qt::Key_Backspace);
    }
    QCOMPARE(year->text(), QString());

    // The era is chosen while the year is empty, so nothing is rewritten. The choice must still
    // hold when 30 is typed afterwards.
    chooseEra(u"平成"_s);
    year->setFocus();
    QTest::keyClicks(year, u"30"_s);
    QTest::keyClick(year, Qt::Key_Tab);
    // After Clear, month and day are empty too and must be typed before the fields read.
    if (clearFirst) {
        QTest::keyClicks(month, u"4"_s);
        QTest::keyClick(month, Qt::Key_Tab);
        QTest::keyClicks(day, u"1"_s);
        QTest::keyClick(day, Qt::Key_Tab);
    }

    // 平成30 is 2018, not 令和30 (2048).
    QCOMPARE(pickerChild<QComboBox>("GengouComboBox")->currentText(), u"平成"_s);
    QCOMPARE(year->text(), u"30"_s);
    QCOMPARE(picker->PickDate(), picked);
    QVERIFY(picker->WarekiMode());
    QTest::mouseClick(pickerChild<QPushButton>("OkButton"), Qt::LeftButton);
    // OK writes the picked date into the field.
    QCOMPARE(m_form->edit->Date(), picked);
}

void NoxDateEditTest::pickerSpinButtons_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("date");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("picked");
    QTest::addColumn<QStringList>("shown");  // era, year, month, day

    const int era = TNoxDateEdit::ddsWarekiShort;
    const int western = TNoxDateEdit::ddsSeirekiShort;
    // One step in one box moves the whole date. The day can cross into a new era or year, a month
    // step cuts the day to the month's length (31 January becomes 28 February), and a year step
    // from 29 February gives 28 February. The era selector and year follow, so 1989-02-07 is
    // Heisei 1 and 2019-06-01 is Reiwa 1.
    QTest::newRow("day up into 令和") << era << dv(2019, 4, 30) << u"DayEdit"_s << 1 << dv(2019, 5, 1)
                                      << QStringList{u"令和"_s, u"1"_s, u"5"_s, u"1"_s};
    QTest::newRow("day down into 平成") << era << dv(2019, 5, 1) << u"DayEdit"_s << -1 << dv(2019, 4, 30)
                                        << QStringList{u"平成"_s, u"31"_s, u"4"_s, u"30"_s};
    QTest::newRow("day down over the new year") << western << dv(2019, 1, 1) << u"DayEdit"_s << -1
                                                << dv(2018, 12, 31)
                                                << QStringList{u"西暦"_s, u"2018"_s, u"12"_s, u"31"_s};
    QTest::newRow("month up cuts the day") << western << dv(2019, 1, 31) << u"MonthEdit"_s << 1 << dv(2019, 2, 28)
                                           << QStringList{u"西暦"_s, u"2019"_s, u"2"_s, u"28"_s};
    QTest::newRow("month down carries the year") << western << dv(2019, 1, 15) << u"MonthEdit"_s << -1
                                                 << dv(2018, 12, 15)
                                                 << QStringList{u"西暦"_s, u"2018"_s, u"12"_s, u"15"_s};
    QTest::newRow("month up over an era") << era << dv(1989, 1, 7) << u"MonthEdit"_s << 1 << dv(1989, 2, 7)
                                          << QStringList{u"平成"_s, u"1"_s, u"2"_s, u"7"_s};
    QTest::newRow("year up from 29 February") << western << dv(2020, 2, 29) << u"YearEdit"_s << 1
                                              << dv(2021, 2, 28)
                                              << QStringList{u"西暦"_s, u"2021"_s, u"2"_s, u"28"_s};
    QTest::newRow("year down in an era") << era << dv(2020, 6, 1) << u"YearEdit"_s << -1 << dv(2019, 6, 1)
                                         << QStringList{u"令和"_s, u"1"_s, u"6"_s, u"1"_s};
}

void NoxDateEditTest::pickerSpinButtons()
{
    QFETCH(int, style);
    QFETCH(double, date);
    QFETCH(QString, field);
    QFETCH(int, steps);
    QFETCH(double, picked);
    QFETCH(QStringList, shown);

    TNoxDateEditPickerForm *picker = openPickerOn(date, TNoxDateEdit::TNoxDispDateStyle(style));
    QVERIFY(picker);
    auto *spin = picker->findChild<QAbstractSpinBox *>(field);
    QVERIFY(spin);
    spin->setFocus();
    // Only the sign of steps is used, giving one arrow key press up or down.
    QTest::keyClick(spin, steps > 0 ? Qt::Key_Up : Qt::Key_Down);

    QCOMPARE(picker->PickDate(), picked);
    const QStringList fields{pickerChild<QComboBox>("GengouComboBox")->currentText(),
                             pickerChild<QAbstractSpinBox>("YearEdit")->text(),
                             pickerChild<QAbstractSpinBox>("MonthEdit")->text(),
                             pickerChild<QAbstractSpinBox>("DayEdit")->text()};
    QCOMPARE(fields, shown);
    QCOMPARE(pickerChild<QCalendarWidget>("MonthCalendar")->selectedDate(), calendar::toQDate(picked));
    // The calendar follows, showing the month of the new date.
    QCOMPARE(pickerChild<QCalendarWidget>("MonthCalendar")->monthShown(), calendar::toQDate(picked).month());
}

void NoxDateEditTest::pickerInvalidFieldsKeepTheLastDate()
{
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2019, 1, 31));
    QVERIFY(picker);
    auto *month = pickerChild<QAbstractSpinBox>("MonthEdit");
    month->setFocus();
    month->selectAll();
    QTest::keyClicks(month, u"2"_s);
    QTest::keyClick(month, Qt::Key_Tab);  // 2019-02-31 is no date
    // The last date that read stays the picked date, and the picker raises no message.
    QCOMPARE(picker->PickDate(), dv(2019, 1, 31));
    // The spin buttons do nothing either.
    month->setFocus();
    // The arrow does not step from a date that does not read, so the month stays 2.
    QTest::keyClick(month, Qt::Key_Up);
    QCOMPARE(month->text(), u"2"_s);
    QCOMPARE(picker->PickDate(), dv(2019, 1, 31));
    QVERIFY(m_messages.isEmpty());

    QTest::mouseClick(pickerChild<QPushButton>("OkButton"), Qt::LeftButton);
    // OK commits the last date that read, not the contents of the fields.
    QCOMPARE(m_form->edit->Date(), dv(2019, 1, 31));
}

void NoxDateEditTest::pickerClearEmptiesTheField()
{
    QSignalSpy selected(m_form->edit, &TNoxDateEdit::OnDateSelect);
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2019, 1, 31));
    QVERIFY(picker);
    QTest::mouseClick(pickerChild<QPushButton>("ClearButton"), Qt::LeftButton);
    // Clear leaves the picker open; only OK commits.
    QVERIFY(m_form->edit->IsDropDowned());
    QCOMPARE(picker->PickDate(), 0.0);
    QCOMPARE(pickerChild<QAbstractSpinBox>("YearEdit")->text(), QString());
    QCOMPARE(pickerChild<QAbstractSpinBox>("MonthEdit")->text(), QString());
    QCOMPARE(pickerChild<QAbstractSpinBox>("DayEdit")->text(), QString());

    QTest::mouseClick(pickerChild<QPushButton>("OkButton"), Qt::LeftButton);
    // OK on empty fields still emits OnDateSelect once and leaves the field null.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(m_form->edit->Date(), 0.0);
    QVERIFY(m_form->edit->DateIsNull());
}

void NoxDateEditTest::pickerCalendarDoubleClickConfirms()
{
    QSignalSpy selected(m_form->edit, &TNoxDateEdit::OnDateSelect);
    TNoxDateEditPickerForm *picker = openPickerOn(dv(2019, 1, 31));
    QVERIFY(picker);
    auto *calendarWidget = pickerChild<QCalendarWidget>("MonthCalendar");
    auto *view = calendarWidget->findChild<QTableView *>();
    QVERIFY(view);

    // The cell of 15 January.
    QModelIndex cell;
    // break leaves only the inner loop, so the outer condition ends the scan once a cell is found.
    // The first cell showing 15, in row order, is taken.
    for (int row = 0; row < view->model()->rowCount() && !cell.isValid(); ++row) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            if (index.data().toString() == u"15"_s) {
                cell = index;
                break;
            }
        }
    }
    QVERIFY(cell.isValid());
    const QPoint centre = view->visualRect(cell).center();
    // A single click selects the day and updates the day box, but does not confirm.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(picker->PickDate(), dv(2019, 1, 15));
    QCOMPARE(pickerChild<QAbstractSpinBox>("DayEdit")->text(), u"15"_s);
    QCOMPARE(selected.count(), 0);

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(selected.count(), 1);
    // The double-click confirms with the calendar widget as the object passed in OnDateSelect, and
    // closes the picker.
    QCOMPARE(selected[0][0].value<QObject *>(), calendarWidget);
    QCOMPARE(m_form->edit->Date(), dv(2019, 1, 15));
    QVERIFY(!m_form->edit->IsDropDowned());
}

void NoxDateEditTest::pickerSurvivesItsTimeline()
{
    QPointer<TNoxDateEditPickerForm> picker = openPickerOn(dv(1980, 5, 15));
    QVERIFY(picker);

    QString birthLabel;
    bool pickerHidden = false;
    // The timeline button opens a modal dialog whose event loop keeps mouseClick from returning. A
    // zero timer runs inside that loop, reads the state while the dialog is up, and closes it with
    // Escape.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The picker must be hidden while the dialog is open.
        pickerHidden = picker && !picker->isVisible();
        if (auto *label = modal->findChild<QLabel *>(u"BirthDateLabel"_s))
            birthLabel = label->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::mouseClick(pickerChild<QPushButton>("TimelineButton"), Qt::LeftButton);

    QVERIFY(pickerHidden);
    // The dialog shows the birth date with its era letter and year in brackets; 1980 is Showa 55,
    // since 1925 + 55 = 1980.
    QCOMPARE(birthLabel, u"生年月日:<b>1980(S55)/05/15</b>"_s);
    QCoreApplication::processEvents();
    // After the dialog the picker comes back, not deleted, still open and on the same date.
    QVERIFY(!picker.isNull());
    QVERIFY(m_form->edit->IsDropDowned());
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->PickDate(), dv(1980, 5, 15));
}

void NoxDateEditTest::pickerPlacement_data()
{
    QTest::addColumn<QRect>("field");
    QTest::addColumn<QPoint>("placed");

    // Picker 300 x 400 on a 1000 x 800 desktop.
    QTest::newRow("under the field") << QRect(100, 100, 120, 24) << QPoint(100, 124);
    // 376 + 24 = 400, and a 400-high picker starting at 400 ends at 800, the desktop's height, so
    // it still goes under.
    QTest::newRow("just fits under") << QRect(100, 376, 120, 24) << QPoint(100, 400);
    // At 377 it would end at 801, so it goes above: 377 - 400 = -23, with no clamp to the top
    // edge.
    QTest::newRow("above near the bottom") << QRect(100, 377, 120, 24) << QPoint(100, -23);
    // 800 + 300 would pass 1000, so x moves to 1000 - 300 = 700.
    QTest::newRow("moved left at the right edge") << QRect(800, 100, 120, 24) << QPoint(700, 124);
    // Both rules apply at once: x is 1000 - 300 = 700 and y is 700 - 400 = 300.
    QTest::newRow("bottom right corner") << QRect(900, 700, 100, 24) << QPoint(700, 300);
}

void NoxDateEditTest::pickerPlacement()
{
    QFETCH(QRect, field);
    QFETCH(QPoint, placed);
    // PlaceFor is static, so placement is checked without any window.
    QCOMPARE(TNoxDateEditPickerForm::PlaceFor(field, QSize(300, 400), QRect(0, 0, 1000, 800)), placed);
}

void NoxDateEditTest::pickerOpensAboveAFieldNearTheBottom()
{
    // This test uses the real screen, so the picker's actual geometry is checked.
    const QRect desktop = m_form->screen()->availableVirtualGeometry();
    showForm();
    for (const bool nearBottom : {false, true}) {
        // The form is put against the right edge, 300 pixels in from it on the first pass, and
        // either at the top or against the bottom.
        m_form->move(desktop.right() - m_form->width() + 1 - (nearBottom ? 0 : 300),
                     nearBottom ? desktop.bottom() - m_form->height() : desktop.top());
        TNoxDateEditPickerForm *picker = openPicker();
        QVERIFY(picker);
        const QRect field(m_form->edit->mapToGlobal(QPoint(0, 0)), m_form->edit->size());
        const QRect placed = picker->geometry();
        if (nearBottom) {
            // Above the field, the picker's bottom row is the one just over the field.
            QCOMPARE(placed.bottom(), field.top() - 1);
        } else {
            QCOMPARE(placed.top(), field.bottom() + 1);
        }
        // In both passes the picker stays inside the desktop on the right and starts no further
        // right than the field.
        QVERIFY(placed.right() <= desktop.right());
        QVERIFY(placed.left() <= field.left());
        // CloseUp before the next pass, so openPicker opens a new picker.
        m_form->edit->CloseUp();
    }
}

// A read-only box keeps its date: neither Alt+Down nor its button brings up the picker.
void NoxDateEditTest::readOnlyFieldOpensNoPicker()
{
    const double date = calendar::toDateValue(QDate(2018, 4, 1));
    m_form->edit->SetDate(date);
    m_form->edit->setReadOnly(true);
    showForm();
    QTest::keyClick(m_form->edit, Qt::Key_Down, Qt::AltModifier);
    // Alt+Down makes no picker.
    QVERIFY(!m_form->edit->Picker());
    auto *button = m_form->edit->findChild<QAction *>(QStringLiteral("DropDownButton"));
    QVERIFY(button);
    // The button is disabled while the field is read-only, and trigger() on a disabled action does
    // nothing.
    QVERIFY(!button->isEnabled());
    button->trigger();
    QVERIFY(!m_form->edit->Picker());
    QCOMPARE(m_form->edit->Date(), date);

    m_form->edit->setReadOnly(false);
    // Turning read-only off enables the button again, and the picker opens.
    QVERIFY(button->isEnabled());
    QVERIFY(openPicker());
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(NoxDateEditTest)
#include "noxdateedit_test.moc"
