/*
 * A popup for picking one date, with an era selector, year, month and day spin fields, a month
 * calendar, a today button and Clear, OK and Cancel buttons. The picked date lives in m_pickDate,
 * a date value where 0 means empty. ShowFields writes it into the fields and FollowCalendar moves
 * the calendar to it, while ReadFields turns the fields back into a value. Leaving a field,
 * spinning, clicking the calendar or pressing today stores a new value. m_updating keeps the
 * selector and calendar changes made by code from being handled as the user's. Confirm and Dismiss
 * report the outcome once through OnOk or OnCancel, guarded by m_finished.
 */
#include "calendar/noxdateeditpickerform.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedittimelineform.h"
#include "calendar/noxspinfield.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

using namespace NoxDateUtils;

namespace {

// Passed to Spin; any value other than SpinYear or SpinMonth steps by days.
enum SpinUnit { SpinYear, SpinMonth, SpinDay };

// QDate also accepts years below 1 and above 9999, so this narrows it to the calendar's range set
// in SetUpCalendar.
bool inDateRange(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

TNoxSpinField *makeField(QWidget *parent, const QString &name, int digits)
{
    auto *field = new TNoxSpinField(parent);
    field->setObjectName(name);
    // Width of `digits` zeros, so a year field fits "0000".
    const int width = field->fontMetrics().horizontalAdvance(QString(digits, u'0'));
    // Adds the spin-box frame on both sides plus 28 pixels of room beyond the digits.
    field->setMinimumWidth(width + field->style()->pixelMetric(QStyle::PM_SpinBoxFrameWidth) * 2 + 28);
    return field;
}

} // namespace

// Qt::Popup makes the window close by itself on a click outside it, which reaches closeEvent.
TNoxDateEditPickerForm::TNoxDateEditPickerForm(QWidget *owner)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint)
    , m_gengouComboBox(new QComboBox(this))
    , m_yearEdit(makeField(this, QStringLiteral("YearEdit"), 4))
    , m_monthEdit(makeField(this, QStringLiteral("MonthEdit"), 2))
    , m_dayEdit(makeField(this, QStringLiteral("DayEdit"), 2))
    , m_clearButton(new QPushButton(QStringLiteral("クリア"), this))
    , m_okButton(new QPushButton(this))
    , m_cancelButton(new QPushButton(this))
    , m_monthCalendar(new QCalendarWidget(this))
    , m_todayButton(new QPushButton(this))
    , m_timelineButton(new QPushButton(QStringLiteral("タイムライン(&T)"), this))
{
    setObjectName(QStringLiteral("NoxDateEditPickerForm"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAttribute(Qt::WA_WindowPropagation);
    setAutoFillBackground(true);

    // Connections come last, so the selector changes made while the era list is filled and laid
    // out reach no handler.
    SetUpControls();
    SetUpCalendar();
    LayOut();
    ConnectControls();
    adjustSize();
}

void TNoxDateEditPickerForm::SetUpControls()
{
    m_gengouComboBox->setObjectName(QStringLiteral("GengouComboBox"));
    FillEras();

    m_clearButton->setObjectName(QStringLiteral("ClearButton"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_okButton->setText(QStringLiteral("OK"));
    m_okButton->setToolTip(QStringLiteral("この日付にする"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_cancelButton->setToolTip(QStringLiteral("閉じる (Esc)"));
    m_timelineButton->setObjectName(QStringLiteral("TimelineButton"));
    // Enter on a focused button presses it, as in a dialog.
    for (QPushButton *button : {m_okButton, m_cancelButton, m_clearButton, m_timelineButton})
        button->setAutoDefault(true);

    m_todayButton->setObjectName(QStringLiteral("TodayButton"));
    m_todayButton->setFlat(true);
    // Without focus the button is left out of the tab order set in LayOut.
    m_todayButton->setFocusPolicy(Qt::NoFocus);
    m_todayButton->setText(QStringLiteral("今日: ")
                           + calendar::today().toString(QStringLiteral("yyyy/MM/dd")));
}

void TNoxDateEditPickerForm::SetUpCalendar()
{
    m_monthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    // The Japanese locale gives Japanese day and month names in the headers.
    m_monthCalendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_monthCalendar->setFirstDayOfWeek(Qt::Sunday);
    m_monthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_monthCalendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // Matches the bounds inDateRange checks, so no calendar date is rejected afterwards.
    m_monthCalendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    // Starts from the existing format so that only the colour changes: Sunday red, Saturday blue.
    QTextCharFormat sunday = m_monthCalendar->weekdayTextFormat(Qt::Sunday);
    sunday.setForeground(QColor(0xc0, 0x20, 0x20));
    m_monthCalendar->setWeekdayTextFormat(Qt::Sunday, sunday);
    QTextCharFormat saturday = m_monthCalendar->weekdayTextFormat(Qt::Saturday);
    saturday.setForeground(QColor(0x20, 0x40, 0xc0));
    m_monthCalendar->setWeekdayTextFormat(Qt::Saturday, saturday);
}

// The era and date fields on top, the month below, today's date and the buttons at the foot.
void TNoxDateEditPickerForm::LayOut()
{
    auto *fields = new QHBoxLayout;
    fields->setSpacing(4);
    fields->addWidget(m_gengouComboBox);
    fields->addSpacing(4);
    fields->addWidget(m_yearEdit);
    fields->addWidget(new QLabel(QStringLiteral("年"), this));
    fields->addWidget(m_monthEdit);
    fields->addWidget(new QLabel(QStringLiteral("月"), this));
    fields->addWidget(m_dayEdit);
    fields->addWidget(new QLabel(QStringLiteral("日"), this));
    fields->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(m_timelineButton);
    buttons->addStretch(1);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(fields);
    layout->addWidget(m_monthCalendar, 1);
    layout->addWidget(m_todayButton, 0, Qt::AlignLeft);
    layout->addLayout(buttons);

    // Focus runs through the fields to OK and Cancel before Clear and the calendar, not in the
    // visual order.
    setTabOrder(m_gengouComboBox, m_yearEdit);
    setTabOrder(m_yearEdit, m_monthEdit);
    setTabOrder(m_monthEdit, m_dayEdit);
    setTabOrder(m_dayEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_clearButton);
    setTabOrder(m_clearButton, m_monthCalendar);
    setTabOrder(m_monthCalendar, m_timelineButton);
}

void TNoxDateEditPickerForm::ConnectControls()
{
    // currentIndexChanged also fires for changes made by code; GengouChanged drops those through
    // m_updating.
    connect(m_gengouComboBox, &QComboBox::currentIndexChanged, this, &TNoxDateEditPickerForm::GengouChanged);
    connect(m_yearEdit, &TNoxSpinField::left, this, &TNoxDateEditPickerForm::YearLeft);
    connect(m_monthEdit, &TNoxSpinField::left, this, &TNoxDateEditPickerForm::MonthOrDayLeft);
    connect(m_dayEdit, &TNoxSpinField::left, this, &TNoxDateEditPickerForm::MonthOrDayLeft);
    connect(m_yearEdit, &TNoxSpinField::letterTyped, this, &TNoxDateEditPickerForm::EraLetterTyped);
    connect(m_yearEdit, &TNoxSpinField::stepRequested, this, [this](int steps) { Spin(SpinYear, steps); });
    connect(m_monthEdit, &TNoxSpinField::stepRequested, this, [this](int steps) { Spin(SpinMonth, steps); });
    connect(m_dayEdit, &TNoxSpinField::stepRequested, this, [this](int steps) { Spin(SpinDay, steps); });
    // Enter moves on year → month → day → OK, so a date can be keyed in and confirmed with Enter
    // alone.
    connect(m_yearEdit, &TNoxSpinField::returnPressed, this, [this] { m_monthEdit->setFocus(Qt::TabFocusReason); });
    connect(m_monthEdit, &TNoxSpinField::returnPressed, this, [this] { m_dayEdit->setFocus(Qt::TabFocusReason); });
    connect(m_dayEdit, &TNoxSpinField::returnPressed, this, [this] { m_okButton->setFocus(Qt::TabFocusReason); });
    // selectionChanged also fires when FollowCalendar sets the date; CalendarClicked ignores it
    // then through m_updating.
    connect(m_monthCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { CalendarClicked(m_monthCalendar->selectedDate()); });
    // activated comes from a double click or Enter in the calendar, and confirms at once.
    connect(m_monthCalendar, &QCalendarWidget::activated, this, &TNoxDateEditPickerForm::CalendarActivated);
    connect(m_clearButton, &QPushButton::clicked, this, &TNoxDateEditPickerForm::ClearClicked);
    connect(m_todayButton, &QPushButton::clicked, this, &TNoxDateEditPickerForm::TodayClicked);
    connect(m_okButton, &QPushButton::clicked, this, [this] { Confirm(m_okButton); });
    connect(m_cancelButton, &QPushButton::clicked, this, &TNoxDateEditPickerForm::Dismiss);
    connect(m_timelineButton, &QPushButton::clicked, this, &TNoxDateEditPickerForm::TimelineClicked);
}

void TNoxDateEditPickerForm::SetPickDate(double date)
{
    m_pickDate = date;
    ShowFields();
}

bool TNoxDateEditPickerForm::WarekiMode() const
{
    return SelectedEra() != nullptr;
}

void TNoxDateEditPickerForm::SetWarekiMode(bool warekiMode)
{
    // With no date shown, the selector stays on the newest era; otherwise ShowFields moves it to
    // the date's own era.
    SetGengouIndex(warekiMode ? NewestEraIndex() : 0);
    ShowFields();
}

void TNoxDateEditPickerForm::SetCalendar(TNoxCalendarType calendarType)
{
    // The mode is read first because FillEras puts the selector back on 西暦, which would otherwise
    // lose it.
    const bool warekiMode = WarekiMode();
    m_calendar = calendarType;
    FillEras();
    SetWarekiMode(warekiMode);
}

void TNoxDateEditPickerForm::FillEras()
{
    // The previous flag is restored rather than cleared, so a call made inside another updating
    // section does not end it early. clear and addItem both fire currentIndexChanged.
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_gengouComboBox->clear();
    // Data 0 marks 西暦; SelectedEra treats 0 as no era.
    m_gengouComboBox->addItem(QStringLiteral("西暦"), 0);
    if (const TNoxEraInfoList *eras = Eras()) {
        // Walks the list backwards, so its last entry, which NewestEraIndex takes for the newest,
        // comes right after 西暦.
        for (auto era = eras->rbegin(); era != eras->rend(); ++era)
            m_gengouComboBox->addItem(era->Name, era->EraNo);
    }
    m_gengouComboBox->setCurrentIndex(0);
    m_updating = wasUpdating;
}

const TNoxEraInfoList *TNoxDateEditPickerForm::Eras() const
{
    return EraListOf(m_calendar);
}

const TNoxEraInfo *TNoxDateEditPickerForm::SelectedEra() const
{
    // An item without data converts to 0, which is read as 西暦.
    const int eraNo = m_gengouComboBox->currentData().toInt();
    if (const TNoxEraInfoList *eras = Eras(); eras && eraNo != 0) {
        for (const TNoxEraInfo &era : *eras) {
            if (era.EraNo == eraNo)
                return &era;
        }
    }
    return nullptr;
}

int TNoxDateEditPickerForm::IndexOfEra(const TNoxEraInfo *era) const
{
    if (!era)
        return 0;
    // findData gives -1 for an era not in the selector; the clamp turns that into 西暦.
    return std::max(0, m_gengouComboBox->findData(era->EraNo));
}

int TNoxDateEditPickerForm::NewestEraIndex() const
{
    const TNoxEraInfoList *eras = Eras();
    return eras && !eras->empty() ? IndexOfEra(&eras->back()) : 0;
}

void TNoxDateEditPickerForm::SetUseTimeline(bool useTimeline)
{
    m_useTimeline = useTimeline;
    m_timelineButton->setVisible(useTimeline);
}

// QRect's bottom and right are inclusive, hence the +1. Example: a field at (100,500) sized 200×24
// has bottom 523, so the picker starts at y 524. With a 300×250 picker on a 1920×700 desktop,
// 524+250=774 exceeds 700, so y becomes 500−250=250. x stays 100 because 400 ≤ 1920.
QPoint TNoxDateEditPickerForm::PlaceFor(const QRect &field, const QSize &size, const QRect &desktop)
{
    QPoint at(field.left(), field.bottom() + 1);
    if (at.y() + size.height() > desktop.bottom() + 1)
        at.setY(field.top() - size.height());
    if (at.x() + size.width() > desktop.right() + 1)
        at.setX(desktop.right() + 1 - size.width());
    return at;
}

std::optional<double> TNoxDateEditPickerForm::ReadFields() const
{
    const QString year = m_yearEdit->text().trimmed();
    const QString month = m_monthEdit->text().trimmed();
    const QString day = m_dayEdit->text().trimmed();
    // All three empty is a valid empty date. Any single empty field fails toInt below and reads as
    // no date.
    if (year.isEmpty() && month.isEmpty() && day.isEmpty())
        return 0.0;

    bool yearOk = false;
    bool monthOk = false;
    bool dayOk = false;
    const int y = year.toInt(&yearOk);
    const int m = month.toInt(&monthOk);
    const int d = day.toInt(&dayOk);
    if (!yearOk || !monthOk || !dayOk)
        return std::nullopt;
    const TNoxEraInfo *era = SelectedEra();
    // The era year plus the era's YearOffset gives the Western year; for example, an offset of
    // 1988 turns era year 3 into 1991. Out-of-range months or days make QDate invalid, and
    // inDateRange rejects that.
    const QDate date(y + (era ? era->YearOffset : 0), m, d);
    if (!inDateRange(date))
        return std::nullopt;
    return calendar::toDateValue(date);
}

void TNoxDateEditPickerForm::ShowFields()
{
    if (m_pickDate == 0) {
        m_yearEdit->setText(QString());
        m_monthEdit->setText(QString());
        m_dayEdit->setText(QString());
    } else {
        const QDate date = calendar::toQDate(m_pickDate);
        // In era mode the date's own era; before 明治 there is no era year to show, and the
        // Western year keeps the fields true.
        const TNoxEraInfo *era = WarekiMode() ? FindEraByDate(Eras(), m_pickDate) : nullptr;
        // SetGengouIndex keeps GengouChanged out. When no era holds the date, this puts the
        // selector on 西暦, so WarekiMode is false afterwards.
        SetGengouIndex(IndexOfEra(era));
        m_yearEdit->setText(QString::number(date.year() - (era ? era->YearOffset : 0)));
        m_monthEdit->setText(QString::number(date.month()));
        m_dayEdit->setText(QString::number(date.day()));
    }
    FollowCalendar();
}

void TNoxDateEditPickerForm::FollowCalendar()
{
    // An empty date shows today's month without selecting anything in the fields.
    const QDate date = m_pickDate != 0 ? calendar::toQDate(m_pickDate) : calendar::today();
    // Keeps CalendarClicked from treating the selectionChanged these calls raise as a click.
    m_updating = true;
    m_monthCalendar->setSelectedDate(date);
    m_monthCalendar->setCurrentPage(date.year(), date.month());
    m_updating = false;
}

void TNoxDateEditPickerForm::SetGengouIndex(int index)
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_gengouComboBox->setCurrentIndex(index);
    m_updating = wasUpdating;
}

// Rewrites the year field for a selector change made by the user, working from m_pickDate. 西暦 gets
// the Western year and the date's own era gets its era year. Any other era empties the year field,
// so ReadFields gives no date until a year is typed.
void TNoxDateEditPickerForm::GengouChanged()
{
    if (m_updating)
        return;
    // With fields that do not read there is no year to rewrite; the choice stands all the same.
    const std::optional<double> read = ReadFields();
    // An empty field set reads as 0.0 and passes the first test, so the empty pick date is checked
    // separately.
    if (!read || m_pickDate == 0)
        return;
    const QDate date = calendar::toQDate(m_pickDate);
    const TNoxEraInfo *chosen = SelectedEra();
    if (!chosen)
        m_yearEdit->setText(QString::number(date.year()));
    else if (FindEraByDate(Eras(), m_pickDate) == chosen)
        m_yearEdit->setText(QString::number(date.year() - chosen->YearOffset));
    else
        m_yearEdit->setText(QString());
}

// Runs when the year field loses focus. A typed year may switch the selector before the fields are
// read. For example, 5 typed in 西暦 mode becomes era year 5 of the newest era, and 2024 typed in
// era mode becomes a Western year. Years from 100 to 1899 in 西暦 mode and small years in era mode
// are left as they are.
void TNoxDateEditPickerForm::YearLeft()
{
    bool ok = false;
    const int year = m_yearEdit->text().trimmed().toInt(&ok);
    if (ok) {
        // A two-digit year is an era year (of the newest era unless one is chosen), a year
        // from 1900 on a Western one.
        if (!WarekiMode() && year >= 1 && year <= 99)
            SetGengouIndex(NewestEraIndex());
        else if (WarekiMode() && year >= 1900)
            SetGengouIndex(0);
    }
    // Fields that do not read leave m_pickDate and the calendar untouched; all-empty fields store
    // 0.
    if (const std::optional<double> read = ReadFields()) {
        m_pickDate = *read;
        FollowCalendar();
    }
}

void TNoxDateEditPickerForm::MonthOrDayLeft()
{
    if (const std::optional<double> read = ReadFields()) {
        m_pickDate = *read;
        FollowCalendar();
    }
}

// Takes the first era in list order whose Letter equals the upper-cased letter; other letters are
// ignored. Only the selector moves, and the year text is kept as typed.
void TNoxDateEditPickerForm::EraLetterTyped(QChar letter)
{
    const TNoxEraInfoList *eras = Eras();
    if (!eras)
        return;
    const QString typed(letter.toUpper());
    for (const TNoxEraInfo &era : *eras) {
        if (era.Letter == typed) {
            SetGengouIndex(IndexOfEra(&era));
            return;
        }
    }
}

// Steps from what the fields say now rather than from m_pickDate, so an edited field is stepped
// from its new value. QDate clamps the day, so 31 January plus one month gives the last day of
// February, and 29 February plus one year gives 28 February.
void TNoxDateEditPickerForm::Spin(int unit, int steps)
{
    const std::optional<double> read = ReadFields();
    // Steps only when both the fields and the stored date hold a date.
    if (!read || *read == 0 || m_pickDate == 0)
        return;
    const QDate from = calendar::toQDate(*read);
    QDate to;
    switch (unit) {
    case SpinYear: to = from.addYears(steps); break;
    case SpinMonth: to = from.addMonths(steps); break;
    default: to = from.addDays(steps); break;
    }
    // A step past year 1 or 9999 is dropped and the date stays as it was.
    if (!inDateRange(to))
        return;
    m_pickDate = calendar::toDateValue(to);
    // ShowFields picks the new date's era in era mode, so stepping across an era boundary changes
    // the selector.
    ShowFields();
}

void TNoxDateEditPickerForm::CalendarClicked(QDate date)
{
    if (m_updating || !inDateRange(date))
        return;
    SetPickDate(calendar::toDateValue(date));
}

// A date outside the range is ignored. Otherwise the date is stored and confirmed, with the
// calendar as the sender.
void TNoxDateEditPickerForm::CalendarActivated(QDate date)
{
    if (!inDateRange(date))
        return;
    SetPickDate(calendar::toDateValue(date));
    Confirm(m_monthCalendar);
}

void TNoxDateEditPickerForm::ClearClicked()
{
    // Only the value and the fields are emptied; the calendar keeps its selection.
    m_pickDate = 0;
    m_yearEdit->setText(QString());
    m_monthEdit->setText(QString());
    m_dayEdit->setText(QString());
}

void TNoxDateEditPickerForm::TodayClicked()
{
    SetPickDate(calendar::toDateValue(calendar::today()));
}

void TNoxDateEditPickerForm::TimelineClicked()
{
    // exec runs a nested event loop, during which whoever receives OnOk or OnCancel may delete the
    // picker; the guard detects that afterwards.
    QPointer<TNoxDateEditPickerForm> self(this);
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Set before hide so that closeEvent does not take the hiding for a dismissal.
    m_inTimeline = true;
    hide();
    {
        // The dialog lives in its own scope, so it is gone before the picker is shown again. A
        // zero pick date gives an empty timeline.
        TNoxDateEditTimeLineForm timeline(owner);
        timeline.SetBirthDate(m_pickDate);
        timeline.exec();
    }
    if (!self)
        return;
    m_inTimeline = false;
    // If the outcome went out while the timeline was open, the picker stays hidden.
    if (!m_finished) {
        show();
        m_yearEdit->setFocus(Qt::PopupFocusReason);
    }
}

// Sends m_pickDate as last stored, 0 after Clear. A second call sends nothing, so OK followed by a
// close gives one signal.
void TNoxDateEditPickerForm::Confirm(QObject *sender)
{
    if (m_finished)
        return;
    m_finished = true;
    emit OnOk(sender, m_pickDate);
}

void TNoxDateEditPickerForm::Dismiss()
{
    if (m_finished)
        return;
    m_finished = true;
    emit OnCancel(this);
}

void TNoxDateEditPickerForm::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_inTimeline)
        return;
    // Each opening refills the fields from PickDate and selects the year text, so typing replaces
    // it.
    ShowFields();
    m_yearEdit->setFocus(Qt::PopupFocusReason);
    m_yearEdit->selectAll();
}

void TNoxDateEditPickerForm::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    // A popup closes by itself on a click outside it or when the program loses the screen.
    if (!m_inTimeline)
        Dismiss();
}

void TNoxDateEditPickerForm::keyPressEvent(QKeyEvent *event)
{
    // QKeySequence::Cancel is Escape; accepting it keeps the key from going further.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        Dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TNoxDateEditPickerForm::mousePressEvent(QMouseEvent *event)
{
    // A click on the field (or its drop-down button) while open only closes the picker; it
    // must not reach the button again and reopen it.
    if (!rect().contains(event->position().toPoint())) {
        // The owner's own rect is tested in its coordinates, mapped from the click's global
        // position. WA_NoMouseReplay stops Qt from passing the closing click on to the widget
        // under it.
        if (QWidget *owner = parentWidget();
            owner && owner->rect().contains(owner->mapFromGlobal(event->globalPosition().toPoint())))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}
