/*
 * A dialog that gathers the settings for printing a business-start notice for one company and
 * labour insurance number, then opens its print preview. Each programmatic showing runs FormShow.
 * FormShow resets the fields, reads the saved user details and loads the company list through
 * CompanySelector; the dialog closes again if that load does not succeed. Preview runs
 * PrepareReport, which checks the input in Request, stores the addressee history and builds the
 * report data. It then loads the company particulars and shows the KaishiDocument in a
 * PrintPreviewWindow. done ends the window's work and clears the selector before the dialog
 * closes.
 */
#include "printdialogs/printkaishitodokeform.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedit.h"
#include "calendar/noxdateediterror.h"
#include "calendar/noxdateeditpickerform.h"
#include "calendar/noxdateutils.h"
#include "company/companyselector.h"
#include "company/userstore.h"
#include "data/maindm.h"
#include "data/windowwork.h"
#include "fb/error.h"
#include "print/kaishiform.h"
#include "print/pdfoutput.h"
#include "print/printpreviewwindow.h"
#include "print/reportparticularsstore.h"
#include "print/reportprintvariables.h"
#include "reports/addresseehistory.h"
#include "reports/kaishitodokebuilder.h"
#include "reports/kaishitodokerules.h"
#include "widgets/dialogutil.h"
#include "widgets/entertab.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"
#include "works/abolitionnotice.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

// The destructor clears this global, but only when it still points at the dialog being destroyed.
TPrintKaishiTodokeForm *PrintKaishiTodokeForm = nullptr;

namespace {

// FormShow and Request both pass this to HasOption; it decides whether the job-number sort box is
// shown and whether its tick counts.
const int kDaisanOption = 0;

QLabel *label(const QString &text, QWidget *parent)
{
    // Labels in the grid's first column are right-aligned, so they sit against their fields.
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

template<typename W>
W *named(W *widget, const char *name)
{
    // Sets the object name and hands the widget back, so a widget can be created and named in one
    // expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

TNoxDateEdit *dateBox(const char *name, QWidget *parent)
{
    auto *box = named(new TNoxDateEdit(parent), name);
    // Every date box starts empty, with the input method off and a fixed width; FormShow later
    // fills in today's date.
    box->SetDateIsNull(true);
    box->SetGengouValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    InputMode::set(box, InputMode::Off);
    box->setFixedWidth(130);
    return box;
}

// The date a box shows, also when it still has the focus; 0 when it is empty. Throws
// NoxDateEditError when its text is no date.
double shownDate(TNoxDateEdit *box)
{
    if (box->DateIsNull())
        return 0;
    // The result of SeirekiText is thrown away; the call is made for its effect on the box before
    // Date is read, and this is where invalid text throws.
    box->SeirekiText();
    return box->Date();
}

QCheckBox *checkBox(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = named(new QCheckBox(caption, parent), name);
    // The enterTab property marks the box for the EnterTab handling installed in the constructor.
    box->setProperty("enterTab", true);
    return box;
}

} // namespace

TPrintKaishiTodokeForm::TPrintKaishiTodokeForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("PrintKaishiTodokeForm"));
    setWindowTitle(QStringLiteral("印刷情報の設定（開始届）"));
    // buildUi has to run before the selector is created, because CompanySelector is given the two
    // combo boxes that buildUi makes.
    buildUi();
    m_selector = new CompanySelector(m_company, m_rouho, this);
    // Both ticked when the program starts; afterwards they keep what the user chose.
    m_motouke->setChecked(true);
    m_jigyouSort->setChecked(true);
    // Installed only once every widget exists.
    EnterTab::Install(this);
    // FormPlacement is keyed by the object name, so setObjectName has to come first.
    new FormPlacement(this, objectName());
}

TPrintKaishiTodokeForm::~TPrintKaishiTodokeForm()
{
    // A second dialog may have replaced the global by now; only this dialog's own entry is
    // cleared.
    if (PrintKaishiTodokeForm == this)
        PrintKaishiTodokeForm = nullptr;
}

void TPrintKaishiTodokeForm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0;

    m_company = named(new QComboBox(this), "CompanyComboBox");
    m_company->setMinimumWidth(340);
    grid->addWidget(label(QStringLiteral("会社名"), this), row, 0);
    // The company box spans both field columns; the number box below takes one column.
    grid->addWidget(m_company, row++, 1, 1, 2);

    m_rouho = named(new QComboBox(this), "RouhoComboBox");
    m_rouho->setMinimumWidth(180);
    grid->addWidget(label(QStringLiteral("労働保険番号"), this), row, 0);
    grid->addWidget(m_rouho, row++, 1, Qt::AlignLeft);

    auto *monthRow = new QHBoxLayout;
    m_year = named(new QLineEdit(this), "YearsEdit");
    // Four characters at most, matching the refusal hint; Request still checks that the text is a
    // year.
    m_year->setMaxLength(4);
    m_year->setFixedWidth(56);
    m_year->setAlignment(Qt::AlignRight);
    InputMode::set(m_year, InputMode::Off);
    TextLimit::hintRefusals(m_year, QStringLiteral("西暦の年は4桁までの半角数字で入力してください。"));
    m_month = named(new QSpinBox(this), "MonthEdit");
    // The month can only be 1 to 12, so it needs no check of its own in Request.
    m_month->setRange(1, 12);
    m_month->setFixedWidth(52);
    InputMode::set(m_month, InputMode::Off);
    m_wareki = named(new QLabel(this), "LabelWareki");
    m_wareki->setMinimumWidth(120);
    monthRow->addWidget(new QLabel(QStringLiteral("西暦"), this));
    monthRow->addWidget(m_year);
    monthRow->addWidget(new QLabel(QStringLiteral("年"), this));
    monthRow->addWidget(m_month);
    monthRow->addWidget(new QLabel(QStringLiteral("月"), this));
    monthRow->addSpacing(8);
    monthRow->addWidget(m_wareki);
    monthRow->addStretch();
    grid->addWidget(label(QStringLiteral("事業の開始年月"), this), row, 0);
    grid->addLayout(monthRow, row++, 1, 1, 2);

    m_teishutsuDate = dateBox("TeishutsuDateEdit", this);
    grid->addWidget(label(QStringLiteral("申請年月日"), this), row, 0);
    grid->addWidget(m_teishutsuDate, row++, 1, Qt::AlignLeft);

    m_chiiki = named(new QComboBox(this), "ChiikiComboBox");
    m_chiiki->setEditable(true);
    // The box is editable but NoInsert, so typed text does not join the list by itself;
    // RememberAddressee reorders and saves the list.
    m_chiiki->setInsertPolicy(QComboBox::NoInsert);
    m_chiiki->setMinimumWidth(180);
    InputMode::set(m_chiiki, InputMode::Japanese);
    auto *chiikiRow = new QHBoxLayout;
    chiikiRow->addWidget(m_chiiki);
    chiikiRow->addWidget(new QLabel(QStringLiteral("労働基準監督署長　殿"), this));
    chiikiRow->addStretch();
    grid->addWidget(label(QStringLiteral("提出先"), this), row, 0);
    grid->addLayout(chiikiRow, row++, 1, 1, 2);
    root->addLayout(grid);

    auto *consultant = named(new QGroupBox(QStringLiteral("社会保険労務士記載欄"), this), "UserGroupBox");
    auto *cgrid = new QGridLayout(consultant);
    m_sakuseiDate = dateBox("SakuseiDateEdit", consultant);
    cgrid->addWidget(label(QStringLiteral("作成年月日"), consultant), 0, 0);
    cgrid->addWidget(m_sakuseiDate, 0, 1, Qt::AlignLeft);
    m_userMemo = named(new QComboBox(consultant), "UserMemoComboBox");
    m_userMemo->setEditable(true);
    m_userMemo->setInsertPolicy(QComboBox::NoInsert);
    // Preset designations; any other text can still be typed.
    m_userMemo->addItems({QStringLiteral("提出代行者"), QStringLiteral("事務代理者")});
    m_userMemo->setMinimumWidth(200);
    InputMode::set(m_userMemo, InputMode::Japanese);
    cgrid->addWidget(label(QStringLiteral("提出代行者・事務代理者の表示"), consultant), 1, 0);
    cgrid->addWidget(m_userMemo, 1, 1, Qt::AlignLeft);
    m_user = named(new QLineEdit(consultant), "UserEdit");
    m_user->setMinimumWidth(200);
    InputMode::set(m_user, InputMode::Japanese);
    cgrid->addWidget(label(QStringLiteral("氏名"), consultant), 2, 0);
    cgrid->addWidget(m_user, 2, 1, Qt::AlignLeft);
    m_userTel = named(new QLineEdit(consultant), "UserTelEdit");
    m_userTel->setMinimumWidth(200);
    InputMode::set(m_userTel, InputMode::Off);
    cgrid->addWidget(label(QStringLiteral("電話番号"), consultant), 3, 0);
    cgrid->addWidget(m_userTel, 3, 1, Qt::AlignLeft);
    cgrid->setColumnStretch(2, 1);
    root->addWidget(consultant);

    m_motouke = checkBox("MotoukeCheckBox", QStringLiteral("工事が登録されていない場合、元請実績なし　と印字する"), this);
    m_hukusha = checkBox("HukushaCheckBox", QStringLiteral("事業主控・正の2部を印刷する。"), this);
    m_jigyouSort = checkBox("JigyouSortCheckBox", QStringLiteral("事業番号ｿｰﾄ(ｸﾞﾙｰﾌﾟ改行)"), this);
    root->addWidget(m_motouke);
    root->addWidget(m_hukusha);
    root->addWidget(m_jigyouSort);

    m_previewAction = named(new QAction(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ"), this), "PreviewAction");
    connect(m_previewAction, &QAction::triggered, this, &TPrintKaishiTodokeForm::PreviewActionExecute);
    m_previewButton = named(new QPushButton(m_previewAction->text(), this), "PreviewButton");
    connect(m_previewButton, &QPushButton::clicked, m_previewAction, &QAction::trigger);
    // The button follows the action's enabled state, so updateActions greys out both together.
    connect(m_previewAction, &QAction::enabledChanged, m_previewButton, &QPushButton::setEnabled);
    m_closeButton = named(new QPushButton(QStringLiteral("閉じる"), this), "CloseButton");
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_previewButton, m_closeButton}) {
        b->setMinimumWidth(110);
        // With autoDefault off, no button becomes the dialog's default and is pressed by Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    // The dialog takes the size its layout needs and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // The era label follows both the year text and the month.
    connect(m_year, &QLineEdit::textChanged, this, &TPrintKaishiTodokeForm::UpdateWareki);
    connect(m_month, &QSpinBox::valueChanged, this, &TPrintKaishiTodokeForm::UpdateWareki);
    // Only the year text, the company and the number decide whether Preview is enabled; the month
    // always has a value.
    connect(m_year, &QLineEdit::textChanged, this, &TPrintKaishiTodokeForm::updateActions);
    connect(m_company, &QComboBox::currentIndexChanged, this, &TPrintKaishiTodokeForm::updateActions);
    connect(m_rouho, &QComboBox::currentIndexChanged, this, &TPrintKaishiTodokeForm::updateActions);
    // The creation date follows the submission date whenever the latter is left.
    connect(m_teishutsuDate, &TNoxDateEdit::exited, this, [this] { m_sakuseiDate->SetText(m_teishutsuDate->Text()); });
}

bool TPrintKaishiTodokeForm::PreviewEnabled(bool companyChosen, bool numberChosen, const QString &yearText)
{
    // Static, so it can be checked without a dialog. Example: company and number chosen but the
    // year text empty gives false. The year is only tested for being non-empty here; Request
    // parses it.
    return companyChosen && numberChosen && !yearText.isEmpty();
}

void TPrintKaishiTodokeForm::updateActions()
{
    // A null current company means no company is chosen; an index of -1 means no number.
    m_previewAction->setEnabled(PreviewEnabled(m_selector->currentCompany() != nullptr, m_rouho->currentIndex() >= 0,
                                               m_year->text()));
}

void TPrintKaishiTodokeForm::UpdateWareki()
{
    m_wareki->setText(KaishiTodoke::MonthEraLabel(m_year->text(), m_month->value()));
}

void TPrintKaishiTodokeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising.
    // Only a show made by the program resets the fields.
    if (!event->spontaneous())
        FormShow();
}

void TPrintKaishiTodokeForm::FormShow()
{
    // done left this set to true when the dialog last closed.
    m_closing = false;
    m_year->setText(NoxDateUtils::CurrentDatePartText(0));
    m_month->setValue(NoxDateUtils::CurrentDatePart(3));
    const double today = calendar::toDateValue(calendar::today());
    m_teishutsuDate->SetDate(today);
    m_sakuseiDate->SetDate(today);
    // The two-copy box is cleared on every opening, while the other two boxes keep the user's last
    // choice.
    m_hukusha->setChecked(false);

    m_chiiki->clear();
    m_chiiki->addItems(AddresseeHistory::Load(AddresseeHistory::DefaultPath()));
    // The most recent history entry is selected; with no history the edit text is emptied.
    m_chiiki->setCurrentIndex(m_chiiki->count() > 0 ? 0 : -1);
    if (m_chiiki->count() == 0)
        m_chiiki->setEditText(QString());

    const bool daisan = m_dm.HasOption(kDaisanOption);
    m_jigyouSort->setVisible(daisan);
    // Without the option the box is hidden and unticked; Request checks the option again anyway.
    if (!daisan)
        m_jigyouSort->setChecked(false);

    m_user->clear();
    m_userTel->clear();
    m_userMemo->setEditText(QString());
    // Stays false when a database error is thrown or when the selector's load returns false; in
    // both cases the dialog closes.
    bool loaded = false;
    try {
        UserStore users(m_dm.IBDatabase(), m_dm.IBTransaction());
        if (const std::optional<UserStore::UserRow> user = users.load()) {
            m_user->setText(user->name);
            m_userTel->setText(user->tel);
            m_userMemo->setEditText(user->tesorinMemo);
        }
        loaded = m_selector->load(m_dm, this);
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
    }
    // Called after the selector has loaded, so Preview reflects the loaded choice.
    updateActions();
    if (!loaded) {
        // Closed once the show is over: a window cannot be closed from inside its own showing.
        m_closing = true;
        // Queued, so reject runs only after this show has finished.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_company->setFocus();
    // The notice comes once the window is on the screen, over its middle.
    widgets::whenOnScreen(this, [this] { ShowNotice(); });
}

void TPrintKaishiTodokeForm::ShowNotice()
{
    // The dialog may already be hidden or closing by the time the delayed call arrives.
    if (!isVisible() || m_closing)
        return;
    AbolitionNotice::Show(this);
}

void TPrintKaishiTodokeForm::done(int result)
{
    // Set first, so a ShowNotice still waiting to run does nothing.
    m_closing = true;
    EndWindowWork(m_dm, this);
    m_selector->clear();
    QDialog::done(result);
}

void TPrintKaishiTodokeForm::RememberAddressee()
{
    const QString text = m_chiiki->currentText();
    // An empty addressee is neither added to the list nor saved.
    if (text.isEmpty())
        return;
    QStringList entries;
    for (int i = 0; i < m_chiiki->count(); ++i)
        entries << m_chiiki->itemText(i);
    // AddresseeHistory::Used gives the new order, and its first entry becomes the current one.
    entries = AddresseeHistory::Used(entries, text);
    {
        // The combo emits no signals while its list is cleared and filled again.
        const QSignalBlocker block(m_chiiki);
        m_chiiki->clear();
        m_chiiki->addItems(entries);
        m_chiiki->setCurrentIndex(0);
    }
    // A failed save only warns; the combo keeps the new order for this session.
    if (!AddresseeHistory::Save(AddresseeHistory::DefaultPath(), entries))
        messages::warning(this, QStringLiteral("提出先の履歴を保存できませんでした（%1）。").arg(AddresseeHistory::DefaultPath()));
}

std::optional<KaishiTodokeRequest> TPrintKaishiTodokeForm::Request()
{
    // The year is checked before anything else; when it is invalid, focus goes to the year box and
    // no request is made.
    const std::optional<int> year = KaishiTodoke::ParseYear(m_year->text());
    if (!year) {
        messages::error(this, QStringLiteral("事業の開始年月の年「%1」は西暦の年ではありません。1～9999の年を半角数字で入力してください。")
                                  .arg(m_year->text()));
        m_year->setFocus();
        return std::nullopt;
    }
    KaishiTodokeRequest r;
    try {
        // Both dates are read inside one try, so invalid text in either box stops the request; an
        // empty box counts as 0.
        r.PrintDate = shownDate(m_teishutsuDate);
        // When both are given, the creation date and the designation are joined by an ideographic
        // space; when only one is given, it stands alone.
        r.UserMemo = ReportPrintVariables::UserMemo(shownDate(m_sakuseiDate), m_userMemo->currentText());
    } catch (const NoxDateEditError &e) {
        messages::error(this, e.message());
        return std::nullopt;
    }
    r.ROU_ID = m_selector->currentRouId();
    r.Year = *year;
    r.Month = m_month->value();
    r.Chiiki = m_chiiki->currentText();
    r.User = m_user->text();
    r.UserTel = m_userTel->text();
    r.MotoukePrint = m_motouke->isChecked();
    r.CopyName = m_hukusha->isChecked();
    // The option is checked again, so a tick in a box that is hidden only counts while the option
    // is present.
    r.JigyouSort = m_dm.HasOption(kDaisanOption) && m_jigyouSort->isChecked();
    return r;
}

std::optional<KaishiTodokeData> TPrintKaishiTodokeForm::PrepareReport()
{
    // Guards every caller, not just the button, against running while the action is disabled.
    if (!m_previewAction->isEnabled())
        return std::nullopt;
    const std::optional<KaishiTodokeRequest> request = Request();
    if (!request)
        return std::nullopt;
    // The addressee is remembered before the build, so it is kept even if the build fails.
    RememberAddressee();
    try {
        KaishiTodokeBuilder builder(m_dm.IBDatabase(), m_dm.IBTransaction());
        KaishiTodokeData report = builder.Build(*request);
        if (report.status == KaishiTodokeData::Status::NoRecords)
            messages::information(this, KaishiTodoke::NoRecordsText());
        return report;
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
        return std::nullopt;
    }
}

void TPrintKaishiTodokeForm::PreviewActionExecute()
{
    const std::optional<KaishiTodokeData> report = PrepareReport();
    if (!report)
        return;
    std::optional<KaishiDocument> document;
    try {
        // The particulars are loaded for the same ROU_ID the request used.
        const ReportParticulars particulars =
            ReportParticularsStore::Load(m_dm.IBDatabase(), m_dm.IBTransaction(), m_selector->currentRouId());
        document = KaishiDocument::Build(*report, particulars);
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
        return;
    } catch (const FormTemplateError &e) {
        messages::error(this, QString::fromUtf8(e.what()));
        return;
    } catch (const PrintOutputError &e) {
        messages::error(this, e.text);
        return;
    }
    // The preview is modal, so the document stays alive until exec returns.
    PrintPreviewWindow preview(document->document, document->title, this);
    preview.exec();
}
