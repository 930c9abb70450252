#pragma once

#include "fb/callobserver.h"

// The wait cursor from the moment the program calls the database until the call is over, so
// that a slow or silent server never looks like a program that ignores the user. Calls made
// off the GUI thread are left alone.
class WaitCursor : public fb::CallObserver
{
public:
    // Registers itself as the database layer's observer; the destructor takes it back.
    WaitCursor();
    ~WaitCursor() override;
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    void callStarted() override;
    void callEnded() override;

private:
    bool m_shown = false;
};
