/*
 * A dialog for keeping companies: a list on the left, the selected company's text boxes on two
 * tabs, its labour insurance numbers in a four-row grid on a third tab, and action buttons on the
 * right. Every action checks formState() before it runs, and every state change goes through
 * setState(), which calls applyState() to set the enabled, read-only and colour rules. Saving
 * reads the boxes and the grid, lists any unusual entries for the user to confirm, writes through
 * CompanyStore, then reloads the list with the saved company selected. m_changing blocks reactions
 * to selection changes while the list is refilled. Each grid cell widget carries its row and
 * column as properties; the event filter uses them for Enter and Escape.
 */
#include "company/editcompanyform.h"

#include "company/companylistmodel.h"
#include "company/rounumber.h"
#include "data/maindm.h"
#include "data/windowwork.h"
#include "widgets/entertab.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

// Set from outside; the destructor resets it only when it still points to the dying window.
TEditCompanyForm *EditCompanyForm = nullptr;

namespace {

using company::ListState;

const QString kDeleteQuestion =
    QStringLiteral("会社データを削除すると、その会社に登録していた工事データも削除されます。よろしいですか？");
const QString kDiscardQuestion = QStringLiteral("編集中の内容は破棄されます。よろしいですか？");
const QString kSaveFailed = QStringLiteral("会社情報を保存できませんでした。");
const QString kDeleteFailed = QStringLiteral("会社情報を削除できませんでした。");
// %1 is the 1-based grid row and %2 the rate text as typed.
const QString kRateNotNumber = QStringLiteral("ﾒﾘｯﾄ増減率には数値を半角で入力してください。（%1行目：「%2」）");
// QString::arg fills every occurrence of the lowest placeholder, so the first arg() puts the limit
// at both ends of the range.
const QString kRateOutOfRange = QStringLiteral("ﾒﾘｯﾄ増減率は-%1～%1の範囲で入力してください。（%2行目：「%3」）");
const QString kCodeNotNumber = QStringLiteral("会社コードには数値を半角で入力してください。");
const QString kNameEmpty = QStringLiteral("会社名が入力されていません。");
const QString kCodeTaken = QStringLiteral("会社コード %1 は「%2」でも使われています。");
const QString kSaveAnyway = QStringLiteral("このまま保存しますか？");
const QString kNumberShape = QStringLiteral("%1行目の労働保険番号「%2」は、ハイフンと空白を除くと府県2桁・所掌1桁・管轄2桁・基幹番号6桁の"
                                            "11桁の数字になっていません。");
const QString kNumberInRow = QStringLiteral("%1行目の労働保険番号「%2」は%3行目と同じ番号です。");
const QString kNumberTaken = QStringLiteral("%1行目の労働保険番号「%2」は「%3」でも登録されています。");
// Property names set on each grid cell widget; eventFilter treats a widget as a grid cell only
// when kGridRow is present.
const char *const kGridRow = "tesorinGridRow";
const char *const kGridColumn = "tesorinGridColumn";
const char *const kCellOrigin = "tesorinCellOrigin"; // what a cell held when the focus came in

// The order must match the cells list in buildRouhoPage and the targets array in moveOnInGrid,
// since both index by column.
enum GridColumn { KikanColumn, EdaColumn, MeritUseColumn, MeritRateColumn, GridColumnCount };

// Read-only boxes get the window colour as their background, and editable ones the base colour.
// Both come from the application palette rather than the box's current palette, so switching back
// restores the normal look.
void setBoxColour(QWidget *box, bool editable)
{
    QPalette p = box->palette();
    const QPalette app = QApplication::palette();
    p.setColor(QPalette::Base, editable ? app.color(QPalette::Base) : app.color(QPalette::Window));
    box->setPalette(p);
}

// With an empty detail only the lead is shown; otherwise the driver's message goes on a second
// line under the lead.
QString joined(const QString &lead, const QString &detail)
{
    return detail.isEmpty() ? lead : lead + QLatin1Char('\n') + detail;
}

} // namespace

TEditCompanyForm::TEditCompanyForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    // Set before FormPlacement is made, because the placement is keyed by this name.
    setObjectName(QStringLiteral("EditCompanyForm"));
    setWindowTitle(QStringLiteral("会社情報の管理"));
    buildUi();
    new FormPlacement(this, objectName());
}

TEditCompanyForm::~TEditCompanyForm()
{
    if (EditCompanyForm == this)
        EditCompanyForm = nullptr;
}

void TEditCompanyForm::buildUi()
{
    auto *root = new QHBoxLayout(this);

    // Left: the company list.
    auto *left = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("登録されている会社一覧"), this);
    title->setObjectName(QStringLiteral("CompanyListLabel"));
    left->addWidget(title);
    // The model must be set on the view before currentRowChanged is connected, because setModel
    // replaces the view's selection model.
    m_model = new CompanyListModel(this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list only selects; all editing happens in the boxes on the right.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(CompanyListModel::CodeColumn, 80);
    m_list->setToolTip(
        QStringLiteral("登録されている会社の一覧です。選択すると、画面右側に詳細が表示されます。"));
    m_list->setMinimumWidth(260);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TEditCompanyForm::currentCompanyChanged);
    left->addWidget(m_list);
    root->addLayout(left, 2);

    // Middle: the tabs.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_companyPage = buildCompanyPage();
    m_daihyouPage = buildDaihyouPage();
    m_rouhoPage = buildRouhoPage();
    m_pages->addTab(m_companyPage, QStringLiteral("会社"));
    m_pages->addTab(m_daihyouPage, QStringLiteral("事業主"));
    m_pages->addTab(m_rouhoPage, QStringLiteral("労働保険"));
    // The number grid has Enter of its own (down the column), so only the two pages of plain
    // boxes take Enter as Tab.
    EnterTab::Install(m_companyPage);
    EnterTab::Install(m_daihyouPage);
    root->addWidget(m_pages, 3);

    // Right: the buttons.
    auto *buttons = new QVBoxLayout;
    // Makes a named action wired to a void member slot; makeButton then puts a button for it in
    // the right-hand column.
    auto makeAction = [this](const QString &name, const QString &text, void (TEditCompanyForm::*slot)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto makeButton = [this, buttons](const QString &name, QAction *action) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setMinimumWidth(90);
        bindButton(button, action);
        buttons->addWidget(button);
        return button;
    };
    m_insertAction = makeAction(QStringLiteral("InsertAction"), QStringLiteral("追加"),
                                &TEditCompanyForm::InsertActionExecute);
    m_editAction = makeAction(QStringLiteral("EditAction"), QStringLiteral("編集"),
                              &TEditCompanyForm::EditActionExecute);
    // Wired through a lambda because SaveActionExecute returns bool and so does not fit
    // makeAction's void slot pointer.
    m_saveAction = new QAction(QStringLiteral("保存"), this);
    m_saveAction->setObjectName(QStringLiteral("SaveAction"));
    connect(m_saveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
    m_cancelAction = makeAction(QStringLiteral("CancelAction"), QStringLiteral("ｷｬﾝｾﾙ"),
                                &TEditCompanyForm::CancelActionExecute);
    m_deleteAction = makeAction(QStringLiteral("DeleteAction"), QStringLiteral("削除"),
                                &TEditCompanyForm::DeleteActionExecute);
    m_closeAction = new QAction(QStringLiteral("閉じる"), this);
    m_closeAction->setObjectName(QStringLiteral("CloseAction"));
    // QDialog's close goes through reject and done, so the discard question in done() also covers
    // this path.
    connect(m_closeAction, &QAction::triggered, this, &QWidget::close);

    // The insert and save buttons are kept because later steps move the focus to them.
    m_insertButton = makeButton(QStringLiteral("InsertButton"), m_insertAction);
    makeButton(QStringLiteral("EditButton"), m_editAction);
    m_saveButton = makeButton(QStringLiteral("SaveButton"), m_saveAction);
    makeButton(QStringLiteral("CancelButton"), m_cancelAction);
    makeButton(QStringLiteral("DeleteButton"), m_deleteAction);
    buttons->addStretch(1);
    makeButton(QStringLiteral("CloseButton"), m_closeAction);
    root->addLayout(buttons);

    resize(860, 400);
    // The state starts as Closed, so this first call sets the initial enabled rules before the
    // window is ever shown.
    applyState();
}

// The button copies the action's text and enabled flag now, and again on each QAction::changed
// signal. applyState therefore only needs to touch the actions.
void TEditCompanyForm::bindButton(QPushButton *button, QAction *action)
{
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
}

// Each box is linked to its CompanyRow member through the textColumns() entry with the same name.
// A column not in that list gets a box that showCompany, readCompany and applyState never touch.
QLineEdit *TEditCompanyForm::addTextBox(QFormLayout *form, const QString &label, const QString &column, bool japanese)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("E_") + column);
    TextLimit::set(edit, CompanyStore::textColumnWidth(column), label);
    InputMode::set(edit, japanese ? InputMode::Japanese : InputMode::Off);
    form->addRow(label, edit);
    for (const CompanyStore::TextColumn &c : CompanyStore::textColumns()) {
        if (c.name == column)
            m_fields << FieldBox{edit, c.member};
    }
    return edit;
}

QWidget *TEditCompanyForm::buildCompanyPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("CompanyTab"));
    auto *form = new QFormLayout(page);
    m_code = new QLineEdit(page);
    m_code->setObjectName(QStringLiteral("E_COMP_CODE"));
    // The validator allows an optional minus and up to four digits, and the length cap of 4 keeps
    // "-123" as the longest negative. A lone "-" passes here and is refused later by readCompany.
    m_code->setMaxLength(4);
    m_code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,4}")), m_code));
    m_code->setMaximumWidth(80);
    TextLimit::hintRefusals(m_code, QStringLiteral("会社コードは4桁までの半角数字で入力してください。"));
    InputMode::set(m_code, InputMode::Off);
    form->addRow(QStringLiteral("会社コード"), m_code);
    addTextBox(form, QStringLiteral("会社名"), QStringLiteral("COMP_NAME"), true);
    addTextBox(form, QStringLiteral("会社名略称"), QStringLiteral("COMP_ABBREV"), true);
    addTextBox(form, QStringLiteral("会社住所"), QStringLiteral("COMP_ADDRESS"), true);
    addTextBox(form, QStringLiteral("電話番号"), QStringLiteral("COMP_TEL"), false);
    addTextBox(form, QStringLiteral("郵便番号"), QStringLiteral("COMP_ZIP"), false);
    return page;
}

QWidget *TEditCompanyForm::buildDaihyouPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("DaihyouTab"));
    auto *form = new QFormLayout(page);
    m_daihyouName = addTextBox(form, QStringLiteral("事業主氏名"), QStringLiteral("DAIHYOU_NAME"), true);
    addTextBox(form, QStringLiteral("事業主肩書き"), QStringLiteral("DAIHYOU_TITLE"), true);
    addTextBox(form, QStringLiteral("事業主住所"), QStringLiteral("DAIHYOU_ADDRESS"), true);
    addTextBox(form, QStringLiteral("郵便番号"), QStringLiteral("DAIHYOU_ZIP"), false);
    addTextBox(form, QStringLiteral("電話番号"), QStringLiteral("DAIHYOU_TEL"), false);
    return page;
}

QWidget *TEditCompanyForm::buildRouhoPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("RouhoTab"));
    auto *box = new QVBoxLayout(page);
    box->addWidget(new QLabel(QStringLiteral("労働保険番号"), page));

    // Rows are fixed at RouhoCount, and each cell holds a widget. The grid itself takes no focus,
    // selection or editing, so all input goes into those widgets.
    m_grid = new QTableWidget(CompanyStore::RouhoCount, GridColumnCount, page);
    m_grid->setObjectName(QStringLiteral("RouhoGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("基幹番号"), QStringLiteral("枝番号"),
                                       QStringLiteral("ﾒﾘｯﾄ適用"), QStringLiteral("ﾒﾘｯﾄ増減率(%)")});
    m_grid->setVerticalHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFocusPolicy(Qt::NoFocus);
    // Tab goes from cell box to cell box; the grid's own Tab would take the focus to the grid,
    // where Space ticks nothing.
    m_grid->setTabKeyNavigation(false);
    m_grid->setColumnWidth(KikanColumn, 130);
    m_grid->setColumnWidth(EdaColumn, 60);
    m_grid->setColumnWidth(MeritUseColumn, 70);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QStringList choices = CompanyStore::meritRateChoices();
    for (int r = 0; r < CompanyStore::RouhoCount; ++r) {
        const QString n = QString::number(r + 1);
        GridRow &row = m_gridRows[size_t(r)];

        // The cell widgets are made without a parent; setCellWidget below hands them to the grid.
        row.kikanNum = new QLineEdit;
        row.kikanNum->setObjectName(QStringLiteral("ROU_KIKANNUM_") + n);
        TextLimit::set(row.kikanNum, CompanyStore::KikanNumWidth, QStringLiteral("基幹番号（%1行目）").arg(n));
        row.kikanNum->setFrame(false);

        row.edaNum = new QLineEdit;
        row.edaNum->setObjectName(QStringLiteral("ROU_EDANUM_") + n);
        TextLimit::set(row.edaNum, CompanyStore::EdaNumWidth, QStringLiteral("枝番号（%1行目）").arg(n));
        row.edaNum->setFrame(false);

        // The check box sits in a holder widget only to be centred. The properties and the event
        // filter go on the check box itself.
        auto *tickCell = new QWidget;
        auto *tickLayout = new QHBoxLayout(tickCell);
        tickLayout->setContentsMargins(0, 0, 0, 0);
        tickLayout->setAlignment(Qt::AlignCenter);
        row.meritUse = new QCheckBox(tickCell);
        row.meritUse->setObjectName(QStringLiteral("MERIT_USE_") + n);
        tickLayout->addWidget(row.meritUse);

        row.meritRate = new QComboBox;
        row.meritRate->setObjectName(QStringLiteral("MERIT_RATE_") + n);
        row.meritRate->setEditable(true);
        row.meritRate->setInsertPolicy(QComboBox::NoInsert);
        row.meritRate->addItems(choices);
        // Limits the text typed into the editable combo, not the list of choices.
        TextLimit::set(row.meritRate->lineEdit(), 20, QStringLiteral("ﾒﾘｯﾄ増減率（%1行目）").arg(n));
        row.meritRate->setFrame(false);

        m_grid->setCellWidget(r, KikanColumn, row.kikanNum);
        m_grid->setCellWidget(r, EdaColumn, row.edaNum);
        m_grid->setCellWidget(r, MeritUseColumn, tickCell);
        m_grid->setCellWidget(r, MeritRateColumn, row.meritRate);

        const QList<QWidget *> cells = {row.kikanNum, row.edaNum, row.meritUse, row.meritRate};
        for (int c = 0; c < cells.size(); ++c) {
            cells[c]->setProperty(kGridRow, r);
            cells[c]->setProperty(kGridColumn, c);
            InputMode::set(cells[c], InputMode::Off);
            cells[c]->installEventFilter(this);
        }
    }
    // Header height plus four fixed-height rows plus both frame edges. This shows every row
    // exactly, with the scroll bars off.
    const int height = m_grid->horizontalHeader()->sizeHint().height()
        + m_grid->verticalHeader()->sectionSize(0) * CompanyStore::RouhoCount + 2 * m_grid->frameWidth();
    m_grid->setFixedHeight(height);
    box->addWidget(m_grid);

    box->addWidget(new QLabel(QStringLiteral("基幹番号（11桁）、枝番号（3桁）を入力してください。"), page));
    box->addWidget(new QLabel(QStringLiteral("数字はすべて半角で入力してください。"), page));
    box->addStretch(1);
    return page;
}

company::CompanyFormState TEditCompanyForm::formState() const
{
    return company::CompanyFormState::derive(m_state, m_model->rowCount());
}

// The company and representative boxes become read-only rather than disabled, and take only click
// focus while locked, so Tab skips them. The grid is disabled as a whole instead.
void TEditCompanyForm::applyState()
{
    const company::CompanyFormState s = formState();
    m_insertAction->setEnabled(s.insertEnabled);
    m_editAction->setEnabled(s.editEnabled);
    m_saveAction->setEnabled(s.saveEnabled);
    m_cancelAction->setEnabled(s.cancelEnabled);
    m_deleteAction->setEnabled(s.deleteEnabled);
    m_closeAction->setEnabled(s.closeEnabled);
    m_list->setEnabled(s.listEnabled);

    QList<QLineEdit *> boxes = {m_code};
    for (const FieldBox &f : std::as_const(m_fields))
        boxes << f.edit;
    for (QLineEdit *box : boxes) {
        box->setReadOnly(!s.fieldsEditable);
        box->setFocusPolicy(s.fieldsEditable ? Qt::StrongFocus : Qt::ClickFocus);
        setBoxColour(box, s.fieldsEditable);
        InputMode::reapply(box); // a change of read-only resets a line edit's input method
    }
    // The grid's number boxes have their input mode reapplied too, after the grid is enabled or
    // disabled.
    m_grid->setEnabled(s.gridEnabled);
    setBoxColour(m_grid, s.gridEnabled);
    for (const GridRow &row : m_gridRows) {
        InputMode::reapply(row.kikanNum);
        InputMode::reapply(row.edaNum);
    }
}

void TEditCompanyForm::setState(ListState state)
{
    m_state = state;
    applyState();
}

// A new CompanyStore over the data module's database and transaction is built on every call.
CompanyStore TEditCompanyForm::store() const
{
    return CompanyStore(m_dm.IBDatabase(), m_dm.IBTransaction());
}

// Spontaneous show events come from the window system, such as a restore from minimised. Only a
// show made by the program resets the window.
void TEditCompanyForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TEditCompanyForm::FormShow()
{
    m_pages->setCurrentWidget(m_companyPage);
    setState(ListState::Browse);
    // Passing 0 and 0 selects the first row, unless a company with id 0 is in the list.
    loadCompanies(0, 0);
    m_list->setFocus();
}

// selectCompId is preferred; otherwise fallbackRow is clamped into range. For example, deleting
// row index 4 of five leaves four rows, and qBound(0, 4, 3) selects the new last row. If loading
// fails, an error is shown and the list is emptied.
void TEditCompanyForm::loadCompanies(int selectCompId, int fallbackRow)
{
    QList<CompanyStore::CompanyRow> rows;
    try {
        rows = store().loadCompanies();
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
    }
    int row = -1;
    {
        // The current index is set while m_changing is true, so currentCompanyChanged skips it;
        // showCompany is then called once, explicitly, below.
        const QScopedValueRollback changing(m_changing, true);
        m_model->setRows(rows);
        row = m_model->indexOf(selectCompId);
        if (row < 0 && !rows.isEmpty())
            row = qBound(0, fallbackRow, int(rows.size()) - 1);
        if (row >= 0)
            m_list->setCurrentIndex(m_model->index(row, CompanyListModel::CodeColumn));
    }
    showCompany(row);
    applyState(); // the number of companies may have changed
}

// An index past the model's end counts as no row, like an invalid one.
int TEditCompanyForm::currentRow() const
{
    const QModelIndex index = m_list->currentIndex();
    return index.isValid() && index.row() < m_model->rowCount() ? index.row() : -1;
}

void TEditCompanyForm::currentCompanyChanged()
{
    // While the list is disabled, as in insert or edit, a change of selection must not overwrite
    // what is being typed.
    if (m_changing || !formState().listEnabled)
        return;
    showCompany(currentRow());
}

void TEditCompanyForm::showCompany(int row)
{
    if (row < 0) {
        clearFields();
        clearGrid();
        return;
    }
    const CompanyStore::CompanyRow &c = m_model->row(row);
    // compCode is optional, and a company without one shows an empty box.
    m_code->setText(c.compCode ? QString::number(*c.compCode) : QString());
    for (const FieldBox &f : std::as_const(m_fields))
        f.edit->setText(c.*(f.member));
    // Done in a second pass after all texts are set, so a long value shows from its start.
    for (const FieldBox &f : std::as_const(m_fields))
        f.edit->setCursorPosition(0);
    loadGrid(c.compId);
}

void TEditCompanyForm::clearFields()
{
    m_code->clear();
    for (const FieldBox &f : std::as_const(m_fields))
        f.edit->clear();
}

void TEditCompanyForm::clearGrid()
{
    // Zero ids mark every number row as having no stored record until loadGrid fills them.
    m_rouIds.fill(0);
    for (const GridRow &row : m_gridRows) {
        row.kikanNum->clear();
        row.edaNum->clear();
        row.meritUse->setChecked(false);
        row.meritRate->setEditText(QString());
    }
}

// The grid is cleared first, so a load error leaves it empty. A row whose rouId is 0 stays blank,
// and its id stays 0 for readGrid.
void TEditCompanyForm::loadGrid(int compId)
{
    clearGrid();
    CompanyStore::RouhoRows rows{};
    try {
        rows = store().loadRouho(compId);
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
        return;
    }
    for (int r = 0; r < CompanyStore::RouhoCount; ++r) {
        const CompanyStore::RouhoRow &src = rows[size_t(r)];
        const GridRow &row = m_gridRows[size_t(r)];
        m_rouIds[size_t(r)] = src.rouId;
        if (src.rouId == 0)
            continue;
        row.kikanNum->setText(src.kikanNum);
        row.edaNum->setText(src.edaNum);
        row.meritUse->setChecked(src.meritUse);
        row.meritRate->setEditText(CompanyStore::formatMeritRate(src.meritRate));
    }
}

// Gives the focus target for a tab: the representative's name, the first base-number cell, or the
// company code for any other page.
QWidget *TEditCompanyForm::firstBoxOf(QWidget *page) const
{
    if (page == m_daihyouPage)
        return m_daihyouName;
    if (page == m_rouhoPage)
        return m_gridRows[0].kikanNum;
    return m_code;
}

void TEditCompanyForm::InsertActionExecute()
{
    if (!formState().insertEnabled)
        return;
    // The state changes before the boxes are cleared, so they are already editable when the focus
    // arrives.
    setState(ListState::Insert);
    clearFields();
    clearGrid();
    // A new company starts from its code, whatever tab was open.
    m_pages->setCurrentWidget(m_companyPage);
    m_code->setFocus();
}

void TEditCompanyForm::EditActionExecute()
{
    if (!formState().editEnabled || currentRow() < 0)
        return;
    // Unlike insert, edit stays on the open tab and focuses that tab's first box.
    setState(ListState::Edit);
    firstBoxOf(m_pages->currentWidget())->setFocus();
}

// An empty code leaves compCode unset. Text the validator let through but toInt refuses, such as
// "-", stops the save with an error and reveals the box.
bool TEditCompanyForm::readCompany(CompanyStore::CompanyRow &row)
{
    const QString code = m_code->text().trimmed();
    if (!code.isEmpty()) {
        bool ok = false;
        const int value = code.toInt(&ok);
        if (!ok) {
            messages::error(this, kCodeNotNumber);
            TextLimit::reveal(m_code);
            return false;
        }
        row.compCode = value;
    }
    for (const FieldBox &f : std::as_const(m_fields))
        row.*(f.member) = f.edit->text();
    return true;
}

// Rows are read in order, and the first rate that is not a number or is beyond MeritRateLimit
// stops the read. Its combo is revealed and the message names the 1-based row.
bool TEditCompanyForm::readGrid(CompanyStore::RouhoRows &rows)
{
    for (int r = 0; r < CompanyStore::RouhoCount; ++r) {
        const GridRow &cells = m_gridRows[size_t(r)];
        CompanyStore::RouhoRow &row = rows[size_t(r)];
        // In insert every row is sent with id 0. In edit each row keeps the stored id that
        // loadGrid recorded.
        row.rouId = m_state == ListState::Insert ? 0 : m_rouIds[size_t(r)];
        row.kikanNum = cells.kikanNum->text();
        row.edaNum = cells.edaNum->text();
        row.meritUse = cells.meritUse->isChecked();
        const QString rateText = cells.meritRate->currentText();
        const std::optional<double> rate = CompanyStore::parseMeritRate(rateText);
        QString refusal;
        if (!rate)
            refusal = kRateNotNumber.arg(r + 1).arg(rateText);
        else if (std::abs(*rate) > CompanyStore::MeritRateLimit)
            refusal = kRateOutOfRange.arg(CompanyStore::MeritRateLimit).arg(r + 1).arg(rateText);
        if (!refusal.isEmpty()) {
            messages::error(this, refusal);
            TextLimit::reveal(cells.meritRate);
            return false;
        }
        row.meritRate = *rate;
    }
    return true;
}

// Collects every concern into one warning, and the save goes on only if the user agrees. The store
// lookups can throw fb::Error, which reaches SaveActionExecute's catch because this runs inside
// its try.
bool TEditCompanyForm::confirmUnusualCompany(const CompanyStore::CompanyRow &company, const CompanyStore::RouhoRows &numbers)
{
    QStringList concerns;
    for (size_t r = 0; r < numbers.size(); ++r) {
        const CompanyStore::RouhoRow &n = numbers[r];
        // A row with both parts blank is an unused slot and raises no concern.
        if (n.kikanNum.trimmed().isEmpty() && n.edaNum.trimmed().isEmpty())
            continue;
        const QString typed = n.edaNum.trimmed().isEmpty() ? n.kikanNum : n.kikanNum + QLatin1Char('-') + n.edaNum;
        if (!RouNumber::HasTrunkDigits(n.kikanNum))
            concerns << kNumberShape.arg(r + 1).arg(typed);
        // Each row is compared only with the rows above it, so when rows 1 and 3 match, the
        // concern is reported at row 3 and names row 1.
        const auto same = std::find_if(numbers.begin(), numbers.begin() + std::ptrdiff_t(r), [&](const CompanyStore::RouhoRow &o) {
            return RouNumber::SameNumber(o.kikanNum, o.edaNum, n.kikanNum, n.edaNum);
        });
        if (same != numbers.begin() + std::ptrdiff_t(r))
            concerns << kNumberInRow.arg(r + 1).arg(typed).arg(same - numbers.begin() + 1);
        // compId is passed so that the company's own stored numbers are left out of the match.
        const QStringList others = store().companiesWithNumber(n.kikanNum, n.edaNum, company.compId);
        if (!others.isEmpty())
            concerns << kNumberTaken.arg(r + 1).arg(typed, others.join(QStringLiteral("」「")));
    }
    if (company.compName.trimmed().isEmpty())
        concerns << kNameEmpty;
    if (company.compCode) {
        const QStringList others = store().companiesWithCode(*company.compCode, company.compId);
        if (!others.isEmpty())
            concerns << kCodeTaken.arg(*company.compCode).arg(others.join(QStringLiteral("」「")));
    }
    if (concerns.isEmpty())
        return true;
    return messages::confirmWarning(this, concerns.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + kSaveAnyway);
}

bool TEditCompanyForm::SaveActionExecute()
{
    if (!formState().saveEnabled)
        return false;
    const int row = currentRow();
    // Edit needs a selected row, because the company id to update comes from it.
    if (m_state == ListState::Edit && row < 0)
        return false;
    if (!TextLimit::checkStorable(this))
        return false;

    CompanyStore::CompanyRow company;
    CompanyStore::RouhoRows numbers{};
    if (!readCompany(company) || !readGrid(numbers))
        return false;
    // In insert compId is filled in later from insertCompany, so the reload below can select the
    // new company.
    if (m_state == ListState::Edit)
        company.compId = m_model->row(row).compId;

    try {
        if (!confirmUnusualCompany(company, numbers))
            return false; // back to the form, the input kept
        // The write runs with m_changing set, so selection signals during it leave the boxes
        // alone.
        const QScopedValueRollback changing(m_changing, true);
        if (m_state == ListState::Insert)
            company.compId = store().insertCompany(company, numbers);
        else
            store().updateCompany(company, numbers);
    } catch (const fb::Error &e) {
        // The unit was rolled back; the window stays in insert or edit with what was typed.
        messages::error(this, joined(kSaveFailed, e.message()));
        return false;
    }
    setState(ListState::Browse);
    // The saved company is selected by id; the old row is only the fallback.
    loadCompanies(company.compId, row);
    m_insertButton->setFocus();
    return true;
}

void TEditCompanyForm::CancelActionExecute()
{
    if (!formState().cancelEnabled)
        return;
    // Pending changes are discarded through the store. Even if that fails, the window returns to
    // browse and reshows the selected company from the list, dropping what was typed.
    try {
        const QScopedValueRollback changing(m_changing, true);
        store().discardPending();
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
    }
    setState(ListState::Browse);
    showCompany(currentRow());
    m_insertButton->setFocus();
}

// Deletes only after the user confirms. On a failed delete the list is not reloaded; the current
// company is shown again.
void TEditCompanyForm::DeleteActionExecute()
{
    if (!formState().deleteEnabled)
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    if (!messages::confirmDelete(this, kDeleteQuestion))
        return;
    try {
        const QScopedValueRollback changing(m_changing, true);
        store().deleteCompany(m_model->row(row).compId);
    } catch (const fb::Error &e) {
        messages::error(this, joined(kDeleteFailed, e.message()));
        showCompany(currentRow());
        return;
    }
    // Id 0 with the old row as fallback: the next company takes the deleted one's place, or the
    // new last one if the deleted company was last.
    loadCompanies(0, row);
    m_insertButton->setFocus();
}

void TEditCompanyForm::done(int result)
{
    // When the state asks on close and the user declines, the window stays open and nothing is
    // reset.
    if (formState().closeAsks && !messages::confirmDiscard(this, kDiscardQuestion))
        return;
    {
        const QScopedValueRollback changing(m_changing, true);
        // Emptied under m_changing, so the selection change this causes does not call showCompany.
        m_model->setRows({});
    }
    setState(ListState::Closed);
    clearFields();
    clearGrid();
    EndWindowWork(m_dm, this);
    QDialog::done(result);
}

// Escape is swallowed here, so QDialog never rejects on it.
void TEditCompanyForm::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close this window; 閉じる does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only widgets carrying kGridRow, which are the grid cells, are handled; every other event passes
// on unchanged.
bool TEditCompanyForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<QWidget *>(watched);
    if (!cell || !cell->property(kGridRow).isValid())
        return QDialog::eventFilter(watched, event);
    // The value is recorded on every focus-in, so Escape goes back to the value from the moment
    // the cell was entered, not to the stored data. The combo is tested before the line edit
    // because its text lives in its own line edit.
    if (event->type() == QEvent::FocusIn) {
        if (auto *check = qobject_cast<QCheckBox *>(cell))
            cell->setProperty(kCellOrigin, check->isChecked());
        else if (auto *combo = qobject_cast<QComboBox *>(cell))
            cell->setProperty(kCellOrigin, combo->currentText());
        else if (auto *edit = qobject_cast<QLineEdit *>(cell))
            cell->setProperty(kCellOrigin, edit->text());
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is masked off, so the keypad's Enter counts as plain Enter.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            moveOnInGrid(cell);
            return true;
        }
        // An unchanged cell leaves Escape to the window.
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && restoreCell(cell))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true only when something was actually put back. A cell never focused has no origin, and
// a read-only box is not restored.
bool TEditCompanyForm::restoreCell(QWidget *cell)
{
    const QVariant origin = cell->property(kCellOrigin);
    if (!origin.isValid())
        return false;
    if (auto *check = qobject_cast<QCheckBox *>(cell)) {
        if (check->isChecked() == origin.toBool())
            return false;
        check->setChecked(origin.toBool());
        return true;
    }
    QLineEdit *edit = qobject_cast<QLineEdit *>(cell);
    if (auto *combo = qobject_cast<QComboBox *>(cell))
        edit = combo->lineEdit();
    if (!edit || edit->isReadOnly() || edit->text() == origin.toString())
        return false;
    edit->setText(origin.toString());
    // The restored text is selected, so typing replaces it at once.
    edit->selectAll();
    return true;
}

// Goes one column right, wrapping to column 0 of the next row. For example, row 0 column 3 becomes
// row 1 column 0. From the last row's rate, r reaches RouhoCount and the focus goes to the save
// button.
void TEditCompanyForm::moveOnInGrid(QWidget *cell)
{
    int r = cell->property(kGridRow).toInt();
    int c = cell->property(kGridColumn).toInt() + 1;
    if (c >= GridColumnCount) {
        c = 0;
        ++r;
    }
    if (r >= CompanyStore::RouhoCount) {
        m_saveButton->setFocus(Qt::TabFocusReason);
        return;
    }
    const GridRow &row = m_gridRows[size_t(r)];
    QWidget *const targets[GridColumnCount] = {row.kikanNum, row.edaNum, row.meritUse, row.meritRate};
    targets[c]->setFocus(Qt::TabFocusReason);
}
