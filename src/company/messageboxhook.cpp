/*
 * Every box is built as a Request and goes through show, which hands it to the installed handler
 * if there is one and otherwise runs a real modal QMessageBox. The handler lives in one
 * function-local static shared by all callers. setHandler swaps it and returns the previous one,
 * and Scope puts that one back in its destructor, so nested scopes unwind in reverse order.
 */
#include "company/messageboxhook.h"

#include <QApplication>

namespace {

// A function-local static, created on first use; an empty std::function means no handler is
// installed.
MessageBoxHook::Handler &installed()
{
    static MessageBoxHook::Handler handler;
    return handler;
}

QString appTitle()
{
    const QString name = QApplication::applicationDisplayName();
    // When the application has no display name, a fixed name is used so the title is never empty.
    return name.isEmpty() ? QStringLiteral("Tesorin") : name;
}

MessageBoxHook::Request request(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    MessageBoxHook::Request r;
    r.parent = parent;
    r.icon = icon;
    r.title = appTitle();
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return r;
}

} // namespace

QMessageBox::StandardButton MessageBoxHook::show(const Request &r)
{
    if (installed())
        return installed()(r);
    QMessageBox box(r.icon, r.title, r.text, r.buttons, r.parent);
    if (r.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(r.defaultButton);
    // exec returns the standard button that was clicked, which is converted back to the enum.
    return QMessageBox::StandardButton(box.exec());
}

void MessageBoxHook::error(QWidget *parent, const QString &text)
{
    show(request(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok));
}

void MessageBoxHook::warning(QWidget *parent, const QString &text)
{
    show(request(parent, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok));
}

void MessageBoxHook::information(QWidget *parent, const QString &text)
{
    show(request(parent, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok));
}

bool MessageBoxHook::confirmDelete(QWidget *parent, const QString &text)
{
    // Cancel is the default so that Enter does not delete; any answer other than Yes, including
    // one a handler returns, reads as false.
    return show(request(parent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::Cancel,
                        QMessageBox::Cancel))
        == QMessageBox::Yes;
}

bool MessageBoxHook::confirmDiscard(QWidget *parent, const QString &text)
{
    return show(request(parent, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                        QMessageBox::Cancel))
        == QMessageBox::Ok;
}

MessageBoxHook::Handler MessageBoxHook::setHandler(Handler handler)
{
    // The old handler is moved out before the new one is assigned, so the caller gets it back
    // intact.
    Handler previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}
