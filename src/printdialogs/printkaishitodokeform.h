#pragma once

#include "reports/kaishitodokedata.h"

#include <QDialog>

#include <optional>

class CompanySelector;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TMainDM;
class TNoxDateEdit;

// 印刷情報の設定（開始届）: the settings of the commencement notice of one labour insurance
// number and month, from which its preview is opened. Reads the data module it is given when
// shown; writes nothing to the database and rolls the main transaction back when it closes.
class TPrintKaishiTodokeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPrintKaishiTodokeForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TPrintKaishiTodokeForm() override;

    // Whether 印刷ﾌﾟﾚﾋﾞｭｰ may run: a company and a number chosen and a year typed.
    static bool PreviewEnabled(bool companyChosen, bool numberChosen, const QString &yearText);
    void updateActions();

    // The request the settings stand for; none (after an error box) when the year is no number.
    std::optional<KaishiTodokeRequest> Request();
    // Remembers the addressee, reads the notice's data and tells about a month without works.
    // None after an error box (year not a number, database error): nothing is printed.
    std::optional<KaishiTodokeData> PrepareReport();
    // PrepareReport, then the notice in the modal print preview, from which it is printed.
    void PreviewActionExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    TMainDM &m_dm;
    void buildUi();
    void FormShow();
    void ShowNotice();
    void UpdateWareki();
    void RememberAddressee();

    CompanySelector *m_selector = nullptr;
    QComboBox *m_company = nullptr;
    QComboBox *m_rouho = nullptr;
    QLineEdit *m_year = nullptr;
    QSpinBox *m_month = nullptr;
    QLabel *m_wareki = nullptr;
    TNoxDateEdit *m_teishutsuDate = nullptr;
    QComboBox *m_chiiki = nullptr;
    TNoxDateEdit *m_sakuseiDate = nullptr;
    QComboBox *m_userMemo = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_userTel = nullptr;
    QCheckBox *m_motouke = nullptr;
    QCheckBox *m_hukusha = nullptr;
    QCheckBox *m_jigyouSort = nullptr;
    QAction *m_previewAction = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_closing = false;
};

// The program's instance, made by the start-up objects; cleared when it goes.
extern TPrintKaishiTodokeForm *PrintKaishiTodokeForm;
