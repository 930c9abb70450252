#include "data/maintenanceform.h"

#include "data/apppaths.h"
#include "data/autobackup.h"
#include "data/maindm.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString nativeChooser(QWidget *parent, const QString &caption, const QString &start, bool save)
{
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(save ? QStringLiteral("SaveFileDialog") : QStringLiteral("OpenFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An existing file is refused by the operation itself, with its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const bool backup = start.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive) || QFileInfo(start).isDir();
    dialog.setNameFilters(backup ? QStringList{TMaintenanceForm::BackupFilter(), QStringLiteral("すべてのファイル (*.*)")}
                                 : QStringList{QStringLiteral("fdbファイル(*.fdb)"), QStringLiteral("すべてのファイル (*.*)")});
    const QFileInfo info(start);
    dialog.setDirectory(info.isDir() ? start : info.absolutePath());
    if (!info.isDir())
        dialog.selectFile(info.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

TMaintenanceForm::FileChooser &chooser()
{
    static TMaintenanceForm::FileChooser c = nativeChooser;
    return c;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

TMaintenanceForm::FileChooser TMaintenanceForm::setFileChooser(FileChooser c)
{
    FileChooser previous = chooser();
    chooser() = c ? std::move(c) : FileChooser(nativeChooser);
    return previous;
}

QString TMaintenanceForm::BackupFilter()
{
    return QStringLiteral("バックアップファイル (*.fbk)");
}

TMaintenanceForm::TMaintenanceForm(const fb::ConnectParams &database, const QString &exeDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_database(database)
    , m_exeDir(exeDir)
{
    setObjectName(QStringLiteral("MaintenanceForm"));
    setWindowTitle(QStringLiteral("データの保守"));

    auto *dbLabel = new QLabel(QStringLiteral("使用中のデータベース: %1").arg(QDir::toNativeSeparators(database.database)), this);
    dbLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    dbLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const autobackup::Settings autoSettings = autobackup::Load(exeDir, database.database);
    m_autoLabel = new QLabel(this);
    m_autoLabel->setObjectName(QStringLiteral("AutoBackupLabel"));
    m_autoLabel->setWordWrap(true);
    m_autoLabel->setText(autoSettings.enabled
                             ? QStringLiteral("終了時の自動バックアップ: %1 に最新 %2 件を保管します。")
                                   .arg(QDir::toNativeSeparators(autoSettings.folder))
                                   .arg(autoSettings.keep)
                             : QStringLiteral("終了時の自動バックアップ: 行いません（Tesorin.ini の [Backup] Auto=0）。"));

    auto makeButton = [this](const char *name, const QString &caption, const QString &hint, void (TMaintenanceForm::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setMinimumWidth(130);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    m_backupButton = makeButton("BackupButton", QStringLiteral("バックアップ…"),
                                QStringLiteral("データベースのバックアップをファイルに保存します。"), &TMaintenanceForm::BackupButtonClick);
    m_restoreButton = makeButton("RestoreButton", QStringLiteral("復元…"),
                                 QStringLiteral("バックアップを新しいデータベースファイルに復元します。使用中のデータベースは変わりません。"),
                                 &TMaintenanceForm::RestoreButtonClick);
    m_checkButton = makeButton("CheckButton", QStringLiteral("検査"), QStringLiteral("データベースに損傷がないかを調べます。"),
                               &TMaintenanceForm::CheckButtonClick);
    m_closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setMinimumWidth(100);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *explain = new QGridLayout;
    explain->setHorizontalSpacing(12);
    const QList<QPair<QPushButton *, QString>> rows = {
        {m_backupButton, QStringLiteral("いまのデータをバックアップファイル（.fbk）に保存します。")},
        {m_restoreButton, QStringLiteral("バックアップを新しいファイルに復元し、切り替えることができます。")},
        {m_checkButton, QStringLiteral("データベースの損傷を調べ、見つかったときは対処を示します。")},
    };
    for (int r = 0; r < rows.size(); ++r) {
        explain->addWidget(rows[r].first, r, 0);
        auto *text = new QLabel(rows[r].second, this);
        explain->addWidget(text, r, 1);
    }

    m_resultMemo = new QPlainTextEdit(this);
    m_resultMemo->setObjectName(QStringLiteral("ResultMemo"));
    m_resultMemo->setReadOnly(true);
    m_resultMemo->setMinimumSize(520, 140);
    m_resultMemo->setPlaceholderText(QStringLiteral("結果がここに表示されます。"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(dbLabel);
    layout->addSpacing(6);
    layout->addLayout(explain);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("結果"), this));
    layout->addWidget(m_resultMemo, 1);
    layout->addWidget(m_autoLabel);
    layout->addLayout(bottom);
}

void TMaintenanceForm::say(const QString &text)
{
    m_resultMemo->appendPlainText(QStringLiteral("[%1] %2").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")), text));
}

void TMaintenanceForm::runWithProgress(const QString &caption, const std::function<void(const dbmaintenance::ProgressFn &)> &work)
{
    QProgressDialog progress(caption, QStringLiteral("中止"), 0, 0, this);
    progress.setObjectName(QStringLiteral("MaintenanceProgress"));
    progress.setWindowTitle(QStringLiteral("データの保守"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    for (QPushButton *b : {m_backupButton, m_restoreButton, m_checkButton, m_closeButton})
        b->setEnabled(false);
    struct Enable {
        QList<QPushButton *> buttons;
        ~Enable()
        {
            for (QPushButton *b : buttons)
                b->setEnabled(true);
        }
    } enable{{m_backupButton, m_restoreButton, m_checkButton, m_closeButton}};
    work([&](const dbmaintenance::Progress &p) {
        QString text = caption;
        if (p.total > 0) {
            progress.setMaximum(1000);
            progress.setValue(int(std::min<qint64>(1000, p.done * 1000 / p.total)));
            text += QStringLiteral("\n%1 / %2").arg(megabytes(p.done), megabytes(p.total));
        } else if (p.done > 0) {
            text += QStringLiteral("\n%1").arg(megabytes(p.done));
            progress.setValue(0);
        } else {
            progress.setValue(0);
        }
        if (!p.step.isEmpty())
            text += QStringLiteral("\n%1").arg(p.step);
        progress.setLabelText(text);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void TMaintenanceForm::BackupButtonClick()
{
    const QString folder = autobackup::Load(m_exeDir, m_database.database).folder;
    QDir().mkpath(folder);
    // Not named like the automatic ones, so that keeping the newest never removes it.
    const QString suggested = QDir(folder).filePath(
        autobackup::FileName(m_database.database, QDateTime::currentDateTime()).replace(QStringLiteral(".fbk"), QStringLiteral("-手動.fbk")));
    const QString file = chooser()(this, QStringLiteral("バックアップの保存先"), suggested, true);
    if (file.isEmpty())
        return;
    try {
        runWithProgress(QStringLiteral("バックアップを作成しています…"),
                        [&](const dbmaintenance::ProgressFn &p) { dbmaintenance::Backup(m_database, file, p); });
    } catch (const dbmaintenance::Cancelled &) {
        say(QStringLiteral("バックアップを中止しました。ファイルは作成されていません。"));
        return;
    } catch (const fb::Error &e) {
        say(QStringLiteral("バックアップに失敗しました。"));
        messages::error(this, e.message());
        return;
    }
    say(QStringLiteral("バックアップを作成しました: %1 (%2)").arg(QDir::toNativeSeparators(file), megabytes(QFileInfo(file).size())));
}

void TMaintenanceForm::RestoreButtonClick()
{
    const QString from = chooser()(this, QStringLiteral("復元するバックアップファイル"),
                                   autobackup::Load(m_exeDir, m_database.database).folder, false);
    if (from.isEmpty())
        return;
    const QString here = TMainDM::IsServerPath(m_database.database) ? AppPaths::forProgram(m_exeDir).DataDir()
                                                                     : QFileInfo(m_database.database).absolutePath();
    const QString suggested = QDir(here).filePath(QStringLiteral("%1-復元.fdb").arg(QFileInfo(from).completeBaseName()));
    const QString target = chooser()(this, QStringLiteral("復元先の新しいデータベースファイル"), suggested, true);
    if (target.isEmpty())
        return;
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(m_database.database).absoluteFilePath()) {
        messages::error(this, QStringLiteral("使用中のデータベースには復元できません。新しいファイル名を指定してください。"));
        return;
    }
    fb::ConnectParams params = m_database;
    params.database = target;
    dbmaintenance::RestoreResult result;
    try {
        runWithProgress(QStringLiteral("バックアップを復元しています…"),
                        [&](const dbmaintenance::ProgressFn &p) { result = dbmaintenance::Restore(from, params, m_exeDir, p); });
    } catch (const dbmaintenance::Cancelled &) {
        say(QStringLiteral("復元を中止しました。ファイルは作成されていません。"));
        return;
    } catch (const fb::Error &e) {
        say(QStringLiteral("復元に失敗しました。"));
        messages::error(this, e.message());
        return;
    }
    say(QStringLiteral("復元しました: %1").arg(QDir::toNativeSeparators(target)));
    if (!result.migrations.isEmpty())
        say(QStringLiteral("古い構造のバックアップだったため、新しい構造に変換しました（%1）。").arg(result.migrations.join(QStringLiteral("、"))));
    const auto answer = messages::confirm(this,
                                          QStringLiteral("復元しました: %1\n\nこのデータベースに切り替えますか？\n"
                                                         "切り替えたあと、Tesorin を再起動してください。いまのデータベースはそのまま残ります。")
                                              .arg(QDir::toNativeSeparators(target)),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        m_switchTo = target;
        accept();
    }
}

void TMaintenanceForm::CheckButtonClick()
{
    dbmaintenance::CheckResult result;
    try {
        runWithProgress(QStringLiteral("データベースを検査しています…"),
                        [&](const dbmaintenance::ProgressFn &p) { result = dbmaintenance::Check(m_database, p); });
    } catch (const dbmaintenance::Cancelled &) {
        say(QStringLiteral("検査を中止しました。"));
        return;
    } catch (const fb::Error &e) {
        say(QStringLiteral("検査できませんでした。"));
        messages::error(this, e.message());
        return;
    }
    say(result.summary());
    if (result.sound())
        messages::information(this, result.summary());
    else
        messages::warning(this, result.summary());
}
