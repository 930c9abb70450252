#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TMainDM;

// Creates the database when the configured file is missing. Closing it instead (its close
// button or Esc) rejects it: the start-up check then ends the program.
class TCreateDBForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCreateDBForm(TMainDM &dm, QWidget *parent = nullptr);

    QCheckBox *UseSampleCheckBox() const { return m_useSampleCheckBox; }
    QPushButton *DBCreate_Button() const { return m_dbCreateButton; }

    // Creates the file at the data module's database path from the delivered scripts. An
    // error is shown with what to do, and the dialog stays open for another attempt.
    void DBCreate_ButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMainDM &m_dm;
    QLabel *m_messageLabel;
    QCheckBox *m_useSampleCheckBox;
    QLabel *m_sampleNoteLabel;
    QPushButton *m_dbCreateButton;
};

extern TCreateDBForm *CreateDBForm;
