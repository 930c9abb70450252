/*
 * Builds the 設定 dialog for the database path and decides whether a new path is saved. A show made
 * by the program runs FormShow, which copies the handed-in path into the box, m_remembered and
 * m_path. 保存 rejects when the trimmed text equals m_remembered, and accepts only a path that
 * Refusal lets through; otherwise the dialog stays open. The browse button only fills the box. The
 * maintenance window, once the user switches to a restored file, runs the same 保存 step. Without
 * SetDataModule the maintenance and password buttons do nothing.
 */
#include "data/setdbproform.h"

#include "data/changepasswordform.h"
#include "data/maindm.h"
#include "data/tesorinconfig.h"
#include "data/maintenanceform.h"
#include "widgets/entertab.h"
#include "widgets/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TSetDBProForm::TSetDBProForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SetDBProForm"));
    setWindowTitle(QStringLiteral("設定"));

    auto *label = new QLabel(QStringLiteral("参照先データベース"), this);
    label->setObjectName(QStringLiteral("Label1"));

    m_filenameEdit = new QLineEdit(this);
    m_filenameEdit->setObjectName(QStringLiteral("JvFilenameEdit1"));
    m_filenameEdit->setMinimumWidth(420);
    // Input method off, so the path is typed as direct input rather than through conversion.
    m_filenameEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    label->setBuddy(m_filenameEdit);

    m_browseButton = new QToolButton(this);
    m_browseButton->setObjectName(QStringLiteral("BrowseButton"));
    m_browseButton->setText(QStringLiteral("…"));
    m_browseButton->setToolTip(QStringLiteral("ファイルを選択します。"));
    m_browseButton->setFocusPolicy(Qt::NoFocus);
    connect(m_browseButton, &QToolButton::clicked, this, &TSetDBProForm::BrowseButtonClick);

    m_okButton = new QPushButton(QStringLiteral("保存"), this);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_okButton->setMinimumWidth(100);
    connect(m_okButton, &QPushButton::clicked, this, &TSetDBProForm::OkButtonClick);

    m_cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setMinimumWidth(100);
    connect(m_cancelButton, &QPushButton::clicked, this, &TSetDBProForm::CancelButtonClick);

    m_maintenanceButton = new QPushButton(QStringLiteral("データの保守…"), this);
    m_maintenanceButton->setObjectName(QStringLiteral("MaintenanceButton"));
    m_maintenanceButton->setToolTip(QStringLiteral("使用中のデータベースのバックアップ・復元・検査を行います。"));
    // Not auto-default: having the focus does not make it the button that Enter presses.
    m_maintenanceButton->setAutoDefault(false);
    connect(m_maintenanceButton, &QPushButton::clicked, this, &TSetDBProForm::MaintenanceButtonClick);
    // Reached with Tab; a click leaves the focus in the path box, where the user works.
    m_maintenanceButton->setFocusPolicy(Qt::TabFocus);

    m_passwordButton = new QPushButton(QStringLiteral("パスワードの変更…"), this);
    m_passwordButton->setObjectName(QStringLiteral("PasswordButton"));
    m_passwordButton->setToolTip(QStringLiteral("データベースサーバーにサインインしている自分のパスワードを変更します。"));
    m_passwordButton->setAutoDefault(false);
    m_passwordButton->setFocusPolicy(Qt::TabFocus);
    // Hidden until SetDataModule finds that the signed-in user is offered a password change.
    m_passwordButton->setVisible(false);
    connect(m_passwordButton, &QPushButton::clicked, this, &TSetDBProForm::PasswordButtonClick);

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(m_filenameEdit, 1);
    fileRow->addWidget(m_browseButton);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_maintenanceButton);
    buttons->addWidget(m_passwordButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addSpacing(14);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab order runs from the path box to 保存 and キャンセル, then to the two buttons on the left. The
    // browse button takes no focus and is not in it.
    setTabOrder(m_filenameEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_maintenanceButton);
    setTabOrder(m_maintenanceButton, m_passwordButton);
    EnterTab::Install(this);
}

QStringList TSetDBProForm::FileFilters()
{
    return {QStringLiteral("fdbファイル(*.fdb)"), QStringLiteral("すべてのファイル (*.*)")};
}

void TSetDBProForm::FormShow()
{
    m_filenameEdit->setText(m_handedIn);
    m_remembered = m_handedIn;
    m_path = m_handedIn;
}

void TSetDBProForm::BrowseButtonClick()
{
    // Resolved the same way Refusal resolves, so a relative path opens the dialog in the folder it
    // points to under the program's folder.
    const QFileInfo current(TesorinConfig::ResolveDatabasePath(m_programFolder, m_filenameEdit->text().trimmed()));
    QFileDialog dialog(this, QStringLiteral("参照先データベース"));
    dialog.setObjectName(QStringLiteral("DatabaseFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The file need not exist yet: a missing one is created at the next start.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(FileFilters());
    if (!m_filenameEdit->text().isEmpty()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    // A cancel, or no selection, leaves the box as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_filenameEdit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// The checks go in order: empty, server path, folder, missing parent folder. A server path passes
// because the local file system says nothing about it. For example, a relative "data\x.fdb" whose
// resolved folder "data" is absent gets the message that names that folder.
QString TSetDBProForm::Refusal(const QString &typed, const QString &programFolder)
{
    if (typed.trimmed().isEmpty())
        return QStringLiteral("参照先データベースのファイル名を入力してください。");
    if (TMainDM::IsServerPath(typed))
        return {}; // only the server can tell
    const QFileInfo file(TesorinConfig::ResolveDatabasePath(programFolder, typed));
    if (file.isDir())
        return QStringLiteral("「%1」はフォルダです。データベースのファイル名まで入力してください。")
            .arg(QDir::toNativeSeparators(file.filePath()));
    if (!QFileInfo(file.absolutePath()).isDir())
        return QStringLiteral("フォルダがありません: %1\n既にあるフォルダの中のファイルを指定してください。")
            .arg(QDir::toNativeSeparators(file.absolutePath()));
    return {};
}

void TSetDBProForm::OkButtonClick()
{
    const QString typed = m_filenameEdit->text().trimmed();
    // An unchanged path ends with Rejected, so the caller does nothing, while DatabaseName still
    // returns it. The texts are compared as typed, so the same file spelled differently counts as
    // a change.
    if (typed == m_remembered) {
        m_path = typed;
        reject();
        return;
    }
    // The text is selected so that typing replaces it; m_path keeps its earlier value.
    if (const QString why = Refusal(typed, m_programFolder); !why.isEmpty()) {
        messages::error(this, why);
        m_filenameEdit->setFocus();
        m_filenameEdit->selectAll();
        return;
    }
    m_path = typed;
    accept();
}

void TSetDBProForm::MaintenanceButtonClick()
{
    // The signed-in session's user where the form works on the database in use (staff sign in
    // with their own name; Tesorin.ini may name nobody).
    // The window works within the program's database session, which comes with its module.
    if (!m_dm)
        return;
    // m_remembered is resolved against the module's data folder and compared with the open
    // database's path. When they are equal, the form gets the open connection's parameters and the
    // module, so it can let the session go and take it again. Otherwise it gets the settings'
    // parameters for m_remembered and no module.
    const bool inUse = TesorinConfig::ResolveDatabasePath(m_dm->Paths().DataDir(), m_remembered) == m_dm->DatabasePath();
    TMaintenanceForm form(m_dm->DatabaseSession(),
                          inUse ? m_dm->ConnectionParams() : TesorinConfig::Load(m_programFolder).ParamsFor(m_remembered),
                          m_programFolder, this);
    if (inUse)
        form.SetProgramModule(m_dm);
    // Only an Accepted form that names a file goes on.
    if (form.exec() != QDialog::Accepted || form.SwitchTo().isEmpty())
        return;
    // Goes through OkButtonClick like a typed path, so the unchanged-path check and Refusal still
    // apply.
    m_filenameEdit->setText(QDir::toNativeSeparators(form.SwitchTo()));
    OkButtonClick();
}

void TSetDBProForm::SetDataModule(TMainDM *dm)
{
    m_dm = dm;
    m_passwordButton->setVisible(m_dm && TChangePasswordForm::Offered(*m_dm));
}

void TSetDBProForm::PasswordButtonClick()
{
    // Checked again at click time, because visibility was decided only when SetDataModule ran.
    if (!m_dm || !TChangePasswordForm::Offered(*m_dm))
        return;
    TChangePasswordForm form(*m_dm, this);
    form.exec();
}

void TSetDBProForm::CancelButtonClick()
{
    reject();
}

void TSetDBProForm::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, for example un-minimising. Only a show made
    // by the program resets the box, so the user's edits survive the others.
    if (!event->spontaneous()) {
        FormShow();
        m_filenameEdit->setFocus();
    }
    QDialog::showEvent(event);
}
