/*
 * Shows the open and save dialogs of the works exchange files, unless a hook set through setHook
 * answers in their place. The hook lives in a function-local static, so setting it needs no
 * start-up order, and setHook hands back the previous one.
 */
#include "works/exchangefiledialog.h"

#include <QFileDialog>

namespace ExchangeFileDialog {
namespace {

Hook &currentHook()
{
    static Hook hook;
    return hook;
}

} // namespace

QStringList nameFilters()
{
    return {QStringLiteral("CSVファイル (*.csv)"), QStringLiteral("TXTファイル (*.txt)"),
            QStringLiteral("すべてのファイル (*)")};
}

Hook setHook(Hook hook)
{
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

QString ask(QWidget *parent, Purpose purpose)
{
    if (const Hook &hook = currentHook())
        return hook(purpose);
    QFileDialog dialog(parent);
    dialog.setNameFilters(nameFilters());
    if (purpose == Purpose::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        // A name typed without extension gets the one of the chosen kind.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
            // Index 1 is the TXT entry of nameFilters(), so reordering that list changes which
            // filter gives "txt".
            dialog.setDefaultSuffix(filter == nameFilters().at(1) ? QStringLiteral("txt") : QStringLiteral("csv"));
        });
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace ExchangeFileDialog
