/*
 * Passes every event on to QApplication::notify; when a handler throws, it shows the current
 * exception and reports the event as unhandled.
 */
#include "app/tesorinapplication.h"

#include "widgets/errordisplay.h"

TesorinApplication::TesorinApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TesorinApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        widgets::showCurrentException();
    }
    return false;
}
