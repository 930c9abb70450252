#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TMainDM;

// A signed-in member of staff changes their own password on the database server: the present
// one, then the new one twice. The connection stays open; the keyring, where it kept the old
// password, gets the new one.
class TChangePasswordForm : public QDialog
{
    Q_OBJECT
public:
    TChangePasswordForm(TMainDM &dm, QWidget *parent = nullptr);

    // Whether dm's user may change their password here: connected to a server as a user other
    // than the administrator.
    static bool Offered(const TMainDM &dm);

    void OkButtonClick();
    void ShowMessage(const QString &text);

private:
    TMainDM &m_dm;
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    QLabel *m_message;
    QPushButton *m_okButton;
};
