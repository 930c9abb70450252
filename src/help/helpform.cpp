/*
 * Builds the help window as a top-level widget with two tabs. The procedure tab lists four fixed
 * steps, each with the icons and captions of the main-window controls it uses, and ends with a
 * support link. The version tab shows the program's version, filled in each time that tab becomes
 * current, and a button that runs the update wizard. Showing the window from code resets it to the
 * first tab. The support link and the update button read their URL or work from the data module
 * passed to the constructor.
 */
#include "help/helpform.h"

#include "data/maindm.h"
#include "update/updatewizard.h"
#include "widgets/errordisplay.h"
#include "widgets/formplacement.h"
#include "widgets/messages.h"
#include "widgets/tesorinicons.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

THelpForm *HelpForm = nullptr;

namespace {

// One numbered entry of the procedure tab.
struct Step
{
    QString title;
    // The main-window controls the step uses: objectName and caption.
    QList<std::pair<const char *, QString>> buttons;
    QString text;
};

// The list's order gives the step numbers, and those numbers go into the object names (Step1… to
// Step4…) built in procedurePage().
QList<Step> steps()
{
    return {
        {QStringLiteral("1.　社労士情報を登録します"),
         {{"UserButton", QStringLiteral("[ ユーザ情報の管理 ]")}},
         QStringLiteral("社労士情報（ユーザ情報）を登録します。入力した情報の一部は、開始届・報告書・総括表の社会保険労務士記載欄に印字されます。")},
        {QStringLiteral("2.　会社情報を登録します"),
         {{"CompanyButton", QStringLiteral("[ 会社情報の管理 ]")}},
         QStringLiteral("会社情報（顧客情報）を登録します。住所など基本的な情報のほか、労働保険番号などを登録します。")},
        {QStringLiteral("3.　事業の情報を編集します"),
         {{"MikanKoujiButton", QStringLiteral("[ 開始工事の管理 ]")}, {"KanryouKoujiButton", QStringLiteral("[ 完了工事の管理 ]")}},
         QStringLiteral("会社の労働保険番号ごとに、事業の情報を登録します。ここで入力された情報を元に保険料額などが計算されます。")},
        {QStringLiteral("4.　印刷します"),
         {{"PrintGroupBox", QStringLiteral("[ 印刷 ]")}},
         QStringLiteral("事業の情報を元にして、一括有期事業開始届・報告書・総括表を印刷します。")},
    };
}

// Returns a word-wrapping label whose font is the label's default scaled by `scale`, so a 10 pt
// default with scale 1.4 becomes 14 pt; bold is set either way, false clearing it.
QLabel *label(const QString &name, const QString &text, QWidget *parent, qreal scale = 1.0, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

} // namespace

THelpForm::THelpForm(TMainDM &dm, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("ヘルプ"));

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->addTab(procedurePage(), QStringLiteral("操作手順"));
    m_pageControl->addTab(versionPage(), QStringLiteral("バージョン"));
    // The tab is matched by objectName rather than by index, so the version text is refreshed each
    // time the version tab is chosen even if tabs are reordered.
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_pageControl->widget(index)->objectName() == QLatin1String("VersionSheet"))
            fillVersion();
    });

    // Closed from the keyboard or a button as well: a desktop without window decorations
    // would leave no other way.
    auto *closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setAutoDefault(false);
    closeButton->setMinimumWidth(88);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Both shortcuts are owned by the form and close it like the button does.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_pageControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    resize(540, 560);

    // Registers the window with FormPlacement under the key "HelpForm", asking it to keep the
    // position; it is parented to the form, so it lives as long as the form.
    new FormPlacement(this, QStringLiteral("HelpForm"), FormPlacement::Keep::Position);
}

QWidget *THelpForm::procedurePage()
{
    // Created without a parent; addTab() gives it one. setWidgetResizable(true) makes the content
    // follow the viewport's width, so the word-wrapped labels reflow.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ProcedureSheet"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ProcedureScrollBox"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(label(QStringLiteral("ProcedureHeadingLabel"), QStringLiteral("操作手順"), content, 1.4, true));

    const QList<Step> list = steps();
    for (int i = 0; i < list.size(); ++i) {
        const Step &step = list.at(i);
        const QString prefix = QStringLiteral("Step%1").arg(i + 1);
        layout->addSpacing(10);
        layout->addWidget(label(prefix + QStringLiteral("TitleLabel"), step.title, content, 1.1, true));
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(20, 2, 0, 2);
        buttons->setSpacing(6);
        for (int b = 0; b < step.buttons.size(); ++b) {
            // The first control of a step gets no suffix and later ones get their number, so step
            // 3 yields Step3ButtonIcon and Step3ButtonIcon2.
            const QString suffix = b == 0 ? QString() : QString::number(b + 1);
            auto *icon = new QLabel(content);
            icon->setObjectName(prefix + QStringLiteral("ButtonIcon") + suffix);
            icon->setPixmap(widgets::buttonIcon(QLatin1String(step.buttons.at(b).first)).pixmap(24, 24));
            auto *caption = label(prefix + QStringLiteral("ButtonLabel") + suffix, step.buttons.at(b).second, content);
            // Kept on one line so a control's caption stays next to its icon.
            caption->setWordWrap(false);
            buttons->addWidget(icon);
            buttons->addWidget(caption);
            buttons->addSpacing(12);
        }
        buttons->addStretch();
        layout->addLayout(buttons);
        auto *text = label(prefix + QStringLiteral("TextLabel"), step.text, content);
        text->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(text);
    }

    layout->addSpacing(18);
    // The href "support" is only a marker: the handler ignores it and asks the data module for the
    // URL.
    auto *link = label(QStringLiteral("SupportLinkLabel"),
                       QStringLiteral("<a href=\"support\">詳細な手順・解説はシステムサポートページをご覧ください</a>"), content);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Strong focus lets the link be reached with Tab and opened from the keyboard, matching the
    // interaction flags above.
    link->setFocusPolicy(Qt::StrongFocus);
    connect(link, &QLabel::linkActivated, this, [this] { widgets::guarded([this] { SupportLinkClick(); }); });
    layout->addWidget(link);
    layout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QWidget *THelpForm::versionPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("VersionSheet"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(label(QStringLiteral("VersionHeadingLabel"), QStringLiteral("バージョン情報"), page, 1.4, true));

    auto *about = new QHBoxLayout;
    about->setContentsMargins(20, 6, 0, 6);
    about->setSpacing(16);
    auto *icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("ProgramIconImage"));
    icon->setPixmap(widgets::programIcon().pixmap(64, 64));
    about->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->addWidget(label(QStringLiteral("ProductNameLabel"), QStringLiteral("Tesorin"), page, 1.3, true));
    // Left empty here; fillVersion() sets the text when the version tab is shown.
    m_versionLabel = label(QStringLiteral("VersionLabel"), QString(), page);
    names->addWidget(m_versionLabel);
    about->addLayout(names);
    about->addStretch();
    layout->addLayout(about);

    layout->addSpacing(18);
    layout->addWidget(label(QStringLiteral("UpdateHeadingLabel"), QStringLiteral("システムの更新（アップデート）"), page, 1.4, true));
    auto *text = label(QStringLiteral("UpdateTextLabel"), QStringLiteral("リリース状況をチェックし、システムを最新版へと更新します。"), page);
    text->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(text);
    m_updateCheckButton = new QPushButton(QStringLiteral("更新チェック"), page);
    m_updateCheckButton->setObjectName(QStringLiteral("UpdateCheckButton"));
    m_updateCheckButton->setAutoDefault(false);
    m_updateCheckButton->setMinimumSize(140, 34);
    connect(m_updateCheckButton, &QPushButton::clicked, this, [this] { widgets::guarded([this] { UpdateCheckButtonClick(); }); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 6, 0, 0);
    row->addWidget(m_updateCheckButton);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

void THelpForm::fillVersion()
{
    m_versionLabel->setText(QStringLiteral("Version ") + QStringLiteral(TESORIN_VERSION_TEXT));
}

void THelpForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show requested by code (not spontaneous) returns to the procedure tab. A show from the
    // window system, such as restoring a minimized window, is spontaneous and keeps the tab the
    // user left.
    if (!event->spontaneous())
        m_pageControl->setCurrentIndex(0);
}

void THelpForm::SupportLinkClick()
{
    const QUrl url = m_dm.SupportPageUrl();
    // The scheme is lowercased, so "HTTPS" passes too. Any other scheme, including none for a bare
    // path, is refused with a message naming the ini setting to correct.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http") && scheme != QLatin1String("file")) {
        messages::warning(this, QStringLiteral("サポートページのアドレスが正しくありません（Tesorin.ini の [Help] SupportURL）。\n%1")
                                    .arg(url.toDisplayString()));
        return;
    }
    // A local file is checked before the desktop is asked to open it, so a missing manual gets its
    // own message with the path.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        messages::warning(this, QStringLiteral("マニュアルのファイルが見つかりません。\n%1").arg(url.toLocalFile()));
        return;
    }
    // When no handler opens the URL, the message repeats it so the user can open it by hand.
    if (!QDesktopServices::openUrl(url))
        messages::warning(this, QStringLiteral("ブラウザを起動できません。次のページを開いてください。\n%1").arg(url.toDisplayString()));
}

void THelpForm::UpdateCheckButtonClick()
{
    // The parent window is closed only when the wizard returns true and the form has a parent;
    // otherwise nothing else happens.
    if (RunUpdateWizard(m_dm, this) && parentWidget())
        parentWidget()->close();
}
