#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace widgets {

// Hidden aid for timing a start from another process: installed as the application's event
// filter, it writes ShownLine on standard output once `window` is first exposed on the screen,
// and the process leaves at once.
class ShownReporter : public QObject
{
public:
    static constexpr char ShownLine[] = "shown";

    explicit ShownReporter(QWidget *window)
        : m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window == m_window->windowHandle() && window->isExposed()) {
                std::puts(ShownLine);
                std::fflush(stdout);
                std::_Exit(0);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window;
};

} // namespace widgets
