#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TMainDM;

// Tells the user that the database belongs to a newer program, with the three versions.
class TWarningForm : public QDialog
{
    Q_OBJECT

public:
    explicit TWarningForm(TMainDM &dm, QWidget *parent = nullptr);

    QLineEdit *SystemEdit() const { return m_systemEdit; }
    QLineEdit *NeedDBEdit() const { return m_needDBEdit; }
    QLineEdit *UseDBEdit() const { return m_useDBEdit; }
    QPushButton *Button1() const { return m_button1; }

    // The program's file version as four numbers separated by points.
    static QString FileVersion();
    // Fills the three fields; the database's version is read afresh.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMainDM &m_dm;
    QLineEdit *m_systemEdit;
    QLineEdit *m_needDBEdit;
    QLineEdit *m_useDBEdit;
    QPushButton *m_button1;
};

extern TWarningForm *WarningForm;
