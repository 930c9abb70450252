#include "widgets/waitcursor.h"

#include "fb/session.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace {

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool widgetsApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// Where the user looks: the dialog in front, else the active window, else the newest window
// on the screen.
QWidget *windowInUse()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *w = *it;
        if (w->isVisible() && w->isWindow() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            return w;
    }
    return nullptr;
}

// Before the first window is on the screen there is nothing for a cursor to show on, and
// setting one would cost the start the reading of the cursor theme.
bool anyWindowExposed()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *w) { return w->isExposed(); });
}

} // namespace

WaitCursor::WaitCursor(fb::Session &session)
    : m_session(session)
{
    m_session.setCallObserver(this);
}

WaitCursor::~WaitCursor()
{
    m_session.setCallObserver(nullptr);
    delete m_line.data();
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

void WaitCursor::callStarted()
{
    if (m_shown || !onGuiThread() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !anyWindowExposed())
        return;
    // The window system gets the cursor at once; the call that follows blocks the event loop.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

void WaitCursor::callEnded()
{
    if (!onGuiThread())
        return;
    // The window repaints where the line was once the event loop runs again.
    delete m_line.data();
    if (!m_shown)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}

bool WaitCursor::waitsAside()
{
    // With no window on the screen (the program starting) there is nowhere to tell the user,
    // and the hand-over would only cost time.
    if (!onGuiThread() || !widgetsApplication())
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *w) { return w->isVisible(); });
}

QString WaitCursor::waitingText(int seconds, const QString &server)
{
    if (server.isEmpty())
        return QStringLiteral("データベースの応答を待っています…（%1 秒）").arg(seconds);
    return QStringLiteral("データベースサーバー「%1」の応答を待っています…（%2 秒）").arg(server).arg(seconds);
}

void WaitCursor::stillWaiting(int seconds, const QString &server)
{
    if (!onGuiThread() || !widgetsApplication())
        return;
    if (!m_line) {
        QWidget *window = windowInUse();
        if (!window)
            return;
        m_line = new QLabel(window);
        m_line->setObjectName(QStringLiteral("WaitStatusLine"));
        m_line->setAutoFillBackground(true);
        // A narrow window shows the whole line on two rows rather than cut.
        m_line->setWordWrap(true);
        m_line->setStyleSheet(QStringLiteral("QLabel { background: #fff6c8; color: #202020; border-top: 1px solid #a09060;"
                                             " padding: 3px 8px; }"));
    }
    m_line->setText(waitingText(seconds, server));
    QWidget *window = m_line->parentWidget();
    const int height = m_line->heightForWidth(window->width());
    m_line->setGeometry(0, window->height() - height, window->width(), height);
    m_line->raise();
    m_line->show();
    // Painted now: the event loop that would paint it later is waiting for the call.
    m_line->repaint();
}
