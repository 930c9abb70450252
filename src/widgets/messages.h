#pragma once

#include "hookscope.h"

#include <QMessageBox>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

// Every message box of the program goes through here, so that a test can answer a box and
// read what it said instead of blocking on it.
namespace messages {

enum class Kind {
    Plain,        // a notice captioned with the program's name
    Information,
    Warning,
    Error,
    Confirmation, // a question
};

struct Box
{
    Kind kind = Kind::Plain;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Shown under the text in the normal weight (the content under a task dialog's instruction).
    QString detail = QString();
    // A box with a note shows its text as a heading over the detail, the note below them
    // (unfolded, the user may fold it away); `name` is its window's object name.
    QString expandedText = {};
    QString name = {};
    // Width the text may take before it is broken into lines (0: the box's own choice).
    int minimumWidth = 0;
};

// Answers boxes instead of showing them; the answer is the button "pressed". Only tests set
// one. Returns the hook it replaces; an empty hook shows boxes again.
using Hook = std::function<QMessageBox::StandardButton(const Box &)>;
Hook setHook(Hook hook);

// The caption a box of this kind carries when none is given.
QString captionOf(Kind kind);

// Shows the box modally (or hands it to the hook) and returns the button that closed it.
QMessageBox::StandardButton show(QWidget *parent, Box box);

void plain(QWidget *parent, const QString &text);
void information(QWidget *parent, const QString &text);
void warning(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text);
QMessageBox::StandardButton confirm(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton);
// A warning with Yes and Cancel (Cancel the default) before something risky: true for Yes.
bool confirmWarning(QWidget *parent, const QString &text);
// The same warning before something is deleted.
bool confirmDelete(QWidget *parent, const QString &text);
// A question with OK and Cancel (Cancel the default) before an edit is thrown away: true for OK.
bool confirmDiscard(QWidget *parent, const QString &text);

// Sets a hook for its lifetime and puts the one it replaced back afterwards.
using HookScope = ScopedHook<Hook, &setHook>;

} // namespace messages
