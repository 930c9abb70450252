#pragma once

#include "testdb.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QList>
#include <QWidget>

namespace companytest {

// Answers the editors' message boxes in place of a user and keeps what they said. Without a
// queued answer a box gets its default button (Cancel for the questions).
class MessageRecorder
{
public:
    MessageRecorder()
        : m_scope([this](const messages::Box &r) {
            seen << r;
            if (!answers.isEmpty())
                return answers.takeFirst();
            return r.defaultButton != QMessageBox::NoButton ? r.defaultButton : QMessageBox::Ok;
        })
    {
    }

    QList<messages::Box> seen;
    QList<QMessageBox::StandardButton> answers;

    QString lastText() const { return seen.isEmpty() ? QString() : seen.last().text; }

private:
    messages::HookScope m_scope;
};

// The child of a form with that objectName; a test without it cannot go on.
template<typename T>
T *namedChild(const QObject &form, const QString &name)
{
    T *w = form.findChild<T *>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}

// Makes a fresh folder the current one while it lives: the editors keep their positions in
// "FORM.INI" there instead of beside the test programs.
class ScratchCurrentFolder
{
public:
    ScratchCurrentFolder()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_folder.path());
    }
    ~ScratchCurrentFolder() { QDir::setCurrent(m_previous); }
    ScratchCurrentFolder(const ScratchCurrentFolder &) = delete;
    ScratchCurrentFolder &operator=(const ScratchCurrentFolder &) = delete;

private:
    testsupport::TempFolder m_folder;
    QString m_previous;
};

// Types text character by character as a keyboard would, Japanese included (QTest::keyClicks
// only carries Latin-1).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// The hint a limited box shows beside itself in `window`, empty while none is shown.
inline QString shownHint(const QWidget &window)
{
    const QWidget *hint = window.findChild<QWidget *>(QStringLiteral("TextLimitHint"));
    return hint && hint->isVisible() ? hint->property("text").toString() : QString();
}

// Commits text in one piece, as an input method does after conversion.
inline void commitText(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

} // namespace companytest
