#pragma once

#include "works/workeditorform.h"
#include "works/worksexport.h"
#include "works/workrow.h"

class CompanySelector;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class TNoxDateEdit;
class WorkListModel;

// 開始工事の管理: the commenced works of a labour insurance number (MIKANRYOU 'T'), all of
// them or those planned to start in one month. Works are added, changed and deleted here, and
// one is registered as completed through TCompleteKoujiForm, after which it leaves this list.
// Created once at start-up; each showing starts again from a closed list.
class TEditMikanKoujiForm : public WorkEditorForm
{
    Q_OBJECT
public:
    explicit TEditMikanKoujiForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TEditMikanKoujiForm() override;

    // The works listed, in list order.
    const WorkListModel &list() const { return *m_model; }

    // What a search says of a year that is not a whole number from 1 to 9999.
    static QString YearRefusal();

    // The reactions, named after what triggers them.
    void FormShow();
    void SearchActionExecute();
    void AgainSearchActionExecute();
    void InsertActionExecute();
    void EditActionExecute();
    void SaveActionExecute();
    void CancelActionExecute();
    void DeleteActionExecute();
    void DeleteAllActionExecute();
    void CompleteActionExecute();
    void ExportActionExecute();
    void ImportActionExecute();

protected:
    const WorkEditorRules &rules() const override;
    WorkEditorInputs inputs() const override;
    void showEvent(QShowEvent *event) override;
    void closeList() override;

private:
    void buildUi();
    // The steps of buildUi(); each returns what only the root layout places.
    QGridLayout *buildSearchPanel();
    void buildList();
    QGroupBox *buildWorkBoxes();
    QGridLayout *buildButtons();
    QLineEdit *addTextBox(const char *name, int maxBytes, const QString &caption);
    // Reads the list of m_filter again and makes row `at` (clamped) the current one. False,
    // with the error shown and the list left as it was, when the database fails.
    bool reload(int at);
    // Shows these works with row `at` (clamped) the current one.
    void showList(const QList<WorkRow> &rows, int at);
    int currentIndex() const;
    const WorkRow *currentRow() const;
    // Shows a work in the lower boxes; nullptr empties them.
    void showRow(const WorkRow *row);
    void showCurrentRow();
    void startEditing(const WorkRow &row, WorkListState state);
    // The work being edited with what the lower boxes hold.
    WorkRow editedRow() const;
    QList<QWidget *> dataBoxes() const;
    void discardPending();

    CompanySelector *m_selector;
    WorkListModel *m_model;
    WorksExport::MikanKoujiFilter m_filter;
    WorkRow m_editing; // the work in Edit or Insert, as it was before the boxes changed it

    QComboBox *m_company;
    QComboBox *m_rouho;
    QCheckBox *m_useYear;
    QLineEdit *m_year;
    QSpinBox *m_month;
    QPushButton *m_searchButton;
    QPushButton *m_changeButton;
    QTableView *m_grid;

    QLineEdit *m_jigyouBangou;
    QLineEdit *m_koujiName;
    QLineEdit *m_koujiAddress;
    TNoxDateEdit *m_sBegin;
    TNoxDateEdit *m_sEnd;
    TNoxDateEdit *m_pBegin;
    QLineEdit *m_hacchusha;
    MoneyEdit *m_ukeoiGaku;

    QPushButton *m_insertButton;
    QPushButton *m_editButton;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    QPushButton *m_deleteButton;
    QPushButton *m_completeButton;
    QPushButton *m_deleteAllButton;
    QPushButton *m_exportButton;
    QPushButton *m_importButton;
    QPushButton *m_closeButton;
};

extern TEditMikanKoujiForm *EditMikanKoujiForm;
