#pragma once

#include <QObject>

class QWidget;

// Makes Enter in an input box move the focus to the next box, as Tab does. Buttons keep
// Enter for themselves.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    explicit EnterMovesFocus(QObject *parent = nullptr);

    // Watches every line edit, combo box, check box and spin box under `root`.
    void watchChildren(QWidget *root);
    void watch(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
