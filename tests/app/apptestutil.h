#pragma once

#include "modaldriver.h"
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

// The modal driver is shared by every form test.
using testsupport::ModalDriver;

// A database of the given structure version in `exeDir` (where the program looks by default):
// versions up to 10 come from the creation statement and the migration chain, higher ones
// are version 10 with a later number recorded.
void makeDatabase(const QString &exeDir, int version);

qint64 count(TMainDM &dm, const QString &table);

} // namespace apptest
