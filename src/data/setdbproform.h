#pragma once

#include <QDialog>

class QFileDialog;
class TMainDM;
class QLineEdit;
class QPushButton;
class QToolButton;

// Lets the user point the program at another database file. Ends with Accepted only when a
// path different from the one handed in was saved. A path that cannot work is refused with a
// message and the dialog stays open: an empty one, a folder, or a file in a folder that does
// not exist. A relative path is taken from the program's folder and kept as typed.
class TSetDBProForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSetDBProForm(QWidget *parent = nullptr);

    // The path to start from; call before showing.
    void SetDatabaseName(const QString &path) { m_handedIn = path; }
    // The open session, for what concerns the signed-in user (パスワードの変更…); none in a
    // dialog shown before the database is open.
    void SetDataModule(TMainDM *dm);
    // The program's folder, from which a relative path is taken.
    void SetProgramFolder(const QString &folder) { m_programFolder = folder; }
    // The path saved with 保存.
    const QString &DatabaseName() const { return m_path; }

    QLineEdit *JvFilenameEdit1() const { return m_filenameEdit; }
    QToolButton *BrowseButton() const { return m_browseButton; }
    QPushButton *OkButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }
    QPushButton *MaintenanceButton() const { return m_maintenanceButton; }
    // パスワードの変更…: shown to a member of staff signed in to a server.
    QPushButton *PasswordButton() const { return m_passwordButton; }

    static QStringList FileFilters();
    // Why `typed` cannot be saved as the database path (relative names taken from
    // `programFolder`); empty when it can.
    static QString Refusal(const QString &typed, const QString &programFolder);

    void FormShow();
    void BrowseButtonClick();
    void OkButtonClick();
    void CancelButtonClick();
    // Opens データの保守 on the database in use; a restored file the user switches to is
    // saved as if typed.
    void MaintenanceButtonClick();
    void PasswordButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_filenameEdit;
    QToolButton *m_browseButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QPushButton *m_maintenanceButton;
    QPushButton *m_passwordButton;
    QString m_handedIn;
    QString m_programFolder;
    QString m_remembered;
    QString m_path;
    TMainDM *m_dm = nullptr;
};
