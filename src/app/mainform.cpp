/*
 * The program's main window: nine buttons in framed pairs and free rows, each click running
 * ensureForms and then its handler inside widgets::guarded. The first show that is not spontaneous
 * runs FormShow once, which checks the database file, sign-in, connection and version and sets the
 * data module's usable flag. ApplicationEventsIdle, run whenever the event dispatcher is about to
 * block, enables the six work buttons only while that flag is set and the connection is open. An
 * accepted close makes the closing backup and then emits Closed; an update check is queued after
 * the start-up checks and may lead to the update wizard.
 */
#include "app/mainform.h"

#include "fb/databasepath.h"

#include "company/editcompanyform.h"
#include "company/edituserform.h"
#include "data/autobackup.h"
#include "data/staffusers.h"
#include "data/createdbform.h"
#include "data/maindm.h"
#include "data/maintenancejob.h"
#include "data/setdbproform.h"
#include "data/signinform.h"
#include "data/updateform.h"
#include "data/warningform.h"
#include "fb/database.h"
#include "help/helpform.h"
#include "fb/programlog.h"
#include "printdialogs/tprinttesorinform.h"
#include "printdialogs/printkaishitodokeform.h"
#include "update/updatecheck.h"
#include "update/updatewizard.h"
#include "widgets/errordisplay.h"
#include "widgets/formplacement.h"
#include "widgets/messages.h"
#include "widgets/tesorinicons.h"
#include "works/editkoujiform.h"
#include "works/editmikankoujiform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QProgressDialog>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

// Set by ApplicationObjects once the main window exists and cleared in its destructor; the forms
// made there take it as their parent.
TMainForm *MainForm = nullptr;

namespace {

// Every button gets this fixed size, so both columns of every row have the same width.
const int kButtonWidth = 168;
const int kButtonHeight = 38;
const int kColumnGap = 12;

// Moves the two buttons into a new frame and centres them between two stretches with kColumnGap
// between them.
QGroupBox *group(const char *name, const QString &caption, QPushButton *left, QPushButton *right, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    auto *grid = new QHBoxLayout(box);
    grid->setContentsMargins(12, 10, 12, 12);
    grid->setSpacing(kColumnGap);
    left->setParent(box);
    right->setParent(box);
    grid->addStretch();
    grid->addWidget(left);
    grid->addWidget(right);
    grid->addStretch();
    return box;
}

} // namespace

TMainForm::TMainForm(TMainDM &dm, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tesorin"));
    m_updateCheck = new UpdateCheck(this);
    connect(m_updateCheck, &UpdateCheck::finished, this, &TMainForm::updateCheckFinished);

    // Each button is made by addButton, which also connects its click to the handler named last.
    m_companyButton = addButton("CompanyButton", QStringLiteral("会社情報の管理"),
                                QStringLiteral("会社の情報を登録・編集します。"), &TMainForm::CompanyButtonClick);
    m_userButton = addButton("UserButton", QStringLiteral("ユーザ情報の管理"),
                             QStringLiteral("社会保険労務士情報を登録・編集します。"), &TMainForm::UserButtonClick);
    m_mikanKoujiButton = addButton("MikanKoujiButton", QStringLiteral("開始工事の管理"),
                                   QStringLiteral("未完了の事業を登録・編集します。"), &TMainForm::MikanKoujiButtonClick);
    m_kanryouKoujiButton = addButton("KanryouKoujiButton", QStringLiteral("完了工事の管理"),
                                     QStringLiteral("有期事業の情報を登録・編集します。"), &TMainForm::KanryouKoujiButtonClick);
    m_printKaishiButton = addButton("PrintKaishiButton", QStringLiteral("開始届"),
                                    QStringLiteral("一括有期事業開始届を印刷します。"), &TMainForm::PrintKaishiButtonClick);
    m_printHoukokuButton = addButton("PrintHoukokuButton", QStringLiteral("報告書/総括表"),
                                     QStringLiteral("一括有期事業報告書・総括表を印刷します。"), &TMainForm::PrintHoukokuButtonClick);
    m_settingButton = addButton("SettingButton", QStringLiteral("設定"), QStringLiteral("設定"), &TMainForm::SettingButtonClick);
    m_helpButton = addButton("Help_Button", QStringLiteral("ヘルプ"), QStringLiteral("ヘルプ"), &TMainForm::Help_ButtonClick);
    m_closeButton = addButton("CloseButton", QStringLiteral("終了"), QStringLiteral("システムを終了します。"), &TMainForm::CloseButtonClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(group("KihonGroupBox", QStringLiteral("基本情報"), m_companyButton, m_userButton, this));
    layout->addWidget(group("KoujiGroupBox", QStringLiteral("工事の入力"), m_mikanKoujiButton, m_kanryouKoujiButton, this));
    layout->addWidget(group("PrintGroupBox", QStringLiteral("印刷"), m_printKaishiButton, m_printHoukokuButton, this));

    // Every row is centred, so the free pair lines up with the pairs in the frames whatever
    // width the style gives the frames.
    auto *free = new QHBoxLayout;
    free->setContentsMargins(0, 6, 0, 0);
    free->setSpacing(kColumnGap);
    free->addStretch();
    free->addWidget(m_settingButton);
    free->addWidget(m_helpButton);
    free->addStretch();
    layout->addLayout(free);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(m_closeButton);
    closeRow->addStretch();
    layout->addLayout(closeRow);
    m_databaseLabel = new QLabel(this);
    m_databaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    m_databaseLabel->setWordWrap(true);
    m_databaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A palette rather than a style sheet, which would put the whole style sheet machinery
    // into the first show of the window.
    QPalette grey = m_databaseLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    m_databaseLabel->setPalette(grey);
    m_databaseLabel->hide();
    layout->addWidget(m_databaseLabel);

    // The tab order follows the rows top to bottom and each pair left to right, ending on the
    // close button.
    setTabOrder(m_companyButton, m_userButton);
    setTabOrder(m_userButton, m_mikanKoujiButton);
    setTabOrder(m_mikanKoujiButton, m_kanryouKoujiButton);
    setTabOrder(m_kanryouKoujiButton, m_printKaishiButton);
    setTabOrder(m_printKaishiButton, m_printHoukokuButton);
    setTabOrder(m_printHoukokuButton, m_settingButton);
    setTabOrder(m_settingButton, m_helpButton);
    setTabOrder(m_helpButton, m_closeButton);

    // Escape presses the close button, so it also goes through closeEvent and its closing backup.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, m_closeButton, &QPushButton::click);

    new FormPlacement(this, QStringLiteral("MainForm"), FormPlacement::Keep::Position);

    // Enabled states follow the data module whenever the event loop has nothing else to do.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::ApplicationEventsIdle);

    // The window starts at a fixed size; ShowDatabaseName lifts this limit later to make room for
    // the label.
    adjustSize();
    setFixedSize(sizeHint());
}

QPushButton *TMainForm::addButton(const char *name, const QString &caption, const QString &hint,
                                  void (TMainForm::*handler)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(widgets::buttonIcon(button->objectName()));
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setAutoDefault(false);
    // ensureForms runs before every handler, so a handler finds its form even when the deferred
    // creation has not happened yet.
    connect(button, &QPushButton::clicked, this, [this, handler] {
        widgets::guarded([this, handler] {
            ensureForms();
            (this->*handler)();
        });
    });
    return button;
}

// Only these six are switched by ApplicationEventsIdle; the setting, help and close buttons always
// stay enabled.
QList<QPushButton *> TMainForm::WorkButtons() const
{
    return {m_companyButton, m_userButton, m_mikanKoujiButton, m_kanryouKoujiButton, m_printKaishiButton, m_printHoukokuButton};
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example on restore after minimising;
    // m_shown makes sure the start-up checks run only once.
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    widgets::guarded([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Only an accepted close makes the backup and emits Closed, which main connects to quitting
    // the application.
    if (!event->isAccepted())
        return;
    BackupAtClose();
    emit Closed();
}

void TMainForm::ensureForms() const
{
    // The ensurer is empty when the forms were made at once.
    if (m_ensureForms)
        m_ensureForms();
}

void TMainForm::closeLater()
{
    // Queued so that the close runs from the event loop after FormShow has returned, not inside
    // the show event.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// A remote path shows its server and file; a local path is shown whole with native separators, for
// example C:/data/X.FDB as C:\data\X.FDB on Windows.
QString TMainForm::DatabaseCaption(const QString &databasePath)
{
    const fb::DatabasePath where = fb::parseDatabasePath(databasePath);
    if (where.isRemote())
        return QStringLiteral("サーバー「%1」のデータベース %2").arg(where.server(), where.file);
    return QStringLiteral("このPCのデータベース %1").arg(QDir::toNativeSeparators(databasePath));
}

void TMainForm::ShowDatabaseName()
{
    const QString caption = DatabaseCaption(m_dm.DatabasePath());
    setWindowTitle(QStringLiteral("Tesorin － %1").arg(caption));
    m_databaseLabel->setText(caption);
    m_databaseLabel->show();
    // The window keeps its width; the line wraps and the window grows to show all of it.
    const int width = this->width();
    // setFixedSize pinned both the minimum and the maximum, so both are reset before the layout
    // computes the new height for the kept width.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    setFixedSize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
}

void TMainForm::FormShow()
{
    ShowDatabaseName();
    // The work buttons wait until the database has passed the checks below; an error on the
    // way (it reaches the error display) leaves them disabled.
    m_dm.SetDatabaseUsable(false);
    ApplicationEventsIdle();
    // The callback opens the creation dialog and reports whether it was accepted; a false result
    // from the check closes the window.
    if (!m_dm.CheckDatabaseFile([this] {
            ensureForms();
            return CreateDBForm->exec() == QDialog::Accepted;
        })) {
        closeLater(); // the user closed the creation dialog
        return;
    }
    // Sign-in is asked only when the connection is not open yet and the data module needs it.
    if (!m_dm.ConnectionOpen() && m_dm.NeedsSignIn() && !TSignInForm::SignIn(this, m_dm)) {
        // The user gave up signing in: the work buttons stay disabled.
        ApplicationEventsIdle();
        return;
    }
    if (!m_dm.ConnectionOpen())
        m_dm.SetConnected(true); // the holder of the file may have gone since
    if (!m_dm.ConnectionOpen()) {
        // Said once here; the buttons stay disabled, so no window meets the closed connection.
        messages::error(this, QStringLiteral("データベースを開けません: %1\n%2")
                                  .arg(QDir::toNativeSeparators(m_dm.DatabasePath()), m_dm.LastConnectError()));
    } else {
        // Older than required: the update dialog must be accepted or the window closes. Newer:
        // only a warning, and the usable flag stays false, so the work buttons stay disabled.
        // Equal: the database is usable.
        const int version = m_dm.GetDBVersion();
        if (version < TMainDM::RequiredDBVersion) {
            ensureForms();
            if (UpdateForm->exec() != QDialog::Accepted) {
                closeLater();
                return;
            }
            m_dm.SetDatabaseUsable(true);
        } else if (version > TMainDM::RequiredDBVersion) {
            ensureForms();
            WarningForm->exec();
        } else {
            m_dm.SetDatabaseUsable(true);
        }
    }
    ApplicationEventsIdle();
    // Queued so the update check starts from the event loop after the start-up dialogs;
    // UpdateCheckPosted is emitted now, before the check has started.
    QMetaObject::invokeMethod(this, &TMainForm::UpdateCheckMessage, Qt::QueuedConnection);
    emit UpdateCheckPosted();
}

bool TMainForm::WorkAllowed() const
{
    return m_dm.DatabaseUsable() && m_dm.ConnectionOpen();
}

void TMainForm::ApplicationEventsIdle()
{
    const bool usable = WorkAllowed();
    for (QPushButton *button : WorkButtons())
        button->setEnabled(usable);
}

void TMainForm::UpdateCheckMessage()
{
    m_updateCheck->start(m_dm);
}

void TMainForm::updateCheckFinished(bool newer, const QString &newVersion)
{
    // The scope guard emits UpdateCheckDone on every way out of this method, including the early
    // return.
    const auto done = qScopeGuard([this] { emit UpdateCheckDone(); });
    // No prompt when nothing newer was found or the window is no longer visible.
    if (!newer || !isVisible())
        return;
    messages::Box prompt{messages::Kind::Confirmation, QStringLiteral("更新確認"), QStringLiteral("アップデートしますか？"),
                         QMessageBox::Yes | QMessageBox::No};
    prompt.detail = QStringLiteral("新しいバージョンが公開されています\nver.%1").arg(newVersion);
    // The window closes only when the user chose Yes and the wizard returned true.
    if (messages::show(this, prompt) == QMessageBox::Yes && RunUpdateWizard(m_dm, this))
        close();
}

void TMainForm::CompanyButtonClick()
{
    // Enabled states are refreshed only when the event loop goes idle, so WorkAllowed is checked
    // again here; the form pointer may still be null.
    if (EditCompanyForm && WorkAllowed())
        EditCompanyForm->exec();
}

void TMainForm::UserButtonClick()
{
    if (EditUserForm && WorkAllowed())
        EditUserForm->exec();
}

void TMainForm::MikanKoujiButtonClick()
{
    if (EditMikanKoujiForm && WorkAllowed())
        EditMikanKoujiForm->exec();
}

void TMainForm::KanryouKoujiButtonClick()
{
    if (!WorkAllowed())
        return;
    // A fresh editor for every opening (its master data caches too), gone when it closes.
    TEditKoujiForm form(m_dm, this);
    form.exec();
}

void TMainForm::PrintKaishiButtonClick()
{
    if (PrintKaishiTodokeForm && WorkAllowed())
        PrintKaishiTodokeForm->exec();
}

void TMainForm::PrintHoukokuButtonClick()
{
    if (PrintTesorinForm && WorkAllowed())
        PrintTesorinForm->exec();
}

void TMainForm::SettingButtonClick()
{
    // The name is compared before and after the dialog: a changed name marks the database
    // unusable, so no closing backup is made of it, and the window closes.
    const QString before = m_dm.DatabaseName();
    m_dm.SelectDatabase([this](const QString &current) {
        TSetDBProForm dialog(this);
        dialog.SetDataModule(&m_dm);
        dialog.SetDatabaseName(current);
        dialog.SetProgramFolder(m_dm.ExeDir());
        return dialog.exec() == QDialog::Accepted ? dialog.DatabaseName() : QString();
    });
    if (m_dm.DatabaseName() != before) {
        // The new database has not been through the start-up check: no backup of it at close.
        m_dm.SetDatabaseUsable(false);
        messages::information(this, QStringLiteral("データベースの参照先が変更されました。\n"
                                                   "新たに設定されたデータベースの状態をチェックします。Tesorin を再起動してください。"));
        close();
    }
}

void TMainForm::Help_ButtonClick()
{
    if (!HelpForm)
        return;
    // The help window is modeless: it is shown, raised and activated, but no loop waits for it.
    HelpForm->show();
    HelpForm->raise();
    HelpForm->activateWindow();
}

void TMainForm::BackupAtClose()
{
    // Backups are made only of a database that passed the start-up checks and is still connected.
    if (!WorkAllowed())
        return;
    const autobackup::Settings settings = autobackup::Load(m_dm.ExeDir(), m_dm.DatabasePath());
    if (!settings.enabled)
        return;
    // A database on a server is backed up by its administrator (or the server's timer): the
    // engine refuses anyone else, so for staff nothing is tried.
    if (TMainDM::IsServerPath(m_dm.DatabasePath())) {
        try {
            // When the rights cannot be checked, the reason is logged, preferring the engine's
            // message when it has one, and no backup is made or shown.
            if (!staffusers::MayManageDatabase(m_dm))
                return;
        } catch (const fb::Error &e) {
            ProgramLog::Write(QStringLiteral("終了時の自動バックアップ: 権限を確かめられません: %1").arg(e.engineMessage().isEmpty() ? e.message() : e.engineMessage()));
            return;
        }
    }
    try {
        // Any open transaction is rolled back first; a failure here is ignored.
        m_dm.RollbackIfActive();
    } catch (const fb::Error &) {
        // the backup reads what is committed in any case
    }
    QString failure;
    bool folderProblem = false;
    {
        // A small database is done before the window would show; a large one can be stopped.
        QProgressDialog progress(QStringLiteral("終了時のバックアップを作成しています…"), QStringLiteral("中止"), 0, 0);
        progress.setObjectName(QStringLiteral("CloseBackupProgress"));
        progress.setWindowTitle(QStringLiteral("Tesorin"));
        progress.setWindowModality(Qt::ApplicationModal);
        // With the range 0..0 the dialog shows a busy bar and appears only if the backup takes
        // longer than 700 ms; auto reset and auto close are off so that it stays up until the end
        // of this block.
        progress.setMinimumDuration(700);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        // Called by the backup to report progress: processEvents keeps the dialog drawn and its
        // Cancel button usable, and the return value is false once Cancel was pressed.
        const auto report = [&](const dbmaintenance::Progress &p) {
            progress.setValue(0);
            if (p.done > 0)
                progress.setLabelText(QStringLiteral("終了時のバックアップを作成しています…\n%1").arg(dbmaintenance::SizeText(p.done)));
            QApplication::processEvents();
            return !progress.wasCanceled();
        };
        try {
            if (TMainDM::IsServerPath(m_dm.DatabasePath()))
                failure = BackupOnServerAtClose(settings, report);
            else
                autobackup::Run(m_dm.DatabaseSession(), m_dm.ConnectionParams(), settings, QDateTime::currentDateTime(), report);
        } catch (const dbmaintenance::Cancelled &) {
            // the user chose to close without it
        } catch (const fb::Error &e) {
            failure = e.message();
            // A file-access error without an engine message adds a hint about the backup folder
            // set in Tesorin.ini.
            folderProblem = e.kind() == fb::Error::Kind::FileAccess && e.engineMessage().isEmpty();
        }
    } // the progress window is gone before anything is said
    // No message after a backup that succeeded or was cancelled.
    if (failure.isEmpty())
        return;
    messages::warning(this, QStringLiteral("終了時の自動バックアップを作成できませんでした。プログラムは終了します。\n%1%2")
                                .arg(failure, folderProblem ? QStringLiteral("\n\nバックアップのフォルダ（Tesorin.ini の [Backup] Folder）を確認してください。")
                                                            : QString()));
}

QString TMainForm::BackupOnServerAtClose(const autobackup::Settings &settings, const dbmaintenance::ProgressFn &progress)
{
    // The engine cancels no service call over the network: a child does the backup, so that
    // a server that stops answering mid-way ends the child rather than holding the close.
    const QString database = m_dm.DatabasePath();
    // The file name comes from the database path, the settings and the current time; the child
    // process is given the path, the output file and the connection's credentials.
    const QString file = autobackup::NextFile(database, settings, QDateTime::currentDateTime());
    maintenancejob::Job job;
    job.arguments = {QStringLiteral("--db"), database, QStringLiteral("backup"), QStringLiteral("--out"), file};
    job.credentials = m_dm.ConnectionParams();
    job.targets = {file};
    const maintenancejob::Outcome o = maintenancejob::Run(job, progress);
    // A cancelled backup returns an empty failure, so no warning is shown, and old backups are not
    // removed.
    if (o.cancelled)
        return {};
    if (QString why = maintenancejob::FailureMessage(o, QStringLiteral("バックアップ")); !why.isEmpty())
        return why;
    // Old backups are removed only after a new one has succeeded.
    autobackup::RemoveOld(database, settings, file);
    return {};
}

void TMainForm::CloseButtonClick()
{
    // Goes through closeEvent like any other close, so the closing backup is made here too.
    close();
}
