#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a handler whenever the event loop has nothing left to do and is about to wait, while
// the window it belongs to is visible: the moment a form brings its enabled states and labels
// up to date. The handler must only change what differs, or the loop never comes to rest.
class IdleHook : public QObject
{
public:
    IdleHook(QWidget *window, std::function<void()> handler);

private:
    void idle();

    QWidget *m_window;
    std::function<void()> m_handler;
    bool m_running = false;
};
