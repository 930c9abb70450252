#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class TMainDM;

// Signing in to a database server when no password is configured: the user and password are
// asked for (or taken from the desktop's keyring, where the user let the program keep them)
// and tried at once; each failure is told in the window, the user name kept.
class TSignInForm : public QDialog
{
    Q_OBJECT
public:
    TSignInForm(TMainDM &dm, QWidget *parent = nullptr);

    // Signs dm in: with the keyring's credentials for this database when they work, else through
    // the dialog. Returns whether the connection is open.
    static bool SignIn(QWidget *parent, TMainDM &dm);

    // Whether this build and this desktop may keep passwords in a keyring (TESORIN_KEYRING=off
    // turns it off).
    static bool KeyringAvailable();

    void SignInActionExecute();

private:
    TMainDM &m_dm;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QLabel *m_error = nullptr;
};
