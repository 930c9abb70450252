/*
 * Manages the commenced works of one labour insurance number: the upper panel picks the number
 * and, optionally, a start year and month, the grid lists the matching works, and the lower panel
 * shows or edits one of them. Every action first checks a flag from formState(); the base form
 * computes those flags from rules() and inputs() and switches controls through the StateControls
 * that the constructor hands to finishBuilding. A search stores its filter in m_filter, enters
 * Browse and loads rows through reload and showList. Insert and Edit copy a row into m_editing and
 * edit that copy. Save, delete and import write to the database, then splice the change into the
 * shown rows instead of searching again. Completion runs a separate dialog inside one transaction.
 */
#include "works/editmikankoujiform.h"

#include "calendar/noxdateedit.h"
#include "company/companyselector.h"
#include "data/maindm.h"
#include "fb/transaction.h"
#include "widgets/cp932lengthvalidator.h"
#include "widgets/dialogutil.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"
#include "works/abolitionnotice.h"
#include "works/completekoujiform.h"
#include "works/koujicalc.h"
#include "works/moneyedit.h"
#include "works/worklistmodel.h"
#include "works/workformstate.h"
#include "works/worksimport.h"
#include "works/workstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>
#include <optional>

// Global handle to the open window; the destructor clears it only while it still points at that
// instance.
TEditMikanKoujiForm *EditMikanKoujiForm = nullptr;

namespace {

// TMainDM::HasOption kind of the switch that offers the exchange of commenced works.
constexpr int kKaishiIoOption = 1;

// Byte widths of the S_ text columns.
constexpr int kJigyouBangouBytes = 16;
constexpr int kKoujiNameBytes = 100;
constexpr int kKoujiAddressBytes = 120;
constexpr int kHacchushaBytes = 120;
// A digit count rather than a byte width; MoneyEdit takes it, and it is also used for the amount's
// grid column.
constexpr int kUkeoiDigits = 11;

const QString kDeleteQuestion = QStringLiteral("この工事データを削除します。よろしいですか？");
const QString kDeleteAllQuestion = QStringLiteral("表示中のすべての工事データを削除します。よろしいですか？");
const QString kSearchFailed = QStringLiteral("工事データを読み込めませんでした。");
const QString kSaveFailed = QStringLiteral("工事データを保存できませんでした。");
const QString kDeleteFailed = QStringLiteral("工事データを削除できませんでした。");
const QString kCompleteFailed = QStringLiteral("完了登録を確定できませんでした。");
const QString kUkeoiCaption = QStringLiteral("請負金額");

// A cleared box becomes nullopt, so no value is stored for it rather than an empty string; any
// other text, spaces included, is kept unchanged.
std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

// buildUi must run before the StateControls are filled, because every pointer handed to
// finishBuilding is created there.
TEditMikanKoujiForm::TEditMikanKoujiForm(TMainDM &dm, QWidget *parent)
    : WorkEditorForm(dm, parent)
{
    setObjectName(QStringLiteral("EditMikanKoujiForm"));
    setWindowTitle(QStringLiteral("開始工事の管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
    // Parented to the form, so it lives and dies with the window.
    new FormPlacement(this, QStringLiteral("EditMikanKoujiForm"), FormPlacement::Keep::PositionAndSize);
    StateControls controls;
    controls.add = m_insertButton;
    controls.edit = m_editButton;
    controls.save = m_okButton;
    controls.cancel = m_cancelButton;
    controls.remove = m_deleteButton;
    controls.removeAll = m_deleteAllButton;
    controls.complete = m_completeButton;
    controls.exportWorks = m_exportButton;
    controls.importWorks = m_importButton;
    controls.search = m_searchButton;
    controls.againSearch = m_changeButton;
    controls.close = m_closeButton;
    controls.selectors = {m_company, m_rouho, m_useYear};
    controls.period = {m_year, m_month};
    controls.grid = m_grid;
    // The same boxes, in the same order, as the tab chain in buildUi.
    controls.fields = dataBoxes();
    finishBuilding(std::move(controls));
}

TEditMikanKoujiForm::~TEditMikanKoujiForm()
{
    // The check stops the destruction of an older instance from clearing the handle of a newer
    // one.
    if (EditMikanKoujiForm == this)
        EditMikanKoujiForm = nullptr;
}

// Shown by SearchActionExecute when the year box does not hold a whole number from 1 to 9999.
QString TEditMikanKoujiForm::YearRefusal()
{
    return QStringLiteral("西暦の年には1～9999の整数を半角数字で入力してください。");
}

// Each text box gets a byte limit, with its caption for the refusal text, and starts in Japanese
// input mode.
QLineEdit *TEditMikanKoujiForm::addTextBox(const char *name, int maxBytes, const QString &caption)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    TextLimit::set(edit, maxBytes, caption);
    InputMode::set(edit, InputMode::Japanese);
    return edit;
}

void TEditMikanKoujiForm::buildUi()
{
    // Built in the tab order, but for the work's boxes, whose order is set below.
    QGridLayout *upper = buildSearchPanel();
    buildList();
    QGroupBox *group = buildWorkBoxes();
    QGridLayout *buttons = buildButtons();

    auto *lower = new QHBoxLayout;
    lower->addWidget(group, 1);
    lower->addLayout(buttons);

    auto *root = new QVBoxLayout(this);
    root->addLayout(upper);
    root->addWidget(m_grid, 1);
    root->addLayout(lower);

    // Enter and Tab go through the boxes of the work in this order.
    const QList<QWidget *> order = {m_jigyouBangou, m_koujiName, m_koujiAddress, m_sBegin,
                                    m_sEnd,         m_pBegin,    m_hacchusha,    m_ukeoiGaku};
    // Links each box to the next one; the 8 boxes give 7 calls, from the business number to the
    // amount.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    setMinimumWidth(635);
    resize(980, 620); // every column in sight
}

QGridLayout *TEditMikanKoujiForm::buildSearchPanel()
{
    // Upper panel: whose works, and which month.
    m_company = new QComboBox(this);
    m_company->setObjectName(QStringLiteral("CompanyComboBox"));
    m_company->setMinimumWidth(220);
    m_rouho = new QComboBox(this);
    m_rouho->setObjectName(QStringLiteral("RouhoComboBox"));
    m_rouho->setMinimumWidth(150);
    // The selector drives both combos; the form later reads the chosen company and number from it
    // and loads it in FormShow.
    m_selector = new CompanySelector(m_company, m_rouho, this);

    m_useYear = new QCheckBox(QStringLiteral("事業の開始年月を指定する"), this);
    m_useYear->setObjectName(QStringLiteral("YearsCheckBox"));
    m_year = new QLineEdit(this);
    m_year->setObjectName(QStringLiteral("YearEdit"));
    // Four characters keep the year at or below 9999, but text such as "0" or "12a" can still be
    // typed, so the search checks the value again.
    m_year->setMaxLength(4);
    m_year->setFixedWidth(56);
    m_year->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InputMode::set(m_year, InputMode::Off);
    TextLimit::hintRefusals(m_year, QStringLiteral("西暦の年は4桁までの半角数字で入力してください。"));
    m_month = new QSpinBox(this);
    m_month->setObjectName(QStringLiteral("MonthEdit"));
    // Only whole months from 1 to 12 can be chosen, so the month needs no check of its own.
    m_month->setRange(1, 12);
    m_month->setFixedWidth(56);
    m_month->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InputMode::set(m_month, InputMode::Off);
    m_searchButton = makeButton("SearchButton", QStringLiteral("検索"), [this] { SearchActionExecute(); });
    m_changeButton = makeButton("ChangeButton", QStringLiteral("再検索"), [this] { AgainSearchActionExecute(); });

    auto *upper = new QGridLayout;
    upper->addWidget(label(QStringLiteral("会社名"), this), 0, 0);
    upper->addWidget(m_company, 0, 1, 1, 2);
    upper->addWidget(label(QStringLiteral("労働保険番号"), this), 0, 3);
    upper->addWidget(m_rouho, 0, 4, 1, 2);
    auto *month = new QHBoxLayout;
    month->addWidget(m_useYear);
    month->addSpacing(12);
    month->addWidget(label(QStringLiteral("西暦"), this));
    month->addWidget(m_year);
    month->addWidget(label(QStringLiteral("年"), this));
    month->addWidget(m_month);
    month->addWidget(label(QStringLiteral("月"), this));
    month->addStretch();
    // The period row spans columns 0 to 3, so the two search buttons sit under the number combo in
    // columns 4 and 5.
    upper->addLayout(month, 1, 0, 1, 4);
    upper->addWidget(m_searchButton, 1, 4);
    upper->addWidget(m_changeButton, 1, 5);
    upper->setColumnStretch(2, 1);
    return upper;
}

// Builds an 8-column list; only the first 7 columns get a width, and the last one, the orderer
// detail, stretches to fill the rest.
void TEditMikanKoujiForm::buildList()
{
    m_model = new WorkListModel(
        {
            {WorkListModel::SJigyouBangou, QStringLiteral("事業番号")},
            {WorkListModel::SKoujiName, QStringLiteral("事業の名称")},
            {WorkListModel::SKoujiAddress, QStringLiteral("所在地")},
            {WorkListModel::SBegin, QStringLiteral("期間（自）")},
            {WorkListModel::SEnd, QStringLiteral("期間（至）")},
            {WorkListModel::PBegin, QStringLiteral("出力年月")},
            {WorkListModel::SUkeoiGaku, QStringLiteral("請負金額")},
            {WorkListModel::SHacchusha, QStringLiteral("発注者詳細")},
        },
        this);
    m_grid = makeWorkGrid(this, "DBGrid", m_model, 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics = m_grid->fontMetrics();
    const auto fit = [&metrics](const char *sample) {
        // The width of a sample text plus 16 px of padding, so the widest expected value fits, for
        // example a full date "0000/00/00".
        return metrics.horizontalAdvance(QLatin1String(sample)) + 16;
    };
    const int widths[] = {fit("00-0000-00"), 180, 170, fit("0000/00/00"), fit("0000/00/00"), fit("0000/00"),
                          fit("0,000,000,000")};
    for (int i = 0; i < int(std::size(widths)); ++i)
        m_grid->setColumnWidth(i, widths[i]);
    // Moving the cursor refreshes the boxes only in Browse or Closed (see showCurrentRow), so
    // moving it cannot overwrite text typed during an edit.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentRow(); });
}

QGroupBox *TEditMikanKoujiForm::buildWorkBoxes()
{
    // Lower panel: the work.
    m_jigyouBangou = addTextBox("JigyouBangouEdit", kJigyouBangouBytes, QStringLiteral("事業番号"));
    m_jigyouBangou->setMaximumWidth(160);
    m_koujiName = addTextBox("KoujiNameEdit", kKoujiNameBytes, QStringLiteral("事業の名称"));
    m_koujiAddress = addTextBox("KoujiAddressEdit", kKoujiAddressBytes, QStringLiteral("所在地"));
    const auto dateBox = [this](const char *name) {
        auto *box = new TNoxDateEdit(this);
        box->setObjectName(QLatin1String(name));
        // Dates are shown in short Japanese-era style; a date of 0 leaves the box empty (see
        // showRow).
        box->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
        box->setFixedWidth(120);
        InputMode::set(box, InputMode::Off);
        return box;
    };
    m_sBegin = dateBox("SBeginEdit");
    m_sEnd = dateBox("SEndEdit");
    m_pBegin = dateBox("PBeginEdit");
    m_pBegin->setToolTip(QStringLiteral("この工事を任意の開始届に印刷できるようになります。"));
    m_hacchusha = addTextBox("HacchushaEdit", kHacchushaBytes, QStringLiteral("発注者詳細"));
    m_ukeoiGaku = new MoneyEdit(kUkeoiDigits, this);
    m_ukeoiGaku->setObjectName(QStringLiteral("UkeoiGakuEdit"));
    m_ukeoiGaku->setFixedWidth(140);

    auto *group = new QGroupBox(QStringLiteral("事業"), this);
    group->setObjectName(QStringLiteral("JigyouGroupBox"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("事業番号"), m_jigyouBangou);
    form->addRow(QStringLiteral("事業の名称"), m_koujiName);
    form->addRow(QStringLiteral("所在地"), m_koujiAddress);
    auto *period = new QHBoxLayout;
    period->addWidget(label(QStringLiteral("自"), group));
    period->addWidget(m_sBegin);
    period->addWidget(label(QStringLiteral("～　至"), group));
    period->addWidget(m_sEnd);
    period->addStretch();
    form->addRow(QStringLiteral("事業の期間"), period);
    auto *print = new QHBoxLayout;
    print->addWidget(m_pBegin);
    print->addWidget(label(QStringLiteral("分の開始届に出力する（任意）"), group));
    print->addStretch();
    form->addRow(QStringLiteral("印刷対象"), print);
    form->addRow(QStringLiteral("発注者詳細"), m_hacchusha);
    auto *amount = new QHBoxLayout;
    amount->addWidget(m_ukeoiGaku);
    amount->addWidget(label(QStringLiteral("円"), group));
    amount->addStretch();
    form->addRow(QStringLiteral("請負金額"), amount);
    return group;
}

QGridLayout *TEditMikanKoujiForm::buildButtons()
{
    m_insertButton = makeButton("InsertButton", QStringLiteral("追加"), [this] { InsertActionExecute(); });
    m_editButton = makeButton("EditButton", QStringLiteral("編集"), [this] { EditActionExecute(); });
    m_okButton = makeButton("OKButton", QStringLiteral("保存"), [this] { SaveActionExecute(); });
    m_cancelButton = makeButton("CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), [this] { CancelActionExecute(); });
    m_deleteButton = makeButton("DeleteButton", QStringLiteral("削除"), [this] { DeleteActionExecute(); });
    m_completeButton = makeButton("CompleteButton", QStringLiteral("完了登録"), [this] { CompleteActionExecute(); });
    m_deleteAllButton = makeButton("BitBtn1", QStringLiteral("全て削除"), [this] { DeleteAllActionExecute(); });
    m_exportButton = makeButton("Export_Button", QStringLiteral("ｴｸｽﾎﾟｰﾄ"), [this] { ExportActionExecute(); });
    m_importButton = makeButton("Import_Button", QStringLiteral("ｲﾝﾎﾟｰﾄ"), [this] { ImportActionExecute(); });
    m_closeButton = makeButton("Close_Button", QStringLiteral("閉じる"), [this] { reject(); });
    for (QPushButton *b : {m_searchButton, m_changeButton, m_insertButton, m_editButton, m_okButton, m_cancelButton, m_deleteButton,
                           m_completeButton, m_deleteAllButton, m_exportButton, m_importButton, m_closeButton}) {
        // With auto-default off, Enter in a box cannot press a button on its own; this covers the
        // search buttons too, which are built in the search panel.
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }

    auto *buttons = new QGridLayout;
    buttons->addWidget(m_insertButton, 0, 0);
    buttons->addWidget(m_editButton, 0, 1);
    buttons->addWidget(m_okButton, 1, 0);
    buttons->addWidget(m_cancelButton, 1, 1);
    buttons->addWidget(m_deleteButton, 2, 0);
    buttons->addWidget(m_deleteAllButton, 2, 1);
    buttons->addWidget(m_completeButton, 3, 0);
    buttons->addWidget(m_exportButton, 4, 0);
    buttons->addWidget(m_importButton, 4, 1);
    // The empty stretching row keeps the close button at the bottom, apart from the others.
    buttons->setRowStretch(5, 1);
    buttons->addWidget(m_closeButton, 6, 1);
    return buttons;
}

QList<QWidget *> TEditMikanKoujiForm::dataBoxes() const
{
    return {m_jigyouBangou, m_koujiName, m_koujiAddress, m_sBegin,
            m_sEnd,         m_pBegin,    m_hacchusha,    m_ukeoiGaku};
}

const WorkEditorRules &TEditMikanKoujiForm::rules() const
{
    // One constant copy of the commenced-work rules is shared by every instance of the window.
    static constexpr WorkEditorRules r = WorkEditorRules::commencedEditor();
    return r;
}

WorkEditorInputs TEditMikanKoujiForm::inputs() const
{
    WorkEditorInputs in;
    in.state = state();
    in.rowCount = m_model->rowCount();
    // The company combo alone decides whether a selection counts as chosen.
    in.selectionChosen = m_selector->currentCompany() != nullptr;
    in.periodLimited = m_useYear->isChecked();
    // Always reported as valid, since the year is checked only when Search is pressed.
    in.periodValid = true; // a bad year is refused by the search itself
    return in;
}

void TEditMikanKoujiForm::showEvent(QShowEvent *event)
{
    WorkEditorForm::showEvent(event);
    // A spontaneous show, one that comes from the window system, leaves the form as it is; only a
    // show from code resets it through FormShow.
    if (event->spontaneous())
        return;
    FormShow();
}

void TEditMikanKoujiForm::FormShow()
{
    // Each opening starts with no company, no period limit, and the current year and month ready
    // to use.
    m_selector->clear();
    m_useYear->setChecked(false);
    const QDate today = QDate::currentDate();
    m_year->setText(QString::number(today.year()));
    m_month->setValue(today.month());
    // Export and import are offered only when the data module reports the exchange option.
    const bool exchange = dataModule().HasOption(kKaishiIoOption);
    m_exportButton->setVisible(exchange);
    m_importButton->setVisible(exchange);

    if (!m_selector->load(dataModule(), this)) {
        // 読込エラー has been shown; the window closes once it is fully open.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // Sets the controls for the current state before focus is placed, so focus goes to a widget
    // that is enabled.
    applyState();
    if (state() == WorkListState::Browse)
        m_insertButton->setFocus();
    else
        m_company->setFocus();
    // The notice comes once the window is on the screen, over its middle.
    widgets::whenOnScreen(this, [this] { AbolitionNotice::Show(this); });
}

// Called by the base form: empties the list, clears the selector and blanks the boxes.
void TEditMikanKoujiForm::closeList()
{
    m_model->setRows({});
    m_selector->clear();
    showRow(nullptr);
}

int TEditMikanKoujiForm::currentIndex() const
{
    const QModelIndex index = m_grid->currentIndex();
    // Returns -1 when the grid has no current cell.
    return index.isValid() ? index.row() : -1;
}

const WorkRow *TEditMikanKoujiForm::currentRow() const
{
    const int i = currentIndex();
    // Returns null for -1 or an index past the end. The pointer refers to a row of the model, so
    // callers that later change the list take its index and koujiId first.
    return i >= 0 && i < m_model->rowCount() ? &m_model->row(i) : nullptr;
}

// A null row clears every box: text boxes get empty text, dates get 0, and the amount has no
// value.
void TEditMikanKoujiForm::showRow(const WorkRow *row)
{
    m_jigyouBangou->setText(row ? row->sJigyouBangou.value_or(QString()) : QString());
    m_koujiName->setText(row ? row->sKoujiName.value_or(QString()) : QString());
    m_koujiAddress->setText(row ? row->sKoujiAddress.value_or(QString()) : QString());
    m_sBegin->SetDate(row ? row->sBegin : 0);
    m_sEnd->SetDate(row ? row->sEnd : 0);
    m_pBegin->SetDate(row ? row->pBegin : 0);
    m_hacchusha->setText(row ? row->sHacchusha.value_or(QString()) : QString());
    m_ukeoiGaku->setValue(row && row->sUkeoiGaku ? std::optional<qint64>(*row->sUkeoiGaku) : std::nullopt);
    // Sets each cursor to position 0, so a long text shows its start rather than its end.
    for (QLineEdit *edit : {m_jigyouBangou, m_koujiName, m_koujiAddress, m_hacchusha})
        edit->setCursorPosition(0);
}

// During Insert or Edit nothing changes, so the work being typed stays on screen.
void TEditMikanKoujiForm::showCurrentRow()
{
    if (state() == WorkListState::Browse)
        showRow(currentRow());
    else if (state() == WorkListState::Closed)
        showRow(nullptr);
}

bool TEditMikanKoujiForm::reload(int at)
{
    QList<WorkRow> rows;
    // Loads by the stored filter, not by the current panel, so a reload repeats the last search.
    if (!tryDatabase(kSearchFailed, [&] { rows = store().loadCommenced(m_filter); }))
        return false;
    showList(rows, at);
    return true;
}

void TEditMikanKoujiForm::showList(const QList<WorkRow> &rows, int at)
{
    m_model->setRows(rows);
    if (!rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(qBound(0, at, int(rows.size()) - 1), 0));
    showCurrentRow();
}

void TEditMikanKoujiForm::SearchActionExecute()
{
    if (!formState().searchEnabled)
        return;
    WorksExport::MikanKoujiFilter filter;
    filter.rouId = m_selector->currentRouId();
    if (m_useYear->isChecked()) {
        bool whole = false;
        // Surrounding spaces are removed first, so " 2024 " is accepted, while "0", "" or "20a4"
        // are refused.
        const int year = m_year->text().trimmed().toInt(&whole);
        if (!whole || year < 1 || year > 9999) {
            messages::error(this, YearRefusal());
            m_year->setFocus();
            m_year->selectAll();
            return;
        }
        filter.year = year;
        filter.month = m_month->value();
    }
    m_filter = filter;
    // Browse is set before loading because showCurrentRow fills the boxes only in that state; if
    // the load fails, the window returns to Closed.
    setState(WorkListState::Browse);
    if (!reload(0)) {
        setState(WorkListState::Closed);
        return;
    }
    m_grid->setFocus();
}

void TEditMikanKoujiForm::AgainSearchActionExecute()
{
    if (!formState().againSearchEnabled)
        return;
    // The company and number stay chosen, so only the period or the selection needs changing
    // before the next search.
    m_model->setRows({});
    setState(WorkListState::Closed);
    showRow(nullptr);
    m_company->setFocus();
}

void TEditMikanKoujiForm::startEditing(const WorkRow &row, WorkListState editState)
{
    // Edits go into this copy, never into the listed row, so Cancel can show the list's row
    // unchanged.
    m_editing = row;
    setState(editState);
    // Shown directly, because showCurrentRow does nothing once the state is Insert or Edit.
    showRow(&m_editing);
    m_jigyouBangou->setFocus();
}

void TEditMikanKoujiForm::InsertActionExecute()
{
    if (!formState().addEnabled)
        return;
    WorkRow row;
    // A new work belongs to the searched number, starts with an amount of 0 and is marked "T"; its
    // koujiId is set only when it is saved.
    row.rouId = m_filter.rouId;
    row.sUkeoiGaku = 0;
    row.mikanryou = QStringLiteral("T");
    startEditing(row, WorkListState::Insert);
}

void TEditMikanKoujiForm::EditActionExecute()
{
    const WorkRow *row = currentRow();
    if (!formState().editEnabled || !row)
        return;
    startEditing(*row, WorkListState::Edit);
}

WorkRow TEditMikanKoujiForm::editedRow() const
{
    // Starting from m_editing carries over the fields that have no box, such as koujiId, rouId and
    // the "T" mark.
    WorkRow row = m_editing;
    row.sJigyouBangou = optionalText(m_jigyouBangou->text());
    row.sKoujiName = optionalText(m_koujiName->text());
    row.sKoujiAddress = optionalText(m_koujiAddress->text());
    row.sBegin = m_sBegin->Date();
    row.sEnd = m_sEnd->Date();
    row.pBegin = m_pBegin->Date();
    row.sHacchusha = optionalText(m_hacchusha->text());
    const std::optional<qint64> amount = m_ukeoiGaku->value();
    // Narrowed to 32 bits; SaveActionExecute checks FitsAmountColumn before it calls this.
    row.sUkeoiGaku = amount ? std::optional<qint32>(qint32(*amount)) : std::nullopt;
    return row;
}

void TEditMikanKoujiForm::SaveActionExecute()
{
    if (!isEditing())
        return;
    // A date box keeps the focus, and says why, while its text is no date.
    for (TNoxDateEdit *box : {m_sBegin, m_sEnd, m_pBegin}) {
        if (!box->ValidateEdit()) {
            box->setFocus();
            return;
        }
    }
    const KoujiCalc::CommencedWorkEntry entry{m_jigyouBangou->text(), m_koujiName->text(), m_sBegin->text(),
                                              m_sEnd->text(), m_ukeoiGaku->text()};
    if (!KoujiCalc::CheckRequiredItems(KoujiCalc::RequiredItemsHeader(), KoujiCalc::MissingCommencedWorkItems(entry),
                                       [this](const QString &text) { messages::warning(this, text); }))
        return;
    if (const QString refusal = KoujiCalc::PeriodOrderMessage(m_sBegin->Date(), m_sEnd->Date()); !refusal.isEmpty()) {
        messages::error(this, refusal);
        m_sEnd->setFocus();
        return;
    }
    // An empty amount counts as 0 here, so it always passes this check.
    if (!KoujiCalc::FitsAmountColumn(m_ukeoiGaku->value().value_or(0))) {
        messages::error(this, KoujiCalc::AmountColumnMessage(kUkeoiCaption));
        m_ukeoiGaku->setFocus();
        return;
    }
    WorkRow row = editedRow();
    const bool inserting = state() == WorkListState::Insert;
    QString told;
    // On failure the work stays in edit as typed.
    if (inserting) {
        // Two writes are passed: an insert under an id, and an update. saveNewWork stores the new
        // id in row.koujiId and may fill told with a note that is shown after the save.
        const NewWorkWrites writes{[](WorkStore &s, int id, const WorkRow &work) { s.insertCommencedAs(id, work); },
                                   [](WorkStore &s, const WorkRow &work) { s.updateCommenced(work); }};
        if (!saveNewWork(row, writes, kSaveFailed, &row.koujiId, &told))
            return;
    } else if (!tryDatabase(kSaveFailed, [&] { store().updateCommenced(row); })) {
        return;
    }
    // The saved work stays listed where it was, also when it no longer falls in the month
    // searched for, until the next search; the cursor stays on it.
    QList<WorkRow> rows = m_model->rows();
    int at = 0;
    if (inserting) {
        // A new work goes in at the cursor. With 3 rows and the cursor on row 1, it becomes row 1
        // and the old row moves down; with no cursor (-1), it becomes row 0.
        at = qBound(0, currentIndex(), int(rows.size()));
        rows.insert(at, row);
    } else {
        for (int i = 0; i < rows.size(); ++i) {
            // An edited work replaces the listed row with the same koujiId, and the cursor moves
            // to that row.
            if (rows.at(i).koujiId == row.koujiId) {
                rows[i] = row;
                at = i;
            }
        }
    }
    // Browse is set before showList so the boxes show the saved row from the list.
    setState(WorkListState::Browse);
    showList(rows, at);
    if (!told.isEmpty())
        messages::information(this, told);
    m_insertButton->setFocus();
}

void TEditMikanKoujiForm::discardPending()
{
    // Goes through tryDatabase with no message text of its own; the cancel continues whatever the
    // result.
    tryDatabase(QString(), [this] { store().discardPending(); });
}

void TEditMikanKoujiForm::CancelActionExecute()
{
    if (!isEditing())
        return;
    // The state goes back to Browse before showCurrentRow, so the boxes show the listed row and
    // the typed text is dropped.
    forgetUnconfirmedSave();
    setState(WorkListState::Browse);
    discardPending();
    showCurrentRow();
    m_insertButton->setFocus();
}

void TEditMikanKoujiForm::DeleteActionExecute()
{
    const WorkRow *row = currentRow();
    if (!formState().deleteEnabled || !row)
        return;
    // The index and id are taken before the confirmation, while the row pointer is still known to
    // be current.
    const int at = currentIndex();
    const int koujiId = row->koujiId;
    if (!messages::confirmDelete(this, kDeleteQuestion))
        return;
    if (!tryDatabase(kDeleteFailed, [&] { store().deleteWork(koujiId); }))
        return;
    QList<WorkRow> rows = m_model->rows();
    rows.removeAt(at);
    // With 3 rows, deleting row 2 leaves 2 rows, and at=2 is clamped to the new last row, 1.
    showList(rows, at); // the work after it, or the new last one
}

void TEditMikanKoujiForm::DeleteAllActionExecute()
{
    if (!formState().deleteAllEnabled)
        return;
    if (!messages::confirmDelete(this, kDeleteAllQuestion))
        return;
    // Deletes the ids of the rows shown now, which after saves or imports can differ from what the
    // search returned; the list is emptied only when the delete succeeds.
    const QList<int> ids = m_model->koujiIds();
    if (tryDatabase(kDeleteFailed, [&] { store().deleteWorks(ids); }))
        showList({}, 0);
}

void TEditMikanKoujiForm::CompleteActionExecute()
{
    const WorkRow *row = currentRow();
    if (!formState().completeEnabled || !row)
        return;
    const int at = currentIndex();
    const int koujiId = row->koujiId;
    // The completion is one unit from the dialog's opening to the commit here: whatever the
    // dialog wrote is rolled back by the guard unless that commit succeeds.
    std::optional<fb::TransactionGuard> unit;
    // The transaction starts before the dialog opens, so everything the dialog writes belongs to
    // this unit.
    if (!tryDatabase(kCompleteFailed, [&] { unit.emplace(dataModule().IBTransaction()); }))
        return;
    bool registered = false;
    {
        TCompleteKoujiForm dialog(dataModule(), this);
        // If OpenWork fails, the dialog is never shown and the completion counts as not
        // registered.
        registered = dialog.OpenWork(koujiId) && dialog.exec() == QDialog::Accepted;
    }
    if (!registered)
        return; // rolled back by the guard
    if (!tryDatabase(kCompleteFailed, [&] { unit->commit(); })) {
        unit.reset(); // rolled back
        // After a failed commit the list is loaded again at the same position, since the database
        // no longer holds what the dialog wrote.
        reload(at);
        return;
    }
    // The completed work is no longer a commenced one.
    reload(0);
}

void TEditMikanKoujiForm::ExportActionExecute()
{
    if (!formState().exchangeEnabled)
        return;
    // The list as shown: works saved or imported here since the search stay in it whatever
    // month they begin in, and are written with it.
    exportWorks([this](const QString &path) { WorksExport::ExportMikanKoujiRows(m_model->rows(), path); },
                [this] {
                    if (m_model->rowCount() > 0)
                        m_grid->setCurrentIndex(m_model->index(0, 0));
                });
}

void TEditMikanKoujiForm::ImportActionExecute()
{
    if (!formState().exchangeEnabled)
        return;
    // No cursor means that the imported works go at the top.
    const int at = qMax(0, currentIndex());
    QList<int> imported;
    importWorks(
        {},
        [this, &imported](ImportFileReader &reader) {
            WorksImport::Result result = WorksImport::ImportMikanKoujiFile(dataModule(), m_filter.rouId, reader);
            // imported is filled by this callback and read by the next one, which runs only
            // afterwards.
            imported = result.insertedIds;
            return result;
        },
        [this, at, &imported] {
            // The new works join the list where it stood, whatever month they begin in, until
            // the next search.
            QList<WorkRow> added;
            if (!tryDatabase(kSearchFailed, [&] { added = store().loadWorks(imported); }))
                return;
            QList<WorkRow> rows = m_model->rows();
            for (int i = 0; i < added.size(); ++i)
                rows.insert(qMin(at, int(rows.size())) + i, added.at(i));
            // The cursor lands on the first imported work.
            showList(rows, at);
        });
}
