#pragma once

#include <QDialog>

class QLineEdit;
class TMainDM;

// ユーザ情報の管理: the consultant's details (the one M_USER row) that the print windows start
// their consultant fields with. Reads the data module it is given when shown.
class TEditUserForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditUserForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TEditUserForm() override;

    // Whether the shown row is still to be created.
    bool isNewRow() const { return m_isNew; }

    // Saves, commits and closes; on failure keeps the window open with the input, after an
    // error box that says why.
    bool SaveActionExecute();
    void CancelActionExecute();

    void reject() override; // Escape and the window's close button cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    QLineEdit *addBox(class QFormLayout *form, const QString &name, const QString &label, int width,
                      bool japanese, const QString &hint);

    TMainDM &m_dm;
    bool m_isNew = true;
    int m_userId = 1;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_zip = nullptr;
    QLineEdit *m_tel = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_memo = nullptr;
};

// The program's instance, made by the start-up objects; cleared when it goes.
extern TEditUserForm *EditUserForm;
