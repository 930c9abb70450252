#include "widgets/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

WaitCursor::WaitCursor()
{
    fb::setCallObserver(this);
}

WaitCursor::~WaitCursor()
{
    fb::setCallObserver(nullptr);
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::callStarted()
{
    if (m_shown || !onGuiThread() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The window system gets the cursor at once; the call that follows blocks the event loop.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

void WaitCursor::callEnded()
{
    if (!m_shown || !onGuiThread())
        return;
    QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}
