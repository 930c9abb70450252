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
    // Offsets from era year to Western year, by index of the era selector.
    static constexpr int GengouYearOffset[] = {0, 2018, 1988, 1925, 1911, 1867};
    enum GengouIndex { gi_Seireki, gi_Reiwa, gi_Heisei, gi_Showa, gi_Taisho, gi_Meiji };

    explicit TNoxDateEditPickerForm(QWidget *owner);

    double PickDate() const { return m_pickDate; }
    // Sets the picked date (0 = empty) and shows it in the fields and the calendar.
    void SetPickDate(double date);
    bool WarekiMode() const { return m_warekiMode; }
    void SetWarekiMode(bool warekiMode) { m_warekiMode = warekiMode; }
    NoxDateUtils::TNoxCalendarType Calendar() const { return m_calendar; }
    void SetCalendar(NoxDateUtils::TNoxCalendarType calendarType) { m_calendar = calendarType; }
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
    void ShowFields();
    void FollowCalendar();
    void SetGengouIndex(int index);
    void GengouChanged(int index);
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
    bool m_warekiMode = false;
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
