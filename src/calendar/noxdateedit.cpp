/*
 * The date line edit: a trailing action opens a picker popup, typed text is read through
 * NoxDateUtils on the newest era list, and the stored day value m_date is shown through
 * DisplayText. SetDate is the one path that writes both m_date and the shown text; SetText,
 * ValidateEdit, the picker's OK and the style setters all go through it. When the focus leaves,
 * ValidateEdit runs and then either exited is emitted or the focus is pulled back and a warning is
 * queued. The open picker is tracked by a QPointer and freed later on close.
 */
#include "calendar/noxdateedit.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateediterror.h"
#include "calendar/noxdateeditpickerform.h"
#include "widgets/messages.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

using namespace NoxDateUtils;

namespace {

const QString kInvalidCaption = QStringLiteral("日付チェック");
const QString kInvalidPrefix = QStringLiteral("入力が日付として不正です: ");
const QString kBadDatePrefix = QStringLiteral("不正な日付文字列: ");

} // namespace

// The list starts with five entries, so Loaded leaves it alone unless a stored form replaced it
// with four.
TNoxDateEdit::TNoxDateEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_dropDownAction(new QAction(this))
    , m_gengouValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                      QStringLiteral("5")})
{
    m_dropDownAction->setObjectName(QStringLiteral("DropDownButton"));
    m_dropDownAction->setToolTip(QStringLiteral("カレンダー (Alt+↓)"));
    addAction(m_dropDownAction, QLineEdit::TrailingPosition);
    // ButtonClicked takes the focus first and then toggles the picker.
    connect(m_dropDownAction, &QAction::triggered, this, &TNoxDateEdit::ButtonClicked);
    UpdateButtonIcon();
    // Room for "?1800/01/01" and "2018/04/01" with the button beside them.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("?0000/00/00")) + 40);
}

TNoxDateEdit::~TNoxDateEdit() = default;

bool TNoxDateEdit::DateIsNull() const
{
    // Reads the text, not m_date, so a field the user has just erased counts as null before the
    // focus leaves it.
    return text().trimmed().isEmpty();
}

void TNoxDateEdit::SetDateIsNull(bool isNull)
{
    if (isNull)
        SetDate(0);
    else if (m_date == 0)
        SetDate(calendar::toDateValue(calendar::today()));
}

void TNoxDateEdit::SetDate(double date)
{
    m_date = date;
    // Sets the QLineEdit text directly, bypassing SetText's reading; a date of 0 shows as empty.
    QLineEdit::setText(DisplayText(date));
}

QString TNoxDateEdit::Text() const
{
    if (m_acceptInvalidDate)
        return text();
    // The reading only chooses between the shown form of m_date and empty text.
    return ReadDate(text()) ? DisplayText(m_date) : QString();
}

void TNoxDateEdit::SetText(const QString &text)
{
    // Blank text reads as 0, so it empties the field through this first branch.
    if (const std::optional<double> read = ReadDate(text)) {
        SetDate(*read);
    } else if (!m_acceptInvalidDate) {
        SetDate(0);
    } else {
        m_date = 0;
        // Bypasses SetDate so the unreadable text stays as typed.
        QLineEdit::setText(text);
    }
}

std::optional<double> TNoxDateEdit::readShownDate()
{
    if (DateIsNull())
        return std::nullopt;
    const std::optional<double> read = ReadDate(text());
    if (!read)
        throw NoxDateEditError(kBadDatePrefix + text());
    // Stores the value and rewrites the text in the field's style, so SeirekiText and WarekiText
    // change the field.
    SetDate(*read);
    return read;
}

QString TNoxDateEdit::SeirekiText()
{
    const std::optional<double> date = readShownDate();
    return date ? FormatWareki(QStringLiteral("yyyy/mm/dd"), cdcDefault, *date) : QString();
}

QString TNoxDateEdit::WarekiText()
{
    const std::optional<double> date = readShownDate();
    return date ? EraLetterOf(m_warekiCalendar, *date) + FormatWareki(QStringLiteral("ee/mm/dd"), m_warekiCalendar, *date)
                : QString();
}

QStringList TNoxDateEdit::ExtendGengouValues(const QStringList &values)
{
    // The lists stored before 令和 came, each with its fifth entry.
    static const struct
    {
        QString four;
        QString fifth;
    } known[] = {
        {QStringLiteral("1,2,3,4"), QStringLiteral("5")},
        {QStringLiteral("1,3,5,7"), QStringLiteral("9")},
        {QStringLiteral("M,T,S,H"), QStringLiteral("R")},
        {QStringLiteral("明治,大正,昭和,平成"), QStringLiteral("令和")},
        {QStringLiteral("明,大,昭,平"), QStringLiteral("令")},
    };
    // Only a four-entry list can be a stored pre-令和 list: {"1","3","5","7"} joins to "1,3,5,7" and
    // gains "9"; a five-entry result comes back unchanged, so a second call adds nothing.
    if (values.size() != 4)
        return values;
    const QString joined = values.join(QLatin1Char(','));
    for (const auto &entry : known) {
        if (joined == entry.four)
            return values + QStringList{entry.fifth};
    }
    return values;
}

void TNoxDateEdit::Loaded()
{
    m_gengouValues = ExtendGengouValues(m_gengouValues);
}

void TNoxDateEdit::SetDispDateStyle(TNoxDispDateStyle style)
{
    m_dispDateStyle = style;
    // Re-shows a held date in the new style; an empty field stays empty.
    if (m_date != 0)
        SetDate(m_date);
}

void TNoxDateEdit::SetWarekiCalendar(TNoxCalendarType calendarType)
{
    m_warekiCalendar = calendarType;
    // The same re-display for the era calendar, which decides the era letter and year of the short
    // era form.
    if (m_date != 0)
        SetDate(m_date);
}

void TNoxDateEdit::Clear()
{
    SetDate(0);
}

QString TNoxDateEdit::DisplayText(double date) const
{
    if (date == 0)
        return QString();
    // ddsDefaultStyle resolves to ddsSeirekiShort; every style but the short era form gives
    // yyyy/mm/dd.
    const TNoxDispDateStyle style = m_dispDateStyle == ddsDefaultStyle ? DefaultDispDateStyle : m_dispDateStyle;
    if (style == ddsWarekiShort)
        return EraLetterOf(m_warekiCalendar, date) + FormatWareki(QStringLiteral("ee/mm/dd"), m_warekiCalendar, date);
    return FormatWareki(QStringLiteral("yyyy/mm/dd"), cdcDefault, date);
}

std::optional<double> TNoxDateEdit::ReadDate(const QString &text)
{
    const QString bare = text.trimmed();
    // Zero, not nullopt: an empty field is a valid absence of a date.
    if (bare.isEmpty())
        return 0.0;
    return TryParseWareki(bare, cdcAppNewest);
}

TNoxDateEditPickerForm *TNoxDateEdit::Picker() const
{
    return m_picker;
}

bool TNoxDateEdit::ValidateEdit()
{
    const QString typed = text();
    if (const std::optional<double> read = ReadDate(typed)) {
        // The message is set on success too, because the acceptable-input check below can still
        // refuse the text.
        m_invalidMessage = kInvalidPrefix + typed;
        SetDate(*read);
        // Checked after SetDate, so against the reformatted text.
        m_invalid = !hasAcceptableInput();
    } else if (m_acceptInvalidDate) {
        // With AcceptInvalidDate unreadable text is accepted, but SetDate(0) empties the field.
        SetDate(0);
        m_invalid = false;
    } else {
        m_invalidMessage = kInvalidPrefix + typed;
        // Refused: both the text and m_date stay as they were.
        m_invalid = true;
    }
    return !m_invalid;
}

void TNoxDateEdit::DropDown()
{
    // A call while the picker is open closes it, so the button toggles the picker.
    if (m_picker) {
        CloseUp();
        return;
    }
    // A picked date would change a box the user may only read.
    if (isReadOnly())
        return;

    // A new picker for each opening, given the field's calendar, display mode and timeline
    // setting.
    auto *picker = new TNoxDateEditPickerForm(this);
    picker->SetCalendar(m_warekiCalendar);
    picker->SetWarekiMode(m_dispDateStyle == ddsWarekiShort
                          || (m_dispDateStyle == ddsDefaultStyle && DefaultDispDateStyle == ddsWarekiShort));
    picker->SetUseTimeline(m_useTimeline);
    connect(picker, &TNoxDateEditPickerForm::OnOk, this, &TNoxDateEdit::PickerOk);
    connect(picker, &TNoxDateEditPickerForm::OnCancel, this, &TNoxDateEdit::CloseUp);

    // What the field shows, even when it was typed and not yet checked.
    const std::optional<double> read = ReadDate(text());
    // Starts on the typed date when it reads as a non-zero date; an empty field or unreadable text
    // opens on today.
    picker->SetPickDate(!DateIsNull() && read && *read != 0 ? *read : calendar::toDateValue(calendar::today()));

    picker->adjustSize();
    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    // Without a screen, the picker's own size at the origin serves as the area to place it in.
    const QRect desktop = screen() ? screen()->availableVirtualGeometry() : QRect(QPoint(0, 0), picker->size());
    picker->move(TNoxDateEditPickerForm::PlaceFor(field, picker->size(), desktop));
    // The open state that DropDown, CloseUp, ButtonClicked, keyPressEvent and focusOutEvent test.
    m_picker = picker;
    picker->show();
}

void TNoxDateEdit::CloseUp()
{
    TNoxDateEditPickerForm *picker = m_picker;
    // Cleared before closing, so a nested call finds nothing to close and returns.
    m_picker = nullptr;
    if (!picker)
        return;
    // Disconnected first, so no signal the picker emits while closing reaches this field.
    picker->disconnect(this);
    picker->close();
    // The picker may be inside one of its own handlers right now.
    picker->deleteLater();
}

void TNoxDateEdit::ButtonClicked()
{
    // Moving the focus here makes the previously focused field check its text; a date field
    // holding bad text pulls the focus back, and then no picker opens.
    if (!m_picker && focusPolicy() != Qt::NoFocus && isEnabled() && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        // Another field refused to let the focus go.
        if (!hasFocus())
            return;
    }
    DropDown();
}

void TNoxDateEdit::PickerOk(QObject *sender, double date)
{
    // The date is taken while the picker still exists; the signal follows once IsDropDowned is
    // false.
    SetDate(date);
    CloseUp();
    emit OnDateSelect(sender);
}

void TNoxDateEdit::ReportInvalid(const QString &message)
{
    // Reached through the queued call in focusOutEvent, after the focus change is over.
    messages::show(this, {messages::Kind::Warning, kInvalidCaption, message});
}

void TNoxDateEdit::UpdateButtonIcon()
{
    // The combo box's own arrow, so the field looks like the other drop-downs.
    const qreal ratio = devicePixelRatio();
    const int side = 16;
    // Sized in device pixels and tagged with the ratio, so the 16-pixel arrow stays sharp on
    // scaled screens.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(this);
    // The arrow sits 2 pixels in from each side and 4 from the top and bottom of the square.
    option.rect = QRect(2, 4, side - 4, side - 8);
    // Always drawn enabled; QIcon derives the greyed look when the action is disabled.
    option.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, this);
    painter.end();
    m_dropDownAction->setIcon(QIcon(pixmap));
}

bool TNoxDateEdit::event(QEvent *event)
{
    // Returning true swallows the tooltip event, so no tip shows while ShowHint is off.
    if (event->type() == QEvent::ToolTip && !m_showHint)
        return true;
    if (event->type() == QEvent::ReadOnlyChange)
        m_dropDownAction->setEnabled(!isReadOnly());
    return QLineEdit::event(event);
}

void TNoxDateEdit::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down only opens; while the picker is open the key is still consumed.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        if (!m_picker)
            DropDown();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TNoxDateEdit::focusInEvent(QFocusEvent *event)
{
    // The refused state is cleared on entry; the next focus-out checks again.
    m_invalid = false;
    QLineEdit::focusInEvent(event);
}

void TNoxDateEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class runs first, so QLineEdit's own focus-out handling comes before the check.
    QLineEdit::focusOutEvent(event);
    // Leaving for the picker, a popup menu or another program is not leaving the field.
    const Qt::FocusReason reason = event->reason();
    // A hidden field is not checked either, so hiding it never pulls the focus back.
    if (m_picker || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !isVisible())
        return;

    if (ValidateEdit()) {
        emit exited();
        return;
    }
    // Copied because the queued lambda runs later, when m_invalidMessage may have changed.
    const QString message = m_invalidMessage;
    // Back into the field at once, so a click elsewhere (say another field's drop-down button)
    // finds the focus still here; the box follows once this focus change is over.
    setFocus(Qt::OtherFocusReason);
    if (m_showInvalidDlg) {
        // Queued so the box opens after this focus event returns instead of moving the focus in
        // the middle of it.
        QMetaObject::invokeMethod(
            this, [this, message] { ReportInvalid(message); }, Qt::QueuedConnection);
    }
}

void TNoxDateEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // The arrow comes from the style and palette, so it is redrawn when either changes.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        UpdateButtonIcon();
}
