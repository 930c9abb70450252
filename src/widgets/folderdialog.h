#pragma once

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

// The dialog in which the user chooses a folder, with every word in Japanese: Qt's own dialog
// (the same on every desktop) showing the folders by name only, since the platform writes the
// kind and the date of a file in its own language.
namespace FolderDialog {

// The dialog as ask() shows it, not yet shown.
std::unique_ptr<QFileDialog> make(QWidget *parent, const QString &title, const QString &start = QString());

// The chosen folder, or an empty text when the user cancelled.
QString ask(QWidget *parent, const QString &title, const QString &start = QString());

} // namespace FolderDialog
