#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Every modal message box of the editors goes through here, so that a test can answer it
// instead of a user (the real box would block).
class MessageBoxHook
{
public:
    struct Request
    {
        QWidget *parent = nullptr;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };
    using Handler = std::function<QMessageBox::StandardButton(const Request &)>;

    // Shows the box (or hands it to the installed handler) and returns the button chosen.
    static QMessageBox::StandardButton show(const Request &request);

    // Shortcuts for the kinds the program uses; the title is the application's.
    static void error(QWidget *parent, const QString &text);
    static void warning(QWidget *parent, const QString &text);
    static void information(QWidget *parent, const QString &text);
    // Warning with Yes and Cancel (before a delete): true for Yes.
    static bool confirmDelete(QWidget *parent, const QString &text);
    // Question with OK and Cancel (before discarding an edit): true for OK.
    static bool confirmDiscard(QWidget *parent, const QString &text);

    // Installs a handler (an empty one restores the real boxes); returns the one it replaces.
    static Handler setHandler(Handler handler);

    // Installs a handler for the lifetime of the object.
    class Scope
    {
    public:
        explicit Scope(Handler handler) : m_previous(setHandler(std::move(handler))) {}
        ~Scope() { setHandler(std::move(m_previous)); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Handler m_previous;
    };
};
