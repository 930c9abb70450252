#include "widgets/idlehook.h"

#include <QAbstractEventDispatcher>
#include <QScopedValueRollback>
#include <QWidget>

IdleHook::IdleHook(QWidget *window, std::function<void()> handler)
    : QObject(window)
    , m_window(window)
    , m_handler(std::move(handler))
{
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(window->thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &IdleHook::idle);
}

void IdleHook::idle()
{
    // A message box opened by the handler would start a loop of its own and come back here.
    if (m_running || !m_window->isVisible())
        return;
    const QScopedValueRollback<bool> running(m_running, true);
    m_handler();
}
