#include "modaldriver.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTest>
#include <QWidget>

namespace testsupport {

ModalDriver::ModalDriver()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start();
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        m_current = nullptr;
        return;
    }
    if (modal == m_current)
        return;
    m_current = modal;
    modal->installEventFilter(this);
    auto *dialog = qobject_cast<QDialog *>(modal);
    m_seen << modal->objectName();
    const auto action = m_actions.constFind(modal->objectName());
    if (action != m_actions.constEnd() && dialog) {
        const QPointer<QDialog> acted(dialog);
        (*action)(dialog);
        // A check that failed inside the action returned from it early.
        if (acted && acted->isVisible() && QTest::currentTestFailed())
            acted->done(QDialog::Rejected);
    } else if (dialog) {
        dialog->done(QDialog::Rejected);
    }
}

bool ModalDriver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_current) {
        watched->removeEventFilter(this);
        m_current = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace testsupport
