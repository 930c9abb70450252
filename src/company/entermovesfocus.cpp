/*
 * An event filter that turns Return or Enter in a watched widget into a Tab key press sent to that
 * widget and then swallows the original key. watchChildren only picks up the input widgets that
 * exist when it is called, so widgets created later must be passed to watch one by one.
 */
#include "company/entermovesfocus.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

EnterMovesFocus::EnterMovesFocus(QObject *parent)
    : QObject(parent)
{
}

void EnterMovesFocus::watchChildren(QWidget *root)
{
    // findChildren searches recursively, taking all descendants that exist at this moment.
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w))
            watch(w);
    }
}

void EnterMovesFocus::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, which is masked out so it counts as Enter; Shift, Ctrl
    // or Alt with Enter are left to the widget.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // A line edit inside a combo box belongs to the combo box.
    if (auto *combo = qobject_cast<QComboBox *>(widget->parentWidget()); combo && combo->lineEdit() == widget)
        widget = combo;
    // Handing the widget a Tab keeps the window's own tab order and focus rules.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &tab);
    // Returning true consumes the Enter, so the widget itself never receives it.
    return true;
}
