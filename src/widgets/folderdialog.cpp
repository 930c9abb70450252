/*
 * make builds a non-native QFileDialog that picks folders, offers the list view only and carries
 * Japanese labels, starting in the working folder when no start is given. ask runs it modally and
 * returns the first selected path.
 */
#include "widgets/folderdialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>

namespace FolderDialog {

std::unique_ptr<QFileDialog> make(QWidget *parent, const QString &title, const QString &start)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, start.isEmpty() ? QDir::currentPath() : start);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The detailed view would add "Folder" and an English date.
    dialog->setViewMode(QFileDialog::List);
    // The view-mode buttons are looked up by object name inside Qt's widget dialog; a name that is
    // not found leaves that button shown, and nothing fails.
    if (auto *detail = dialog->findChild<QAbstractButton *>(QStringLiteral("detailModeButton")))
        detail->hide();
    if (auto *list = dialog->findChild<QAbstractButton *>(QStringLiteral("listModeButton")))
        list->hide();
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("場所："));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("フォルダ名："));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("種類："));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("選択"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    dialog->setNameFilter(QStringLiteral("フォルダ"));
    return dialog;
}

QString ask(QWidget *parent, const QString &title, const QString &start)
{
    const std::unique_ptr<QFileDialog> dialog = make(parent, title, start);
    // A cancelled dialog and an accepted one with nothing selected both give an empty string.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace FolderDialog
