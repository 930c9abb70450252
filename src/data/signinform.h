#pragma once

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TMainDM;

// Where a user's password for a database is kept between runs: the desktop's keyring.
class PasswordKeeper
{
public:
    struct Stored
    {
        QString user;
        QString password;
    };
    virtual ~PasswordKeeper() = default;
    // Why passwords cannot be kept here (said to the user as it is); empty when they can.
    virtual QString problem() = 0;
    virtual std::optional<Stored> read(const QString &database) = 0;
    virtual bool write(const QString &database, const Stored &stored) = 0;
    virtual void forget(const QString &database) = 0;
};

// Signing in to a database server when no password is configured: the user and password are
// asked for (or taken from the keyring, where the user let the program keep them) and tried at
// once; each failure is told in the window, the user name kept. Enter in the password box
// signs in.
class TSignInForm : public QDialog
{
    Q_OBJECT
public:
    TSignInForm(TMainDM &dm, QWidget *parent = nullptr);

    // Signs dm in: with the keyring's credentials for this database when they work, else through
    // the dialog. A kept password is forgotten only when the server refuses it; when the server
    // cannot be reached it stays, and the dialog offers it again with the reason.
    // Returns whether the connection is open.
    static bool SignIn(QWidget *parent, TMainDM &dm);

    // The keeper in use: the desktop's keyring unless one was set (nullptr gives it back).
    static PasswordKeeper &Keeper();
    static void SetKeeper(PasswordKeeper *keeper);

    void SignInActionExecute();
    // Shows `text` under the boxes, the window grown so that all of it can be read.
    void ShowMessage(const QString &text);

private:
    TMainDM &m_dm;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    QLabel *m_error = nullptr;
};
