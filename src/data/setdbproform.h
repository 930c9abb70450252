#pragma once

#include <QDialog>

class QFileDialog;
class QLineEdit;
class QPushButton;
class QToolButton;

// Lets the user point the program at another database file. Ends with Accepted only when a
// path different from the one handed in was saved; the path is not checked.
class TSetDBProForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSetDBProForm(QWidget *parent = nullptr);

    // The path to start from; call before showing.
    void SetDatabaseName(const QString &path) { m_handedIn = path; }
    // The path saved with 保存.
    const QString &DatabaseName() const { return m_path; }

    QLineEdit *JvFilenameEdit1() const { return m_filenameEdit; }
    QToolButton *BrowseButton() const { return m_browseButton; }
    QPushButton *OkButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

    static QStringList FileFilters();

    void FormShow();
    void BrowseButtonClick();
    void OkButtonClick();
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_filenameEdit;
    QToolButton *m_browseButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QString m_handedIn;
    QString m_remembered;
    QString m_path;
};
