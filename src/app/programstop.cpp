#include "app/programstop.h"

#include "data/maindm.h"
#include "fb/database.h"
#include "fb/session.h"
#include "platform/stopsignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

namespace {

// The bound of the way out, in milliseconds: the rollback and detach on a server that stopped
// answering may not hold the program longer.
constexpr int kLeaveDeadlineMs = 3000;

// The stop of the program while it exists: the unplanned exit reaches the data module
// through it. Set and cleared on the main thread.
ProgramStop *g_stop = nullptr;

// Rolls back every transaction of the data module's connection (the main one holds the edit in
// progress), detaches, and ends the database session (the watch, then the engine).
void closeDatabase(TMainDM *dm, fb::Session &session) noexcept
{
    if (dm)
        dm->IBDatabase().detach();
    session.end();
}

[[noreturn]] void leave(int code, TMainDM *dm, fb::Session &session)
{
    platform::exitDeadline(kLeaveDeadlineMs, code);
    platform::runStopCleanups();
    closeDatabase(dm, session);
    platform::exitNow(code);
}

int programExitCode(int)
{
    return 0;
}

// The main thread has not come back from the engine: the temporary files go from here, and the
// process's end drops what the engine had pending (a server rolls it back when the connection
// goes).
void lastResort(int)
{
    platform::runStopCleanups();
}

// The display went away and the toolkit called exit(1): nothing may touch the windows any more.
void unplannedExit()
{
    if (g_stop)
        g_stop->leaveUnplanned();
    platform::exitNow(1);
}

} // namespace

ProgramStop::ProgramStop(fb::Session &session, QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(platform::stopFd(), QSocketNotifier::Read, this))
    , m_session(session)
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ProgramStop::onStopSignal);
    // Where log-off and shutdown come as the window system's question rather than a signal,
    // they stop the program the same way before the system ends it.
    if (platform::sessionEndComesByWindowSystem()) {
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
            platform::requestStop(platform::sessionEndSignal());
            onStopSignal();
        }, Qt::DirectConnection);
    }
    platform::setStopWatchdog({.graceMs = 2500, .limitMs = 4000, .exitCode = programExitCode, .lastResort = lastResort});
    platform::onUnplannedExit(unplannedExit);
    g_stop = this;
}

ProgramStop::~ProgramStop()
{
    if (g_stop == this)
        g_stop = nullptr;
}

void ProgramStop::setDataModule(TMainDM *dm)
{
    m_dataModule = dm;
}

void ProgramStop::onStopSignal()
{
    m_notifier->setEnabled(false);
    // Hidden, not closed: closing would ask about unsaved input and might save it. Nested event
    // loops (a dialog's, a message box's) are never returned to.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    leave(0, m_dataModule, m_session);
}

void ProgramStop::leaveUnplanned()
{
    leave(1, m_dataModule, m_session);
}

void ProgramStop::finish(fb::Session &session, int code)
{
    leave(code, nullptr, session);
}
