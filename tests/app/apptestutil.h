#pragma once

#include "widgets/messages.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>

#include <functional>

class TMainDM;

namespace apptest {

// Answers every message box with its first button (OK, Yes) and keeps what was shown.
class MessageScript
{
public:
    MessageScript();

    const QList<messages::Box> &boxes() const { return m_boxes; }
    QStringList texts() const;

private:
    QList<messages::Box> m_boxes;
    messages::HookScope m_scope;
};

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

// A database of the given structure version in `exeDir` (where the program looks by default):
// versions up to 10 come from the creation statement and the migration chain, higher ones
// are version 10 with a later number recorded.
void makeDatabase(const QString &exeDir, int version);

qint64 count(TMainDM &dm, const QString &table);

} // namespace apptest
