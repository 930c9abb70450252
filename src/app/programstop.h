#pragma once

#include <QObject>

class QSocketNotifier;
class TMainDM;

namespace fb {
class Session;
}

// How the program ends, whichever way it ends: the last window closed, a stop signal (log-out,
// shutdown, kill, Ctrl+C, the terminal gone) or the loss of the display. Every way rolls back
// what is pending (an edit in progress is not saved half), detaches from the database, shuts
// the engine down and leaves through platform::exitNow, each step bounded in time, so that the
// database and the engine's lock files are free for the next process at once.
class ProgramStop : public QObject
{
    Q_OBJECT

public:
    // Watches the stop signals (installed by platform::installStopSignals() at the start of
    // main) and sets the bounds: a signal ends the program with status 0 within a few seconds
    // even when the main thread is busy in the engine, and an exit() from a library (the
    // window system's connection broke) closes the database first and ends with status 1.
    // `session` is the database session main() owns, ended on every way out.
    explicit ProgramStop(fb::Session &session, QObject *parent = nullptr);
    ~ProgramStop() override;

    // The data module whose connection a stop closes, while it exists (null once it goes).
    void setDataModule(TMainDM *dm);
    TMainDM *dataModule() const { return m_dataModule; }

    // A library called exit(): the database is closed and the program ends with status 1.
    [[noreturn]] void leaveUnplanned();

    // How long the program may take, once its window is closed, to let go of the database.
    static constexpr int CloseBoundMs = 6000;

    // The way out after the event loop returned; the program's objects are already destroyed.
    [[noreturn]] static void finish(fb::Session &session, int code);

private:
    // A stop signal came: every window goes without a question, nothing is saved.
    void onStopSignal();

    QSocketNotifier *m_notifier;
    TMainDM *m_dataModule = nullptr;
    fb::Session &m_session;
};
