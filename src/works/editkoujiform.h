#pragma once

#include "cache/cachekoujilookups.h"
#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"
#include "works/workeditorform.h"
#include "works/workformstate.h"
#include "works/worksexport.h"
#include "works/workrow.h"

class CompletedWorkPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class WorkListModel;

// 完了工事の管理: the completed works of one labour insurance number, all of them or those that
// ended in one fiscal year. Created for each opening; holds the master data caches that answer
// the ratio lookups while works are typed, so no field waits on the database.
class TEditKoujiForm : public WorkEditorForm
{
    Q_OBJECT
public:
    explicit TEditKoujiForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TEditKoujiForm() override;

    // The fiscal year the window opens with: this year from August on, last year before.
    static int defaultFiscalYear();


    void SearchActionExecute();
    void AgainSearchActionExecute();
    void NewActionExecute();
    void EditActionExecute();
    // Returns whether the work was saved. On a missing item or a refused save the work stays
    // in edit with everything typed; a refusal says why.
    bool SaveActionExecute();
    void CancelActionExecute();
    void DeleteActionExecute();
    void DeleteAllActionExecute();
    void ExportActionExecute();
    void ImportActionExecute();

    const WorkListModel &list() const { return *m_model; }
    // The recalculation choice of the import, kept while the window exists.
    bool recalcOption() const { return m_recalc; }

protected:
    const WorkEditorRules &rules() const override;
    WorkEditorInputs inputs() const override;
    void stateApplied(const WorkFormState &state) override;
    void showEvent(QShowEvent *event) override;
    void closeList() override;

private:
    // Puts the list's cursor on this work, when listed.
    void selectKouji(int koujiId);

    void buildUi();
    QWidget *buildUpperPanel();
    QWidget *buildButtons();

    void FormShow();
    std::optional<int> yearValue() const;
    void refreshNendoLabel();
    void companyChosen();
    void useYearToggled(bool checked);

    void openList(int currentRow);
    int currentRow() const;
    void currentRowChanged();
    void showRow(int row);

    // False, with the user told, while a master data cache failed to load.
    bool masterDataLoaded();

    TMKaiteiDateCache m_kaiteiCache;
    TMRitsuHistoryCache m_ritsuCache;
    TMIndustryCache m_industryCache;
    CacheKoujiLookups m_lookups;

    WorksExport::KoujiFilter m_filter; // what the open list was searched for
    bool m_recalc = true;

    WorkListModel *m_model = nullptr;
    QComboBox *m_company = nullptr;
    QComboBox *m_rouho = nullptr;
    QCheckBox *m_useYear = nullptr;
    QLineEdit *m_year = nullptr;
    QLabel *m_nendo = nullptr;
    QTableView *m_grid = nullptr;
    CompletedWorkPanel *m_panel = nullptr;
    QCheckBox *m_repeat = nullptr;

    QPushButton *m_searchButton = nullptr;
    QPushButton *m_changeButton = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_deleteAllButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
