#include "data/signinform.h"

#include "data/maindm.h"
#include "fb/database.h"
#include "widgets/entertab.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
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

struct Stored
{
    QString user;
    QString password;
};

#ifdef TESORIN_HAVE_KEYCHAIN
// Runs a keyring job to its end and hands it to `done` when it succeeded; false when it failed
// or took too long. The job deletes itself when it ends, so that one that outlives the wait
// goes without harm.
bool finish(QKeychain::Job *job, const std::function<void(QKeychain::Job &)> &done = {})
{
    job->setAutoDelete(true);
    auto outcome = std::make_shared<int>(0); // 0 waiting, 1 succeeded, 2 failed
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, outcome, done](QKeychain::Job *j) {
        *outcome = j->error() == QKeychain::NoError ? 1 : 2;
        if (*outcome == 1 && done)
            done(*j);
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (*outcome == 0)
        loop.exec();
    return *outcome == 1;
}
#endif

// The credentials kept for this database (its path is the key), if any.
std::optional<Stored> readStored(const QString &database)
{
#ifdef TESORIN_HAVE_KEYCHAIN
    if (!TSignInForm::KeyringAvailable())
        return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(database);
    QString text;
    if (!finish(job, [&text](QKeychain::Job &j) { text = static_cast<QKeychain::ReadPasswordJob &>(j).textData(); }))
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

bool writeStored(const QString &database, const Stored &stored)
{
#ifdef TESORIN_HAVE_KEYCHAIN
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(database);
    job->setTextData(stored.user + QLatin1Char('\n') + stored.password);
    return finish(job);
#else
    Q_UNUSED(database);
    Q_UNUSED(stored);
    return false;
#endif
}

void forgetStored(const QString &database)
{
#ifdef TESORIN_HAVE_KEYCHAIN
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(database);
    finish(job);
#else
    Q_UNUSED(database);
#endif
}

} // namespace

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
    m_user = new QLineEdit(dm.UserName(), this);
    m_user->setObjectName(QStringLiteral("UserEdit"));
    m_user->setMaxLength(31);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(QStringLiteral("このパソコンのキーリングに保存し、次回から入力を省く"), this);
    m_remember->setObjectName(QStringLiteral("RememberCheck"));
    m_remember->setEnabled(KeyringAvailable());
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ErrorLabel"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000;"));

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
    EnterTab::Install(this);
    (m_user->text().isEmpty() ? m_user : m_password)->setFocus();
}

bool TSignInForm::KeyringAvailable()
{
#ifdef TESORIN_HAVE_KEYCHAIN
    return qEnvironmentVariable("TESORIN_KEYRING").compare(QLatin1String("off"), Qt::CaseInsensitive) != 0;
#else
    return false;
#endif
}

void TSignInForm::SignInActionExecute()
{
    m_error->clear();
    const QString failure = m_dm.SignIn(m_user->text(), m_password->text());
    if (!failure.isEmpty()) {
        m_error->setText(failure);
        m_password->clear();
        (m_user->text().trimmed().isEmpty() ? m_user : m_password)->setFocus();
        return;
    }
    if (m_remember->isChecked()
        && !writeStored(m_dm.DatabasePath(), {m_user->text().trimmed(), m_password->text()})) {
        // Signed in all the same; without a keyring the next start simply asks again.
    }
    m_password->clear();
    accept();
}

bool TSignInForm::SignIn(QWidget *parent, TMainDM &dm)
{
    if (const std::optional<Stored> stored = readStored(dm.DatabasePath())) {
        if (dm.SignIn(stored->user, stored->password).isEmpty())
            return true;
        // Changed or removed on the server since: asked again, and forgotten here.
        forgetStored(dm.DatabasePath());
    }
    TSignInForm form(dm, parent);
    return form.exec() == QDialog::Accepted && dm.ConnectionOpen();
}
