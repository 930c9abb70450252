/*
 * Lets the signed-in staff user change their own password on the database server. The constructor
 * builds three password fields, a hidden message label and the buttons. OkButtonClick checks, in
 * order, the current password, the match with the confirmation and the password rules, then calls
 * staffusers::ChangeOwnPassword. The first refusal or engine error is shown through ShowMessage
 * and sends focus back to the field to correct. On success, a keyring entry is rewritten only if
 * one already existed, then the dialog is accepted.
 */
#include "data/changepasswordform.h"

#include "data/maindm.h"
#include "data/signinform.h"
#include "data/staffusers.h"
#include "fb/database.h"
#include "fb/error.h"
#include "widgets/entertab.h"
#include "widgets/messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TChangePasswordForm::TChangePasswordForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("ChangePasswordForm"));
    setWindowTitle(QStringLiteral("パスワードの変更"));
    auto *lead = new QLabel(QStringLiteral("データベースサーバー「%1」のユーザー %2 のパスワードを変更します（%3文字以上）。")
                                .arg(fb::serverOf(dm.DatabasePath()), dm.UserName().toUpper())
                                .arg(staffusers::MinPasswordLength),
                            this);
    lead->setWordWrap(true);
    // Each field gets its object name and password echo from this factory.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_current = edit("CurrentPasswordEdit");
    m_new = edit("NewPasswordEdit");
    m_confirm = edit("ConfirmPasswordEdit");
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The label stays hidden until ShowMessage is given a non-empty text.
    m_message->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("いまのパスワード"), m_current);
    form->addRow(QStringLiteral("新しいパスワード"), m_new);
    form->addRow(QStringLiteral("新しいパスワード（確認）"), m_confirm);
    auto *buttons = new QDialogButtonBox(this);
    m_okButton = buttons->addButton(QStringLiteral("変更"), QDialogButtonBox::AcceptRole);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // OK goes to OkButtonClick rather than accept, so a refused change leaves the dialog open.
    connect(m_okButton, &QPushButton::clicked, this, &TChangePasswordForm::OkButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lead);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    setMinimumWidth(440);
    EnterTab::Install(this);
    m_current->setFocus();
}

bool TChangePasswordForm::Offered(const TMainDM &dm)
{
    // True only for a server path with an open connection and a user other than SYSDBA, compared
    // without regard to case.
    return TMainDM::IsServerPath(dm.DatabasePath()) && dm.ConnectionOpen()
        && dm.UserName().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0;
}

void TChangePasswordForm::ShowMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    // The layout is activated first so the label has its real width before heightForWidth is
    // asked.
    layout()->activate();
    const int needed = m_message->heightForWidth(m_message->width());
    // The dialog only grows to fit a longer message; it is never shrunk.
    if (!text.isEmpty() && needed > m_message->height()) {
        m_message->setMinimumHeight(needed);
        layout()->activate();
        resize(width(), qMax(height(), sizeHint().height()));
    }
}

void TChangePasswordForm::OkButtonClick()
{
    QString refusal;
    // Focus returns to the new-password field unless the current password was wrong.
    QLineEdit *back = m_new;
    // The first failing check wins, so a wrong current password hides any problem with the new
    // one.
    if (!m_dm.IsCurrentPassword(m_current->text())) {
        refusal = QStringLiteral("いまのパスワードが違います。");
        back = m_current;
    } else if (m_new->text() != m_confirm->text()) {
        refusal = QStringLiteral("新しいパスワードが確認の入力と一致しません。");
    } else {
        // An empty refusal means the new password meets the rules.
        refusal = staffusers::PasswordRefusal(m_new->text());
    }
    if (refusal.isEmpty()) {
        try {
            staffusers::ChangeOwnPassword(m_dm, m_new->text());
        } catch (const fb::Error &e) {
            // The server's error is shown in the same label as a refusal.
            refusal = e.message();
        }
    }
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        back->setFocus();
        back->selectAll();
        return;
    }
    // A password kept in the keyring would be refused at the next start.
    PasswordKeeper &keeper = TSignInForm::Keeper();
    // A stored entry is overwritten, but none is created for a user who never saved one.
    if (keeper.read(m_dm.DatabasePath()))
        keeper.write(m_dm.DatabasePath(), {m_dm.UserName(), m_new->text()});
    m_current->clear();
    m_new->clear();
    m_confirm->clear();
    messages::information(this, QStringLiteral("パスワードを変更しました。次のサインインから新しいパスワードを使ってください。"));
    accept();
}
