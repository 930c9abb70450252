/*
 * Moves a window so that its frame is centred on its screen's available area, or on the primary
 * screen; does nothing when there is no screen.
 */
#include "app/dialogutil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {

void centerOnScreen(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace app
