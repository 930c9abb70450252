#pragma once

class QWidget;

// The input method a box wants: Japanese entry (names, addresses) or none (codes, numbers,
// postal codes, telephone numbers). Kept on the widget so that it can be applied again after
// a change of read-only state, which resets the input method of a line edit.
namespace InputMode {

enum Mode { Japanese, Off };

void set(QWidget *widget, Mode mode);
// Applies the mode stored on the widget again; does nothing for a widget without one.
void reapply(QWidget *widget);
// The stored mode; Japanese when none was set.
Mode of(const QWidget *widget);

} // namespace InputMode
