#pragma once

#include "company/companyformstate.h"
#include "company/companystore.h"
#include "company/liststate.h"

#include <QDialog>

#include <array>

class CompanyListModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class TMainDM;

// 会社情報の管理: the client companies with their four labour insurance numbers.
// Reads the data module it is given when shown.
class TEditCompanyForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditCompanyForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TEditCompanyForm() override;

    company::ListState state() const { return m_state; }
    // Derives every enabled, read-only and colour rule of the window from the list state.
    void applyState();

    void InsertActionExecute();
    void EditActionExecute();
    // Returns whether the company was saved; on failure the window stays in insert or edit
    // with the user's input, after an error box that says why.
    bool SaveActionExecute();
    void CancelActionExecute();
    void DeleteActionExecute();

    // The ROU_ID values of the shown company by ROU_ORDER (0 where there is none).
    const std::array<int, CompanyStore::RouhoCount> &rouIds() const { return m_rouIds; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainDM &m_dm;
    struct FieldBox
    {
        QLineEdit *edit;
        QString CompanyStore::CompanyRow::*member;
    };
    struct GridRow
    {
        QLineEdit *kikanNum;
        QLineEdit *edaNum;
        QCheckBox *meritUse;
        QComboBox *meritRate;
    };

    void buildUi();
    QWidget *buildCompanyPage();
    QWidget *buildDaihyouPage();
    QWidget *buildRouhoPage();
    QLineEdit *addTextBox(class QFormLayout *form, const QString &label, const QString &column, bool japanese);
    void bindButton(QPushButton *button, QAction *action);

    void FormShow();
    // The one way the list state changes; every enabled and read-only rule follows it.
    void setState(company::ListState state);
    // What the state allows now: every action asks this before it runs, as the buttons do.
    company::CompanyFormState formState() const;
    CompanyStore store() const;
    void loadCompanies(int selectCompId, int fallbackRow);
    void currentCompanyChanged();
    int currentRow() const;
    void showCompany(int row);
    void clearFields();
    void clearGrid();
    void loadGrid(int compId);
    bool readCompany(CompanyStore::CompanyRow &row);
    bool readGrid(CompanyStore::RouhoRows &rows);
    // Asks before saving a company without a name, with another company's code, or with a
    // number that is not 2+1+2+6 digits or that another number row already holds.
    bool confirmUnusualCompany(const CompanyStore::CompanyRow &company, const CompanyStore::RouhoRows &numbers);
    QWidget *firstBoxOf(QWidget *page) const;
    // Enter in a cell: the next cell of its row, then the first of the next row, after the last
    // row 保存.
    void moveOnInGrid(QWidget *cell);
    // Escape in a cell: back to what it held when the focus came in; false when it is unchanged.
    static bool restoreCell(QWidget *cell);

    company::ListState m_state = company::ListState::Closed;
    std::array<int, CompanyStore::RouhoCount> m_rouIds{};
    // Set (through QScopedValueRollback) while the list is refilled or a save, cancel or delete
    // runs: a change of the current company then leaves the boxes and the grid alone.
    bool m_changing = false;

    CompanyListModel *m_model = nullptr;
    QTableView *m_list = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_companyPage = nullptr;
    QWidget *m_daihyouPage = nullptr;
    QWidget *m_rouhoPage = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_daihyouName = nullptr;
    QList<FieldBox> m_fields;
    QTableWidget *m_grid = nullptr;
    std::array<GridRow, CompanyStore::RouhoCount> m_gridRows{};

    QAction *m_insertAction = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_cancelAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_closeAction = nullptr;
    QPushButton *m_insertButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};

// The program's instance, made by the start-up objects; cleared when it goes.
extern TEditCompanyForm *EditCompanyForm;
