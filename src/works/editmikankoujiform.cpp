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

TEditMikanKoujiForm *EditMikanKoujiForm = nullptr;

namespace {

// TMainDM::HasOption kind of the switch that offers the exchange of commenced works.
constexpr int kKaishiIoOption = 1;

// Byte widths of the S_ text columns.
constexpr int kJigyouBangouBytes = 16;
constexpr int kKoujiNameBytes = 100;
constexpr int kKoujiAddressBytes = 120;
constexpr int kHacchushaBytes = 120;
constexpr int kUkeoiDigits = 11;

const QString kDeleteQuestion = QStringLiteral("この工事データを削除します。よろしいですか？");
const QString kDeleteAllQuestion = QStringLiteral("表示中のすべての工事データを削除します。よろしいですか？");
const QString kSearchFailed = QStringLiteral("工事データを読み込めませんでした。");
const QString kSaveFailed = QStringLiteral("工事データを保存できませんでした。");
const QString kDeleteFailed = QStringLiteral("工事データを削除できませんでした。");
const QString kCompleteFailed = QStringLiteral("完了登録を確定できませんでした。");
const QString kUkeoiCaption = QStringLiteral("請負金額");

std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

TEditMikanKoujiForm::TEditMikanKoujiForm(QWidget *parent)
    : WorkEditorForm(parent)
{
    setObjectName(QStringLiteral("EditMikanKoujiForm"));
    setWindowTitle(QStringLiteral("開始工事の管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
    new FormPlacement(this, QStringLiteral("EditMikanKoujiForm"), FormPlacement::Keep::PositionAndSize);
    StateControls controls;
    controls.add = InsertButton;
    controls.edit = EditButton;
    controls.save = OKButton;
    controls.cancel = CancelButton;
    controls.remove = DeleteButton;
    controls.removeAll = BitBtn1;
    controls.complete = CompleteButton;
    controls.exportWorks = Export_Button;
    controls.importWorks = Import_Button;
    controls.search = SearchButton;
    controls.againSearch = ChangeButton;
    controls.close = Close_Button;
    controls.selectors = {CompanyComboBox, RouhoComboBox, YearsCheckBox};
    controls.period = {YearEdit, MonthEdit};
    controls.grid = DBGrid;
    controls.fields = dataBoxes();
    finishBuilding(std::move(controls));
}

TEditMikanKoujiForm::~TEditMikanKoujiForm()
{
    if (EditMikanKoujiForm == this)
        EditMikanKoujiForm = nullptr;
}

QString TEditMikanKoujiForm::YearRefusal()
{
    return QStringLiteral("西暦の年には1～9999の整数を半角数字で入力してください。");
}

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
    // Upper panel: whose works, and which month.
    CompanyComboBox = new QComboBox(this);
    CompanyComboBox->setObjectName(QStringLiteral("CompanyComboBox"));
    CompanyComboBox->setMinimumWidth(220);
    RouhoComboBox = new QComboBox(this);
    RouhoComboBox->setObjectName(QStringLiteral("RouhoComboBox"));
    RouhoComboBox->setMinimumWidth(150);
    m_selector = new CompanySelector(CompanyComboBox, RouhoComboBox, this);

    YearsCheckBox = new QCheckBox(QStringLiteral("事業の開始年月を指定する"), this);
    YearsCheckBox->setObjectName(QStringLiteral("YearsCheckBox"));
    YearEdit = new QLineEdit(this);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->setMaxLength(4);
    YearEdit->setFixedWidth(56);
    YearEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InputMode::set(YearEdit, InputMode::Off);
    TextLimit::hintRefusals(YearEdit, QStringLiteral("西暦の年は4桁までの半角数字で入力してください。"));
    MonthEdit = new QSpinBox(this);
    MonthEdit->setObjectName(QStringLiteral("MonthEdit"));
    MonthEdit->setRange(1, 12);
    MonthEdit->setFixedWidth(56);
    MonthEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InputMode::set(MonthEdit, InputMode::Off);
    SearchButton = makeButton("SearchButton", QStringLiteral("検索"), [this] { SearchActionExecute(); });
    ChangeButton = makeButton("ChangeButton", QStringLiteral("再検索"), [this] { AgainSearchActionExecute(); });

    auto *upper = new QGridLayout;
    upper->addWidget(label(QStringLiteral("会社名"), this), 0, 0);
    upper->addWidget(CompanyComboBox, 0, 1, 1, 2);
    upper->addWidget(label(QStringLiteral("労働保険番号"), this), 0, 3);
    upper->addWidget(RouhoComboBox, 0, 4, 1, 2);
    auto *month = new QHBoxLayout;
    month->addWidget(YearsCheckBox);
    month->addSpacing(12);
    month->addWidget(label(QStringLiteral("西暦"), this));
    month->addWidget(YearEdit);
    month->addWidget(label(QStringLiteral("年"), this));
    month->addWidget(MonthEdit);
    month->addWidget(label(QStringLiteral("月"), this));
    month->addStretch();
    upper->addLayout(month, 1, 0, 1, 4);
    upper->addWidget(SearchButton, 1, 4);
    upper->addWidget(ChangeButton, 1, 5);
    upper->setColumnStretch(2, 1);

    // The list.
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
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list, as in the completed works editor; the arrow keys choose the work.
    DBGrid->setTabKeyNavigation(false);
    DBGrid->setWordWrap(false);
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->fontMetrics().height() + 8);
    DBGrid->verticalHeader()->hide();
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics = DBGrid->fontMetrics();
    const auto fit = [&metrics](const char *sample) {
        return metrics.horizontalAdvance(QLatin1String(sample)) + 16;
    };
    const int widths[] = {fit("00-0000-00"), 180, 170, fit("0000/00/00"), fit("0000/00/00"), fit("0000/00"),
                          fit("0,000,000,000")};
    for (int i = 0; i < int(std::size(widths)); ++i)
        DBGrid->setColumnWidth(i, widths[i]);
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentRow(); });

    // Lower panel: the work.
    JigyouBangouEdit = addTextBox("JigyouBangouEdit", kJigyouBangouBytes, QStringLiteral("事業番号"));
    JigyouBangouEdit->setMaximumWidth(160);
    KoujiNameEdit = addTextBox("KoujiNameEdit", kKoujiNameBytes, QStringLiteral("事業の名称"));
    KoujiAddressEdit = addTextBox("KoujiAddressEdit", kKoujiAddressBytes, QStringLiteral("所在地"));
    const auto dateBox = [this](const char *name) {
        auto *box = new TNoxDateEdit(this);
        box->setObjectName(QLatin1String(name));
        box->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
        box->setFixedWidth(120);
        InputMode::set(box, InputMode::Off);
        return box;
    };
    SBeginEdit = dateBox("SBeginEdit");
    SEndEdit = dateBox("SEndEdit");
    PBeginEdit = dateBox("PBeginEdit");
    PBeginEdit->setToolTip(QStringLiteral("この工事を任意の開始届に印刷できるようになります。"));
    HacchushaEdit = addTextBox("HacchushaEdit", kHacchushaBytes, QStringLiteral("発注者詳細"));
    UkeoiGakuEdit = new MoneyEdit(kUkeoiDigits, this);
    UkeoiGakuEdit->setObjectName(QStringLiteral("UkeoiGakuEdit"));
    UkeoiGakuEdit->setFixedWidth(140);

    auto *group = new QGroupBox(QStringLiteral("事業"), this);
    group->setObjectName(QStringLiteral("JigyouGroupBox"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("事業番号"), JigyouBangouEdit);
    form->addRow(QStringLiteral("事業の名称"), KoujiNameEdit);
    form->addRow(QStringLiteral("所在地"), KoujiAddressEdit);
    auto *period = new QHBoxLayout;
    period->addWidget(label(QStringLiteral("自"), group));
    period->addWidget(SBeginEdit);
    period->addWidget(label(QStringLiteral("～　至"), group));
    period->addWidget(SEndEdit);
    period->addStretch();
    form->addRow(QStringLiteral("事業の期間"), period);
    auto *print = new QHBoxLayout;
    print->addWidget(PBeginEdit);
    print->addWidget(label(QStringLiteral("分の開始届に出力する（任意）"), group));
    print->addStretch();
    form->addRow(QStringLiteral("印刷対象"), print);
    form->addRow(QStringLiteral("発注者詳細"), HacchushaEdit);
    auto *amount = new QHBoxLayout;
    amount->addWidget(UkeoiGakuEdit);
    amount->addWidget(label(QStringLiteral("円"), group));
    amount->addStretch();
    form->addRow(QStringLiteral("請負金額"), amount);

    InsertButton = makeButton("InsertButton", QStringLiteral("追加"), [this] { InsertActionExecute(); });
    EditButton = makeButton("EditButton", QStringLiteral("編集"), [this] { EditActionExecute(); });
    OKButton = makeButton("OKButton", QStringLiteral("保存"), [this] { SaveActionExecute(); });
    CancelButton = makeButton("CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), [this] { CancelActionExecute(); });
    DeleteButton = makeButton("DeleteButton", QStringLiteral("削除"), [this] { DeleteActionExecute(); });
    CompleteButton = makeButton("CompleteButton", QStringLiteral("完了登録"), [this] { CompleteActionExecute(); });
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("全て削除"), [this] { DeleteAllActionExecute(); });
    Export_Button = makeButton("Export_Button", QStringLiteral("ｴｸｽﾎﾟｰﾄ"), [this] { ExportActionExecute(); });
    Import_Button = makeButton("Import_Button", QStringLiteral("ｲﾝﾎﾟｰﾄ"), [this] { ImportActionExecute(); });
    Close_Button = makeButton("Close_Button", QStringLiteral("閉じる"), [this] { reject(); });
    for (QPushButton *b : {SearchButton, ChangeButton, InsertButton, EditButton, OKButton, CancelButton, DeleteButton,
                           CompleteButton, BitBtn1, Export_Button, Import_Button, Close_Button}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }

    auto *buttons = new QGridLayout;
    buttons->addWidget(InsertButton, 0, 0);
    buttons->addWidget(EditButton, 0, 1);
    buttons->addWidget(OKButton, 1, 0);
    buttons->addWidget(CancelButton, 1, 1);
    buttons->addWidget(DeleteButton, 2, 0);
    buttons->addWidget(BitBtn1, 2, 1);
    buttons->addWidget(CompleteButton, 3, 0);
    buttons->addWidget(Export_Button, 4, 0);
    buttons->addWidget(Import_Button, 4, 1);
    buttons->setRowStretch(5, 1);
    buttons->addWidget(Close_Button, 6, 1);

    auto *lower = new QHBoxLayout;
    lower->addWidget(group, 1);
    lower->addLayout(buttons);

    auto *root = new QVBoxLayout(this);
    root->addLayout(upper);
    root->addWidget(DBGrid, 1);
    root->addLayout(lower);

    // Enter and Tab go through the boxes of the work in this order.
    const QList<QWidget *> order = {JigyouBangouEdit, KoujiNameEdit, KoujiAddressEdit, SBeginEdit,
                                    SEndEdit,         PBeginEdit,    HacchushaEdit,    UkeoiGakuEdit};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    setMinimumWidth(635);
    resize(980, 620); // every column in sight
}

QList<QWidget *> TEditMikanKoujiForm::dataBoxes() const
{
    return {JigyouBangouEdit, KoujiNameEdit, KoujiAddressEdit, SBeginEdit,
            SEndEdit,         PBeginEdit,    HacchushaEdit,    UkeoiGakuEdit};
}

const WorkEditorRules &TEditMikanKoujiForm::rules() const
{
    static constexpr WorkEditorRules r = WorkEditorRules::commencedEditor();
    return r;
}

WorkEditorInputs TEditMikanKoujiForm::inputs() const
{
    WorkEditorInputs in;
    in.state = state();
    in.rowCount = m_model->rowCount();
    in.selectionChosen = m_selector->currentCompany() != nullptr;
    in.periodLimited = YearsCheckBox->isChecked();
    in.periodValid = true; // a bad year is refused by the search itself
    return in;
}

void TEditMikanKoujiForm::showEvent(QShowEvent *event)
{
    WorkEditorForm::showEvent(event);
    if (event->spontaneous())
        return;
    if (!MainDM) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    FormShow();
}

void TEditMikanKoujiForm::FormShow()
{
    m_selector->clear();
    YearsCheckBox->setChecked(false);
    const QDate today = QDate::currentDate();
    YearEdit->setText(QString::number(today.year()));
    MonthEdit->setValue(today.month());
    const bool exchange = MainDM->HasOption(kKaishiIoOption);
    Export_Button->setVisible(exchange);
    Import_Button->setVisible(exchange);

    if (!m_selector->load(*MainDM, this)) {
        // 読込エラー has been shown; the window closes once it is fully open.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    applyState();
    if (state() == company::ListState::Browse)
        InsertButton->setFocus();
    else
        CompanyComboBox->setFocus();
    // The notice comes once the window is on the screen, over its middle.
    widgets::whenOnScreen(this, [this] { AbolitionNotice::Show(this); });
}

void TEditMikanKoujiForm::closeList()
{
    m_model->setRows({});
    m_selector->clear();
    showRow(nullptr);
}

int TEditMikanKoujiForm::currentIndex() const
{
    const QModelIndex index = DBGrid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

const WorkRow *TEditMikanKoujiForm::currentRow() const
{
    const int i = currentIndex();
    return i >= 0 && i < m_model->rowCount() ? &m_model->row(i) : nullptr;
}

void TEditMikanKoujiForm::showRow(const WorkRow *row)
{
    JigyouBangouEdit->setText(row ? row->sJigyouBangou.value_or(QString()) : QString());
    KoujiNameEdit->setText(row ? row->sKoujiName.value_or(QString()) : QString());
    KoujiAddressEdit->setText(row ? row->sKoujiAddress.value_or(QString()) : QString());
    SBeginEdit->SetDate(row ? row->sBegin : 0);
    SEndEdit->SetDate(row ? row->sEnd : 0);
    PBeginEdit->SetDate(row ? row->pBegin : 0);
    HacchushaEdit->setText(row ? row->sHacchusha.value_or(QString()) : QString());
    UkeoiGakuEdit->setValue(row && row->sUkeoiGaku ? std::optional<qint64>(*row->sUkeoiGaku) : std::nullopt);
    for (QLineEdit *edit : {JigyouBangouEdit, KoujiNameEdit, KoujiAddressEdit, HacchushaEdit})
        edit->setCursorPosition(0);
}

void TEditMikanKoujiForm::showCurrentRow()
{
    if (state() == company::ListState::Browse)
        showRow(currentRow());
    else if (state() == company::ListState::Closed)
        showRow(nullptr);
}

bool TEditMikanKoujiForm::reload(int at)
{
    QList<WorkRow> rows;
    if (!tryDatabase(kSearchFailed, [&] { rows = store().loadCommenced(m_filter); }))
        return false;
    showList(rows, at);
    return true;
}

void TEditMikanKoujiForm::showList(const QList<WorkRow> &rows, int at)
{
    m_model->setRows(rows);
    if (!rows.isEmpty())
        DBGrid->setCurrentIndex(m_model->index(qBound(0, at, int(rows.size()) - 1), 0));
    showCurrentRow();
}

void TEditMikanKoujiForm::SearchActionExecute()
{
    if (!formState().searchEnabled)
        return;
    WorksExport::MikanKoujiFilter filter;
    filter.rouId = m_selector->currentRouId();
    if (YearsCheckBox->isChecked()) {
        bool whole = false;
        const int year = YearEdit->text().trimmed().toInt(&whole);
        if (!whole || year < 1 || year > 9999) {
            messages::error(this, YearRefusal());
            YearEdit->setFocus();
            YearEdit->selectAll();
            return;
        }
        filter.year = year;
        filter.month = MonthEdit->value();
    }
    m_filter = filter;
    setState(company::ListState::Browse);
    if (!reload(0)) {
        setState(company::ListState::Closed);
        return;
    }
    DBGrid->setFocus();
}

void TEditMikanKoujiForm::AgainSearchActionExecute()
{
    if (!formState().againSearchEnabled)
        return;
    m_model->setRows({});
    setState(company::ListState::Closed);
    showRow(nullptr);
    CompanyComboBox->setFocus();
}

void TEditMikanKoujiForm::startEditing(const WorkRow &row, company::ListState editState)
{
    m_editing = row;
    setState(editState);
    showRow(&m_editing);
    JigyouBangouEdit->setFocus();
}

void TEditMikanKoujiForm::InsertActionExecute()
{
    if (!formState().addEnabled)
        return;
    WorkRow row;
    row.rouId = m_filter.rouId;
    row.sUkeoiGaku = 0;
    row.mikanryou = QStringLiteral("T");
    startEditing(row, company::ListState::Insert);
}

void TEditMikanKoujiForm::EditActionExecute()
{
    const WorkRow *row = currentRow();
    if (!formState().editEnabled || !row)
        return;
    startEditing(*row, company::ListState::Edit);
}

WorkRow TEditMikanKoujiForm::editedRow() const
{
    WorkRow row = m_editing;
    row.sJigyouBangou = optionalText(JigyouBangouEdit->text());
    row.sKoujiName = optionalText(KoujiNameEdit->text());
    row.sKoujiAddress = optionalText(KoujiAddressEdit->text());
    row.sBegin = SBeginEdit->Date();
    row.sEnd = SEndEdit->Date();
    row.pBegin = PBeginEdit->Date();
    row.sHacchusha = optionalText(HacchushaEdit->text());
    const std::optional<qint64> amount = UkeoiGakuEdit->value();
    row.sUkeoiGaku = amount ? std::optional<qint32>(qint32(*amount)) : std::nullopt;
    return row;
}

void TEditMikanKoujiForm::SaveActionExecute()
{
    if (!isEditing())
        return;
    // A date box keeps the focus, and says why, while its text is no date.
    for (TNoxDateEdit *box : {SBeginEdit, SEndEdit, PBeginEdit}) {
        if (!box->ValidateEdit()) {
            box->setFocus();
            return;
        }
    }
    const KoujiCalc::CommencedWorkEntry entry{JigyouBangouEdit->text(), KoujiNameEdit->text(), SBeginEdit->text(),
                                              SEndEdit->text(), UkeoiGakuEdit->text()};
    if (!KoujiCalc::CheckRequiredItems(KoujiCalc::RequiredItemsHeader(), KoujiCalc::MissingCommencedWorkItems(entry),
                                       [this](const QString &text) { messages::warning(this, text); }))
        return;
    if (const QString refusal = KoujiCalc::PeriodOrderMessage(SBeginEdit->Date(), SEndEdit->Date()); !refusal.isEmpty()) {
        messages::error(this, refusal);
        SEndEdit->setFocus();
        return;
    }
    if (!KoujiCalc::FitsAmountColumn(UkeoiGakuEdit->value().value_or(0))) {
        messages::error(this, KoujiCalc::AmountColumnMessage(kUkeoiCaption));
        UkeoiGakuEdit->setFocus();
        return;
    }
    WorkRow row = editedRow();
    const bool inserting = state() == company::ListState::Insert;
    if (!tryDatabase(kSaveFailed, [&] {
            if (inserting)
                row.koujiId = store().insertCommenced(row);
            else
                store().updateCommenced(row);
        }))
        return; // the work stays in edit
    // The saved work stays listed where it was, also when it no longer falls in the month
    // searched for, until the next search.
    QList<WorkRow> rows = m_model->rows();
    if (inserting) {
        rows.insert(qBound(0, currentIndex(), int(rows.size())), row);
    } else {
        for (WorkRow &listed : rows) {
            if (listed.koujiId == row.koujiId)
                listed = row;
        }
    }
    setState(company::ListState::Browse);
    showList(rows, 0);
    InsertButton->setFocus();
}

void TEditMikanKoujiForm::discardPending()
{
    tryDatabase(QString(), [] { store().discardPending(); });
}

void TEditMikanKoujiForm::CancelActionExecute()
{
    if (!isEditing())
        return;
    setState(company::ListState::Browse);
    discardPending();
    showCurrentRow();
    InsertButton->setFocus();
}

void TEditMikanKoujiForm::DeleteActionExecute()
{
    const WorkRow *row = currentRow();
    if (!formState().deleteEnabled || !row)
        return;
    const int at = currentIndex();
    const int koujiId = row->koujiId;
    if (!messages::confirmDelete(this, kDeleteQuestion))
        return;
    if (!tryDatabase(kDeleteFailed, [&] { store().deleteWork(koujiId); }))
        return;
    QList<WorkRow> rows = m_model->rows();
    rows.removeAt(at);
    showList(rows, at); // the work after it, or the new last one
}

void TEditMikanKoujiForm::DeleteAllActionExecute()
{
    if (!formState().deleteAllEnabled)
        return;
    if (!messages::confirmDelete(this, kDeleteAllQuestion))
        return;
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
    if (!tryDatabase(kCompleteFailed, [&] { unit.emplace(dataModule().IBTransaction()); }))
        return;
    bool registered = false;
    {
        TCompleteKoujiForm dialog(this);
        registered = dialog.OpenWork(koujiId) && dialog.exec() == QDialog::Accepted;
    }
    if (!registered)
        return; // rolled back by the guard
    if (!tryDatabase(kCompleteFailed, [&] { unit->commit(); })) {
        unit.reset(); // rolled back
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
    exportWorks([this](const QString &path) { WorksExport::ExportMikanKoujiFile(dataModule(), m_filter, path); },
                [this] {
                    if (m_model->rowCount() > 0)
                        DBGrid->setCurrentIndex(m_model->index(0, 0));
                });
}

void TEditMikanKoujiForm::ImportActionExecute()
{
    if (!formState().exchangeEnabled)
        return;
    const int at = qMax(0, currentIndex());
    QList<int> imported;
    importWorks(
        {},
        [this, &imported](ImportFileReader &reader) {
            WorksImport::Result result = WorksImport::ImportMikanKoujiFile(dataModule(), m_filter.rouId, reader);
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
            showList(rows, at);
        });
}
