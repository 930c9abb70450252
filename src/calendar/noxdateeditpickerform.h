#pragma once

#include "calendar/noxdateutils.h"

#include <QDate>
#include <QFrame>

#include <optional>

class QCalendarWidget;
class QComboBox;
class QPushButton;
class TNoxSpinField;

// The drop-down of a date field: an era selector, year, month and day fields with spin
// buttons, a month calendar and the way to the birth-date timeline. It is a popup: a click
// outside it or Escape dismisses it (OnCancel), OK or a double click in the calendar confirms
// (OnOk). Whoever receives those closes it.
class TNoxDateEditPickerForm : public QFrame
{
    Q_OBJECT

public:
    explicit TNoxDateEditPickerForm(QWidget *owner);

    double PickDate() const { return m_pickDate; }
    // Sets the picked date (0 = empty) and shows it in the fields and the calendar.
    void SetPickDate(double date);
    // Whether the era selector stands on an era rather than on 西暦: the year field then holds
    // an era year. The selector is the only record of it.
    bool WarekiMode() const;
    // Puts the selector on 西暦, or on an era (the one of the date once a date is shown).
    void SetWarekiMode(bool warekiMode);
    NoxDateUtils::TNoxCalendarType Calendar() const { return m_calendar; }
    // The selector offers 西暦 and the eras of this calendar, newest first.
    void SetCalendar(NoxDateUtils::TNoxCalendarType calendarType);
    bool UseTimeline() const { return m_useTimeline; }
    void SetUseTimeline(bool useTimeline);

    // Where a picker of size `size` opens for a field at `field` (global coordinates) on a
    // desktop `desktop`: under the field, above it when it would pass the bottom, moved left
    // when it would pass the right edge.
    static QPoint PlaceFor(const QRect &field, const QSize &size, const QRect &desktop);

    // The date the three fields stand for: 0 when all are empty, nothing when they are not a date.
    std::optional<double> ReadFields() const;

signals:
    void OnOk(QObject *sender, double date);
    void OnCancel(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The steps of building the form.
    void SetUpControls();
    void SetUpCalendar();
    void LayOut();
    void ConnectControls();

    void ShowFields();
    void FollowCalendar();
    void FillEras();
    const NoxDateUtils::TNoxEraInfoList *Eras() const;
    // The era the selector stands on; nullptr for 西暦.
    const NoxDateUtils::TNoxEraInfo *SelectedEra() const;
    // The selector's index of an era of the list; 0 (西暦) for nullptr.
    int IndexOfEra(const NoxDateUtils::TNoxEraInfo *era) const;
    int NewestEraIndex() const;
    void SetGengouIndex(int index);
    void GengouChanged();
    void YearLeft();
    void MonthOrDayLeft();
    void EraLetterTyped(QChar letter);
    void Spin(int unit, int steps);
    void CalendarClicked(QDate date);
    void CalendarActivated(QDate date);
    void ClearClicked();
    void TodayClicked();
    void TimelineClicked();
    void Confirm(QObject *sender);
    void Dismiss();

    QComboBox *m_gengouComboBox;
    TNoxSpinField *m_yearEdit;
    TNoxSpinField *m_monthEdit;
    TNoxSpinField *m_dayEdit;
    QPushButton *m_clearButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QCalendarWidget *m_monthCalendar;
    QPushButton *m_todayButton;
    QPushButton *m_timelineButton;

    double m_pickDate = 0;
    NoxDateUtils::TNoxCalendarType m_calendar = NoxDateUtils::cdcDefault;
    bool m_useTimeline = true;
    // Set while the fields are filled from PickDate, so that the selector's change is not taken
    // for the user's.
    bool m_updating = false;
    // Set while the timeline is open: hiding the picker for it is not a dismissal.
    bool m_inTimeline = false;
    // Set once OnOk or OnCancel has gone out, so that closing afterwards reports nothing more.
    bool m_finished = false;
};
