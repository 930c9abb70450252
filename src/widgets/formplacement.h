#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;

// Keeps a form's screen position (and, for resizable forms, its size) between runs in
// "FORM.INI" in the current folder, in a section named after the form. The position is put
// back when the form is first shown and written whenever it is hidden. Left and Top are those of
// the window manager's frame, written and put back alike.
class FormPlacement : public QObject
{
public:
    enum class Keep { Position, PositionAndSize };

    FormPlacement(QWidget *form, const QString &section, Keep keep = Keep::Position);

    static QString IniPath();
    void Restore();
    void Save() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_form;
    QString m_section;
    Keep m_keep;
    // Puts the frame where it was saved once the window manager has framed the window, looked
    // at every CheckMs for at most MaxChecks times.
    void correctOnceFramed();
    static constexpr int CheckMs = 50;
    static constexpr int MaxChecks = 40;

    bool m_restored = false;
    QPoint m_wanted;
    bool m_correcting = false;
    int m_checks = 0;
};
