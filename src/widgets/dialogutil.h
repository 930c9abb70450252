#pragma once

class QWidget;

namespace widgets {

// Puts a window in the middle of the screen it is on (the primary screen before it is shown).
void centerOnScreen(QWidget *window);

} // namespace widgets
