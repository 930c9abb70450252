/*
 * Collects the settings for the annual report and summary of one labour insurance number and
 * fiscal year, and from them opens a print preview, copies the report as text to the clipboard, or
 * writes PDFs for every office of the year at once. The constructor builds the widgets in tab
 * order, and each show made by the program refills the fields from the stored user and the company
 * list. Choosing a company fills the number list. Choosing a number sets m_rouId and m_meritUse.
 * The year text drives the era label and enables all three actions. Request, PrintInfo and
 * SelectedParty take a snapshot of the fields for ReportBuilder and ReportDocument, and every
 * close passes through done to EndWindowWork.
 */
#include "printdialogs/tprinttesorinform.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateeditpickerform.h"
#include "calendar/noxdateutils.h"
#include "company/userstore.h"
#include "data/maindm.h"
#include "data/windowwork.h"
#include "fb/error.h"
#include "print/houkokupagination.h"
#include "print/printfonts.h"
#include "print/printpreviewwindow.h"
#include "print/reportprintinput.h"
#include "reports/ippankyoshutsukin.h"
#include "reports/reportbuilder.h"
#include "reports/reportclipboard.h"
#include "reports/reportmessages.h"
#include "reports/reportprompts.h"
#include "printdialogs/tdebugform.h"
#include "printdialogs/tselectippankyoshutsuform.h"
#include "widgets/entertab.h"
#include "widgets/errordisplay.h"
#include "widgets/folderdialog.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QShowEvent>
#include <QVBoxLayout>

TPrintTesorinForm *PrintTesorinForm = nullptr;

namespace {

// Inclusive range of years that enables the actions. For example, 1999 or 2100 disables the
// preview, clipboard and PDF actions alike.
constexpr int FirstYear = 2000;
constexpr int LastYear = 2099;
// Put into the year box on every show.
const QString kDefaultYear = QStringLiteral("2025");

// The build asks the user through the dialog's own windows.
class DialogPrompts : public ReportPrompts
{
public:
    explicit DialogPrompts(QWidget *owner)
        : m_owner(owner)
    {
    }
    // Asks the user for the rate through the selection dialog, owned by the form.
    double SelectIppanKyoshutsukinRitsu() override { return TSelectIppanKyosyutsuForm::Select(m_owner); }
    // Shows an information box made of the ReportMessages Cd31 texts, with an expandable part.
    void NotifyCalcType2() override
    {
        messages::Box box;
        box.kind = messages::Kind::Information;
        box.text = ReportMessages::Cd31Instruction();
        box.detail = ReportMessages::Cd31Content();
        box.expandedText = ReportMessages::Cd31Expanded();
        box.name = QStringLiteral("Cd31InfoDialog");
        box.minimumWidth = 540;
        messages::show(m_owner, box);
    }

private:
    QWidget *m_owner;
};

// Every report of a run takes the one contribution rate asked before it.
class FixedRitsuPrompts : public ReportPrompts
{
public:
    // Holds one rate and returns it to each report, so a batch run does not open the selection
    // dialog once per office.
    explicit FixedRitsuPrompts(double ritsu)
        : m_ritsu(ritsu)
    {
    }
    double SelectIppanKyoshutsukinRitsu() override { return m_ritsu; }

private:
    double m_ritsu;
};

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

TPrintTesorinForm::TPrintTesorinForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("PrintTesorinForm"));
    setWindowTitle(QStringLiteral("印刷情報の設定"));

    // The order of building is the tab order.
    buildFields();
    QGroupBox *userGroup = buildUserGroup();
    buildChecks();
    QPushButton *pdfIkkatsuButton = buildActionsAndButtons();
    buildLayout(userGroup, pdfIkkatsuButton);
    connectFields();

    EnterTab::Install(this);
    new FormPlacement(this, objectName());
}

void TPrintTesorinForm::buildFields()
{
    m_companyBox = new QComboBox(this);
    m_companyBox->setObjectName(QStringLiteral("CompanyComboBox"));
    m_companyBox->setMinimumWidth(360);
    m_rouhoBox = new QComboBox(this);
    m_rouhoBox->setObjectName(QStringLiteral("RouhoComboBox"));
    m_rouhoBox->setMinimumWidth(200);

    m_yearEdit = new QLineEdit(this);
    m_yearEdit->setObjectName(QStringLiteral("YearEdit"));
    m_yearEdit->setMaxLength(4);
    // Accepts only zero to four ASCII digits. Empty text parses to 0 in FiscalYear, which falls
    // outside the year range and disables the actions.
    m_yearEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_yearEdit));
    // Wide enough for five digits, plus 16 pixels of padding.
    m_yearEdit->setFixedWidth(m_yearEdit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    InputMode::set(m_yearEdit, InputMode::Off);
    TextLimit::hintRefusals(m_yearEdit, QStringLiteral("西暦の年は4桁までの半角数字で入力してください。"));
    m_warekiLabel = new QLabel(this);
    m_warekiLabel->setObjectName(QStringLiteral("LabelWarekiNendo"));

    m_teishutsuDate = new TNoxDateEdit(this);
    m_teishutsuDate->setObjectName(QStringLiteral("TeishutsuDateEdit"));
    m_chiikiBox = new QComboBox(this);
    m_chiikiBox->setObjectName(QStringLiteral("ChiikiComboBox"));
    m_chiikiBox->setEditable(true);
    // Typed text is not added to the list, but currentText still carries it into PrintInfo's
    // Chiiki.
    m_chiikiBox->setInsertPolicy(QComboBox::NoInsert);
    m_chiikiBox->addItems(ReportPrintVariables::Prefectures());
    m_chiikiBox->setMaxVisibleItems(10);
    m_chiikiBox->setMinimumWidth(m_chiikiBox->fontMetrics().horizontalAdvance(QStringLiteral("鹿児島県")) + 48);
    InputMode::set(m_chiikiBox, InputMode::Japanese);
}

QGroupBox *TPrintTesorinForm::buildUserGroup()
{
    auto *userGroup = new QGroupBox(QStringLiteral("社会保険労務士記載欄"), this);
    userGroup->setObjectName(QStringLiteral("UserGroupBox"));
    m_sakuseiDate = new TNoxDateEdit(userGroup);
    m_sakuseiDate->setObjectName(QStringLiteral("SakuseiDateEdit"));
    m_userMemoBox = new QComboBox(userGroup);
    m_userMemoBox->setObjectName(QStringLiteral("UserMemoComboBox"));
    m_userMemoBox->setEditable(true);
    m_userMemoBox->setInsertPolicy(QComboBox::NoInsert);
    // Two preset wordings. Any other text may be typed.
    m_userMemoBox->addItems({QStringLiteral("提出代行者"), QStringLiteral("事務代理者")});
    m_userMemoBox->setMinimumWidth(200);
    InputMode::set(m_userMemoBox, InputMode::Japanese);
    m_userEdit = new QLineEdit(userGroup);
    m_userEdit->setObjectName(QStringLiteral("UserEdit"));
    m_userEdit->setMinimumWidth(200);
    InputMode::set(m_userEdit, InputMode::Japanese);
    m_userTelEdit = new QLineEdit(userGroup);
    m_userTelEdit->setObjectName(QStringLiteral("UserTelEdit"));
    m_userTelEdit->setMinimumWidth(200);
    InputMode::set(m_userTelEdit, InputMode::Off);
    return userGroup;
}

void TPrintTesorinForm::buildChecks()
{
    m_motoukeCheck = new QCheckBox(QStringLiteral("工事が登録されていない場合、元請実績なし　と印字する"), this);
    m_motoukeCheck->setObjectName(QStringLiteral("MotoukeCheckBox"));
    // Checked by default. It makes an empty clipboard report get a no-works row, and it sets
    // IncludeEmpty in the PDF run.
    m_motoukeCheck->setChecked(true);
    m_hukushaCheck = new QCheckBox(QStringLiteral("事業主控・正・副の3部を印刷する"), this);
    m_hukushaCheck->setObjectName(QStringLiteral("HukushaCheckBox"));
    m_matomeCheck = new QCheckBox(QStringLiteral("500万円未満の工事をまとめて印刷する"), this);
    m_matomeCheck->setObjectName(QStringLiteral("MatomePrintCheckBox"));
}

QPushButton *TPrintTesorinForm::buildActionsAndButtons()
{
    m_previewAction = new QAction(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"), this);
    m_previewAction->setObjectName(QStringLiteral("PreviewAction"));
    connect(m_previewAction, &QAction::triggered, this, [this] { widgets::guarded([this] { PreviewActionExecute(); }); });
    m_clipboardAction = new QAction(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞｺﾋﾟｰ"), this);
    m_clipboardAction->setObjectName(QStringLiteral("ClipboardCopyAction"));
    m_clipboardAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // The shortcut works while the form's window is active. Adding the action to the form is what
    // makes it fire, since its button stays hidden.
    m_clipboardAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_clipboardAction);
    connect(m_clipboardAction, &QAction::triggered, this,
            [this] { widgets::guarded([this] { ClipboardCopyActionExecute(); }); });

    m_pdfIkkatsuAction = new QAction(QStringLiteral("PDF一括出力…"), this);
    m_pdfIkkatsuAction->setObjectName(QStringLiteral("PdfIkkatsuAction"));
    m_pdfIkkatsuAction->setToolTip(QStringLiteral("この年度の全事業所の報告書・総括表を、労働保険番号ごとのPDFにしてフォルダへ書き出します。"));
    connect(m_pdfIkkatsuAction, &QAction::triggered, this,
            [this] { widgets::guarded([this] { PdfIkkatsuActionExecute(); }); });
    auto *pdfIkkatsuButton = new QPushButton(m_pdfIkkatsuAction->text(), this);
    pdfIkkatsuButton->setObjectName(QStringLiteral("PdfIkkatsuButton"));
    pdfIkkatsuButton->setToolTip(m_pdfIkkatsuAction->toolTip());
    connect(pdfIkkatsuButton, &QPushButton::clicked, m_pdfIkkatsuAction, &QAction::trigger);
    // Buttons follow their action's enabled state, so PreviewActionUpdate only needs to set the
    // actions.
    connect(m_pdfIkkatsuAction, &QAction::enabledChanged, pdfIkkatsuButton, &QPushButton::setEnabled);

    m_previewButton = new QPushButton(m_previewAction->text(), this);
    m_previewButton->setObjectName(QStringLiteral("PreviewButton"));
    connect(m_previewButton, &QPushButton::clicked, m_previewAction, &QAction::trigger);
    connect(m_previewAction, &QAction::enabledChanged, m_previewButton, &QPushButton::setEnabled);
    m_closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    m_closeButton->setObjectName(QStringLiteral("Close_Button"));
    connect(m_closeButton, &QPushButton::clicked, this, &TPrintTesorinForm::Close_ButtonClick);

    // Never shown: the clipboard export is reached by its shortcut; the data grids are for
    // developers; the template designers have no window in this program.
    auto *clipboardButton = new QPushButton(m_clipboardAction->text(), this);
    clipboardButton->setObjectName(QStringLiteral("BitBtn1"));
    connect(clipboardButton, &QPushButton::clicked, m_clipboardAction, &QAction::trigger);
    auto *debugButton = new QPushButton(QStringLiteral("でばっぐ"), this);
    debugButton->setObjectName(QStringLiteral("Debug_Button"));
    connect(debugButton, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Debug_ButtonClick(); }); });
    auto *reportEditButton = new QPushButton(QStringLiteral("報告書"), this);
    reportEditButton->setObjectName(QStringLiteral("frxRHEditBtn"));
    auto *summaryEditButton = new QPushButton(QStringLiteral("総括表"), this);
    summaryEditButton->setObjectName(QStringLiteral("frxRSEditBtn"));
    // These buttons keep their connections but are hidden right after being built.
    for (QPushButton *hidden : {clipboardButton, debugButton, reportEditButton, summaryEditButton})
        hidden->hide();
    return pdfIkkatsuButton;
}

void TPrintTesorinForm::buildLayout(QGroupBox *userGroup, QPushButton *pdfIkkatsuButton)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int row = 0;
    grid->addWidget(caption(QStringLiteral("会社名"), this), row, 0);
    grid->addWidget(m_companyBox, row++, 1);
    grid->addWidget(caption(QStringLiteral("労働保険番号"), this), row, 0);
    grid->addWidget(m_rouhoBox, row++, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("事業の終了年度"), this), row, 0);
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(caption(QStringLiteral("西暦"), this));
    yearRow->addWidget(m_yearEdit);
    yearRow->addWidget(caption(QStringLiteral("年度"), this));
    yearRow->addSpacing(8);
    yearRow->addWidget(m_warekiLabel);
    yearRow->addStretch();
    grid->addLayout(yearRow, row++, 1);
    grid->addWidget(caption(QStringLiteral("申請年月日"), this), row, 0);
    grid->addWidget(m_teishutsuDate, row++, 1, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("提出先都道府県"), this), row, 0);
    grid->addWidget(m_chiikiBox, row++, 1, Qt::AlignLeft);

    auto *userGrid = new QGridLayout(userGroup);
    userGrid->setHorizontalSpacing(10);
    userGrid->addWidget(caption(QStringLiteral("作成年月日"), userGroup), 0, 0);
    userGrid->addWidget(m_sakuseiDate, 0, 1, Qt::AlignLeft);
    userGrid->addWidget(caption(QStringLiteral("提出代行者・事務代理者の表示"), userGroup), 1, 0);
    userGrid->addWidget(m_userMemoBox, 1, 1, Qt::AlignLeft);
    userGrid->addWidget(caption(QStringLiteral("氏名"), userGroup), 2, 0);
    userGrid->addWidget(m_userEdit, 2, 1, Qt::AlignLeft);
    userGrid->addWidget(caption(QStringLiteral("電話番号"), userGroup), 3, 0);
    userGrid->addWidget(m_userTelEdit, 3, 1, Qt::AlignLeft);
    userGrid->setColumnStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    // With auto-default off, no button becomes the default when focused, so Enter does not press
    // one.
    pdfIkkatsuButton->setAutoDefault(false);
    buttons->addWidget(pdfIkkatsuButton);
    buttons->addStretch();
    for (QPushButton *b : {m_previewButton, m_closeButton}) {
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(14, 14, 14, 12);
    root->setSpacing(10);
    root->addLayout(grid);
    root->addWidget(userGroup);
    root->addWidget(m_motoukeCheck);
    root->addWidget(m_hukushaCheck);
    root->addWidget(m_matomeCheck);
    root->addSpacing(4);
    root->addLayout(buttons);
    // Fixes the dialog's size to what the layout asks for, so the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
}

void TPrintTesorinForm::connectFields()
{
    // Connected only after every widget exists. FormShow blocks the combo signals while it fills
    // them.
    connect(m_companyBox, &QComboBox::currentIndexChanged, this, &TPrintTesorinForm::CompanyComboBoxChange);
    connect(m_rouhoBox, &QComboBox::currentIndexChanged, this, &TPrintTesorinForm::RouhoComboBoxChange);
    connect(m_yearEdit, &QLineEdit::textChanged, this, &TPrintTesorinForm::YearEditChange);
    connect(m_teishutsuDate, &TNoxDateEdit::exited, this, &TPrintTesorinForm::TeishutsuDateEditExit);
}

TPrintTesorinForm::~TPrintTesorinForm()
{
    // Clears the global pointer only when it points at this instance.
    if (PrintTesorinForm == this)
        PrintTesorinForm = nullptr;
}

bool TPrintTesorinForm::PreviewEnabledFor(int fiscalYear)
{
    return fiscalYear >= FirstYear && fiscalYear <= LastYear;
}

void TPrintTesorinForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show made by the program resets the fields. A show coming from the window system,
    // such as restoring a minimised window, leaves the user's entries as they are.
    if (!event->spontaneous())
        widgets::guarded([this] { FormShow(); });
}

void TPrintTesorinForm::FormShow()
{
    // The consultant's block starts from the consultant's details.
    m_userMemoBox->setEditText(QString());
    // The boxes are cleared first, so they stay empty when no user row is stored.
    m_userEdit->clear();
    m_userTelEdit->clear();
    UserStore users(m_dm.IBDatabase(), m_dm.IBTransaction());
    if (const std::optional<UserStore::UserRow> user = users.load()) {
        m_userMemoBox->setEditText(user->tesorinMemo);
        m_userEdit->setText(user->name);
        m_userTelEdit->setText(user->tel);
    }

    m_yearEdit->setText(kDefaultYear);
    // Called directly so the era label and the actions update even when the year text has not
    // changed since the last show.
    YearEditChange();
    const double today = calendar::toDateValue(calendar::today());
    m_teishutsuDate->SetDate(today);
    m_sakuseiDate->SetDate(today);
    // Index -1 together with empty edit text leaves the prefecture blank.
    m_chiikiBox->setCurrentIndex(-1);
    m_chiikiBox->setEditText(QString());

    CompanyStore companies(m_dm.IBDatabase(), m_dm.IBTransaction());
    m_companies = companies.loadCompanies();
    {
        // Blocked so each addItem does not run CompanyComboBoxChange. Index -1 leaves no company
        // chosen.
        const QSignalBlocker block(m_companyBox);
        m_companyBox->clear();
        for (const CompanyStore::CompanyRow &c : m_companies)
            m_companyBox->addItem((c.compCode ? QString::number(*c.compCode) : QString()) + QChar(0x3000) + c.compName);
        m_companyBox->setCurrentIndex(-1);
    }
    // With no company chosen, the call at the end finds m_compId 0 and zeroes m_rouId and
    // m_meritUse.
    m_compId = 0;
    {
        const QSignalBlocker block(m_rouhoBox);
        m_rouhoBox->clear();
    }
    m_rouhoEntries.clear();
    m_rouhoSlots = {};
    RouhoComboBoxChange();
    m_companyBox->setFocus();
}

void TPrintTesorinForm::CompanyComboBoxChange()
{
    const int index = m_companyBox->currentIndex();
    // Index -1, or one past the loaded list, counts as no company.
    const bool chosen = index >= 0 && index < m_companies.size();
    m_compId = chosen ? m_companies.at(index).compId : 0;
    // When no company is chosen, the number list is kept, but m_compId 0 makes RouhoComboBoxChange
    // treat it as having no selection.
    if (chosen) {
        m_rouhoSlots = {};
        m_rouhoEntries.clear();
        const QSignalBlocker block(m_rouhoBox);
        m_rouhoBox->clear();
        CompanyStore store(m_dm.IBDatabase(), m_dm.IBTransaction());
        // m_rouhoSlots keeps every row, including empty slots with rouId 0. m_rouhoEntries maps
        // each combo index to its slot. For example, slots with rouId 5, 0, 9 give two items whose
        // entries are 0 and 2.
        m_rouhoSlots = store.loadRouhoForList(m_compId);
        for (int slot = 0; slot < int(m_rouhoSlots.size()); ++slot) {
            const CompanyStore::RouhoRow &r = m_rouhoSlots[size_t(slot)];
            if (r.rouId == 0)
                continue;
            m_rouhoBox->addItem(r.kikanNum + QLatin1Char('-') + r.edaNum);
            m_rouhoEntries << slot;
        }
        // Selects the first number automatically. Signals are blocked, so the handler is called
        // explicitly after the block ends.
        m_rouhoBox->setCurrentIndex(m_rouhoEntries.isEmpty() ? -1 : 0);
    }
    RouhoComboBoxChange();
}

void TPrintTesorinForm::RouhoComboBoxChange()
{
    const int index = m_rouhoBox->currentIndex();
    // Both a chosen company and an index inside m_rouhoEntries are needed. Otherwise the selection
    // is treated as empty.
    if (m_compId != 0 && index >= 0 && index < m_rouhoEntries.size()) {
        const CompanyStore::RouhoRow &r = m_rouhoSlots[size_t(m_rouhoEntries.at(index))];
        m_rouId = r.rouId;
        m_meritUse = r.meritUse;
    } else {
        m_rouId = 0;
        m_meritUse = false;
    }
}

int TPrintTesorinForm::FiscalYear() const
{
    bool ok = false;
    const int year = m_yearEdit->text().toInt(&ok);
    // Text that is not a number gives 0, which lies outside the year range.
    return ok ? year : 0;
}

void TPrintTesorinForm::YearEditChange()
{
    m_warekiLabel->setText(NoxDateUtils::FiscalYearEraLabel(FiscalYear()));
    PreviewActionUpdate();
}

void TPrintTesorinForm::TeishutsuDateEditExit()
{
    // Leaving the submission date copies its text into the creation date. The creation date can
    // still be changed afterwards.
    m_sakuseiDate->SetText(m_teishutsuDate->text());
}

void TPrintTesorinForm::PreviewActionUpdate()
{
    const bool enabled = PreviewEnabledFor(FiscalYear());
    m_previewAction->setEnabled(enabled); // the button follows the action
    m_clipboardAction->setEnabled(enabled);
    m_pdfIkkatsuAction->setEnabled(enabled);
}

ReportPrintInfo TPrintTesorinForm::PrintInfo() const
{
    ReportPrintInfo info;
    // The creation date is passed both as a date value and as the text typed in its box.
    info.TeishutsuDate = m_teishutsuDate->Date();
    info.SakuseiDate = m_sakuseiDate->Date();
    info.SakuseiDateText = m_sakuseiDate->text();
    info.Chiiki = m_chiikiBox->currentText();
    info.UserMemo = m_userMemoBox->currentText();
    info.User = m_userEdit->text();
    info.UserTel = m_userTelEdit->text();
    info.Hukusha = m_hukushaCheck->isChecked();
    return info;
}

ReportRequest TPrintTesorinForm::Request() const
{
    ReportRequest request;
    request.ROU_ID = m_rouId;
    request.MeritUse = m_meritUse;
    request.FiscalYear = FiscalYear();
    request.MatomePrint = m_matomeCheck->isChecked();
    request.MotoukePrint = m_motoukeCheck->isChecked();
    return request;
}

ReportParty TPrintTesorinForm::SelectedParty() const
{
    ReportParty party;
    const int company = m_companyBox->currentIndex();
    // The company or number is left at its default when it is not chosen or the index is out of
    // range.
    if (m_compId != 0 && company >= 0 && company < m_companies.size())
        party.company = m_companies.at(company);
    const int number = m_rouhoBox->currentIndex();
    if (m_rouId != 0 && number >= 0 && number < m_rouhoEntries.size())
        party.rouho = m_rouhoSlots[size_t(m_rouhoEntries.at(number))];
    return party;
}

bool TPrintTesorinForm::acceptDates()
{
    // A shortcut leaves the focus in a date box whose text has not been checked yet.
    for (TNoxDateEdit *box : {m_teishutsuDate, m_sakuseiDate}) {
        // The first invalid box gets the error and the focus. Boxes after it are not checked.
        if (!box->ValidateEdit()) {
            messages::error(this, QStringLiteral("不正な日付文字列: ") + box->text());
            box->setFocus();
            return false;
        }
    }
    return true;
}

bool TPrintTesorinForm::confirmYear(int fiscalYear)
{
    // Years below FirstUnsupportedYear pass without a question. Later years need a Yes in the
    // warning box, and No cancels.
    if (fiscalYear < ReportMessages::FirstUnsupportedYear)
        return true;
    return messages::show(this, {messages::Kind::Warning, {}, ReportMessages::UnsupportedYear(),
                                 QMessageBox::Yes | QMessageBox::No})
        == QMessageBox::Yes;
}

std::optional<ReportData> TPrintTesorinForm::PrepareReport()
{
    const ReportRequest request = Request();
    // The year is confirmed before the dates are checked. A refusal ends the call before any date
    // error is shown.
    if (!confirmYear(request.FiscalYear) || !acceptDates())
        return std::nullopt;

    DialogPrompts prompts(this);
    ReportBuilder builder(m_dm);
    // The build can ask the user through the prompts, either with the rate selection dialog or the
    // Cd31 information box.
    ReportData report = builder.Build(request, prompts);
    if (report.status == ReportData::Status::NoRecords) {
        messages::information(this, ReportMessages::NoRecords());
        return std::nullopt;
    }
    // Kept only from a build that has records. The NoRecords case returns before this line.
    m_ippan = report.Ippan;
    return report;
}

std::optional<ReportDocument> TPrintTesorinForm::PrepareDocument()
{
    const std::optional<ReportData> report = PrepareReport();
    if (!report)
        return std::nullopt;
    // While this scope lives, each font notice raised by the document build appears as a warning
    // box.
    const PrintFonts::NoticeScope notices([this](const QString &notice) { messages::warning(this, notice); });
    ReportDocument document = ReportDocument::Build(*report, ReportPrintInput::ParticularsOf(SelectedParty()),
                                                    ReportPrintInput::VariablesOf(PrintInfo()));
    m_sheetCount = document.reportSheets();
    return document;
}

void TPrintTesorinForm::PreviewActionExecute()
{
    // Checked again here, so a call that bypasses the disabled action does nothing.
    if (!PreviewEnabledFor(FiscalYear()))
        return;
    const std::optional<ReportDocument> document = PrepareDocument();
    if (!document)
        return;
    PrintPreviewWindow preview(document->document, document->title(), this);
    // Ctrl+Shift+C copies the report text from the window the user is reading it in too.
    preview.addAction(m_clipboardAction);
    // Modal: returns only when the preview window closes.
    preview.exec();
}

void TPrintTesorinForm::ClipboardCopyActionExecute()
{
    // Unlike the preview, this path skips the unsupported-year question and builds only the report
    // rows.
    if (!PreviewEnabledFor(FiscalYear()) || !acceptDates())
        return;
    const ReportRequest request = Request();
    ReportBuilder builder(m_dm);
    ReportData report;
    builder.BuildHoukokuData(request, report);
    if (report.BasicHoukoku.empty()) {
        // With no rows, a checked 元請 box adds a no-works row. An unchecked box ends with the
        // no-records message.
        if (!request.MotoukePrint) {
            messages::information(this, ReportMessages::NoRecords());
            return;
        }
        ReportBuilder::AppendNoWorksRow(report);
    }
    // As many sections as the report has sheets.
    const int sheets = int(HoukokuPagination::Paginate(report.BasicHoukoku).size());
    // The text is built from the same print info and party that the printed report uses.
    const QString text = ReportClipboard::Text(report, PrintInfo(), SelectedParty(), sheets);
    QGuiApplication::clipboard()->setText(text);
    messages::information(this, ReportClipboard::CopiedMessage());
}

void TPrintTesorinForm::PdfIkkatsuActionExecute()
{
    if (!PreviewEnabledFor(FiscalYear()))
        return;
    // An empty result means the folder dialog was cancelled.
    const QString folder = FolderDialog::ask(this, QStringLiteral("PDFの書き出し先フォルダ"));
    if (!folder.isEmpty())
        RunPdfIkkatsu(folder, ReportPrintInput::WritePdf);
}

std::vector<ReportAll::Result> TPrintTesorinForm::RunPdfIkkatsu(const QString &folder, const ReportAll::DocumentWriter &writer)
{
    std::vector<ReportAll::Result> results;
    const int year = FiscalYear();
    // The year and date checks run once for the whole run, not once per office.
    if (!confirmYear(year) || !acceptDates())
        return results;
    // One answer for every report of the run.
    DialogPrompts ask(this);
    // The dialog prompts ask for the rate for this year once. The fixed prompts then return that
    // rate for every target.
    FixedRitsuPrompts prompts(IppanKyoshutsukin::GetIppanKyoshutsukinRitsu(year, ask));

    ReportAll::Options options;
    options.FiscalYear = year;
    options.MatomePrint = m_matomeCheck->isChecked();
    // The 元請 check also decides whether offices without works are written.
    options.IncludeEmpty = m_motoukeCheck->isChecked();
    options.Info = PrintInfo();
    const std::vector<ReportAll::Target> targets = ReportAll::ListTargets(m_dm);
    const int total = int(targets.size());

    // The range is 0 to the number of targets. Window-modal, with a minimum duration of 0, so it
    // appears at once.
    QProgressDialog progress(QStringLiteral("PDFを書き出しています…"), QStringLiteral("中止"), 0, total, this);
    progress.setObjectName(QStringLiteral("PdfIkkatsuProgress"));
    progress.setWindowTitle(QStringLiteral("PDF一括出力"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(420);
    progress.setValue(0);

    QStringList fontNotices;
    // Notices are collected rather than shown, so they reach the user only in the closing summary.
    const PrintFonts::NoticeScope notices([&fontNotices](const QString &notice) { fontNotices << notice; });
    ReportAll::Runner runner(m_dm, options, writer, prompts);
    bool cancelled = false;
    // Cancel is checked before each target, and files already written stay. For example,
    // cancelling with three targets during the second leaves one result.
    for (int i = 0; i < total; ++i) {
        const ReportAll::Target &target = targets[size_t(i)];
        progress.setLabelText(QStringLiteral("%1 / %2　%3").arg(i + 1).arg(total).arg(target.party.company.compName));
        // Lets the progress window repaint and take the cancel click between targets.
        QCoreApplication::processEvents();
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        results.push_back(runner.Write(target, folder));
        progress.setValue(i + 1);
    }
    progress.close();
    // Runs after the loop, whether it ended normally or by cancel.
    EndWindowWork(m_dm, this);

    // The summary lines come first, followed by any font notices.
    QStringList lines = ReportAll::SummaryLines(results, total, cancelled) + fontNotices;
    QSaveFile csv(QDir(folder).filePath(QLatin1String(ReportAll::SummaryFileName)));
    const QByteArray bytes = ReportAll::SummaryCsv(results);
    // QSaveFile replaces the summary file only on commit. A failure adds a line to the report
    // instead of ending the run.
    if (!csv.open(QIODevice::WriteOnly) || csv.write(bytes) != bytes.size() || !csv.commit())
        lines << QStringLiteral("summary.csv を書き込めません: %1").arg(csv.errorString());
    // The folder path becomes the first line of the message.
    lines.prepend(QDir::toNativeSeparators(folder));
    // A warning icon is used when at least one target failed. Otherwise an information icon is
    // used.
    const bool failed = std::any_of(results.begin(), results.end(),
                                    [](const ReportAll::Result &r) { return r.outcome == ReportAll::Result::Outcome::Failed; });
    messages::show(this, {failed ? messages::Kind::Warning : messages::Kind::Information, QStringLiteral("PDF一括出力"),
                          lines.join(QLatin1Char('\n'))});
    // The results are returned so a caller passing its own writer can inspect them.
    return results;
}

void TPrintTesorinForm::Debug_ButtonClick()
{
    if (const std::optional<ReportData> report = PrepareReport()) {
        TDebugForm grids(*report, this);
        grids.exec();
    }
}

void TPrintTesorinForm::Close_ButtonClick()
{
    // Closing a shown dialog goes through reject and then done, so FormClose runs here too.
    close();
}

void TPrintTesorinForm::done(int result)
{
    // Every ending passes through done, whether by the close button, Esc or the window frame, so
    // the data module's window work ends exactly there.
    FormClose();
    QDialog::done(result);
}

void TPrintTesorinForm::FormClose()
{
    EndWindowWork(m_dm, this);
}
