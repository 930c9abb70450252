#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Creates the database when the configured file is missing. There is no way out of it but
// running it: the title bar has no buttons and Esc does nothing.
class TCreateDBForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCreateDBForm(QWidget *parent = nullptr);

    QCheckBox *UseSampleCheckBox() const { return m_useSampleCheckBox; }
    QPushButton *DBCreate_Button() const { return m_dbCreateButton; }

    // Creates the file at the data module's database name from the delivered scripts. An
    // error leaves the dialog open (the error display shows it); the user may try again.
    void DBCreate_ButtonClick();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_messageLabel;
    QCheckBox *m_useSampleCheckBox;
    QLabel *m_sampleNoteLabel;
    QPushButton *m_dbCreateButton;
};

extern TCreateDBForm *CreateDBForm;
