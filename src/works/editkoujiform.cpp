/*
 * Window for managing completed works. The user picks a company, a 労働保険番号 and optionally the
 * fiscal year the works ended in; 検索 stores these in m_filter and loads the matching works into
 * the grid, and the CompletedWorkPanel below shows the current row. The form moves between the
 * WorkListState states kept by WorkEditorForm. inputs() tells the base class what is chosen and
 * valid, and stateApplied refreshes the panel after each change. The three caches behind m_lookups
 * are activated on every showing; saving and importing refuse until they have loaded. Each
 * database step goes through tryDatabase, and on failure the action stops where it is.
 */
#include "works/editkoujiform.h"

#include "company/company.h"
#include "company/companystore.h"
#include "calendar/noxdateutils.h"
#include "data/maindm.h"
#include "widgets/errordisplay.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"
#include "works/completedworkinput.h"
#include "works/completedworkpanel.h"
#include "works/importfilereader.h"
#include "works/industrypicker.h"
#include "works/koujiimportoptionform.h"
#include "works/worklistmodel.h"
#include "works/worksimport.h"
#include "works/workstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDeleteQuestion = QStringLiteral("この工事データを削除します。よろしいですか？");
const QString kDeleteAllQuestion = QStringLiteral(
    "表示中のすべての工事データを削除します。よろしいですか？\r\n※データは完全に削除され、開始工事にも戻りません。");
const QString kSaveFailed = QStringLiteral("工事データを保存できませんでした。");
const QString kDeleteFailed = QStringLiteral("工事データを削除できませんでした。");
const QString kReadFailed = QStringLiteral("工事データを読み込めませんでした。");
// The lower bound on the window width, applied again after clamping to the screen.
const int kMinimumWidth = 785;

// The order here is the grid's column order, which the width loop in buildUi walks by index.
QList<WorkListModel::ColumnSpec> gridColumns()
{
    using M = WorkListModel;
    return {
        {M::IndustCode, QStringLiteral("業種")},
        {M::IndustSub, QStringLiteral(".")},
        {M::KoujiName, QStringLiteral("事業の名称")},
        {M::KoujiAddress, QStringLiteral("事業場の所在地")},
        {M::Begin, QStringLiteral("期間（自）")},
        {M::End, QStringLiteral("期間（至）")},
        {M::UkeoiGaku, QStringLiteral("請負代金の額")},
        {M::UkeoiInc, QStringLiteral("加算する額")},
        {M::UkeoiDec, QStringLiteral("控除する額")},
        {M::Ukeoi, QStringLiteral("請負金額")},
        {M::RoumuRitsu, QStringLiteral("労務比率")},
        {M::Chingin, QStringLiteral("賃金総額")},
        {M::Matome, QStringLiteral("まとめ")},
    };
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QCheckBox *checkBox(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

TEditKoujiForm::TEditKoujiForm(TMainDM &dm, QWidget *parent)
    : WorkEditorForm(dm, parent)
    , m_kaiteiCache(&dm)
    , m_ritsuCache(&dm)
    , m_industryCache(&dm)
    , m_lookups(m_kaiteiCache, m_ritsuCache, m_industryCache)
{
    setObjectName(QStringLiteral("EditKoujiForm"));
    setWindowTitle(QStringLiteral("完了工事の管理"));
    buildUi();
    new FormPlacement(this, QStringLiteral("EditKoujiForm"), FormPlacement::Keep::PositionAndSize);
}

TEditKoujiForm::~TEditKoujiForm() = default;

const WorkEditorRules &TEditKoujiForm::rules() const
{
    // A single static rule set that every instance shares.
    static constexpr WorkEditorRules r = WorkEditorRules::completedEditor();
    return r;
}

int TEditKoujiForm::defaultFiscalYear()
{
    // The works of a fiscal year are declared in June and July of the next: until July the
    // year to enter is last year's.
    const int year = NoxDateUtils::CurrentDatePart(0);
    // The comparison is inclusive: the seventh part value still yields last year.
    return NoxDateUtils::CurrentDatePart(3) <= 7 ? year - 1 : year;
}

// ------------------------------------------------------------------------------------ building

void TEditKoujiForm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(buildUpperPanel());

    m_model = new WorkListModel(gridColumns(), this);
    m_grid = makeWorkGrid(this, "DBGrid1", m_model, 6);
    const QFontMetrics fm = m_grid->fontMetrics();
    // Room for 8-digit amounts and for each heading.
    const int amountWidth = fm.horizontalAdvance(QStringLiteral("99,999,999")) + 16;
    const QList<WorkListModel::ColumnSpec> columns = m_model->columns();
    // gridWidth starts with both frame edges and one vertical scroll bar, then adds every column,
    // so the window can be sized to show the whole list.
    int gridWidth = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < columns.size(); ++c) {
        // Each column is at least as wide as its heading plus 20. The fixed widths below apply
        // only when they are larger, so a 200 for the name still gives way to a wider heading.
        const int heading = fm.horizontalAdvance(columns.at(c).heading) + 20;
        int width = heading;
        switch (columns.at(c).column) {
        case WorkListModel::KoujiName: width = 200; break;
        case WorkListModel::KoujiAddress: width = 180; break;
        case WorkListModel::Begin:
        case WorkListModel::End: width = fm.horizontalAdvance(QStringLiteral("2020/04/01")) + 14; break;
        case WorkListModel::UkeoiGaku:
        case WorkListModel::UkeoiInc:
        case WorkListModel::UkeoiDec:
        case WorkListModel::Ukeoi:
        case WorkListModel::Chingin: width = amountWidth; break;
        default: break;
        }
        m_grid->setColumnWidth(c, qMax(width, heading));
        gridWidth += m_grid->columnWidth(c);
    }
    // The grid keeps room for at least six rows.
    m_grid->setMinimumHeight(m_grid->verticalHeader()->defaultSectionSize() * 6);
    // currentRowChanged only shows a row in Browse, so moving through the grid while a work is
    // being edited does not overwrite the typed boxes.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TEditKoujiForm::currentRowChanged);
    root->addWidget(m_grid, 1);

    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_panel = new CompletedWorkPanel(CompletedWorkPanel::Use::Editor, this);
    // The lookups are a member, so the panel's pointer stays valid for the form's life.
    m_panel->setLookups(&m_lookups);
    // The panel's boxes take input only while a work is being inserted or edited.
    m_panel->setEditingTest([this] { return isEditing(); });
    left->addWidget(m_panel);
    m_repeat = checkBox("CheckBox1", QStringLiteral("有期事業を連続で追加する"), this);
    m_repeat->setToolTip(QStringLiteral("複数の事業を追加するときは、こちらにチェックを入れておくと便利です。"));
    left->addWidget(m_repeat);
    lower->addLayout(left, 1);
    lower->addWidget(buildButtons());
    root->addLayout(lower);

    // Tab goes through the selectors, the search buttons, the grid, the panel's boxes, and then
    // the buttons and the repeat tick.
    setTabOrder(m_company, m_rouho);
    setTabOrder(m_rouho, m_useYear);
    setTabOrder(m_useYear, m_year);
    setTabOrder(m_year, m_searchButton);
    setTabOrder(m_searchButton, m_changeButton);
    setTabOrder(m_changeButton, m_grid);
    const QList<QWidget *> order = QList<QWidget *>{m_grid} + m_panel->tabChain()
                                   + QList<QWidget *>{m_okButton,   m_cancelButton,    m_newButton,
                                                      m_editButton, m_deleteButton,    m_repeat,
                                                      m_deleteAllButton, m_exportButton, m_importButton,
                                                      m_closeButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    setSizeGripEnabled(true);
    setMinimumWidth(kMinimumWidth);
    // Wide enough for every column of the list where the screen allows.
    const int margins = root->contentsMargins().left() + root->contentsMargins().right();
    // Takes the widest of the minimum, the layout's hint and the full grid, clamps it to the
    // screen width minus 40, and never goes below kMinimumWidth. For example, a 1100-pixel grid on
    // a 1024-pixel screen gives 984.
    int width = qMax(kMinimumWidth, qMax(sizeHint().width(), gridWidth + margins));
    if (const QScreen *screen = this->screen())
        width = qMin(width, screen->availableGeometry().width() - 40);
    resize(qMax(kMinimumWidth, width), 660);
    // These controls are handed to WorkEditorForm by role; fields are the panel boxes that a
    // work's state makes writable.
    StateControls controls;
    controls.add = m_newButton;
    controls.edit = m_editButton;
    controls.save = m_okButton;
    controls.cancel = m_cancelButton;
    controls.remove = m_deleteButton;
    controls.removeAll = m_deleteAllButton;
    controls.exportWorks = m_exportButton;
    controls.importWorks = m_importButton;
    controls.search = m_searchButton;
    controls.againSearch = m_changeButton;
    controls.close = m_closeButton;
    controls.selectors = {m_company, m_rouho, m_useYear};
    controls.period = {m_year};
    controls.grid = m_grid;
    controls.fields = m_panel->fields();
    finishBuilding(std::move(controls));
}

QWidget *TEditKoujiForm::buildUpperPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("UpperPanel"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);

    m_company = new QComboBox(panel);
    m_company->setObjectName(QStringLiteral("CompanyComboBox"));
    m_company->setMinimumWidth(260);
    m_company->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    InputMode::set(m_company, InputMode::Off);
    connect(m_company, &QComboBox::currentIndexChanged, this, [this] { widgets::guarded([this] { companyChosen(); }); });
    m_rouho = new QComboBox(panel);
    m_rouho->setObjectName(QStringLiteral("RouhoComboBox"));
    m_rouho->setMinimumWidth(m_rouho->fontMetrics().horizontalAdvance(QStringLiteral("00000000000-000")) + 40);
    InputMode::set(m_rouho, InputMode::Off);

    m_useYear = checkBox("UseYearCheckBox", QStringLiteral("事業の終了年度を指定する"), panel);
    m_useYear->setChecked(true);
    connect(m_useYear, &QCheckBox::toggled, this, &TEditKoujiForm::useYearToggled);
    m_year = new QLineEdit(panel);
    m_year->setObjectName(QStringLiteral("KakuteiYearEdit"));
    // Accepts an empty string up to four digits; empty text gives no yearValue, so a limited
    // search is then disabled.
    m_year->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_year));
    m_year->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_year->setFixedWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    InputMode::set(m_year, InputMode::Off);
    TextLimit::hintRefusals(m_year, QStringLiteral("西暦の年は4桁までの半角数字で入力してください。"));
    // Each keystroke updates the era label and the state, so 検索 follows whether the year is valid.
    connect(m_year, &QLineEdit::textChanged, this, [this] {
        refreshNendoLabel();
        applyState();
    });
    m_nendo = new QLabel(panel);
    m_nendo->setObjectName(QStringLiteral("KakuteiNendoLabel"));
    m_nendo->setMinimumWidth(m_nendo->fontMetrics().horizontalAdvance(QStringLiteral("(令和10年度)")) + 4);

    m_searchButton = makeButton("Search_Button", QStringLiteral("検索"), [this] { SearchActionExecute(); });
    m_changeButton = makeButton("Change_Button", QStringLiteral("再検索"), [this] { AgainSearchActionExecute(); });

    m_company->setMaximumWidth(480);
    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(label(QStringLiteral("会社名"), panel));
    selectRow->addWidget(m_company, 1);
    selectRow->addSpacing(16);
    selectRow->addWidget(label(QStringLiteral("労働保険番号"), panel));
    selectRow->addWidget(m_rouho);
    selectRow->addStretch(1);
    rows->addLayout(selectRow);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(m_useYear);
    yearRow->addSpacing(12);
    yearRow->addWidget(label(QStringLiteral("西暦"), panel));
    yearRow->addWidget(m_year);
    yearRow->addWidget(label(QStringLiteral("年度"), panel));
    yearRow->addWidget(m_nendo);
    yearRow->addSpacing(24);
    yearRow->addWidget(m_searchButton);
    yearRow->addWidget(m_changeButton);
    yearRow->addStretch(1);
    rows->addLayout(yearRow);
    return panel;
}

QWidget *TEditKoujiForm::buildButtons()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ButtonPanel"));
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 6, 0, 0);
    m_newButton = makeButton("New_Button", QStringLiteral("追加"), [this] { NewActionExecute(); });
    m_editButton = makeButton("Edit_Button", QStringLiteral("編集"), [this] { EditActionExecute(); });
    m_okButton = makeButton("OK_Button", QStringLiteral("保存"), [this] { SaveActionExecute(); });
    m_cancelButton = makeButton("Cancel_Button", QStringLiteral("ｷｬﾝｾﾙ"), [this] { CancelActionExecute(); });
    m_deleteButton = makeButton("Delete_Button", QStringLiteral("削除"), [this] { DeleteActionExecute(); });
    m_deleteAllButton = makeButton("BitBtn1", QStringLiteral("全て削除"), [this] { DeleteAllActionExecute(); });
    m_exportButton = makeButton("Export_Button", QStringLiteral("ｴｸｽﾎﾟｰﾄ"), [this] { ExportActionExecute(); });
    m_importButton = makeButton("Import_Button", QStringLiteral("ｲﾝﾎﾟｰﾄ"), [this] { ImportActionExecute(); });
    m_closeButton = makeButton("Close_Button", QStringLiteral("閉じる"), [this] { close(); });
    for (QPushButton *b : {m_newButton, m_editButton, m_okButton, m_cancelButton, m_deleteButton})
        box->addWidget(b);
    box->addSpacing(12);
    for (QPushButton *b : {m_deleteAllButton, m_exportButton, m_importButton})
        box->addWidget(b);
    box->addStretch(1);
    box->addWidget(m_closeButton);
    // Every button is at least as wide as "全て削除" plus 40, and never narrower than 88.
    const int width = m_exportButton->fontMetrics().horizontalAdvance(QStringLiteral("全て削除")) + 40;
    for (QPushButton *b : panel->findChildren<QPushButton *>())
        b->setMinimumWidth(qMax(width, 88));
    return panel;
}

// ------------------------------------------------------------------------------------ state

WorkEditorInputs TEditKoujiForm::inputs() const
{
    WorkEditorInputs in;
    in.state = state();
    in.rowCount = m_model->rowCount();
    // Both a company and a number must be chosen; an index of -1 in either one counts as no
    // choice.
    in.selectionChosen = m_company->currentIndex() >= 0 && m_rouho->currentIndex() >= 0;
    in.periodLimited = m_useYear->isChecked();
    in.periodValid = yearValue().has_value();
    return in;
}

void TEditKoujiForm::stateApplied(const WorkFormState &)
{
    // Runs after every state change, so the panel's tax label and writable boxes follow the list
    // state.
    m_panel->refresh();
}

std::optional<int> TEditKoujiForm::yearValue() const
{
    bool ok = false;
    // For example, "2024" gives 2024, while "" or text that is not a number gives nullopt.
    const int year = m_year->text().trimmed().toInt(&ok);
    if (!ok || year < 0)
        return std::nullopt;
    return year;
}

void TEditKoujiForm::refreshNendoLabel()
{
    const std::optional<int> year = yearValue();
    // Without a valid year, the era label is empty.
    m_nendo->setText(year ? NoxDateUtils::FiscalYearEraLabel(*year) : QString());
}

// ------------------------------------------------------------------------------------ showing

void TEditKoujiForm::showEvent(QShowEvent *event)
{
    WorkEditorForm::showEvent(event);
    // Only showings made by the program reset the form; a show sent by the window system keeps the
    // search and the list as they were.
    if (!event->spontaneous())
        FormShow();
}

void TEditKoujiForm::FormShow()
{
    // Every opening starts over: the default year, a closed list, and no company or number chosen.
    m_year->setText(QString::number(defaultFiscalYear()));
    refreshNendoLabel();

    closeList();
    setState(WorkListState::Closed);
    {
        // The signal is blocked so clearing does not trigger companyChosen; the number box is
        // cleared directly below.
        const QSignalBlocker block(m_company);
        m_company->clear();
    }
    m_rouho->clear();
    QList<CompanyStore::CompanyRow> companies;
    tryDatabase(QString(), [&] { companies = companyStore().loadCompanies(); });
    {
        const QSignalBlocker block(m_company);
        for (const CompanyStore::CompanyRow &row : std::as_const(companies)) {
            TCompany c;
            c.compCode = row.compCode;
            c.compName = row.compName;
            m_company->addItem(c.selectorText(), row.compId);
        }
        // No company is chosen until the user picks one, so selectionChosen stays false.
        m_company->setCurrentIndex(-1);
    }

    // Loaded afresh for every opening; a cache that cannot load answers "not found", so the
    // works cannot be saved until the window opens with them.
    m_kaiteiCache.SetActive(true);
    m_ritsuCache.SetActive(true);
    m_industryCache.SetActive(true);
    // The picker stays empty until 検索 loads the industries.
    m_panel->setIndustries({});
    applyState();
    m_company->setFocus();
    // The window stays usable, but saving and importing refuse through masterDataLoaded until a
    // later opening loads the caches.
    if (!m_lookups.Loaded())
        messages::error(this, CompletedWorkInput::masterDataMessage(m_lookups));
}

void TEditKoujiForm::companyChosen()
{
    m_rouho->clear();
    const QVariant compId = m_company->currentData();
    // The data is invalid when no company is chosen, for example after the list is cleared.
    if (!compId.isValid())
        return;
    QList<TRouho> numbers;
    tryDatabase(QString(), [&] {
        const CompanyStore::RouhoRows rows = companyStore().loadRouhoForList(compId.toInt());
        // order is the 1-based slot number and indexes rows from 0. A slot with rouId 0 is
        // skipped, so filled slots 1 and 3 give two entries with orders 1 and 3.
        for (int order = 1; order <= CompanyStore::RouhoCount; ++order) {
            const CompanyStore::RouhoRow &row = rows[size_t(order - 1)];
            if (row.rouId != 0)
                numbers << TRouho{row.rouId, order, row.kikanNum, row.edaNum};
        }
    });
    for (const TRouho &r : std::as_const(numbers))
        m_rouho->addItem(r.selectorText(), r.rouId);
    // Selects the first number if there is one, so a company with a single number needs no second
    // choice.
    m_rouho->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
    applyState();
}

void TEditKoujiForm::useYearToggled(bool checked)
{
    // Ticking the box with an empty year fills in the default year instead of leaving the search
    // disabled.
    if (checked && m_year->text().isEmpty()) {
        m_year->setText(QString::number(defaultFiscalYear()));
        refreshNendoLabel();
    }
    applyState();
}

void TEditKoujiForm::closeList()
{
    m_model->setRows({});
    showRow(-1);
}

void TEditKoujiForm::openList(int row)
{
    QList<WorkRow> rows;
    // On a failed read the list is emptied and closed, so no stale rows stay on screen.
    if (!tryDatabase(kReadFailed, [&] { rows = store().loadCompleted(m_filter); })) {
        m_model->setRows({});
        setState(WorkListState::Closed);
        showRow(-1);
        return;
    }
    m_model->setRows(rows);
    setState(WorkListState::Browse);
    // The requested row is clamped to the list. For example, after deleting row 4 of five, row 3
    // becomes current.
    const int current = rows.isEmpty() ? -1 : qBound(0, row, int(rows.size()) - 1);
    if (current >= 0)
        m_grid->setCurrentIndex(m_model->index(current, 0));
    showRow(current);
}

int TEditKoujiForm::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    // Gives -1 when there is no current index or when it points past the rows of a reloaded model.
    return index.isValid() && index.row() < m_model->rowCount() ? index.row() : -1;
}

void TEditKoujiForm::currentRowChanged()
{
    if (state() == WorkListState::Browse)
        showRow(currentRow());
}

void TEditKoujiForm::showRow(int row)
{
    // Outside Closed and without a valid row, the panel shows an empty work with the completed
    // tick off.
    const bool shown = state() != WorkListState::Closed && row >= 0 && row < m_model->rowCount();
    m_panel->showWork(shown ? m_model->row(row) : WorkRow{}, shown);
}

// ------------------------------------------------------------------------------------ actions

void TEditKoujiForm::SearchActionExecute()
{
    // Each action checks its own state flag, so a direct call does nothing while the button would
    // be disabled.
    if (!formState().searchEnabled)
        return;
    closeList();
    setState(WorkListState::Closed);
    const std::optional<int> year = yearValue();
    // Invalid year text is cleared so the box matches the filter, which then has no year.
    if (!year)
        m_year->clear();
    m_filter.rouId = m_rouho->currentData().toInt();
    // The year limits the search only when the tick is on and the year is valid; otherwise every
    // year is listed.
    m_filter.fiscalYear = m_useYear->isChecked() && year ? year : std::nullopt;

    QList<Industry> industries;
    // If the industries cannot be read, the list stays closed.
    if (!tryDatabase(kReadFailed, [&] { industries = store().loadIndustries(); }))
        return;
    m_panel->setIndustries(industries);
    openList(0);
    // The focus moves to 追加 only if the list actually opened.
    if (state() == WorkListState::Browse)
        m_newButton->setFocus();
}

void TEditKoujiForm::AgainSearchActionExecute()
{
    if (!formState().againSearchEnabled)
        return;
    closeList();
    setState(WorkListState::Closed);
    m_company->setFocus();
}

void TEditKoujiForm::NewActionExecute()
{
    if (!formState().addEnabled)
        return;
    // A new work starts with all three amounts at 0, is not wage-based, has MIKANRYOU 'F', and
    // belongs to the number that was searched.
    WorkRow r;
    r.rouId = m_filter.rouId;
    r.ukeoiGaku = 0;
    r.ukeoiInc = 0;
    r.ukeoiDec = 0;
    r.santei = false;
    r.mikanryou = QStringLiteral("F");
    setState(WorkListState::Insert);
    m_panel->showWork(r, true);
    m_panel->industry()->setFocus();
}

void TEditKoujiForm::EditActionExecute()
{
    if (!formState().editEnabled || currentRow() < 0)
        return;
    // The boxes already show the current row in Browse, so setWork keeps them as they are and only
    // takes the row as the work being edited.
    m_panel->setWork(m_model->row(currentRow()));
    setState(WorkListState::Edit);
    m_panel->industry()->setFocus();
}

bool TEditKoujiForm::SaveActionExecute()
{
    if (!isEditing())
        return false;
    // The checks run in order: text lengths, master data, then collect, which tells the user and
    // focuses the faulty box itself.
    if (!TextLimit::checkStorable(this))
        return false;
    if (!masterDataLoaded())
        return false;
    const std::optional<WorkRow> work = m_panel->collect();
    if (!work)
        return false;
    // An insert goes through saveNewWork with two writes, an insert under a given id and an
    // update, and it returns the saved id and any message in savedId and told.
    const bool inserting = state() == WorkListState::Insert;
    int savedId = work->koujiId;
    QString told;
    // On failure the store has rolled back its unit: the work stays in edit as typed.
    if (inserting) {
        const NewWorkWrites writes{[](WorkStore &s, int id, const WorkRow &row) { s.insertCompletedAs(id, row); },
                                   [](WorkStore &s, const WorkRow &row) { s.updateCompleted(row); }};
        if (!saveNewWork(*work, writes, kSaveFailed, &savedId, &told))
            return false;
    } else if (!tryDatabase(kSaveFailed, [&] { store().updateCompleted(*work); })) {
        return false;
    }
    // The list reloads from the first row, then moves to the saved work. If the filter does not
    // include that work, row 0 stays current.
    openList(0);
    selectKouji(savedId);
    if (!told.isEmpty())
        messages::information(this, told);
    // The repeat tick starts another new work only if the reload reached Browse.
    if (m_repeat->isChecked() && state() == WorkListState::Browse)
        NewActionExecute();
    else
        m_newButton->setFocus();
    return true;
}

void TEditKoujiForm::selectKouji(int koujiId)
{
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (m_model->row(i).koujiId == koujiId) {
            m_grid->setCurrentIndex(m_model->index(i, 0));
            showRow(i);
            return;
        }
    }
}

void TEditKoujiForm::CancelActionExecute()
{
    if (!isEditing())
        return;
    forgetUnconfirmedSave();
    tryDatabase(QString(), [this] { store().discardPending(); });
    setState(WorkListState::Browse);
    // Shows the grid's current row again, dropping what was typed.
    showRow(currentRow());
    m_newButton->setFocus();
}

void TEditKoujiForm::DeleteActionExecute()
{
    const int row = currentRow();
    if (!formState().deleteEnabled || row < 0)
        return;
    if (!messages::confirmDelete(this, kDeleteQuestion))
        return;
    // The id is taken before the delete; the reload then keeps the same position, clamped to the
    // shorter list.
    const int koujiId = m_model->row(row).koujiId;
    if (!tryDatabase(kDeleteFailed, [&] { store().deleteWork(koujiId); }))
        return;
    openList(row);
}

void TEditKoujiForm::DeleteAllActionExecute()
{
    if (!formState().deleteAllEnabled)
        return;
    if (!messages::confirmDelete(this, kDeleteAllQuestion))
        return;
    // Exactly the works shown, as one unit: all of them go or none.
    const QList<int> ids = m_model->koujiIds();
    if (!tryDatabase(kDeleteFailed, [&] { store().deleteWorks(ids); }))
        return;
    openList(0);
}

void TEditKoujiForm::ExportActionExecute()
{
    if (!formState().exchangeEnabled)
        return;
    // The file holds the works of the current filter; the list is reloaded afterwards.
    exportWorks([this](const QString &path) { WorksExport::ExportKoujiFile(dataModule(), m_filter, path); },
                [this] { openList(0); });
}

void TEditKoujiForm::ImportActionExecute()
{
    if (!formState().exchangeEnabled)
        return;
    if (!masterDataLoaded())
        return;
    // Cancelling the options stops the import. The recalculation choice is kept in m_recalc for
    // the next import.
    const auto options = [this] {
        TKoujiImportOptionForm option(this);
        option.recalcCheckBox()->setChecked(m_recalc);
        if (option.exec() != QDialog::Accepted)
            return false;
        m_recalc = option.recalcCheckBox()->isChecked();
        return true;
    };
    importWorks(
        options,
        [this](ImportFileReader &reader) {
            // Imported works go to the searched number and are checked against the same lookups
            // the panel uses.
            return WorksImport::ImportKoujiFile(dataModule(), m_filter.rouId, m_lookups, m_recalc, reader);
        },
        [this] { openList(0); });
}

bool TEditKoujiForm::masterDataLoaded()
{
    // Each refusal shows the message that says which master data did not load.
    if (m_lookups.Loaded())
        return true;
    messages::error(this, CompletedWorkInput::masterDataMessage(m_lookups));
    return false;
}
