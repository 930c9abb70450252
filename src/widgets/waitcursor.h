#pragma once

#include "fb/callobserver.h"

#include <QPointer>

class QLabel;
namespace fb {
class Session;
}

// The wait cursor from the moment the program calls the database until the call is over, so
// that a slow or silent server never looks like a program that ignores the user; and, once a
// call has taken a second, a line at the foot of the window in use that says what the program
// waits for and counts the seconds. For that the call runs on the database layer's thread while
// the GUI thread waits and paints the line; no event is handled meanwhile, so no click or
// timer can start anything in the middle of a call. Calls made off the GUI thread are left
// alone.
class WaitCursor : public fb::CallObserver
{
public:
    // Registers itself as the observer of the calls made within `session`, which outlives it;
    // the destructor takes it back.
    explicit WaitCursor(fb::Session &session);
    ~WaitCursor() override;
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void callStarted() override;
    void callEnded() override;
    bool waitsAside() override;
    void stillWaiting(int seconds, const QString &server) override;

    // What the line says after `seconds` of waiting for `server` (empty: this PC's database).
    static QString waitingText(int seconds, const QString &server);

private:
    fb::Session &m_session;
    bool m_shown = false;
    QPointer<QLabel> m_line;
};
