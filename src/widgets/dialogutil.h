#pragma once

#include <functional>

class QWidget;

namespace widgets {

// Puts a window in the middle of the screen it is on (the primary screen before it is shown).
void centerOnScreen(QWidget *window);

// Runs work once the window being shown is on the screen (exposed), outside the showing; not
// at all when the window is hidden before that. Call it while the window is shown.
void whenOnScreen(QWidget *window, std::function<void()> work);

} // namespace widgets
