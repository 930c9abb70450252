#include "works/editkoujiform.h"

#include "company/company.h"
#include "company/companystore.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateeditpickerform.h"
#include "calendar/noxdateutils.h"
#include "data/maindm.h"
#include "widgets/errordisplay.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"
#include "works/exchangefields.h"
#include "works/importfilereader.h"
#include "works/industrypicker.h"
#include "works/koujicalc.h"
#include "works/koujiimportoptionform.h"
#include "works/moneyedit.h"
#include "works/worklistmodel.h"
#include "works/worksimport.h"
#include "works/workstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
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
// Without the master data a work's revision and ratio cannot be found; storing "not found"
// would make a work wage-based.
const QString kMasterDataFailed = QStringLiteral(
    "マスタデータ（改定期間・労務費率・業種）を読み込めませんでした。この画面では工事データを保存できません。");
const char *const kCaption = "tesorinCaption"; // the caption an amount box's refusal names

const int kKoujiNameBytes = 100;
const int kKoujiAddressBytes = 120;
const int kMinimumWidth = 785;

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

std::optional<qint32> amountOf(const MoneyEdit *box)
{
    const std::optional<qint64> v = box->value();
    if (!v)
        return std::nullopt;
    return qint32(*v); // in range: every amount box refuses more on leaving
}

} // namespace

TEditKoujiForm::TEditKoujiForm(QWidget *parent)
    : WorkEditorForm(parent)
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
    static constexpr WorkEditorRules r = WorkEditorRules::completedEditor();
    return r;
}

int TEditKoujiForm::defaultFiscalYear()
{
    // The works of a fiscal year are declared in June and July of the next: until July the
    // year to enter is last year's.
    const int year = NoxDateUtils::CurrentDatePart(0);
    return NoxDateUtils::CurrentDatePart(3) <= 7 ? year - 1 : year;
}

// ------------------------------------------------------------------------------------ building

void TEditKoujiForm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(buildUpperPanel());

    m_model = new WorkListModel(gridColumns(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    const QFontMetrics fm = m_grid->fontMetrics();
    // Room for 8-digit amounts and for each heading.
    const int amountWidth = fm.horizontalAdvance(QStringLiteral("99,999,999")) + 16;
    const QList<WorkListModel::ColumnSpec> columns = m_model->columns();
    int gridWidth = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < columns.size(); ++c) {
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
    m_grid->setMinimumHeight(m_grid->verticalHeader()->defaultSectionSize() * 6);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TEditKoujiForm::currentRowChanged);
    root->addWidget(m_grid, 1);

    auto *lower = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(buildWorkPanel());
    m_repeat = checkBox("CheckBox1", QStringLiteral("有期事業を連続で追加する"), this);
    m_repeat->setToolTip(QStringLiteral("複数の事業を追加するときは、こちらにチェックを入れておくと便利です。"));
    left->addWidget(m_repeat);
    lower->addLayout(left, 1);
    lower->addWidget(buildButtons());
    root->addLayout(lower);

    setTabOrder(m_company, m_rouho);
    setTabOrder(m_rouho, m_useYear);
    setTabOrder(m_useYear, m_year);
    setTabOrder(m_year, m_searchButton);
    setTabOrder(m_searchButton, m_changeButton);
    setTabOrder(m_changeButton, m_grid);
    const QList<QWidget *> order = {m_grid,      m_industry,  m_matome,   m_name,     m_address,
                                    m_mikanryou, m_begin,     m_end,      m_ukeoiGaku, m_ukeoiInc,
                                    m_ukeoiDec,  m_ukeoi,     m_ritsu,    m_santei,   m_chingin,
                                    m_okButton,  m_cancelButton, m_newButton, m_editButton, m_deleteButton,
                                    m_repeat,    m_deleteAllButton, m_exportButton, m_importButton, m_closeButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    setSizeGripEnabled(true);
    setMinimumWidth(kMinimumWidth);
    // Wide enough for every column of the list where the screen allows.
    const int margins = root->contentsMargins().left() + root->contentsMargins().right();
    int width = qMax(kMinimumWidth, qMax(sizeHint().width(), gridWidth + margins));
    if (const QScreen *screen = this->screen())
        width = qMin(width, screen->availableGeometry().width() - 40);
    resize(qMax(kMinimumWidth, width), 660);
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
    controls.fields = {m_industry, m_name,     m_address,   m_begin,  m_end,  m_ukeoiGaku, m_ukeoiInc,
                       m_ukeoiDec, m_ukeoi,    m_chingin,   m_matome, m_mikanryou, m_santei};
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
    m_year->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_year));
    m_year->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_year->setFixedWidth(m_year->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    InputMode::set(m_year, InputMode::Off);
    TextLimit::hintRefusals(m_year, QStringLiteral("西暦の年は4桁までの半角数字で入力してください。"));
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

MoneyEdit *TEditKoujiForm::addAmount(const char *name, const QString &caption, int maxDigits)
{
    auto *box = new MoneyEdit(maxDigits, this);
    box->setObjectName(QLatin1String(name));
    box->setProperty(kCaption, caption);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("2,147,483,647")) + 18);
    return box;
}

QWidget *TEditKoujiForm::buildWorkPanel()
{
    auto *group = new QGroupBox(QStringLiteral("事業"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);

    m_industry = new IndustryPicker(group);
    m_industry->setObjectName(QStringLiteral("GyoushuLookupComboBox"));
    m_industry->setFixedWidth(m_industry->fontMetrics().horizontalAdvance(QStringLiteral("00-00")) + 46);
    connect(m_industry, &IndustryPicker::industryChanged, this, &TEditKoujiForm::showIndustrySummaries);
    connect(m_industry, &IndustryPicker::exited, this, &TEditKoujiForm::industryExited);
    m_industrySummary = new QLineEdit(group);
    m_industrySummary->setObjectName(QStringLiteral("IndustSummaryText"));
    m_industrySummarySub = new QLineEdit(group);
    m_industrySummarySub->setObjectName(QStringLiteral("IndustSummarySubText"));
    for (QLineEdit *text : {m_industrySummary, m_industrySummarySub}) {
        text->setReadOnly(true);
        text->setFocusPolicy(Qt::NoFocus);
        setWhite(text, false);
    }
    m_matome = checkBox("MatomeCheckBox", QStringLiteral("工事まとめ分"), group);
    connect(m_matome, &QCheckBox::clicked, this, [this](bool checked) {
        if (isEditing())
            m_edit.matome = checked ? QStringLiteral("T") : QStringLiteral("F");
    });

    m_name = new QLineEdit(group);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    TextLimit::set(m_name, kKoujiNameBytes, QStringLiteral("事業の名称"));
    InputMode::set(m_name, InputMode::Japanese);
    m_address = new QLineEdit(group);
    m_address->setObjectName(QStringLiteral("DBEdit2"));
    TextLimit::set(m_address, kKoujiAddressBytes, QStringLiteral("所在地"));
    InputMode::set(m_address, InputMode::Japanese);

    m_mikanryou = checkBox("MikanryouCheckBox", QStringLiteral("完了済みの工事"), group);
    connect(m_mikanryou, &QCheckBox::clicked, this, [this](bool checked) {
        if (isEditing())
            m_edit.mikanryou = checked ? QStringLiteral("F") : QStringLiteral("T");
    });

    m_begin = new TNoxDateEdit(group);
    m_begin->setObjectName(QStringLiteral("KoujiBeginDateEdit"));
    m_end = new TNoxDateEdit(group);
    m_end->setObjectName(QStringLiteral("KoujiEndDateEdit"));
    for (TNoxDateEdit *date : {m_begin, m_end}) {
        date->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
        InputMode::set(date, InputMode::Off);
    }
    connect(m_begin, &TNoxDateEdit::exited, this, &TEditKoujiForm::beginExited);
    connect(m_end, &TNoxDateEdit::exited, this, &TEditKoujiForm::endExited);

    m_ukeoiGaku = addAmount("DBEdit5", QStringLiteral("請負代金の額"), 12);
    m_ukeoiInc = addAmount("DBEdit6", QStringLiteral("加算する額"), 11);
    m_ukeoiDec = addAmount("DBEdit7", QStringLiteral("控除する額"), 11);
    m_ukeoi = addAmount("DBEdit8", QStringLiteral("請負金額"), 12);
    m_chingin = addAmount("DBEdit10", QStringLiteral("賃金総額"), 11);
    for (MoneyEdit *part : {m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec}) {
        connect(part, &MoneyEdit::entered, this, [this, part] { amountEntered(part); });
        connect(part, &MoneyEdit::exited, this, [this, part] { amountPartExited(part); });
    }
    connect(m_ukeoi, &MoneyEdit::exited, this, &TEditKoujiForm::ukeoiExited);
    connect(m_chingin, &MoneyEdit::exited, this, &TEditKoujiForm::chinginExited);

    m_ritsu = new QLineEdit(group);
    m_ritsu->setObjectName(QStringLiteral("DBEdit9"));
    m_ritsu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_ritsu->setFixedWidth(m_ritsu->fontMetrics().horizontalAdvance(QStringLiteral("000.0")) + 16);
    InputMode::set(m_ritsu, InputMode::Off);
    connect(m_ritsu, &QLineEdit::editingFinished, this, [this] { calcChingin(); });

    m_santei = checkBox("SanteiCheckBox", QStringLiteral("賃金による算定"), group);
    connect(m_santei, &QCheckBox::clicked, this, &TEditKoujiForm::santeiClicked);

    m_tax = new QLabel(group);
    m_tax->setObjectName(QStringLiteral("LabelUkeoiZei"));
    m_tax->setMinimumWidth(m_tax->fontMetrics().horizontalAdvance(QStringLiteral("（税抜）")) + 8);

    int row = 0;
    grid->addWidget(label(QStringLiteral("業種"), group), row, 0);
    auto *industryRow = new QHBoxLayout;
    industryRow->addWidget(m_industry);
    industryRow->addWidget(m_industrySummary, 3);
    industryRow->addWidget(m_industrySummarySub, 2);
    grid->addLayout(industryRow, row++, 1);
    grid->addWidget(m_matome, row++, 1);

    grid->addWidget(label(QStringLiteral("事業の名称"), group), row, 0);
    grid->addWidget(m_name, row++, 1);
    grid->addWidget(label(QStringLiteral("所在地"), group), row, 0);
    grid->addWidget(m_address, row++, 1);

    grid->addWidget(label(QStringLiteral("工事の状態"), group), row, 0);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(m_mikanryou);
    periodRow->addSpacing(24);
    periodRow->addWidget(label(QStringLiteral("事業の期間　自"), group));
    periodRow->addWidget(m_begin);
    periodRow->addWidget(label(QStringLiteral("至"), group));
    periodRow->addWidget(m_end);
    periodRow->addStretch(1);
    grid->addLayout(periodRow, row++, 1);

    auto *breakdown = new QGroupBox(QStringLiteral("請負金額の内訳"), group);
    breakdown->setObjectName(QStringLiteral("UkeoiGroupBox"));
    auto *sums = new QGridLayout(breakdown);
    const QList<QPair<QString, MoneyEdit *>> parts = {{QStringLiteral("請負代金の額"), m_ukeoiGaku},
                                                      {QStringLiteral("加算する額"), m_ukeoiInc},
                                                      {QStringLiteral("控除する額"), m_ukeoiDec},
                                                      {QStringLiteral("請負金額"), m_ukeoi}};
    const QStringList operators = {QStringLiteral("＋"), QStringLiteral("－"), QStringLiteral("＝")};
    for (int i = 0; i < parts.size(); ++i) {
        sums->addWidget(label(parts.at(i).first, breakdown), 0, i * 2, Qt::AlignHCenter);
        sums->addWidget(parts.at(i).second, 1, i * 2);
        if (i < operators.size())
            sums->addWidget(label(operators.at(i), breakdown), 1, i * 2 + 1, Qt::AlignCenter);
    }
    sums->addWidget(m_tax, 1, parts.size() * 2);
    sums->setColumnStretch(parts.size() * 2 + 1, 1);
    grid->addWidget(breakdown, row++, 0, 1, 2);

    auto *wageRow = new QHBoxLayout;
    wageRow->addWidget(label(QStringLiteral("労務費率"), group));
    wageRow->addWidget(m_ritsu);
    wageRow->addWidget(label(QStringLiteral("/100"), group));
    wageRow->addSpacing(24);
    wageRow->addWidget(m_santei);
    wageRow->addSpacing(24);
    wageRow->addWidget(label(QStringLiteral("賃金総額"), group));
    wageRow->addWidget(m_chingin);
    wageRow->addWidget(label(QStringLiteral("円"), group));
    wageRow->addStretch(1);
    grid->addLayout(wageRow, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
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
    in.selectionChosen = m_company->currentIndex() >= 0 && m_rouho->currentIndex() >= 0;
    in.periodLimited = m_useYear->isChecked();
    in.periodValid = yearValue().has_value();
    return in;
}

void TEditKoujiForm::stateApplied(const WorkFormState &)
{
    setEditable(m_ritsu, false); // the ratio always comes from the master data
    refreshTaxLabel();
}

std::optional<int> TEditKoujiForm::yearValue() const
{
    bool ok = false;
    const int year = m_year->text().trimmed().toInt(&ok);
    if (!ok || year < 0)
        return std::nullopt;
    return year;
}

void TEditKoujiForm::refreshNendoLabel()
{
    const std::optional<int> year = yearValue();
    m_nendo->setText(year ? NoxDateUtils::FiscalYearEraLabel(*year) : QString());
}

void TEditKoujiForm::refreshTaxLabel()
{
    // Blank while the start date is being typed: it tells how to enter the amounts of a date
    // that is known.
    const bool known = !m_begin->hasFocus() && !m_begin->DateIsNull();
    const double date = known ? m_begin->Date() : 0.0;
    const QString text = KoujiCalc::UkeoiTaxLabel(date);
    const bool excluded = KoujiCalc::UkeoiTaxOf(date) == KoujiCalc::UkeoiTax::Excluded;
    if (m_tax->text() != text)
        m_tax->setText(text);
    if (m_tax->font().bold() != excluded) {
        QFont font = m_tax->font();
        font.setBold(excluded);
        m_tax->setFont(font);
    }
    const QColor colour = excluded ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    if (m_tax->palette().color(QPalette::WindowText) != colour) {
        QPalette p = m_tax->palette();
        p.setColor(QPalette::WindowText, colour);
        m_tax->setPalette(p);
    }
}

// ------------------------------------------------------------------------------------ showing

void TEditKoujiForm::showEvent(QShowEvent *event)
{
    WorkEditorForm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TEditKoujiForm::FormShow()
{
    m_year->setText(QString::number(defaultFiscalYear()));
    refreshNendoLabel();

    closeList();
    setState(company::ListState::Closed);
    {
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
        m_company->setCurrentIndex(-1);
    }

    // Loaded afresh for every opening; a cache that cannot load answers "not found", so the
    // works cannot be saved until the window opens with them.
    m_kaiteiCache.SetActive(true);
    m_ritsuCache.SetActive(true);
    m_industryCache.SetActive(true);
    m_industry->setIndustries({});
    applyState();
    m_company->setFocus();
    if (!m_lookups.Loaded())
        messages::error(this, kMasterDataFailed + QLatin1Char('\n') + m_lookups.LoadError());
}

void TEditKoujiForm::companyChosen()
{
    m_rouho->clear();
    const QVariant compId = m_company->currentData();
    if (!compId.isValid())
        return;
    QList<TRouho> numbers;
    tryDatabase(QString(), [&] {
        const CompanyStore::RouhoRows rows = companyStore().loadRouhoForList(compId.toInt());
        for (int order = 1; order <= CompanyStore::RouhoCount; ++order) {
            const CompanyStore::RouhoRow &row = rows[size_t(order - 1)];
            if (row.rouId != 0)
                numbers << TRouho{row.rouId, order, row.kikanNum, row.edaNum};
        }
    });
    for (const TRouho &r : std::as_const(numbers))
        m_rouho->addItem(r.selectorText(), r.rouId);
    m_rouho->setCurrentIndex(numbers.isEmpty() ? -1 : 0);
    applyState();
}

void TEditKoujiForm::useYearToggled(bool checked)
{
    if (checked && m_year->text().isEmpty()) {
        m_year->setText(QString::number(defaultFiscalYear()));
        refreshNendoLabel();
    }
    applyState();
}

void TEditKoujiForm::closeList()
{
    m_model->setRows({});
    m_refused = nullptr;
    showRow(-1);
}

void TEditKoujiForm::openList(int row)
{
    QList<WorkRow> rows;
    if (!tryDatabase(kReadFailed, [&] { rows = store().loadCompleted(m_filter); })) {
        m_model->setRows({});
        setState(company::ListState::Closed);
        showRow(-1);
        return;
    }
    m_model->setRows(rows);
    setState(company::ListState::Browse);
    const int current = rows.isEmpty() ? -1 : qBound(0, row, int(rows.size()) - 1);
    if (current >= 0)
        m_grid->setCurrentIndex(m_model->index(current, 0));
    showRow(current);
}

int TEditKoujiForm::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() && index.row() < m_model->rowCount() ? index.row() : -1;
}

void TEditKoujiForm::currentRowChanged()
{
    if (state() == company::ListState::Browse)
        showRow(currentRow());
}

void TEditKoujiForm::showRow(int row)
{
    const bool shown = state() != company::ListState::Closed && row >= 0 && row < m_model->rowCount();
    showWork(shown ? m_model->row(row) : WorkRow{}, shown);
}

void TEditKoujiForm::showWork(const WorkRow &r, bool shown)
{
    m_edit = r;
    m_industry->setIndustId(r.industId);
    showIndustrySummaries();
    m_name->setText(r.koujiName);
    m_name->setCursorPosition(0);
    m_address->setText(r.koujiAddress);
    m_address->setCursorPosition(0);
    m_mikanryou->setChecked(shown && r.mikanryou != QLatin1String("T"));
    m_begin->SetDate(r.begin);
    m_end->SetDate(r.end);
    m_ukeoiGaku->setValue(r.ukeoiGaku);
    m_ukeoiInc->setValue(r.ukeoiInc);
    m_ukeoiDec->setValue(r.ukeoiDec);
    m_ukeoi->setValue(r.ukeoi);
    m_ritsu->setText(r.roumuRitsu ? ExchangeFields::FormatRatio(*r.roumuRitsu) : QString());
    m_santei->setChecked(r.santei);
    m_chingin->setValue(r.chingin);
    m_matome->setChecked(r.matome == QLatin1String("T"));
}

void TEditKoujiForm::showIndustrySummaries()
{
    const Industry *i = m_industry->current();
    m_industrySummary->setText(i ? i->summary : QString());
    m_industrySummarySub->setText(i ? i->summarySub : QString());
    m_industrySummary->setCursorPosition(0);
    m_industrySummarySub->setCursorPosition(0);
    if (isEditing())
        m_edit.industId = m_industry->industId();
}

// ------------------------------------------------------------------------------------ actions

void TEditKoujiForm::SearchActionExecute()
{
    if (!formState().searchEnabled)
        return;
    closeList();
    setState(company::ListState::Closed);
    const std::optional<int> year = yearValue();
    if (!year)
        m_year->clear();
    m_filter.rouId = m_rouho->currentData().toInt();
    m_filter.fiscalYear = m_useYear->isChecked() && year ? year : std::nullopt;

    QList<Industry> industries;
    if (!tryDatabase(kReadFailed, [&] { industries = store().loadIndustries(); }))
        return;
    m_industry->setIndustries(industries);
    // The two summaries beside the picker show whole: as wide as the longest of the list.
    int summary = 0;
    int summarySub = 0;
    const QFontMetrics fm = m_industrySummary->fontMetrics();
    for (const Industry &i : std::as_const(industries)) {
        summary = qMax(summary, fm.horizontalAdvance(i.summary));
        summarySub = qMax(summarySub, fm.horizontalAdvance(i.summarySub));
    }
    m_industrySummary->setMinimumWidth(summary + 12);
    m_industrySummarySub->setMinimumWidth(summarySub + 12);
    openList(0);
    if (state() == company::ListState::Browse)
        m_newButton->setFocus();
}

void TEditKoujiForm::AgainSearchActionExecute()
{
    if (!formState().againSearchEnabled)
        return;
    closeList();
    setState(company::ListState::Closed);
    m_company->setFocus();
}

void TEditKoujiForm::NewActionExecute()
{
    if (!formState().addEnabled)
        return;
    WorkRow r;
    r.rouId = m_filter.rouId;
    r.ukeoiGaku = 0;
    r.ukeoiInc = 0;
    r.ukeoiDec = 0;
    r.santei = false;
    r.mikanryou = QStringLiteral("F");
    m_refused = nullptr;
    setState(company::ListState::Insert);
    showWork(r, true);
    m_industry->setFocus();
}

void TEditKoujiForm::EditActionExecute()
{
    if (!formState().editEnabled || currentRow() < 0)
        return;
    m_refused = nullptr;
    m_edit = m_model->row(currentRow());
    setState(company::ListState::Edit);
    m_industry->setFocus();
}

std::optional<WorkRow> TEditKoujiForm::collectWork()
{
    // A box that refused its input has the focus back and the user has been told.
    if (m_refused) {
        m_refused->setFocus();
        return std::nullopt;
    }
    if (!m_industry->resolveText()) {
        m_industry->setFocus();
        messages::warning(this, IndustryPicker::refusalMessage(m_industry->currentText().trimmed()));
        return std::nullopt;
    }
    for (TNoxDateEdit *date : {m_begin, m_end}) {
        if (!date->ValidateEdit()) {
            date->setFocus();
            return std::nullopt;
        }
    }
    for (MoneyEdit *box : {m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec, m_ukeoi, m_chingin}) {
        if (!KoujiCalc::CheckAmountLimit(box->text())) {
            messages::error(this, KoujiCalc::AmountLimitMessage(box->property(kCaption).toString()));
            box->setFocus();
            return std::nullopt;
        }
    }

    KoujiCalc::CompletedWorkEntry entry;
    entry.industryMissing = !m_industry->industId();
    entry.koujiName = m_name->text();
    entry.begin = m_begin->text();
    entry.end = m_end->text();
    entry.ukeoiGaku = m_ukeoiGaku->text();
    entry.ukeoiInc = m_ukeoiInc->text();
    entry.ukeoiDec = m_ukeoiDec->text();
    entry.ukeoi = m_ukeoi->text();
    entry.roumuRitsu = m_ritsu->text();
    entry.chingin = m_chingin->text();
    entry.wageBased = m_santei->isChecked();
    const QStringList missing = KoujiCalc::MissingCompletedWorkItems(entry, false);
    if (!KoujiCalc::CheckRequiredItems(KoujiCalc::RequiredItemsHeader(), missing,
                                       [this](const QString &text) { messages::warning(this, text); }))
        return std::nullopt;
    if (const QString refusal = KoujiCalc::PeriodOrderMessage(m_begin->Date(), m_end->Date()); !refusal.isEmpty()) {
        messages::error(this, refusal);
        m_end->setFocus();
        return std::nullopt;
    }

    WorkRow r = m_edit;
    r.industId = m_industry->industId();
    if (const Industry *i = m_industry->current()) {
        r.industCode = i->code;
        r.industSub = i->sub;
    }
    r.koujiName = m_name->text();
    r.koujiAddress = m_address->text();
    r.mikanryou = m_mikanryou->isChecked() ? QStringLiteral("F") : QStringLiteral("T");
    r.begin = m_begin->Date();
    r.end = m_end->Date();
    r.ukeoiGaku = amountOf(m_ukeoiGaku);
    r.ukeoiInc = amountOf(m_ukeoiInc);
    r.ukeoiDec = amountOf(m_ukeoiDec);
    r.ukeoi = amountOf(m_ukeoi);
    r.santei = m_santei->isChecked();
    r.roumuRitsu = r.santei ? std::optional<double>(0.0) : ExchangeFields::Decimal(m_ritsu->text());
    r.chingin = amountOf(m_chingin);
    r.kaiteiId = KoujiCalc::StoredKaiteiID(m_lookups, r.begin);
    return r;
}

bool TEditKoujiForm::SaveActionExecute()
{
    if (!isEditing())
        return false;
    if (!TextLimit::checkStorable(this))
        return false;
    if (!masterDataLoaded())
        return false;
    const std::optional<WorkRow> work = collectWork();
    if (!work)
        return false;
    const bool inserting = state() == company::ListState::Insert;
    // On failure the store has rolled back its unit: the work stays in edit as typed.
    if (!tryDatabase(kSaveFailed, [&] {
            if (inserting)
                store().insertCompleted(*work);
            else
                store().updateCompleted(*work);
        }))
        return false;
    openList(0);
    if (m_repeat->isChecked() && state() == company::ListState::Browse)
        NewActionExecute();
    else
        m_newButton->setFocus();
    return true;
}

void TEditKoujiForm::CancelActionExecute()
{
    if (!isEditing())
        return;
    tryDatabase(QString(), [] { store().discardPending(); });
    m_refused = nullptr;
    setState(company::ListState::Browse);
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
    if (!formState().exchangeEnabled || !MainDM)
        return;
    exportWorks([this](const QString &path) { WorksExport::ExportKoujiFile(*MainDM, m_filter, path); },
                [this] { openList(0); });
}

void TEditKoujiForm::ImportActionExecute()
{
    if (!formState().exchangeEnabled || !MainDM)
        return;
    if (!masterDataLoaded())
        return;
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
            return WorksImport::ImportKoujiFile(*MainDM, m_filter.rouId, m_lookups, m_recalc, reader);
        },
        [this] { openList(0); });
}

// ------------------------------------------------------------------------------------ reactions

bool TEditKoujiForm::acceptAmount(MoneyEdit *box)
{
    if (KoujiCalc::CheckAmountLimit(box->text())) {
        if (m_refused == box)
            m_refused = nullptr;
        return true;
    }
    box->setText(QStringLiteral("0"));
    m_refused = box;
    // Back into the box at once, before the box the user went to starts its own work; the
    // message follows once this change of focus is over.
    box->setFocus(Qt::OtherFocusReason);
    const QString message = KoujiCalc::AmountLimitMessage(box->property(kCaption).toString());
    QMetaObject::invokeMethod(this, [this, message] { messages::error(this, message); }, Qt::QueuedConnection);
    return false;
}

void TEditKoujiForm::amountEntered(MoneyEdit *box)
{
    if (isEditing() && box != m_refused && box->text() == QLatin1String("0"))
        box->clear();
}

void TEditKoujiForm::amountPartExited(MoneyEdit *box)
{
    if (!isEditing() || !acceptAmount(box))
        return;
    if (box->text().trimmed().isEmpty())
        box->setValue(0);
    const qint64 sum = KoujiCalc::CalcUkeoi(amountOf(m_ukeoiGaku).value_or(0), amountOf(m_ukeoiInc).value_or(0),
                                            amountOf(m_ukeoiDec).value_or(0));
    m_ukeoi->setValue(KoujiCalc::EditorUkeoi(sum));
    calcChingin();
}

void TEditKoujiForm::ukeoiExited()
{
    if (isEditing() && acceptAmount(m_ukeoi))
        calcChingin();
}

void TEditKoujiForm::chinginExited()
{
    if (isEditing())
        acceptAmount(m_chingin);
}

void TEditKoujiForm::industryExited()
{
    if (!isEditing())
        return;
    lookUpRatio();
    calcChingin();
}

void TEditKoujiForm::beginExited()
{
    if (!isEditing())
        return;
    m_edit.begin = m_begin->Date();
    if (m_industry->industId()) {
        lookUpRatio();
        calcChingin();
    }
}

void TEditKoujiForm::endExited()
{
    if (isEditing())
        m_edit.end = m_end->Date();
}

void TEditKoujiForm::santeiClicked(bool checked)
{
    if (!isEditing())
        return;
    m_edit.santei = checked;
    if (checked) {
        m_ritsu->clear();
        m_chingin->setFocus();
        return;
    }
    lookUpRatio();
    calcChingin();
}

bool TEditKoujiForm::masterDataLoaded()
{
    if (m_lookups.Loaded())
        return true;
    messages::error(this, kMasterDataFailed + QLatin1Char('\n') + m_lookups.LoadError());
    return false;
}

void TEditKoujiForm::lookUpRatio()
{
    // An empty cache has no ratio to give: the box keeps what it shows.
    if (!isEditing() || m_santei->isChecked() || m_begin->DateIsNull() || !m_lookups.Loaded())
        return;
    // No industry reads as industry 0, which has no ratio: the ratio becomes 0.
    const double ratio = KoujiCalc::LookupRoumuRitsu(m_lookups, m_begin->Date(), m_industry->industId().value_or(0));
    m_ritsu->setText(ExchangeFields::FormatRatio(ratio));
}

void TEditKoujiForm::calcChingin()
{
    if (!isEditing() || m_santei->isChecked() || m_ukeoi->text().isEmpty() || m_ritsu->text().isEmpty())
        return;
    const double ratio = ExchangeFields::Decimal(m_ritsu->text()).value_or(0.0);
    const qint64 ukeoi = m_ukeoi->value().value_or(0);
    m_chingin->setValue(KoujiCalc::CalcChingin(ukeoi, ratio));
}
