/*
 * EnterTab::Install creates one filter owned by the form and installs it on the line edits, spin
 * boxes, combo boxes and buttons that exist at that moment. The filter turns a plain Return or
 * Enter into a click on push and tool buttons and into a Tab key press on every other watched
 * widget.
 */
#include "widgets/entertab.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

bool isPressedByEnter(const QObject *widget)
{
    return qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget);
}

} // namespace

void EnterTab::Install(QWidget *form)
{
    auto *filter = new EnterTab(form);
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractButton *>(w))
            w->installEventFilter(filter);
    }
}

bool EnterTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad flag is dropped so keypad Enter counts as unmodified; Enter with Shift or
        // Ctrl passes through untouched.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && mods == Qt::NoModifier) {
            if (isPressedByEnter(watched)) {
                // A button that is not the default would otherwise ignore Enter.
                auto *button = static_cast<QAbstractButton *>(watched);
                if (button->isEnabled())
                    button->click();
                // Consumed even on a disabled button, so Enter there does nothing rather than
                // moving the focus.
                return true;
            }
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // A synthetic Tab sent to the widget lets Qt's normal focus chain pick the next
            // widget.
            QCoreApplication::sendEvent(watched, &tab);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
