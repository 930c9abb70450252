#pragma once

#include "calendar/noxdateutils.h"

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include <optional>

class QAction;
class TNoxDateEditPickerForm;

// The single-line date field: takes a date typed in either calendar or picked from its
// drop-down, keeps it as a date value (0 = empty) and shows it in the Western form
// (2018/04/01) or the short era form (H30/04/01). The text is checked when the focus leaves
// the field; a text that is not a date keeps the focus there and `exited()` is not emitted.
class TNoxDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool DateIsNull READ DateIsNull WRITE SetDateIsNull)
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString SeirekiText READ SeirekiText WRITE SetSeirekiText)
    Q_PROPERTY(QString WarekiText READ WarekiText WRITE SetWarekiText)
    Q_PROPERTY(bool ShowInvalidDlg READ ShowInvalidDlg WRITE SetShowInvalidDlg)
    Q_PROPERTY(QStringList GengouValues READ GengouValues WRITE SetGengouValues)
    Q_PROPERTY(TNoxDispDateStyle DispDateStyle READ DispDateStyle WRITE SetDispDateStyle)
    Q_PROPERTY(bool AcceptInvalidDate READ AcceptInvalidDate WRITE SetAcceptInvalidDate)
    Q_PROPERTY(bool IsDropDowned READ IsDropDowned)
    Q_PROPERTY(int WarekiCalendar READ WarekiCalendarValue WRITE SetWarekiCalendarValue)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool UseTimeline READ UseTimeline WRITE SetUseTimeline)

public:
    enum TNoxDispDateStyle { ddsDefaultStyle, ddsSeirekiShort, ddsWarekiShort };
    Q_ENUM(TNoxDispDateStyle)

    // The style ddsDefaultStyle stands for.
    static constexpr TNoxDispDateStyle DefaultDispDateStyle = ddsSeirekiShort;

    explicit TNoxDateEdit(QWidget *parent = nullptr);
    ~TNoxDateEdit() override;

    // True while the text is empty (blanks count as empty). Setting true empties the field;
    // setting false puts today into an empty field and leaves a date alone.
    bool DateIsNull() const;
    void SetDateIsNull(bool isNull);

    // The date (0 = empty). Setting it shows it in the field's style.
    double Date() const { return m_date; }
    void SetDate(double date);

    // With AcceptInvalidDate the raw text; otherwise the shown form of Date when the text reads
    // as a date, else empty. Setting a text that reads sets Date; one that does not empties
    // the field, or with AcceptInvalidDate keeps the text and sets Date to 0.
    QString Text() const;
    void SetText(const QString &text);

    // The text read as a date, stored as Date and given as "yyyy/mm/dd" (as era letter plus
    // "ee/mm/dd"); empty when the field is. Throw NoxDateEditError ("不正な日付文字列: " and the
    // text) when the text is not a date. Setting either sets Text.
    QString SeirekiText();
    void SetSeirekiText(const QString &text) { SetText(text); }
    QString WarekiText();
    void SetWarekiText(const QString &text) { SetText(text); }

    bool ShowInvalidDlg() const { return m_showInvalidDlg; }
    void SetShowInvalidDlg(bool show) { m_showInvalidDlg = show; }

    // One text per era of the newest list, oldest first. Nothing in the program reads it.
    const QStringList &GengouValues() const { return m_gengouValues; }
    void SetGengouValues(const QStringList &values) { m_gengouValues = values; }
    // A four-era list extended by 令和 ("M,T,S,H" gives "M,T,S,H,R"); other lists unchanged.
    static QStringList ExtendGengouValues(const QStringList &values);
    // Finishes setting up a field whose properties came from a stored form: extends a
    // four-era GengouValues.
    void Loaded();

    TNoxDispDateStyle DispDateStyle() const { return m_dispDateStyle; }
    void SetDispDateStyle(TNoxDispDateStyle style);

    bool AcceptInvalidDate() const { return m_acceptInvalidDate; }
    void SetAcceptInvalidDate(bool accept) { m_acceptInvalidDate = accept; }

    bool IsDropDowned() const { return !m_picker.isNull(); }
    TNoxDateEditPickerForm *Picker() const;

    NoxDateUtils::TNoxCalendarType WarekiCalendar() const { return m_warekiCalendar; }
    void SetWarekiCalendar(NoxDateUtils::TNoxCalendarType calendarType);

    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show) { m_showHint = show; }

    bool UseTimeline() const { return m_useTimeline; }
    void SetUseTimeline(bool use) { m_useTimeline = use; }

    // Sets Date to 0.
    void Clear();

    // The shown form of a date in this field's style; empty for 0.
    QString DisplayText(double date) const;
    // Reads a typed text: blanks around it are dropped, empty gives 0, anything else is read
    // on the newest era list whatever WarekiCalendar says. Nothing for a text that is no date.
    static std::optional<double> ReadDate(const QString &text);

    // Checks the text as the field does when the focus leaves it: a date is taken as Date and
    // shown in the field's style; returns false when the text is refused.
    bool ValidateEdit();

    // Opens the picker, or closes it when it is open.
    void DropDown();
    void CloseUp();

signals:
    // A date was taken from the picker and the picker is closed; sender is the picker's
    // control that confirmed it (the OK button or the calendar).
    void OnDateSelect(QObject *sender);
    // The focus left the field and its text was accepted.
    void exited();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The date the box shows, now also the stored one; nullopt when empty. Throws
    // NoxDateEditError when the text is not a date.
    std::optional<double> readShownDate();

    int WarekiCalendarValue() const { return m_warekiCalendar; }
    void SetWarekiCalendarValue(int value) { SetWarekiCalendar(NoxDateUtils::TNoxCalendarType(value)); }
    void ButtonClicked();
    void PickerOk(QObject *sender, double date);
    void ReportInvalid(const QString &message);
    void UpdateButtonIcon();

    QAction *m_dropDownAction;
    QPointer<TNoxDateEditPickerForm> m_picker;
    double m_date = 0;
    bool m_showInvalidDlg = true;
    QStringList m_gengouValues;
    TNoxDispDateStyle m_dispDateStyle = ddsDefaultStyle;
    bool m_acceptInvalidDate = false;
    NoxDateUtils::TNoxCalendarType m_warekiCalendar = NoxDateUtils::cdcDefault;
    bool m_showHint = true;
    bool m_useTimeline = true;
    // The last check of the text refused it; the message that says so.
    bool m_invalid = false;
    QString m_invalidMessage;
};
