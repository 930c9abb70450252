/*
 * Keeps each widget's mode as an int in a dynamic property: set stores it and applies it at once,
 * reapply reads it back, and of falls back to Japanese when none is stored.
 */
#include "widgets/inputmode.h"

#include <QVariant>
#include <QWidget>

namespace InputMode {

namespace {
const char *const kProperty = "tesorinInputMode";
}

void set(QWidget *widget, Mode mode)
{
    widget->setProperty(kProperty, int(mode));
    reapply(widget);
}

void reapply(QWidget *widget)
{
    const QVariant stored = widget->property(kProperty);
    if (!stored.isValid())
        return;
    // Off turns the input method off and asks for plain Latin digits; any other stored value is
    // applied as Japanese.
    if (Mode(stored.toInt()) == Off) {
        widget->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText
                                    | Qt::ImhNoAutoUppercase);
        widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    } else {
        widget->setInputMethodHints(Qt::ImhNone);
        widget->setAttribute(Qt::WA_InputMethodEnabled, true);
    }
}

Mode of(const QWidget *widget)
{
    const QVariant stored = widget->property(kProperty);
    return stored.isValid() ? Mode(stored.toInt()) : Japanese;
}

} // namespace InputMode
