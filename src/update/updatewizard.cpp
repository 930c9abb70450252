/*
 * Builds and runs a modal update dialog: a stack of seven pages whose order matches the Page enum,
 * one row of six buttons whose visible set each step chooses, and click handlers that lead the
 * user from the check through the download to the finish page. The start handler asks the shared
 * TWebUpdate object to connect and read the control file before it returns. Later pages are filled
 * from that object's parsed control data, and the download reports back through its progress and
 * finished signals. CurrentPage and showPage cast directly between the enum and the stack index,
 * so pages must be added in enum order. RunUpdateWizard owns the updater for the dialog's lifetime
 * and returns whether the user chose to end the program after an install.
 */
#include "update/updatewizard.h"

#include "data/maindm.h"
#include "update/updatecheck.h"
#include "update/webupdate.h"
#include "widgets/dialogutil.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"
#include "widgets/tesorinicons.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The wizard waits longer for the control file than the silent check at start-up: the user
// asked for it.
const int kWizardTimeoutMs = 15000;

// Scales whatever font the label inherits by 1.2, so a 10-point font becomes 12 points. Because
// the dialog's font is already bold when the pages are built, titles stay bold as well.
QLabel *titleLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Selectable text lets the user copy version numbers and the server's error messages.
QLabel *textLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Auto-default is off so that focus alone never makes a button answer Enter. showPage picks the
// default button explicitly.
QPushButton *wizardButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setMinimumWidth(96);
    return button;
}

QString sizeText(qint64 bytes)
{
    return QLocale(QLocale::Japanese).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// Built once on first call and shared by every caller. Initialization is positional, so each
// string must stay in the same place as its field in UpdateWizardTexts.
const UpdateWizardTexts &UpdateWizardJapanese()
{
    static const UpdateWizardTexts texts{
        QStringLiteral("「開始」ボタンを押すと、アプリケーションの更新を確認します。"),
        QStringLiteral("開始"),
        QStringLiteral("次へ"),
        QStringLiteral("終了"),
        QStringLiteral("続行"),
        QStringLiteral("キャンセル"),
        QStringLiteral("更新のダウンロードに失敗"),
        QStringLiteral("更新を取得"),
        QStringLiteral("更新が見つかりました"),
        QStringLiteral("　更新バージョン"),
        QStringLiteral("更新はありません。"),
        QStringLiteral("新しいバージョンがあります。"),
        QStringLiteral("　既存バージョン"),
        QStringLiteral("更新するファイルはありません。"),
        QStringLiteral("サーバに更新がありません ..."),
        QStringLiteral("サーバに接続出来ないか、"),
        QStringLiteral("最新情報"),
        QStringLiteral("利用規約"),
        QStringLiteral("同意する"),
        QStringLiteral("同意しない"),
        QStringLiteral("更新可能なコンポーネント"),
        QStringLiteral("ファイルのダウンロード中"),
        QStringLiteral("現在のファイルの処理状況"),
        QStringLiteral("全体の処理状況"),
        QStringLiteral("更新が終了しました。"),
        // The wizard starts nothing it downloaded: the updated program runs from the next start.
        QStringLiteral("「続行」を押すと、アプリケーションを終了します。次回の起動から更新したアプリケーションが使われます。"),
        QStringLiteral("メモ帳で表示"),
        QStringLiteral("メモ帳で表示"),
    };
    return texts;
}

// Only a title bar and a close button are requested. Closing the window goes through reject, which
// also stops a running download.
TUpdateWizard::TUpdateWizard(TWebUpdate &webUpdate, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_web(webUpdate)
{
    const UpdateWizardTexts &t = UpdateWizardJapanese();
    setObjectName(QStringLiteral("TesorinUpdateWizard"));
    setWindowTitle(QStringLiteral("更新チェック"));
    // Families are tried in order: a Latin font first, then Japanese fonts for the glyphs it
    // lacks. Bold is set on the dialog and passes to every child; textPage turns it off again for
    // the editors.
    QFont bold = font();
    bold.setFamilies({QStringLiteral("Verdana"), QStringLiteral("IPAexGothic"), QStringLiteral("IPAex Gothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    bold.setBold(true);
    setFont(bold);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("WizardPages"));

    // Built in the tab order.
    buildCheckPages(t);
    buildTextPages(t);
    buildDownloadPages(t);
    QHBoxLayout *buttons = buildButtons(t);
    buildLayout(buttons);
    // Hooked up once, before any download can start, so that no progress report is missed.
    connectDownload();

    showPage(Page::Welcome, {m_startButton, m_cancelButton});
}

// Adds stack indices 0 and 1. The version page's title and values stay empty here;
// StartButtonClick fills them after the check.
void TUpdateWizard::buildCheckPages(const UpdateWizardTexts &t)
{
    // Welcome
    auto *welcome = new QWidget(m_pages);
    welcome->setObjectName(QStringLiteral("WelcomePage"));
    auto *welcomeLayout = new QVBoxLayout(welcome);
    auto *welcomeLabel = textLabel("WelcomeLabel", welcome);
    welcomeLabel->setText(t.Welcome);
    welcomeLayout->addWidget(welcomeLabel);
    welcomeLayout->addStretch();
    m_pages->addWidget(welcome);

    // Result of the check
    auto *version = new QWidget(m_pages);
    version->setObjectName(QStringLiteral("VersionPage"));
    auto *versionLayout = new QVBoxLayout(version);
    m_versionTitle = titleLabel("VersionTitleLabel", QString(), version);
    m_versionText = textLabel("VersionTextLabel", version);
    // The two version rows sit in their own widget so that StartButtonClick can hide both when no
    // control file was read.
    m_versionRows = new QWidget(version);
    auto *rows = new QGridLayout(m_versionRows);
    rows->setContentsMargins(0, 8, 0, 0);
    m_newVersionValue = textLabel("NewVersionLabel", m_versionRows);
    m_currentVersionValue = textLabel("CurrentVersionLabel", m_versionRows);
    rows->addWidget(new QLabel(t.NewVersion, m_versionRows), 0, 0);
    rows->addWidget(m_newVersionValue, 0, 1);
    rows->addWidget(new QLabel(t.CurrentVersion, m_versionRows), 1, 0);
    rows->addWidget(m_currentVersionValue, 1, 1);
    rows->setColumnStretch(1, 1);
    versionLayout->addWidget(m_versionTitle);
    versionLayout->addWidget(m_versionText);
    versionLayout->addWidget(m_versionRows);
    versionLayout->addStretch();
    m_pages->addWidget(version);
}

// Adds stack indices 2 and 3. The choice widget is created under the dialog; textPage later
// reparents it to the licence page.
void TUpdateWizard::buildTextPages(const UpdateWizardTexts &t)
{
    m_pages->addWidget(textPage("WhatsNewPage", t.WhatsNew, &m_whatsNewMemo, t.WhatsNewPopup));

    auto *choice = new QWidget(this);
    auto *choiceLayout = new QHBoxLayout(choice);
    choiceLayout->setContentsMargins(0, 0, 0, 0);
    // Both radio buttons share one parent, so they are auto-exclusive and checking one clears the
    // other. showAfter checks "not accept" every time the licence page opens, so agreement always
    // needs an explicit click.
    m_acceptLicense = new QRadioButton(t.AcceptLicense, choice);
    m_acceptLicense->setObjectName(QStringLiteral("AcceptLicenseRadio"));
    m_notAcceptLicense = new QRadioButton(t.NotAcceptLicense, choice);
    m_notAcceptLicense->setObjectName(QStringLiteral("NotAcceptLicenseRadio"));
    choiceLayout->addWidget(m_acceptLicense);
    choiceLayout->addWidget(m_notAcceptLicense);
    choiceLayout->addStretch();
    m_pages->addWidget(textPage("LicensePage", t.License, &m_licenseMemo, t.LicensePopup, choice));
}

// Adds stack indices 4, 5 and 6. The finish page has no fixed text; showFinish sets it for
// success, failure or stop.
void TUpdateWizard::buildDownloadPages(const UpdateWizardTexts &t)
{
    // The files of the update
    auto *components = new QWidget(m_pages);
    components->setObjectName(QStringLiteral("ComponentsPage"));
    auto *componentsLayout = new QVBoxLayout(components);
    m_componentsTitle = titleLabel("ComponentsTitleLabel", t.ComponentsAvail, components);
    m_componentList = new QTreeWidget(components);
    m_componentList->setObjectName(QStringLiteral("ComponentList"));
    // The columns are name, target and size, in the same order as the items showAfter creates.
    m_componentList->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("ファイル"), QStringLiteral("大きさ")});
    m_componentList->setRootIsDecorated(false);
    m_componentList->setSelectionMode(QAbstractItemView::NoSelection);
    m_componentList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    componentsLayout->addWidget(m_componentsTitle);
    componentsLayout->addWidget(m_componentList);
    m_pages->addWidget(components);

    // Download
    auto *download = new QWidget(m_pages);
    download->setObjectName(QStringLiteral("DownloadPage"));
    auto *downloadLayout = new QVBoxLayout(download);
    downloadLayout->addWidget(titleLabel("DownloadTitleLabel", t.DownloadingFiles, download));
    m_currentFileLabel = textLabel("CurrentFileLabel", download);
    downloadLayout->addWidget(m_currentFileLabel);
    downloadLayout->addSpacing(8);
    downloadLayout->addWidget(new QLabel(t.CurrentProgress, download));
    m_currentProgress = new QProgressBar(download);
    m_currentProgress->setObjectName(QStringLiteral("CurrentProgressBar"));
    downloadLayout->addWidget(m_currentProgress);
    downloadLayout->addWidget(new QLabel(t.TotalProgress, download));
    m_totalProgress = new QProgressBar(download);
    m_totalProgress->setObjectName(QStringLiteral("TotalProgressBar"));
    downloadLayout->addWidget(m_totalProgress);
    downloadLayout->addStretch();
    m_pages->addWidget(download);

    // Complete, failed or stopped
    auto *finish = new QWidget(m_pages);
    finish->setObjectName(QStringLiteral("FinishPage"));
    auto *finishLayout = new QVBoxLayout(finish);
    m_finishTitle = titleLabel("FinishTitleLabel", QString(), finish);
    m_finishText = textLabel("FinishTextLabel", finish);
    finishLayout->addWidget(m_finishTitle);
    finishLayout->addWidget(m_finishText);
    finishLayout->addStretch();
    m_pages->addWidget(finish);
}

// All six buttons exist for the dialog's whole life; showPage only changes which ones are visible.
// Each click handler runs through widgets::guarded. Exit and Cancel both go to reject, so either
// one stops a running download.
QHBoxLayout *TUpdateWizard::buildButtons(const UpdateWizardTexts &t)
{
    m_startButton = wizardButton("StartButton", t.StartButton, this);
    m_nextButton = wizardButton("NextButton", t.NextButton, this);
    m_getUpdateButton = wizardButton("GetUpdateButton", t.GetUpdateButton, this);
    m_exitButton = wizardButton("ExitButton", t.ExitButton, this);
    m_restartButton = wizardButton("RestartButton", t.RestartButton, this);
    m_cancelButton = wizardButton("CancelButton", t.CancelButton, this);
    auto guard = [this](void (TUpdateWizard::*handler)()) {
        return [this, handler] { widgets::guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_startButton, &QPushButton::clicked, this, guard(&TUpdateWizard::StartButtonClick));
    connect(m_nextButton, &QPushButton::clicked, this, guard(&TUpdateWizard::NextButtonClick));
    connect(m_getUpdateButton, &QPushButton::clicked, this, guard(&TUpdateWizard::GetUpdateButtonClick));
    connect(m_restartButton, &QPushButton::clicked, this, guard(&TUpdateWizard::RestartButtonClick));
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The order added here is the left-to-right order on screen, after a stretch that pushes the
    // row to the right.
    for (QPushButton *b : {m_startButton, m_nextButton, m_getUpdateButton, m_restartButton, m_exitButton, m_cancelButton})
        buttons->addWidget(b);
    return buttons;
}

// The icon sits at the top left and the page stack takes all remaining width (stretch 1), with the
// button row below both.
void TUpdateWizard::buildLayout(QHBoxLayout *buttons)
{
    auto *icon = new QLabel(this);
    icon->setPixmap(widgets::programIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *body = new QHBoxLayout;
    body->setSpacing(18);
    body->addWidget(icon);
    body->addWidget(m_pages, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(body, 1);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    resize(560, 400);
}

// Both bars use a 0..1000 range so that byte counts too large for an int still fit. For example,
// 300 of 1200 bytes gives 250. A total of 0 or less fills the bar. The product is formed in qint64
// before the cast to int.
void TUpdateWizard::connectDownload()
{
    connect(&m_web, &TWebUpdate::FileProgress, this, [this](int index, qint64 received, qint64 total) {
        // The index reported by the signal picks an entry from the parsed control file; at()
        // requires it to be within the list.
        const update::FileEntry &f = m_web.Control().files.at(index);
        m_currentFileLabel->setText(QStringLiteral("%1（%2）").arg(f.name, f.target));
        m_currentProgress->setRange(0, 1000);
        m_currentProgress->setValue(total > 0 ? int(received * 1000 / total) : 1000);
    });
    connect(&m_web, &TWebUpdate::TotalProgress, this, [this](qint64 received, qint64 total) {
        m_totalProgress->setRange(0, 1000);
        m_totalProgress->setValue(total > 0 ? int(received * 1000 / total) : 1000);
    });
    connect(&m_web, &TWebUpdate::DownloadFinished, this, &TUpdateWizard::onDownloadFinished);
}

// `name` must end in the four letters "Page". "WhatsNewPage" yields the editor "WhatsNewMemo", the
// action "WhatsNewPopupAction" and the temporary file tag "whatsnew". The new editor is handed
// back through `memo`.
QWidget *TUpdateWizard::textPage(const char *name, const QString &title, QPlainTextEdit **memo, const QString &popup,
                                 QWidget *extra)
{
    auto *page = new QWidget(m_pages);
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(titleLabel("", title, page));
    auto *edit = new QPlainTextEdit(page);
    edit->setObjectName(QLatin1String(name).chopped(4) + QStringLiteral("Memo"));
    edit->setReadOnly(true);
    QFont plain = edit->font();
    plain.setBold(false);
    edit->setFont(plain);
    // The text in the desktop's text editor, for reading or printing at length.
    auto *action = new QAction(popup, edit);
    action->setObjectName(QLatin1String(name).chopped(4) + QStringLiteral("PopupAction"));
    // `name` is captured as a raw pointer; both callers pass string literals, which live for the
    // whole program.
    connect(action, &QAction::triggered, this, [this, edit, name] {
        openInEditor(edit->toPlainText(), QString::fromLatin1(name).chopped(4).toLower());
    });
    // With this policy a right-click shows only the widget's own actions, so the single "open in
    // editor" entry appears there.
    edit->setContextMenuPolicy(Qt::ActionsContextMenu);
    edit->addAction(action);
    layout->addWidget(edit, 1);
    if (extra) {
        extra->setParent(page);
        layout->addWidget(extra);
    }
    *memo = edit;
    return page;
}

// Auto-remove is off so the file still exists after QTemporaryFile goes out of scope and the
// desktop editor can open it. The XXXXXX part becomes a unique suffix. The text is written as
// UTF-8.
void TUpdateWizard::openInEditor(const QString &text, const QString &name)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("tesorin-%1-XXXXXX.txt").arg(name)));
    file.setAutoRemove(false);
    if (!file.open() || file.write(text.toUtf8()) < 0) {
        messages::warning(this, QStringLiteral("一時ファイルを作れません。"));
        return;
    }
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName())))
        messages::warning(this, QStringLiteral("テキストを表示するプログラムを起動できません。"));
}

// Valid only while the stack order matches the enum.
TUpdateWizard::Page TUpdateWizard::CurrentPage() const
{
    return static_cast<Page>(m_pages->currentIndex());
}

// Hides every button not in `buttons`. The first one listed becomes the Enter default and takes
// focus. An empty list leaves no button at all.
void TUpdateWizard::showPage(Page page, const QList<QPushButton *> &buttons)
{
    m_pages->setCurrentIndex(static_cast<int>(page));
    for (QPushButton *b : {m_startButton, m_nextButton, m_getUpdateButton, m_restartButton, m_exitButton, m_cancelButton})
        b->setVisible(buttons.contains(b));
    if (!buttons.isEmpty()) {
        buttons.first()->setDefault(true);
        buttons.first()->setFocus();
    }
}

// `installed` decides whether 続行 is offered and is remembered for RestartButtonClick.
void TUpdateWizard::showFinish(const QString &title, const QString &text, bool installed)
{
    m_finishTitle->setText(title);
    m_finishText->setText(text);
    m_installed = installed;
    if (installed)
        showPage(Page::Finish, {m_restartButton, m_cancelButton});
    else
        showPage(Page::Finish, {m_exitButton});
}

// The longer timeout must be set before Connect runs. The wait cursor brackets the calls that
// block, and each set is paired with a restore. `newer` is asked only when the file was read.
void TUpdateWizard::StartButtonClick()
{
    const UpdateWizardTexts &t = UpdateWizardJapanese();
    m_web.SetTimeout(kWizardTimeoutMs);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = m_web.Connect() && m_web.GetControlFile();
    const bool newer = read && m_web.NewVersionAvailable();
    QApplication::restoreOverrideCursor();

    m_versionRows->setVisible(read);
    if (read) {
        const update::ControlFile &c = m_web.Control();
        QString published = c.newVersion;
        // Without a valid date only the version is shown. Otherwise the date follows in full-width
        // parentheses as year/month/day hours:minutes.
        if (c.published.isValid())
            published += QStringLiteral("（%1）").arg(c.published.toString(QStringLiteral("yyyy/MM/dd hh:mm")));
        m_newVersionValue->setText(published);
        m_currentVersionValue->setText(m_web.InstalledVersion());
    }
    // Three outcomes. Nothing read: both failure texts and the updater's error. Read but not
    // newer: the updater's message. Newer: Next leads on.
    if (!read) {
        m_versionTitle->setText(t.CannotConnect + QLatin1Char('\n') + t.NoUpdateOnServer);
        m_versionText->setText(m_web.LastError());
        showPage(Page::Version, {m_exitButton});
    } else if (!newer) {
        m_versionTitle->setText(t.NoNewVersionAvail);
        m_versionText->setText(m_web.LastError());
        showPage(Page::Version, {m_exitButton});
    } else {
        m_versionTitle->setText(t.NewVersionFound);
        m_versionText->setText(t.NewVersionAvail);
        showPage(Page::Version, {m_nextButton, m_cancelButton});
    }
}

// Declining the licence ends the wizard on the finish page without downloading anything; Exit is
// then the only button.
void TUpdateWizard::NextButtonClick()
{
    const Page page = CurrentPage();
    if (page == Page::License && !m_acceptLicense->isChecked()) {
        m_web.Log(QStringLiteral("利用規約に同意されなかったため中止しました。何もダウンロードしていません。"));
        showFinish(QStringLiteral("更新を中止しました。"),
                   QStringLiteral("利用規約に同意されなかったため、更新しませんでした。プログラムは変更されていません。"), false);
        return;
    }
    showAfter(page);
}

// Uses the enum order to find the next page that has something to show. From Version with an empty
// what's-new text and a non-empty licence it goes straight to License. From WhatsNew it skips to
// License or Components.
void TUpdateWizard::showAfter(Page page)
{
    const update::ControlFile &c = m_web.Control();
    if (page < Page::WhatsNew && !c.whatsNew.isEmpty()) {
        m_whatsNewMemo->setPlainText(c.whatsNew);
        showPage(Page::WhatsNew, {m_nextButton, m_cancelButton});
        return;
    }
    if (page < Page::License && !c.license.isEmpty()) {
        m_licenseMemo->setPlainText(c.license);
        m_notAcceptLicense->setChecked(true);
        showPage(Page::License, {m_nextButton, m_cancelButton});
        return;
    }
    const UpdateWizardTexts &t = UpdateWizardJapanese();
    m_componentList->clear();
    for (const update::FileEntry &f : c.files)
        new QTreeWidgetItem(m_componentList, {f.name, f.target, sizeText(f.size)});
    // The list is hidden when the control file names no files, and Exit is then the only way out.
    m_componentList->setVisible(!c.files.isEmpty());
    if (c.files.isEmpty()) {
        m_componentsTitle->setText(t.NoFilesFound);
        showPage(Page::Components, {m_exitButton});
    } else {
        m_componentsTitle->setText(t.ComponentsAvail);
        showPage(Page::Components, {m_getUpdateButton, m_cancelButton});
    }
}

// Both bars are reset before the page is shown so a previous run's values never appear. During the
// download only Cancel is visible.
void TUpdateWizard::GetUpdateButtonClick()
{
    m_currentFileLabel->clear();
    m_currentProgress->setRange(0, 1000);
    m_currentProgress->setValue(0);
    m_totalProgress->setRange(0, 1000);
    m_totalProgress->setValue(0);
    showPage(Page::Download, {m_cancelButton});
    m_web.StartDownload();
}

// Ignores a finished signal that arrives after the dialog was hidden or has left the download
// page. Install runs only when the download succeeded.
void TUpdateWizard::onDownloadFinished(bool ok)
{
    if (!isVisible() || CurrentPage() != Page::Download)
        return;
    const UpdateWizardTexts &t = UpdateWizardJapanese();
    if (ok && m_web.Install()) {
        showFinish(t.UpdateComplete, t.RestartInfo, true);
        return;
    }
    showFinish(t.FailedDownload, m_web.LastError() + QStringLiteral("\nプログラムは変更されていません。"), false);
}

// m_restart is set only when an install really happened, so a stray click can never ask the caller
// to end the program.
void TUpdateWizard::RestartButtonClick()
{
    m_restart = m_installed;
    accept();
}

// Escape, Exit, Cancel and the close button all land here. Disconnecting first ensures that a
// finished signal caused by the cancel no longer reaches onDownloadFinished.
void TUpdateWizard::reject()
{
    if (m_web.Downloading()) {
        disconnect(&m_web, &TWebUpdate::DownloadFinished, this, nullptr);
        m_web.CancelDownload();
    }
    QDialog::reject();
}

// Only a wizard without a parent is centred on screen; with a parent, Qt places it over that
// window.
void TUpdateWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!parentWidget())
        widgets::centerOnScreen(this);
}

// `web` is declared before `wizard`, so it outlives the dialog, which keeps only a reference to
// it.
bool RunUpdateWizard(const TMainDM &dm, QWidget *parent)
{
    // Every file of the wizard is named by its full path (configure): the working folder of
    // the program stays as it is.
    TWebUpdate web;
    update::configure(web, dm.UpdateURL(), dm.Paths());
    TUpdateWizard wizard(web, parent);
    wizard.exec();
    return wizard.RestartRequested();
}
