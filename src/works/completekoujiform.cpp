#include "works/completekoujiform.h"

#include "calendar/noxdateedit.h"
#include "widgets/cp932lengthvalidator.h"
#include "widgets/entertab.h"
#include "widgets/formplacement.h"
#include "widgets/idlehook.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "works/exchangefields.h"
#include "works/industrypicker.h"
#include "works/koujicalc.h"
#include "works/moneyedit.h"
#include "works/workeditorform.h"
#include "works/workstore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int kKoujiNameBytes = 100;
constexpr int kKoujiAddressBytes = 120;

const QString kOpenFailed = QStringLiteral("工事データを読み込めませんでした。");
const QString kLookupFailed = QStringLiteral("労務費率を調べられませんでした。");
const QString kPostFailed = QStringLiteral("完了工事として登録できませんでした。");

std::optional<qint64> amount(const std::optional<qint32> &value)
{
    return value ? std::optional<qint64>(*value) : std::nullopt;
}

std::optional<qint32> column(const MoneyEdit *box)
{
    const std::optional<qint64> value = box->value();
    return value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
}

// A framed text as wide as `characters` full-width characters of its font.
QLabel *industryText(const char *name, int characters, QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setObjectName(QLatin1String(name));
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    text->setFixedWidth(text->fontMetrics().horizontalAdvance(QString(characters, QChar(0x56FD))) + 12);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    return text;
}

} // namespace

TCompleteKoujiForm::TCompleteKoujiForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CompleteKoujiForm"));
    setWindowTitle(QStringLiteral("登録情報の編集"));
    buildUi();
    EnterTab::Install(this);
    new IdleHook(this, [this] { applyState(); });
    new FormPlacement(this, QStringLiteral("CompleteKoujiForm"), FormPlacement::Keep::Position);
}

QString TCompleteKoujiForm::UkeoiOverflowMessage()
{
    return QStringLiteral("請負金額が") + KoujiCalc::FormatThousands(std::numeric_limits<qint32>::min())
           + QStringLiteral("～") + KoujiCalc::FormatThousands(KoujiCalc::MaxAmount)
           + QStringLiteral("円に収まりません。請負代金の額・加算する額・控除する額を確かめてください。");
}

void TCompleteKoujiForm::buildUi()
{
    // Industry.
    IndustComboBox = new IndustryPicker(this);
    IndustComboBox->setObjectName(QStringLiteral("IndustComboBox"));
    IndustComboBox->setFixedWidth(80);
    // The longest texts of the industries: 建築事業（既設建築物設備工事業を除く）, 組立て又は取付けに関するもの
    IndustSubText = industryText("IndustSubText", 1, this);
    IndustSummaryText = industryText("IndustSummaryText", 20, this);
    IndustSummarySubText = industryText("IndustSummarySubText", 15, this);
    auto *industGroup = new QGroupBox(QStringLiteral("業種番号"), this);
    auto *industRow = new QHBoxLayout(industGroup);
    industRow->addWidget(IndustComboBox);
    industRow->addWidget(IndustSubText);
    industRow->addWidget(IndustSummaryText);
    industRow->addWidget(IndustSummarySubText);
    industRow->addStretch();
    connect(IndustComboBox, &IndustryPicker::industryChanged, this, &TCompleteKoujiForm::showIndustryTexts);
    connect(IndustComboBox, &IndustryPicker::exited, this, [this] {
        WorkEditorForm::tryDatabase(this, kLookupFailed, [this] { IndustComboBoxExit(); });
    });

    // Name, place and period.
    const auto textBox = [this](const char *name, int maxBytes) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setValidator(new Cp932LengthValidator(maxBytes, edit));
        InputMode::set(edit, InputMode::Japanese);
        return edit;
    };
    KoujiNameEdit = textBox("KoujiNameEdit", kKoujiNameBytes);
    KoujiAddressEdit = textBox("KoujiAddressEdit", kKoujiAddressBytes);
    const auto dateBox = [this](const char *name) {
        auto *box = new TNoxDateEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setFixedWidth(120);
        InputMode::set(box, InputMode::Off);
        return box;
    };
    BeginEdit = dateBox("BeginEdit");
    EndEdit = dateBox("EndEdit");
    connect(BeginEdit, &TNoxDateEdit::exited, this, [this] {
        WorkEditorForm::tryDatabase(this, kLookupFailed, [this] { BeginEditExit(); });
    });
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("事業の名称"), KoujiNameEdit);
    form->addRow(QStringLiteral("所在地"), KoujiAddressEdit);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("自"), this));
    period->addWidget(BeginEdit);
    period->addWidget(new QLabel(QStringLiteral("～　至"), this));
    period->addWidget(EndEdit);
    period->addStretch();
    form->addRow(QStringLiteral("事業の期間"), period);

    // 請負代金の額 + 加算する額 − 控除する額 = 請負金額
    const auto moneyBox = [this](const char *name, int digits) {
        auto *box = new MoneyEdit(digits, this);
        box->setObjectName(QLatin1String(name));
        box->setFixedWidth(120);
        return box;
    };
    UkeoiGakuEdit = moneyBox("UkeoiGakuEdit", 12);
    UkeoiIncEdit = moneyBox("UkeoiIncEdit", 11);
    UkeoiDecEdit = moneyBox("UkeoiDecEdit", 11);
    UkeoiEdit = moneyBox("UkeoiEdit", 12);
    for (MoneyEdit *part : {UkeoiGakuEdit, UkeoiIncEdit, UkeoiDecEdit})
        connect(part, &MoneyEdit::exited, this, [this, part] { UkeoiPartExit(part); });
    connect(UkeoiEdit, &MoneyEdit::exited, this, &TCompleteKoujiForm::UkeoiEditExit);
    LabelUkeoiZei = new QLabel(this);
    LabelUkeoiZei->setObjectName(QStringLiteral("LabelUkeoiZei"));
    LabelUkeoiZei->setMinimumWidth(LabelUkeoiZei->fontMetrics().horizontalAdvance(QStringLiteral("（税抜）")) + 8);
    auto *ukeoiGroup = new QGroupBox(QStringLiteral("請負金額の内訳"), this);
    auto *ukeoi = new QGridLayout(ukeoiGroup);
    const QString captions[] = {QStringLiteral("請負代金の額"), QStringLiteral("加算する額"), QStringLiteral("控除する額"),
                                QStringLiteral("請負金額")};
    MoneyEdit *const boxes[] = {UkeoiGakuEdit, UkeoiIncEdit, UkeoiDecEdit, UkeoiEdit};
    const QString signs[] = {QStringLiteral("＋"), QStringLiteral("－"), QStringLiteral("＝")};
    for (int i = 0; i < 4; ++i) {
        ukeoi->addWidget(new QLabel(captions[i], ukeoiGroup), 0, i * 2);
        ukeoi->addWidget(boxes[i], 1, i * 2);
        if (i < 3)
            ukeoi->addWidget(new QLabel(signs[i], ukeoiGroup), 1, i * 2 + 1);
    }
    ukeoi->addWidget(LabelUkeoiZei, 1, 8);

    // Ratio and wage total.
    RoumuritsuEdit = new QLineEdit(this);
    RoumuritsuEdit->setObjectName(QStringLiteral("RoumuritsuEdit"));
    RoumuritsuEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RoumuritsuEdit->setFixedWidth(60);
    InputMode::set(RoumuritsuEdit, InputMode::Off);
    WorkEditorForm::setEditable(RoumuritsuEdit, false);
    ChinginEdit = moneyBox("ChinginEdit", 11);
    SanteiCheckBox = new QCheckBox(QStringLiteral("賃金による算定"), this);
    SanteiCheckBox->setObjectName(QStringLiteral("SanteiCheckBox"));
    connect(SanteiCheckBox, &QCheckBox::clicked, this, [this] {
        WorkEditorForm::tryDatabase(this, kLookupFailed, [this] { ChinginSanteiActionExecute(); });
    });
    auto *wage = new QGridLayout;
    wage->addWidget(new QLabel(QStringLiteral("労務費率"), this), 0, 0);
    auto *ratioRow = new QHBoxLayout;
    ratioRow->addWidget(RoumuritsuEdit);
    ratioRow->addWidget(new QLabel(QStringLiteral("/100"), this));
    ratioRow->addStretch();
    wage->addLayout(ratioRow, 0, 1);
    wage->addWidget(new QLabel(QStringLiteral("賃金総額"), this), 1, 0);
    auto *wageRow = new QHBoxLayout;
    wageRow->addWidget(ChinginEdit);
    wageRow->addWidget(new QLabel(QStringLiteral("円"), this));
    wageRow->addSpacing(16);
    wageRow->addWidget(SanteiCheckBox);
    wageRow->addStretch();
    wage->addLayout(wageRow, 1, 1);

    // Buttons.
    Button1 = WorkEditorForm::makeButton(this, "Button1", QStringLiteral("値セット"), [this] { Button1Click(); });
    Button1->setToolTip(QStringLiteral("開始届の値をセットします。"));
    OKButton = WorkEditorForm::makeButton(this, "OKButton", QStringLiteral("登録"), [this] { SaveActionExecute(); });
    CancelButton = WorkEditorForm::makeButton(this, "CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), [this] { reject(); });
    for (QPushButton *b : {Button1, OKButton, CancelButton}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *root = new QVBoxLayout(this);
    root->addWidget(industGroup);
    root->addLayout(form);
    root->addWidget(ukeoiGroup);
    root->addLayout(wage);
    root->addSpacing(8);
    root->addLayout(buttons);

    const QList<QWidget *> order = {IndustComboBox, KoujiNameEdit, KoujiAddressEdit, BeginEdit,      EndEdit,
                                    UkeoiGakuEdit,  UkeoiIncEdit,  UkeoiDecEdit,     UkeoiEdit,      RoumuritsuEdit,
                                    ChinginEdit,    SanteiCheckBox, Button1,         OKButton,       CancelButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    applyState();
    setFixedSize(sizeHint());
}

bool TCompleteKoujiForm::OpenWork(int koujiId)
{
    QList<Industry> industries;
    std::optional<WorkRow> row;
    if (!WorkEditorForm::tryDatabase(this, kOpenFailed, [&] {
            WorkStore store = WorkEditorForm::store();
            industries = store.loadIndustries();
            row = store.loadWork(koujiId);
        }))
        return false;
    if (!row) {
        messages::error(this, kOpenFailed + QLatin1Char('\n')
                                  + QStringLiteral("工事データが見つかりません。他で削除された可能性があります。"));
        return false;
    }
    m_row = *row;
    IndustComboBox->setIndustries(industries, true);
    IndustComboBox->setIndustId(m_row.industId);
    KoujiNameEdit->setText(m_row.koujiName);
    KoujiAddressEdit->setText(m_row.koujiAddress);
    BeginEdit->SetDate(m_row.begin);
    EndEdit->SetDate(m_row.end);
    UkeoiGakuEdit->setValue(amount(m_row.ukeoiGaku));
    UkeoiIncEdit->setValue(amount(m_row.ukeoiInc));
    UkeoiDecEdit->setValue(amount(m_row.ukeoiDec));
    UkeoiEdit->setValue(amount(m_row.ukeoi));
    showRatio(m_row.roumuRitsu);
    SanteiCheckBox->setChecked(m_row.santei);
    ChinginEdit->setValue(amount(m_row.chingin));
    m_rememberedIndust = m_row.industId && *m_row.industId != 0 ? *m_row.industId : -1;
    m_rememberedBegin = m_row.begin;
    showIndustryTexts();
    applyState();
    IndustComboBox->setFocus();
    return true;
}

void TCompleteKoujiForm::applyState()
{
    const double begin = BeginEdit->Date();
    const QString tax = KoujiCalc::UkeoiTaxLabel(begin);
    if (LabelUkeoiZei->text() != tax) {
        LabelUkeoiZei->setText(tax);
        const bool excluded = KoujiCalc::UkeoiTaxOf(begin) == KoujiCalc::UkeoiTax::Excluded;
        QFont font = LabelUkeoiZei->font();
        font.setBold(excluded);
        LabelUkeoiZei->setFont(font);
        LabelUkeoiZei->setStyleSheet(excluded ? QStringLiteral("color: red;") : QString());
    }
    WorkEditorForm::setEditable(ChinginEdit, SanteiCheckBox->isChecked());
}

void TCompleteKoujiForm::showIndustryTexts()
{
    const Industry *industry = IndustComboBox->current();
    IndustSubText->setText(industry ? QString::number(industry->sub) : QString());
    IndustSummaryText->setText(industry ? industry->summary : QString());
    IndustSummarySubText->setText(industry ? industry->summarySub : QString());
    for (QLabel *text : {IndustSubText, IndustSummaryText, IndustSummarySubText})
        text->setEnabled(industry != nullptr);
}

void TCompleteKoujiForm::showRatio(std::optional<double> ratio)
{
    m_ratio = ratio;
    RoumuritsuEdit->setText(ratio ? ExchangeFields::FormatRatio(*ratio) : QString());
}

QString TCompleteKoujiForm::captionOf(const MoneyEdit *box) const
{
    if (box == UkeoiGakuEdit)
        return QStringLiteral("請負代金の額");
    if (box == UkeoiIncEdit)
        return QStringLiteral("加算する額");
    if (box == UkeoiDecEdit)
        return QStringLiteral("控除する額");
    if (box == UkeoiEdit)
        return QStringLiteral("請負金額");
    return QStringLiteral("賃金総額");
}

void TCompleteKoujiForm::warnLater(const QString &text)
{
    // Not inside the focus change that called for it.
    QMetaObject::invokeMethod(this, [this, text] { messages::error(this, text); }, Qt::QueuedConnection);
}

bool TCompleteKoujiForm::keepStorable(MoneyEdit *box)
{
    if (KoujiCalc::FitsAmountColumn(box->value().value_or(0)))
        return true;
    box->setValue(0);
    box->setFocus(Qt::OtherFocusReason);
    warnLater(KoujiCalc::AmountColumnMessage(captionOf(box)));
    return false;
}

void TCompleteKoujiForm::contractAmountStep()
{
    std::optional<qint32> parts[3];
    MoneyEdit *const boxes[] = {UkeoiGakuEdit, UkeoiIncEdit, UkeoiDecEdit};
    for (int i = 0; i < 3; ++i) {
        const qint64 value = boxes[i]->value().value_or(0); // an empty box counts as 0
        if (KoujiCalc::FitsAmountColumn(value))
            parts[i] = qint32(value);
    }
    std::optional<qint32> ukeoi;
    if (parts[0] && parts[1] && parts[2])
        ukeoi = KoujiCalc::CompletionUkeoi(KoujiCalc::CalcUkeoi(*parts[0], *parts[1], *parts[2]));
    if (ukeoi) {
        UkeoiEdit->setValue(*ukeoi);
    } else {
        // Never a wrapped-around amount: the box stays empty until the parts are mended.
        UkeoiEdit->setValue(std::nullopt);
        warnLater(UkeoiOverflowMessage());
    }
    wageStep();
}

void TCompleteKoujiForm::ratioStep()
{
    if (!SanteiCheckBox->isChecked()) {
        const std::optional<double> begin = TNoxDateEdit::ReadDate(BeginEdit->text());
        const std::optional<int> industId = IndustComboBox->industId();
        if (begin && *begin != 0 && industId) {
            WorkStore store = WorkEditorForm::store();
            showRatio(store.findRoumuhiRitsu(store.findKaiteiId(*begin), *industId));
        }
    }
    wageStep();
}

void TCompleteKoujiForm::wageStep()
{
    if (SanteiCheckBox->isChecked())
        return;
    const qint64 chingin = KoujiCalc::CalcChingin(UkeoiEdit->value().value_or(0), m_ratio.value_or(0.0));
    ChinginEdit->setValue(KoujiCalc::FitsAmountColumn(chingin) ? std::optional<qint64>(chingin) : std::nullopt);
}

void TCompleteKoujiForm::IndustComboBoxExit()
{
    const int industId = IndustComboBox->industId().value_or(-1);
    if (industId == m_rememberedIndust)
        return;
    m_rememberedIndust = industId;
    ratioStep();
}

void TCompleteKoujiForm::BeginEditExit()
{
    const double begin = BeginEdit->Date();
    if (begin == m_rememberedBegin)
        return;
    m_rememberedBegin = begin;
    ratioStep();
}

void TCompleteKoujiForm::UkeoiPartExit(MoneyEdit *box)
{
    if (keepStorable(box))
        contractAmountStep();
}

void TCompleteKoujiForm::UkeoiEditExit()
{
    if (keepStorable(UkeoiEdit))
        wageStep();
}

void TCompleteKoujiForm::ChinginSanteiActionExecute()
{
    applyState();
    if (SanteiCheckBox->isChecked()) {
        showRatio(std::nullopt);
        ChinginEdit->setFocus();
        return;
    }
    ratioStep();
}

void TCompleteKoujiForm::Button1Click()
{
    KoujiNameEdit->setText(m_row.sKoujiName.value_or(QString()));
    KoujiAddressEdit->setText(m_row.sKoujiAddress.value_or(QString()));
    BeginEdit->SetDate(m_row.sBegin);
    EndEdit->SetDate(m_row.sEnd);
    UkeoiGakuEdit->setValue(amount(m_row.sUkeoiGaku));
    UkeoiEdit->setValue(amount(m_row.sUkeoiGaku));
    for (QLineEdit *edit : {KoujiNameEdit, KoujiAddressEdit})
        edit->setCursorPosition(0);
    if (IndustComboBox->industId() && BeginEdit->Date() != 0) {
        contractAmountStep();
        ratioStep();
    }
}

void TCompleteKoujiForm::SaveActionExecute()
{
    // A box that still holds what it refused keeps the focus; it says why itself.
    if (!IndustComboBox->resolveText()) {
        IndustComboBox->setFocus();
        return;
    }
    for (TNoxDateEdit *box : {BeginEdit, EndEdit}) {
        if (!box->ValidateEdit()) {
            box->setFocus();
            return;
        }
    }
    KoujiCalc::CompletedWorkEntry entry;
    entry.industryMissing = !IndustComboBox->industId();
    entry.koujiName = KoujiNameEdit->text();
    entry.begin = BeginEdit->text();
    entry.end = EndEdit->text();
    entry.ukeoiGaku = UkeoiGakuEdit->text();
    entry.ukeoiInc = UkeoiIncEdit->text();
    entry.ukeoiDec = UkeoiDecEdit->text();
    entry.ukeoi = UkeoiEdit->text();
    entry.roumuRitsu = RoumuritsuEdit->text();
    entry.chingin = ChinginEdit->text();
    entry.wageBased = SanteiCheckBox->isChecked();
    if (!KoujiCalc::CheckRequiredItems(KoujiCalc::RequiredItemsHeaderCompletion(),
                                       KoujiCalc::MissingCompletedWorkItems(entry, true),
                                       [this](const QString &text) { messages::warning(this, text); }))
        return;
    if (const QString refusal = KoujiCalc::PeriodOrderMessage(BeginEdit->Date(), EndEdit->Date()); !refusal.isEmpty()) {
        messages::error(this, refusal);
        EndEdit->setFocus();
        return;
    }
    for (MoneyEdit *box : {UkeoiGakuEdit, UkeoiIncEdit, UkeoiDecEdit, UkeoiEdit, ChinginEdit}) {
        if (!KoujiCalc::FitsAmountColumn(box->value().value_or(0))) {
            messages::error(this, KoujiCalc::AmountColumnMessage(captionOf(box)));
            box->setFocus();
            return;
        }
    }

    WorkRow row = m_row;
    row.industId = IndustComboBox->industId();
    row.koujiName = KoujiNameEdit->text();
    row.koujiAddress = KoujiAddressEdit->text();
    row.begin = BeginEdit->Date();
    row.end = EndEdit->Date();
    row.ukeoiGaku = column(UkeoiGakuEdit);
    row.ukeoiInc = column(UkeoiIncEdit);
    row.ukeoiDec = column(UkeoiDecEdit);
    row.ukeoi = column(UkeoiEdit);
    row.santei = SanteiCheckBox->isChecked(); // stored as ratio 0
    row.roumuRitsu = m_ratio;
    row.chingin = column(ChinginEdit);
    row.mikanryou = QStringLiteral("F");
    if (!WorkEditorForm::tryDatabase(this, kPostFailed, [&] {
            WorkStore store = WorkEditorForm::store();
            row.kaiteiId = store.findKaiteiId(row.begin);
            store.postCompletion(row);
        }))
        return; // the dialog stays open
    accept();
}

void TCompleteKoujiForm::keyPressEvent(QKeyEvent *event)
{
    if (WorkEditorForm::isPlainEnter(event)) {
        event->accept();
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
