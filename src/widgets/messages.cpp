/*
 * Routes every box through show, which fills in a default caption and then hands the box to the
 * test hook when one is set, to a TaskDialog when it has a note, and otherwise to a QMessageBox.
 * The hook lives in one function-local static that setHook swaps, so HookScope can put the old one
 * back. The small helpers only pick a kind, buttons and default, and turn the pressed button into
 * a bool where asked.
 */
#include "widgets/messages.h"

#include "widgets/taskdialog.h"

#include <QApplication>
#include <QGridLayout>

namespace messages {
namespace {

Hook &currentHook()
{
    // One hook for the whole program, built empty on first use; an empty std::function tests false
    // in show.
    static Hook hook;
    return hook;
}

QMessageBox::Icon iconOf(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QMessageBox::Information;
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Error:
        return QMessageBox::Critical;
    case Kind::Confirmation:
        return QMessageBox::Question;
    case Kind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Hook setHook(Hook hook)
{
    // Moved out before the new one goes in, so the caller gets back exactly what was replaced and
    // can restore it.
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

QString captionOf(Kind kind)
{
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("情報");
    case Kind::Warning:
        return QStringLiteral("警告");
    case Kind::Error:
        return QStringLiteral("エラー");
    case Kind::Confirmation:
        return QStringLiteral("確認");
    case Kind::Plain:
        break;
    }
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Tesorin") : name;
}

QMessageBox::StandardButton show(QWidget *parent, Box box)
{
    // The box is taken by value, so filling the caption here leaves the caller's copy alone, and a
    // hook sees the same caption a real box would carry.
    if (box.caption.isEmpty())
        box.caption = captionOf(box.kind);
    if (const Hook &hook = currentHook())
        return hook(box);
    if (!box.expandedText.isEmpty()) {
        TaskDialog dialog(box, iconOf(box.kind), parent);
        dialog.exec();
        return dialog.clickedButton();
    }
    // On this path minimumWidth only matters when there is a detail: it is the width of a spacer
    // put in a new row under all of the box's columns, 320 when it is 0.
    QMessageBox dialog(iconOf(box.kind), box.caption, box.text, box.buttons, parent);
    dialog.setObjectName(QStringLiteral("MessageBox"));
    if (box.defaultButton != QMessageBox::NoButton)
        dialog.setDefaultButton(box.defaultButton);
    if (!box.detail.isEmpty()) {
        dialog.setInformativeText(box.detail);
        // Lines of the detail are not broken where the box would otherwise make itself narrow.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addItem(new QSpacerItem(box.minimumWidth > 0 ? box.minimumWidth : 320, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                          grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(dialog.exec());
}

void plain(QWidget *parent, const QString &text)
{
    show(parent, {Kind::Plain, {}, text});
}

void information(QWidget *parent, const QString &text)
{
    show(parent, {Kind::Information, {}, text});
}

void warning(QWidget *parent, const QString &text)
{
    show(parent, {Kind::Warning, {}, text});
}

void error(QWidget *parent, const QString &text)
{
    show(parent, {Kind::Error, {}, text});
}

QMessageBox::StandardButton confirm(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    return show(parent, {Kind::Confirmation, {}, text, buttons, defaultButton});
}

bool confirmWarning(QWidget *parent, const QString &text)
{
    return show(parent, {Kind::Warning, {}, text, QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel})
        == QMessageBox::Yes;
}

bool confirmDelete(QWidget *parent, const QString &text)
{
    return confirmWarning(parent, text);
}

bool confirmDiscard(QWidget *parent, const QString &text)
{
    return confirm(parent, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

} // namespace messages
