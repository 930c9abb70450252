#pragma once

#include <QObject>

class QWidget;

// Enter in an input box of the form moves the focus on, as Tab does; so does Enter on a check
// box or radio button. Enter on a push button presses it, as Space does, whether or not the
// button is the dialog's default. Multi-line boxes keep Enter for new lines. Install after the
// form's boxes and buttons exist; a form whose part handles Enter itself installs it on its
// other parts only.
class EnterTab : public QObject
{
public:
    static void Install(QWidget *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterTab(QObject *parent) : QObject(parent) {}
};
