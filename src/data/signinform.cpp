#include "data/signinform.h"

#include "data/maindm.h"
#include "fb/database.h"
#include "widgets/entertab.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

#ifdef TESORIN_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

const QString kService = QStringLiteral("Tesorin");
// A keyring that does not answer is treated as none.
constexpr int KeyringTimeoutMs = 5000;

#ifdef TESORIN_HAVE_KEYCHAIN
// Runs a keyring job to its end and hands it to `done` when it succeeded. Returns the job's
// error, or OtherError when it took too long. The job deletes itself when it ends, so that one
// that outlives the wait goes without harm.
QKeychain::Error finish(QKeychain::Job *job, const std::function<void(QKeychain::Job &)> &done = {})
{
    job->setAutoDelete(true);
    auto outcome = std::make_shared<std::optional<QKeychain::Error>>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, outcome, done](QKeychain::Job *j) {
        *outcome = j->error();
        if (j->error() == QKeychain::NoError && done)
            done(*j);
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->has_value())
        loop.exec();
    return outcome->value_or(QKeychain::OtherError);
}
#endif

// The desktop's keyring (Secret Service or KWallet through qtkeychain).
class DesktopKeyring : public PasswordKeeper
{
public:
    QString problem() override
    {
#ifdef TESORIN_HAVE_KEYCHAIN
        if (qEnvironmentVariable("TESORIN_KEYRING").compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("キーリングへの保存は設定（TESORIN_KEYRING=off）で止められています。");
        // Asked once a run: a keyring service does not come and go while the program runs.
        static const bool answers = [] {
            auto *job = new QKeychain::ReadPasswordJob(kService);
            job->setKey(QStringLiteral("tesorin-keyring-probe"));
            const QKeychain::Error e = finish(job);
            return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
        }();
        if (!answers)
            return QStringLiteral("このパソコンではキーリング（パスワードの保管庫）のサービスが応答しないため、保存できません。");
        return {};
#else
        return QStringLiteral("このプログラムはキーリングを使わずに作られているため、保存できません。");
#endif
    }

    std::optional<Stored> read(const QString &database) override
    {
#ifdef TESORIN_HAVE_KEYCHAIN
        if (!problem().isEmpty())
            return std::nullopt;
        auto *job = new QKeychain::ReadPasswordJob(kService);
        job->setKey(database);
        QString text;
        if (finish(job, [&text](QKeychain::Job &j) { text = static_cast<QKeychain::ReadPasswordJob &>(j).textData(); })
            != QKeychain::NoError)
            return std::nullopt;
        const qsizetype cut = text.indexOf(QLatin1Char('\n'));
        if (cut <= 0)
            return std::nullopt;
        return Stored{text.left(cut), text.mid(cut + 1)};
#else
        Q_UNUSED(database);
        return std::nullopt;
#endif
    }

    bool write(const QString &database, const Stored &stored) override
    {
#ifdef TESORIN_HAVE_KEYCHAIN
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setKey(database);
        job->setTextData(stored.user + QLatin1Char('\n') + stored.password);
        return finish(job) == QKeychain::NoError;
#else
        Q_UNUSED(database);
        Q_UNUSED(stored);
        return false;
#endif
    }

    void forget(const QString &database) override
    {
#ifdef TESORIN_HAVE_KEYCHAIN
        auto *job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(database);
        finish(job);
#else
        Q_UNUSED(database);
#endif
    }
};

PasswordKeeper *g_keeper = nullptr;

// Enter in the password box signs in (EnterTab would move on to the tick box).
class EnterSignsIn : public QObject
{
public:
    EnterSignsIn(QObject *parent, std::function<void()> signIn) : QObject(parent), m_signIn(std::move(signIn)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                m_signIn();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_signIn;
};

} // namespace

PasswordKeeper &TSignInForm::Keeper()
{
    static DesktopKeyring desktop;
    return g_keeper ? *g_keeper : desktop;
}

void TSignInForm::SetKeeper(PasswordKeeper *keeper)
{
    g_keeper = keeper;
}

TSignInForm::TSignInForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("SignInForm"));
    setWindowTitle(QStringLiteral("サインイン"));
    auto *lead = new QLabel(QStringLiteral("データベースサーバー「%1」にサインインします。\n"
                                           "管理者から受け取ったユーザー名とパスワードを入力してください。")
                                .arg(fb::serverOf(dm.DatabasePath())),
                            this);
    lead->setObjectName(QStringLiteral("LeadLabel"));
    lead->setWordWrap(true);
    m_user = new QLineEdit(dm.UserName(), this);
    m_user->setObjectName(QStringLiteral("UserEdit"));
    m_user->setMaxLength(31);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("このパソコンのキーリングに保存し、次回から入力を省く"), this);
    m_remember->setObjectName(QStringLiteral("RememberCheck"));
    if (const QString problem = Keeper().problem(); !problem.isEmpty()) {
        m_remember->setEnabled(false);
        m_remember->setToolTip(problem);
    }
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ErrorLabel"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_error->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ユーザー名"), m_user);
    form->addRow(QStringLiteral("パスワード"), m_password);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("サインイン"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("SignInButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] { SignInActionExecute(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lead);
    layout->addLayout(form);
    layout->addWidget(m_remember);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    // Wide enough for the lead in two lines; messages wrap within it.
    setMinimumWidth(qMax(440, fontMetrics().horizontalAdvance(lead->text().section(QLatin1Char('\n'), 0, 0)) + 40));
    EnterTab::Install(this);
    // Installed after EnterTab, so it sees Enter first.
    m_password->installEventFilter(new EnterSignsIn(this, [this] { SignInActionExecute(); }));
    (m_user->text().isEmpty() ? m_user : m_password)->setFocus();
}

void TSignInForm::ShowMessage(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // A wrapped label does not make a laid-out window taller by itself: grow it until the
    // label has the height its text needs at its width.
    layout()->activate();
    for (int round = 0; round < 3; ++round) {
        const int needed = m_error->heightForWidth(m_error->width());
        if (needed <= m_error->height())
            break;
        m_error->setMinimumHeight(needed);
        layout()->activate();
        resize(width(), qMax(height(), sizeHint().height()));
        layout()->activate();
    }
}

void TSignInForm::SignInActionExecute()
{
    ShowMessage(QString());
    const QString failure = m_dm.SignIn(m_user->text(), m_password->text());
    if (!failure.isEmpty()) {
        ShowMessage(failure);
        m_password->clear();
        (m_user->text().trimmed().isEmpty() ? m_user : m_password)->setFocus();
        return;
    }
    if (m_remember->isEnabled() && m_remember->isChecked()
        && !Keeper().write(m_dm.DatabasePath(), {m_user->text().trimmed(), m_password->text()})) {
        // Signed in all the same; the next start asks again.
    }
    m_password->clear();
    accept();
}

bool TSignInForm::SignIn(QWidget *parent, TMainDM &dm)
{
    TSignInForm form(dm, parent);
    if (const std::optional<PasswordKeeper::Stored> stored = Keeper().read(dm.DatabasePath())) {
        const QString failure = dm.SignIn(stored->user, stored->password);
        if (failure.isEmpty())
            return true;
        // Only the server's refusal makes the kept password wrong; a server out of reach (a PC
        // started before the network) keeps it for the next try.
        if (dm.LastConnectErrorKind() == fb::Error::Kind::Login)
            Keeper().forget(dm.DatabasePath());
        else {
            form.m_password->setText(stored->password);
            form.m_remember->setChecked(form.m_remember->isEnabled());
        }
        form.m_user->setText(stored->user);
        form.ShowMessage(failure);
    }
    return form.exec() == QDialog::Accepted && dm.ConnectionOpen();
}
