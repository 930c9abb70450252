#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;
class QWidget;

namespace testsupport {

// Plays the user of modal dialogs: each dialog that comes up is noted by its objectName and
// handed to the action registered for that name; a dialog nobody expected is rejected, so a
// test fails on the record instead of hanging. A dialog that opens again (the same object) is
// met again: its hiding is watched, not left to the next poll. A dialog its action left open
// after a failed check is rejected too.
class ModalDriver : public QObject
{
public:
    using Action = std::function<void(QDialog *)>;
    ModalDriver();
    void on(const QString &name, Action action) { m_actions[name] = std::move(action); }
    const QStringList &seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();

    QMap<QString, Action> m_actions;
    QStringList m_seen;
    QPointer<QWidget> m_current;
    QTimer m_timer;
};

} // namespace testsupport
