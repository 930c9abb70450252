#include "app/programstop.h"

#include "data/maindm.h"
#include "fb/database.h"
#include "platform/stopsignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

namespace {

// Bounds of the way out, in milliseconds; together well within five seconds.
constexpr int kEngineShutdownMs = 2000;
constexpr int kLeaveDeadlineMs = 3000;

// Rolls back every transaction of the data module's connection (the main one holds the edit in
// progress), detaches, and lets the engine go.
void closeDatabase() noexcept
{
    if (MainDM)
        MainDM->IBDatabase().detach();
    fb::shutdownEngine(kEngineShutdownMs);
}

[[noreturn]] void leave(int code)
{
    platform::exitDeadline(kLeaveDeadlineMs, code);
    platform::runStopCleanups();
    closeDatabase();
    platform::exitNow(code);
}

int programExitCode(int)
{
    return 0;
}

// The main thread has not come back from the engine: shutting the engine down from here rolls
// back its work and lets the main thread's call fail.
void lastResort(int)
{
    fb::shutdownEngine(1000);
}

// The display went away and the toolkit called exit(1): nothing may touch the windows any more.
void unplannedExit()
{
    leave(1);
}

} // namespace

ProgramStop::ProgramStop(QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(platform::stopFd(), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ProgramStop::onStopSignal);
    platform::setStopWatchdog({.graceMs = 2500, .limitMs = 4000, .exitCode = programExitCode, .lastResort = lastResort});
    platform::onUnplannedExit(unplannedExit);
}

void ProgramStop::onStopSignal()
{
    m_notifier->setEnabled(false);
    // Hidden, not closed: closing would ask about unsaved input and might save it. Nested event
    // loops (a dialog's, a message box's) are never returned to.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    leave(0);
}

void ProgramStop::finish(int code)
{
    leave(code);
}
