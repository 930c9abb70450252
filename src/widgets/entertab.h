#pragma once

#include <QObject>

class QWidget;

// Enter in an input box of the form moves the focus on, as Tab does. Buttons keep Enter (it
// presses them) and multi-line boxes keep it for new lines. Install after the form's boxes
// exist; a form whose part handles Enter itself installs it on its other parts only.
class EnterTab : public QObject
{
public:
    static void Install(QWidget *form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EnterTab(QObject *parent) : QObject(parent) {}
};
