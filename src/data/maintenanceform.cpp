/*
 * Implements the maintenance dialog that backs up, restores and checks the database described by
 * m_database. Each button handler asks for paths through a replaceable chooser. It then either
 * runs a child maintenance job (for a server database, or a restore onto a server) or calls
 * dbmaintenance in this process, both under runWithProgress. That helper disables the buttons and
 * turns progress reports into a modal dialog whose cancel stops the work. Outcomes go with a
 * timestamp to the result memo, and errors go to message boxes. A confirmed restore stores its
 * target in m_switchTo and accepts the dialog; the check sets the program's own connection aside
 * while it runs.
 */
#include "data/maintenanceform.h"

#include "data/apppaths.h"
#include "data/autobackup.h"
#include "data/maindm.h"
#include "data/tesorinconfig.h"
#include "fb/service.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The default chooser returns the chosen path, or an empty text on cancel; every caller treats an
// empty answer as the user giving up.
QString nativeChooser(QWidget *parent, const QString &caption, const QString &start, bool save)
{
    // A new database on a server is named, not picked: the server's folders are not here.
    if (TMainDM::IsServerPath(start)) {
        QInputDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("ServerPathDialog"));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(QStringLiteral("サーバー上の新しいデータベース（サーバー名:パス）"));
        dialog.setTextValue(start);
        dialog.resize(560, dialog.sizeHint().height());
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // Trimmed so that stray spaces around server:path do not become part of the database name.
        return dialog.textValue().trimmed();
    }
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(save ? QStringLiteral("SaveFileDialog") : QStringLiteral("OpenFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, while opening accepts only an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A start that ends in .fbk or names a folder means a backup is being picked, so the backup
    // filter comes first; C:/backups/db.fbk offers *.fbk, while C:/data/db.fdb offers *.fdb.
    const bool backup = start.endsWith(QLatin1String(".fbk"), Qt::CaseInsensitive) || QFileInfo(start).isDir();
    dialog.setNameFilters(backup ? QStringList{TMaintenanceForm::BackupFilter(), QStringLiteral("すべてのファイル (*.*)")}
                                 : QStringList{QStringLiteral("fdbファイル(*.fdb)"), QStringLiteral("すべてのファイル (*.*)")});
    const QFileInfo info(start);
    // A folder start opens in that folder with nothing selected; a file start opens its folder
    // with its name preselected.
    dialog.setDirectory(info.isDir() ? start : info.absolutePath());
    if (!info.isDir())
        dialog.selectFile(info.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the first selected file is used.
    return dialog.selectedFiles().constFirst();
}

TMaintenanceForm::FileChooser &chooser()
{
    // One function-local static holds the current chooser, shared by every form; setFileChooser
    // replaces it for all later calls.
    static TMaintenanceForm::FileChooser c = nativeChooser;
    return c;
}

QString megabytes(qint64 bytes)
{
    return dbmaintenance::SizeText(bytes);
}

// The program's own connection to the database the form works on, let go of while the engine
// needs the database to itself (the embedded engine holds its file; the full check wants no
// other attachment) and taken again afterwards.
class OwnConnectionAside
{
public:
    // Acts only when the program's module is connected to exactly this path; otherwise m_module
    // stays null and the destructor does nothing.
    OwnConnectionAside(TMainDM *program, const QString &database)
    {
        if (program && program->ConnectionOpen() && program->DatabasePath() == database) {
            try {
                program->RollbackIfActive();
            } catch (const fb::Error &) {
                // it is rolled back by the detach in any case
            }
            program->SetConnected(false);
            m_module = program;
        }
    }
    ~OwnConnectionAside()
    {
        // Reconnects when the scope ends, also when the work throws; SetConnected does not throw,
        // so a failed reconnect only leaves the module unconnected.
        if (m_module)
            m_module->SetConnected(true);
    }
    OwnConnectionAside(const OwnConnectionAside &) = delete;
    OwnConnectionAside &operator=(const OwnConnectionAside &) = delete;

private:
    TMainDM *m_module = nullptr;
};

} // namespace

TMaintenanceForm::FileChooser TMaintenanceForm::setFileChooser(FileChooser c)
{
    FileChooser previous = chooser();
    // A null chooser brings back the native one, so chooser() never holds an empty function; the
    // previous chooser is returned so that a caller can put it back.
    chooser() = c ? std::move(c) : FileChooser(nativeChooser);
    return previous;
}

QString TMaintenanceForm::BackupFilter()
{
    return QStringLiteral("バックアップファイル (*.fbk)");
}

// Builds the widgets only, and nothing runs until a button is clicked; the automatic-backup line
// is read once here for this database.
TMaintenanceForm::TMaintenanceForm(fb::Session &session, const fb::ConnectParams &database, const QString &exeDir,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_database(database)
    , m_exeDir(exeDir)
    , m_session(session)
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

    // The action buttons share a width and have auto-default off, so none becomes the default
    // button on focus.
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
    // Closing rejects the dialog; m_switchTo is only set by a confirmed restore, which accepts
    // instead.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *explain = new QGridLayout;
    explain->setHorizontalSpacing(12);
    const QList<QPair<QPushButton *, QString>> rows = {
        {m_backupButton, QStringLiteral("いまのデータをバックアップファイル（.fbk）に保存します。")},
        {m_restoreButton, QStringLiteral("バックアップを新しいファイルに復元し、切り替えることができます。")},
        {m_checkButton, QStringLiteral("データベースの損傷を調べ、見つかったときは対処を示します。")},
    };
    // Row r holds the button in column 0 and its explanation in column 1.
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
    // Each entry is prefixed with the current time, as in "[14:03:27] " followed by the text.
    m_resultMemo->appendPlainText(QStringLiteral("[%1] %2").arg(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")), text));
}

void TMaintenanceForm::runWithProgress(const QString &caption, const std::function<void(const dbmaintenance::ProgressFn &)> &work)
{
    // A range of 0..0 shows a busy bar until a report with a known total sets the maximum. Auto
    // reset and auto close are off, so reaching the maximum does not hide the dialog while work
    // continues. The dialog appears only when the work lasts past 300 ms.
    QProgressDialog progress(caption, QStringLiteral("中止"), 0, 0, this);
    progress.setObjectName(QStringLiteral("MaintenanceProgress"));
    progress.setWindowTitle(QStringLiteral("データの保守"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // The Enable guard switches the buttons back on when runWithProgress returns or the work
    // throws, so a cancelled or failed job never leaves them disabled.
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
            // Scaled to 0..1000 so that large byte counts fit an int: 250 MB done of 1000 MB gives
            // 250, and a count beyond the total is clamped to 1000.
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
        // processEvents lets the dialog repaint and register a cancel click; returning false tells
        // the work to stop.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

maintenancejob::Outcome TMaintenanceForm::runChild(const QString &caption, const QStringList &arguments,
                                                   const fb::ConnectParams &credentials, const QStringList &targets)
{
    maintenancejob::Job job;
    job.arguments = arguments;
    job.credentials = credentials;
    job.targets = targets;
    maintenancejob::Outcome outcome;
    // The child job runs under the same progress dialog, and its outcome is copied out of the
    // callback.
    runWithProgress(caption, [&](const dbmaintenance::ProgressFn &p) { outcome = maintenancejob::Run(job, p); });
    return outcome;
}

QString TMaintenanceForm::childFailure(const maintenancejob::Outcome &o, const QString &doing)
{
    return maintenancejob::FailureMessage(o, doing);
}

void TMaintenanceForm::BackupButtonClick()
{
    const QString folder = autobackup::Load(m_exeDir, m_database.database).folder;
    // Not named like the automatic ones, so that keeping the newest never removes it.
    const QString suggested = QDir(folder).filePath(autobackup::ManualFileName(m_database.database, QDateTime::currentDateTime()));
    // The chooser opens in save mode at the suggested name; an empty answer ends the click with
    // nothing done.
    const QString file = chooser()(this, QStringLiteral("バックアップの保存先"), suggested, true);
    if (file.isEmpty())
        return;
    // The refusal check runs before any work; a non-empty reason is shown and no file is written.
    if (const QString why = dbmaintenance::BackupRefusal(m_database, file); !why.isEmpty()) {
        say(QStringLiteral("バックアップしませんでした。"));
        messages::error(this, why);
        return;
    }
    // A server database is backed up by a child job, given the output file as its target; a local
    // one by dbmaintenance::Backup in this process.
    if (TMainDM::IsServerPath(m_database.database)) {
        const maintenancejob::Outcome o =
            runChild(QStringLiteral("バックアップを作成しています…"),
                     {QStringLiteral("--db"), m_database.database, QStringLiteral("backup"), QStringLiteral("--out"), file}, m_database, {file});
        // Cancel is checked before failure, so a stopped job is not reported as an error.
        if (o.cancelled) {
            say(QStringLiteral("バックアップを中止しました。ファイルは作成されていません。"));
            return;
        }
        if (const QString why = childFailure(o, QStringLiteral("バックアップ")); !why.isEmpty()) {
            say(QStringLiteral("バックアップに失敗しました。"));
            messages::error(this, why);
            return;
        }
        // The size shown is read from the finished file.
        say(QStringLiteral("バックアップを作成しました: %1 (%2)").arg(QDir::toNativeSeparators(file), megabytes(QFileInfo(file).size())));
        return;
    }
    try {
        runWithProgress(QStringLiteral("バックアップを作成しています…"),
                        [&](const dbmaintenance::ProgressFn &p) { dbmaintenance::Backup(m_session, m_database, file, p); });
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
    // The chooser starts in the automatic backup folder; when that folder exists, it starts there
    // with the backup filter.
    const QString from = chooser()(this, QStringLiteral("復元するバックアップファイル"),
                                   autobackup::Load(m_exeDir, m_database.database).folder, false);
    if (from.isEmpty())
        return;
    const bool serverOpen = TMainDM::IsServerPath(m_database.database);
    bool toServer = false;
    // Only with a server database open is the user asked where to restore: Cancel ends the click,
    // Yes restores onto the server, No makes a local file. With a local database open, toServer
    // stays false.
    if (serverOpen) {
        messages::Box where{messages::Kind::Confirmation, QStringLiteral("復元先"),
                            QStringLiteral("復元先を選んでください。\n\n"
                                           "はい: 事務所のサーバー（%1）に新しいデータベースを作ります。事務所の全員が使えます"
                                           "（作成は管理者が行います）。\n"
                                           "いいえ: このPCだけのデータベースファイルを作ります。他のPCからは使えません。")
                                .arg(fb::serverOf(m_database.database)),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
        const auto answer = messages::show(this, where);
        if (answer == QMessageBox::Cancel)
            return;
        toServer = answer == QMessageBox::Yes;
    }
    // completeBaseName drops only the last suffix, so books.old.fbk suggests books.old-復元.fdb.
    const QString name = QStringLiteral("%1-復元.fdb").arg(QFileInfo(from).completeBaseName());
    QString suggested;
    if (toServer) {
        const QString onEngine = fb::Service::fileOnEngine(m_database.database);
        // Finds the folder of the open database as the engine names it, whichever slash it uses.
        // With no slash, slash is -1 and left(0) gives no folder, so the suggestion is
        // server:name.
        const qsizetype slash = std::max(onEngine.lastIndexOf(QLatin1Char('/')), onEngine.lastIndexOf(QLatin1Char('\\')));
        suggested = fb::serverOf(m_database.database) + QLatin1Char(':') + onEngine.left(slash + 1) + name;
    } else {
        // A local restore beside a server database goes to the program's data folder; otherwise it
        // goes beside the open file.
        const QString here = serverOpen ? AppPaths::forProgram(m_exeDir).DataDir() : QFileInfo(m_database.database).absolutePath();
        suggested = QDir(here).filePath(name);
    }
    const QString target = chooser()(this, toServer ? QStringLiteral("復元先のサーバー上の新しいデータベース")
                                                    : QStringLiteral("復元先の新しいデータベースファイル"),
                                     suggested, true);
    if (target.isEmpty())
        return;
    const bool targetOnServer = TMainDM::IsServerPath(target);
    // Server names compare as text, local files by absolute path, so a relative and an absolute
    // spelling of the open file are both refused.
    if (targetOnServer ? target == m_database.database
                       : QFileInfo(target).absoluteFilePath() == QFileInfo(m_database.database).absoluteFilePath()) {
        messages::error(this, QStringLiteral("使用中のデータベースには復元できません。新しいファイル名を指定してください。"));
        return;
    }
    // By default, the open database's credentials are reused with only the path changed.
    fb::ConnectParams params = m_database;
    params.database = target;
    if (!targetOnServer && serverOpen) {
        // A file of this PC is made by its embedded engine, which asks for no password.
        params = TesorinConfig::Load(m_exeDir).ParamsFor(target);
    }
    dbmaintenance::RestoreResult result;
    // A target on the server is restored by a child job with no targets listed; a local one in
    // this process.
    if (targetOnServer) {
        const maintenancejob::Outcome o =
            runChild(QStringLiteral("バックアップを復元しています…"),
                     {QStringLiteral("--db"), target, QStringLiteral("restore"), QStringLiteral("--from"), from}, params);
        if (o.cancelled) {
            say(QStringLiteral("復元を中止しました。"));
            return;
        }
        if (const QString why = childFailure(o, QStringLiteral("復元")); !why.isEmpty()) {
            say(QStringLiteral("復元に失敗しました。"));
            messages::error(this, why);
            return;
        }
        // The child reports each step script it ran on a line starting with "実行: ". mid(4) drops
        // those four characters, leaving the script name.
        for (const QString &line : o.out.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("実行: ")))
                result.migrations << line.mid(4).trimmed();
    } else {
        try {
            runWithProgress(QStringLiteral("バックアップを復元しています…"),
                            [&](const dbmaintenance::ProgressFn &p) { result = dbmaintenance::Restore(m_session, from, params, m_exeDir, p); });
        } catch (const dbmaintenance::Cancelled &) {
            say(QStringLiteral("復元を中止しました。データベースは作成されていません。"));
            return;
        } catch (const fb::Error &e) {
            say(QStringLiteral("復元に失敗しました。"));
            messages::error(this, e.message());
            return;
        }
    }
    say(QStringLiteral("復元しました: %1").arg(targetOnServer ? target : QDir::toNativeSeparators(target)));
    // The conversion note appears only when step scripts actually ran.
    if (!result.migrations.isEmpty())
        say(QStringLiteral("古い構造のバックアップだったため、新しい構造に変換しました（%1）。").arg(result.migrations.join(QStringLiteral("、"))));
    const QString which = targetOnServer
        ? QStringLiteral("事務所のサーバーのデータベース %1 に切り替えます。").arg(target)
        : QStringLiteral("このPCだけのデータベースファイル %1 に切り替えます。%2")
              .arg(QDir::toNativeSeparators(target),
                   serverOpen ? QStringLiteral("このPCは事務所のサーバーではなく、このファイルだけで作業することになります（他のPCの入力は見えません）。")
                              : QString());
    // No is the default answer; only Yes stores the target and accepts. The current database is
    // not touched either way.
    const auto answer = messages::confirm(this,
                                          QStringLiteral("復元しました: %1\n\nこのデータベースに切り替えますか？\n%2\n"
                                                         "このPCの設定（Tesorin.ini）を書き換え、切り替えたあと、Tesorin を再起動してください。"
                                                         "いまのデータベースはそのまま残ります。")
                                              .arg(targetOnServer ? target : QDir::toNativeSeparators(target), which),
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        m_switchTo = target;
        accept();
    }
}

void TMaintenanceForm::CheckButtonClick()
{
    if (TMainDM::IsServerPath(m_database.database)) {
        maintenancejob::Outcome o;
        {
            // The inner block ends the aside before the outcome is examined, so the program is
            // reconnected before any message box.
            const OwnConnectionAside aside(m_programModule, m_database.database);
            o = runChild(QStringLiteral("データベースを検査しています…"), {QStringLiteral("--db"), m_database.database, QStringLiteral("check")},
                         m_database);
        }
        if (o.cancelled) {
            say(QStringLiteral("検査を中止しました。"));
            return;
        }
        const QString summary = o.out.trimmed();
        // Exit code 0 is reported as information, and code 1 with output as a warning. Any other
        // code, or 1 with no output, is treated as the check not having run.
        if (o.exitCode == 0 || (o.exitCode == 1 && !summary.isEmpty())) {
            say(summary);
            if (o.exitCode == 0)
                messages::information(this, summary);
            else
                messages::warning(this, summary);
            return;
        }
        say(QStringLiteral("検査できませんでした。"));
        messages::warning(this, childFailure(o, QStringLiteral("検査")));
        return;
    }
    dbmaintenance::CheckResult result;
    try {
        // The full check reads the file with nobody attached, this program included.
        const OwnConnectionAside aside(m_programModule, m_database.database);
        // The aside lives only inside the try, so the reconnect happens before any catch handler
        // shows its message.
        runWithProgress(QStringLiteral("データベースを検査しています…"),
                        [&](const dbmaintenance::ProgressFn &p) { result = dbmaintenance::Check(m_session, m_database, p); });
    } catch (const dbmaintenance::Cancelled &) {
        say(QStringLiteral("検査を中止しました。"));
        return;
    } catch (const dbmaintenance::CheckNotDone &e) {
        say(QStringLiteral("検査できませんでした。"));
        messages::warning(this, e.message());
        return;
    } catch (const fb::Error &e) {
        say(QStringLiteral("検査できませんでした。"));
        messages::error(this, dbmaintenance::FailureMessage(e, QStringLiteral("検査")));
        return;
    }
    // The summary is always logged; sound() only chooses between an information box and a warning
    // box.
    say(result.summary());
    if (result.sound())
        messages::information(this, result.summary());
    else
        messages::warning(this, result.summary());
}
