#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TMainDM;

// Brings a database of an older structure up to the one this program uses. Ends with
// Accepted when the migration succeeded, Rejected otherwise; it cannot be closed any other way.
class TUpdateForm : public QDialog
{
    Q_OBJECT

public:
    explicit TUpdateForm(TMainDM &dm, QWidget *parent = nullptr);

    QPushButton *migrateButton() const { return m_migrateButton; }

    void Button1Click();
    // Runs the step scripts from the database's current version, showing each message as it
    // comes. Returns success.
    bool Migrate();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMainDM &m_dm;
    QLabel *m_messageLabel;
    QPushButton *m_migrateButton;
};

extern TUpdateForm *UpdateForm;
