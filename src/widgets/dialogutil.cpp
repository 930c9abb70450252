/*
 * Window helpers: centerOnScreen moves a window's frame to the middle of its screen's available
 * area, and whenOnScreen attaches an ExposureWatch that runs the work once, from the event loop,
 * after the native window reports being exposed.
 */
#include "widgets/dialogutil.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace widgets {

namespace {

// Waits for the first exposure of a window after its showing, then runs the work once and goes.
class ExposureWatch : public QObject
{
public:
    // Parented to the window, so it is deleted with it. It filters the widget for Hide and the
    // native window for Expose, since expose events go to the native window.
    ExposureWatch(QWidget *window, std::function<void()> work)
        : QObject(window)
        , m_window(window)
        , m_work(std::move(work))
    {
        window->installEventFilter(this);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
        checkLater(); // it may be exposed already
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Hide) {
            m_done = true; // hidden before it came up: nothing to do
            deleteLater();
        } else if (event->type() == QEvent::Expose)
            checkLater();
        return false;
    }

private:
    void checkLater() { QMetaObject::invokeMethod(this, &ExposureWatch::check, Qt::QueuedConnection); }

    // m_done and deleteLater come before the work, so a Hide or another exposure during the work
    // cannot run it a second time.
    void check()
    {
        if (m_done || !m_window->isVisible())
            return;
        QWindow *handle = m_window->windowHandle();
        if (!handle || !handle->isExposed())
            return;
        m_done = true;
        deleteLater();
        m_work();
    }

    QWidget *m_window;
    std::function<void()> m_work;
    bool m_done = false;
};

} // namespace

void centerOnScreen(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // frameGeometry includes the title bar, so the whole frame, not only the client area, is
    // centred.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void whenOnScreen(QWidget *window, std::function<void()> work)
{
    new ExposureWatch(window, std::move(work));
}

} // namespace widgets
