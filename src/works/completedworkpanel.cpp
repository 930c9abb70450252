/*
 * The panel of boxes for one completed work, in one of two layouts: the completed-works editor's
 * (Use::Editor) or the completion of a commenced work's. build() makes the same widgets for both.
 * It wires their exits to reactions that, while editing() is true, keep m_work, the contract
 * amount, the ratio and the wage total in step; arrangeForEditor() or arrangeForCompletion() then
 * lays them out. showWork() fills the boxes from a row, and collect() checks them through
 * CompletedWorkInput and returns the row to save, built on the m_work that showWork() or setWork()
 * gave. A box whose amount was refused is remembered in m_refused, and collect() sends the focus
 * back there before any other check.
 */
#include "works/completedworkpanel.h"

#include "cache/koujilookups.h"
#include "calendar/noxdateedit.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"
#include "works/exchangefields.h"
#include "works/industrypicker.h"
#include "works/koujicalc.h"
#include "works/moneyedit.h"
#include "works/workeditorform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

namespace {

using Box = CompletedWorkInput::Box;

const char *const kCaption = "tesorinCaption"; // the caption an amount box's hint names
const int kKoujiNameBytes = 100;
const int kKoujiAddressBytes = 120;
// The text each reaction that may look up the ratio passes to WorkEditorForm::tryDatabase.
const QString kLookupFailed = QStringLiteral("労務費率を調べられませんでした。");

// The objectNames each window has always given the boxes.
struct Names
{
    const char *industry, *name, *address, *begin, *end, *ukeoiGaku, *ukeoiInc, *ukeoiDec, *ukeoi, *ratio, *chingin;
};
// The initialiser is positional, so each list follows the order of Names: industry, name, address,
// begin, end, the four contract amounts, the ratio, and the wage total.
const Names kEditorNames = {"GyoushuLookupComboBox", "DBEdit1", "DBEdit2", "KoujiBeginDateEdit", "KoujiEndDateEdit",
                            "DBEdit5", "DBEdit6", "DBEdit7", "DBEdit8", "DBEdit9", "DBEdit10"};
const Names kCompletionNames = {"IndustComboBox", "KoujiNameEdit", "KoujiAddressEdit", "BeginEdit",   "EndEdit",
                                "UkeoiGakuEdit",  "UkeoiIncEdit",  "UkeoiDecEdit",     "UkeoiEdit",   "RoumuritsuEdit",
                                "ChinginEdit"};

QCheckBox *checkBox(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The editor shows the industry's texts in read-only boxes, the completion in framed labels as
// wide as `characters` full-width characters.
QWidget *industryText(CompletedWorkInput::Use use, const char *name, int characters, QWidget *parent)
{
    if (use == CompletedWorkInput::Use::Editor) {
        auto *text = new QLineEdit(parent);
        text->setObjectName(QLatin1String(name));
        text->setReadOnly(true);
        text->setFocusPolicy(Qt::NoFocus);
        WorkEditorForm::setWhite(text, false);
        return text;
    }
    auto *text = new QLabel(parent);
    text->setObjectName(QLatin1String(name));
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    // The width is `characters` copies of one full-width character plus 12 pixels, e.g. 20 for the
    // summary and 1 for the sub number. The label keeps this width whatever text it later shows.
    text->setFixedWidth(text->fontMetrics().horizontalAdvance(QString(characters, QChar(0x56FD))) + 12);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    return text;
}

// Fills whichever kind industryText() made. The line edit's cursor goes back to 0 so that a long
// text shows from its start.
void showText(QWidget *box, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else if (auto *label = qobject_cast<QLabel *>(box)) {
        label->setText(text);
    }
}

} // namespace

// build() comes first because both arrange functions place widgets that build() has created.
CompletedWorkPanel::CompletedWorkPanel(Use use, QWidget *parent)
    : QWidget(parent)
    , m_use(use)
{
    setObjectName(QStringLiteral("CompletedWorkPanel"));
    build();
    if (m_use == Use::Editor)
        arrangeForEditor();
    else
        arrangeForCompletion();
}

// Names the range the completion takes, from the smallest qint32 up to MaxAmount, both shown with
// thousands separators.
QString CompletedWorkPanel::ukeoiOverflowMessage()
{
    return QStringLiteral("請負金額が") + KoujiCalc::FormatThousands(std::numeric_limits<qint32>::min())
           + QStringLiteral("～") + KoujiCalc::FormatThousands(KoujiCalc::MaxAmount)
           + QStringLiteral("円に収まりません。請負代金の額・加算する額・控除する額を確かめてください。");
}

// ------------------------------------------------------------------------------------ building

void CompletedWorkPanel::build()
{
    const bool editor = m_use == Use::Editor;
    const Names &names = editor ? kEditorNames : kCompletionNames;

    m_industry = new IndustryPicker(this);
    m_industry->setObjectName(QLatin1String(names.industry));
    // Only the completion has the sub-number label. In the editor m_industrySub stays null, which
    // is why other code tests it before use.
    if (!editor)
        m_industrySub = industryText(m_use, "IndustSubText", 1, this);
    // The longest texts of the industries: 建築事業（既設建築物設備工事業を除く）, 組立て又は取付けに関するもの
    m_industrySummary = industryText(m_use, "IndustSummaryText", 20, this);
    m_industrySummarySub = industryText(m_use, "IndustSummarySubText", 15, this);
    connect(m_industry, &IndustryPicker::industryChanged, this, &CompletedWorkPanel::showIndustryTexts);
    // Leaving the picker may read the master data, so the reaction runs inside tryDatabase with
    // the lookup failure text.
    connect(m_industry, &IndustryPicker::exited, this,
            [this] { WorkEditorForm::tryDatabase(this, kLookupFailed, [this] { industryExited(); }); });

    // Each text box is limited in Shift-JIS bytes under its caption and set to Japanese input. For
    // example, the name takes 100 bytes: 50 full-width or 100 half-width characters.
    const auto textBox = [this](const char *name, int maxBytes, const QString &caption) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        TextLimit::set(box, maxBytes, caption);
        InputMode::set(box, InputMode::Japanese);
        return box;
    };
    m_name = textBox(names.name, kKoujiNameBytes, QStringLiteral("事業の名称"));
    m_address = textBox(names.address, kKoujiAddressBytes, QStringLiteral("所在地"));

    // Only the editor has these check boxes, and a click changes m_work at once. matome is set
    // nowhere else, so this click is the only way it reaches the saved row; mikanryou is set again
    // by apply() from the same box.
    if (editor) {
        m_matome = checkBox("MatomeCheckBox", QStringLiteral("工事まとめ分"), this);
        connect(m_matome, &QCheckBox::clicked, this, [this](bool checked) {
            if (editing())
                m_work.matome = checked ? QStringLiteral("T") : QStringLiteral("F");
        });
        m_completed = checkBox("MikanryouCheckBox", QStringLiteral("完了済みの工事"), this);
        connect(m_completed, &QCheckBox::clicked, this, [this](bool checked) {
            if (editing())
                m_work.mikanryou = checked ? QStringLiteral("F") : QStringLiteral("T");
        });
    }

    // Only the editor shows dates in the short era style. Both layouts turn the input method off
    // in date boxes.
    const auto dateBox = [this, editor](const char *name) {
        auto *box = new TNoxDateEdit(this);
        box->setObjectName(QLatin1String(name));
        if (editor)
            box->SetDispDateStyle(TNoxDateEdit::ddsWarekiShort);
        InputMode::set(box, InputMode::Off);
        return box;
    };
    m_begin = dateBox(names.begin);
    m_end = dateBox(names.end);
    // Leaving the start date may look up the ratio, so it runs inside tryDatabase. Leaving the end
    // date only copies the date into m_work.
    connect(m_begin, &TNoxDateEdit::exited, this,
            [this] { WorkEditorForm::tryDatabase(this, kLookupFailed, [this] { beginExited(); }); });
    connect(m_end, &TNoxDateEdit::exited, this, [this] {
        if (editing())
            m_work.end = m_end->Date();
    });

    const auto moneyBox = [this](const char *name, Box box, int digits) {
        auto *edit = new MoneyEdit(digits, this);
        edit->setObjectName(QLatin1String(name));
        edit->setProperty(kCaption, CompletedWorkInput::caption(box));
        return edit;
    };
    m_ukeoiGaku = moneyBox(names.ukeoiGaku, Box::UkeoiGaku, 12);
    m_ukeoiInc = moneyBox(names.ukeoiInc, Box::UkeoiInc, 11);
    m_ukeoiDec = moneyBox(names.ukeoiDec, Box::UkeoiDec, 11);
    m_ukeoi = moneyBox(names.ukeoi, Box::Ukeoi, 12);
    m_chingin = moneyBox(names.chingin, Box::Chingin, 11);
    // The three parts of the contract amount. Entering one may clear a 0; leaving one checks it,
    // then recomputes the contract amount and the wage total.
    for (MoneyEdit *part : {m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec}) {
        connect(part, &MoneyEdit::entered, this, [this, part] { amountEntered(part); });
        connect(part, &MoneyEdit::exited, this, [this, part] { amountPartExited(part); });
    }
    // Leaving the contract amount itself recomputes only the wage total, and only when the amount
    // was taken. A refused amount has already become 0 and taken the focus back.
    connect(m_ukeoi, &MoneyEdit::exited, this, [this] {
        if (editing() && acceptAmount(m_ukeoi))
            calcChingin();
    });
    // The wage total is only checked here; nothing else is recomputed from it.
    connect(m_chingin, &MoneyEdit::exited, this, [this] {
        if (editing())
            acceptAmount(m_chingin);
    });

    // The ratio always comes from the master data.
    m_ratio = new QLineEdit(this);
    m_ratio->setObjectName(QLatin1String(names.ratio));
    m_ratio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InputMode::set(m_ratio, InputMode::Off);
    WorkEditorForm::setEditable(m_ratio, false);
    connect(m_ratio, &QLineEdit::editingFinished, this, [this] { calcChingin(); });

    m_santei = checkBox("SanteiCheckBox", QStringLiteral("賃金による算定"), this);
    // Clearing 賃金による算定 looks the ratio up again, so the reaction runs inside tryDatabase.
    connect(m_santei, &QCheckBox::clicked, this, [this](bool checked) {
        WorkEditorForm::tryDatabase(this, kLookupFailed, [this, checked] { ChinginSanteiActionExecute(checked); });
    });

    m_tax = new QLabel(this);
    m_tax->setObjectName(QStringLiteral("LabelUkeoiZei"));
    // Reserves the width of （税抜） plus 8 pixels, even while the label is still empty before
    // refresh().
    m_tax->setMinimumWidth(m_tax->fontMetrics().horizontalAdvance(QStringLiteral("（税抜）")) + 8);
}

void CompletedWorkPanel::arrangeForEditor()
{
    // Widths are measured in the current font: the picker fits a code like 00-00 plus 46 pixels,
    // and each amount box fits the widest qint32, 2,147,483,647, plus 18.
    m_industry->setFixedWidth(m_industry->fontMetrics().horizontalAdvance(QStringLiteral("00-00")) + 46);
    for (MoneyEdit *box : {m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec, m_ukeoi, m_chingin})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("2,147,483,647")) + 18);
    m_ratio->setFixedWidth(m_ratio->fontMetrics().horizontalAdvance(QStringLiteral("000.0")) + 16);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(QStringLiteral("事業"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(group);
    auto *grid = new QGridLayout(group);
    const auto label = [](const QString &text, QWidget *parent) { return new QLabel(text, parent); };

    int row = 0;
    grid->addWidget(label(QStringLiteral("業種"), group), row, 0);
    auto *industryRow = new QHBoxLayout;
    industryRow->addWidget(m_industry);
    industryRow->addWidget(m_industrySummary, 3);
    industryRow->addWidget(m_industrySummarySub, 2);
    grid->addLayout(industryRow, row++, 1);
    // The check box takes column 1 only, under the picker, with no label of its own.
    grid->addWidget(m_matome, row++, 1);

    grid->addWidget(label(QStringLiteral("事業の名称"), group), row, 0);
    grid->addWidget(m_name, row++, 1);
    grid->addWidget(label(QStringLiteral("所在地"), group), row, 0);
    grid->addWidget(m_address, row++, 1);

    grid->addWidget(label(QStringLiteral("工事の状態"), group), row, 0);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(m_completed);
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
    // Each part sits in an even column with its caption above, and its operator goes in the odd
    // column after it. With 4 parts and 3 operators, the boxes fill columns 0, 2, 4 and 6, m_tax
    // goes in column 8, and column 9 stretches.
    const QList<QPair<Box, MoneyEdit *>> parts = {
        {Box::UkeoiGaku, m_ukeoiGaku}, {Box::UkeoiInc, m_ukeoiInc}, {Box::UkeoiDec, m_ukeoiDec}, {Box::Ukeoi, m_ukeoi}};
    const QStringList operators = {QStringLiteral("＋"), QStringLiteral("－"), QStringLiteral("＝")};
    for (int i = 0; i < parts.size(); ++i) {
        sums->addWidget(label(CompletedWorkInput::caption(parts.at(i).first), breakdown), 0, i * 2, Qt::AlignHCenter);
        sums->addWidget(parts.at(i).second, 1, i * 2);
        if (i < operators.size())
            sums->addWidget(label(operators.at(i), breakdown), 1, i * 2 + 1, Qt::AlignCenter);
    }
    sums->addWidget(m_tax, 1, parts.size() * 2);
    sums->setColumnStretch(parts.size() * 2 + 1, 1);
    grid->addWidget(breakdown, row++, 0, 1, 2);

    auto *wageRow = new QHBoxLayout;
    wageRow->addWidget(label(QStringLiteral("労務費率"), group));
    wageRow->addWidget(m_ratio);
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
}

void CompletedWorkPanel::arrangeForCompletion()
{
    // Fixed pixel widths here, unlike the editor's widths measured in the font.
    m_industry->setFixedWidth(80);
    for (QWidget *box : QList<QWidget *>{m_begin, m_end, m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec, m_ukeoi, m_chingin})
        box->setFixedWidth(120);
    m_ratio->setFixedWidth(60);

    auto *industGroup = new QGroupBox(QStringLiteral("業種番号"), this);
    auto *industRow = new QHBoxLayout(industGroup);
    // The picker, the sub number and the two summaries share one row inside the 業種番号 group.
    for (QWidget *w : {static_cast<QWidget *>(m_industry), m_industrySub, m_industrySummary, m_industrySummarySub})
        industRow->addWidget(w);
    industRow->addStretch();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("事業の名称"), m_name);
    form->addRow(QStringLiteral("所在地"), m_address);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("自"), this));
    period->addWidget(m_begin);
    period->addWidget(new QLabel(QStringLiteral("～　至"), this));
    period->addWidget(m_end);
    period->addStretch();
    form->addRow(QStringLiteral("事業の期間"), period);

    // 請負代金の額 + 加算する額 − 控除する額 = 請負金額
    auto *ukeoiGroup = new QGroupBox(QStringLiteral("請負金額の内訳"), this);
    auto *ukeoi = new QGridLayout(ukeoiGroup);
    const Box boxes[] = {Box::UkeoiGaku, Box::UkeoiInc, Box::UkeoiDec, Box::Ukeoi};
    MoneyEdit *const edits[] = {m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec, m_ukeoi};
    const QString signs[] = {QStringLiteral("＋"), QStringLiteral("－"), QStringLiteral("＝")};
    // Same scheme as the editor: boxes in columns 0, 2, 4 and 6, the signs in 1, 3 and 5, and the
    // tax label in 8.
    for (int i = 0; i < 4; ++i) {
        ukeoi->addWidget(new QLabel(CompletedWorkInput::caption(boxes[i]), ukeoiGroup), 0, i * 2);
        ukeoi->addWidget(edits[i], 1, i * 2);
        if (i < 3)
            ukeoi->addWidget(new QLabel(signs[i], ukeoiGroup), 1, i * 2 + 1);
    }
    ukeoi->addWidget(m_tax, 1, 8);

    auto *wage = new QGridLayout;
    wage->addWidget(new QLabel(QStringLiteral("労務費率"), this), 0, 0);
    auto *ratioRow = new QHBoxLayout;
    ratioRow->addWidget(m_ratio);
    ratioRow->addWidget(new QLabel(QStringLiteral("/100"), this));
    ratioRow->addStretch();
    wage->addLayout(ratioRow, 0, 1);
    wage->addWidget(new QLabel(QStringLiteral("賃金総額"), this), 1, 0);
    auto *wageRow = new QHBoxLayout;
    wageRow->addWidget(m_chingin);
    wageRow->addWidget(new QLabel(QStringLiteral("円"), this));
    wageRow->addSpacing(16);
    wageRow->addWidget(m_santei);
    wageRow->addStretch();
    wage->addLayout(wageRow, 1, 1);

    // Created on `this`, this layout becomes the panel's own; the industry group, the form, the
    // breakdown and the wage rows are stacked in that order.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(industGroup);
    rows->addLayout(form);
    rows->addWidget(ukeoiGroup);
    rows->addLayout(wage);
}

// The Tab order follows where each layout places the boxes. The editor includes its two extra
// check boxes, and the completion puts 賃金による算定 after the wage total.
QList<QWidget *> CompletedWorkPanel::tabChain() const
{
    if (m_use == Use::Editor)
        return {m_industry,  m_matome,   m_name,     m_address, m_completed, m_begin,  m_end,
                m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec, m_ukeoi,   m_ratio,     m_santei, m_chingin};
    return {m_industry, m_name,     m_address, m_begin, m_end,     m_ukeoiGaku,
            m_ukeoiInc, m_ukeoiDec, m_ukeoi,   m_ratio, m_chingin, m_santei};
}

// The boxes whose values belong to the work. The ratio, which comes from the master data, is left
// out, and the editor-only check boxes are added only when they exist.
QList<QWidget *> CompletedWorkPanel::fields() const
{
    QList<QWidget *> boxes = {m_industry, m_name,     m_address, m_begin,   m_end,    m_ukeoiGaku,
                              m_ukeoiInc, m_ukeoiDec, m_ukeoi,   m_chingin, m_santei};
    for (QCheckBox *box : {m_matome, m_completed}) {
        if (box)
            boxes << box;
    }
    return boxes;
}

// ------------------------------------------------------------------------------------ showing

void CompletedWorkPanel::setIndustries(const QList<Industry> &industries, bool emptyFirst)
{
    // Only the editor widens the summaries; the completion's labels keep the fixed widths from
    // industryText().
    m_industry->setIndustries(industries, emptyFirst);
    if (m_use != Use::Editor || industries.isEmpty())
        return;
    // The two summaries beside the picker show whole: as wide as the longest of the list.
    int summary = 0;
    int summarySub = 0;
    const QFontMetrics fm = m_industrySummary->fontMetrics();
    for (const Industry &i : industries) {
        summary = qMax(summary, fm.horizontalAdvance(i.summary));
        summarySub = qMax(summarySub, fm.horizontalAdvance(i.summarySub));
    }
    // The same 12-pixel margin that industryText() adds.
    m_industrySummary->setMinimumWidth(summary + 12);
    m_industrySummarySub->setMinimumWidth(summarySub + 12);
}

// `shown` decides the completed box: when false the box is cleared whatever mikanryou says, and
// otherwise it is ticked unless mikanryou is T.
void CompletedWorkPanel::showWork(const WorkRow &row, bool shown)
{
    m_work = row;
    // A new row drops any refused box, since that refusal belonged to the row before.
    m_refused = nullptr;
    m_industry->setIndustId(row.industId);
    showIndustryTexts();
    m_name->setText(row.koujiName);
    m_name->setCursorPosition(0);
    m_address->setText(row.koujiAddress);
    m_address->setCursorPosition(0);
    if (m_completed)
        m_completed->setChecked(shown && row.mikanryou != QLatin1String("T"));
    m_begin->SetDate(row.begin);
    m_end->SetDate(row.end);
    m_ukeoiGaku->setValue(row.ukeoiGaku);
    m_ukeoiInc->setValue(row.ukeoiInc);
    m_ukeoiDec->setValue(row.ukeoiDec);
    m_ukeoi->setValue(row.ukeoi);
    m_ratio->setText(row.roumuRitsu ? ExchangeFields::FormatRatio(*row.roumuRitsu) : QString());
    m_santei->setChecked(row.santei);
    m_chingin->setValue(row.chingin);
    if (m_matome)
        m_matome->setChecked(row.matome == QLatin1String("T"));
    // The completion compares against these values when a box is left, so only a real change looks
    // up the ratio again. No industry, or industry 0, is remembered as -1, the same value
    // industryExited() uses for none.
    m_rememberedIndust = row.industId && *row.industId != 0 ? *row.industId : -1;
    m_rememberedBegin = row.begin;
}

void CompletedWorkPanel::setWork(const WorkRow &row)
{
    // Replaces the row that collect() lays the boxes over, without touching the boxes.
    m_work = row;
    m_refused = nullptr;
}

void CompletedWorkPanel::showIndustryTexts()
{
    // current() is null when no industry is chosen, and then every text is cleared.
    const Industry *industry = m_industry->current();
    showText(m_industrySummary, industry ? industry->summary : QString());
    showText(m_industrySummarySub, industry ? industry->summarySub : QString());
    if (m_industrySub)
        showText(m_industrySub, industry ? QString::number(industry->sub) : QString());
    // The completion greys its framed texts while no industry is chosen.
    if (m_use == Use::Completion) {
        for (QWidget *text : {m_industrySub, m_industrySummary, m_industrySummarySub})
            text->setEnabled(industry != nullptr);
    }
    // The picker's id goes into m_work only while editing.
    if (editing())
        m_work.industId = m_industry->industId();
}

void CompletedWorkPanel::refresh()
{
    // Blank while the start date is being typed: it tells how to enter the amounts of a date
    // that is known.
    const bool known = !m_begin->hasFocus() && !m_begin->DateIsNull();
    // While the start date has the focus or is empty, date 0 is passed, as for no date at all.
    const double date = known ? m_begin->Date() : 0.0;
    const QString text = KoujiCalc::UkeoiTaxLabel(date);
    const bool excluded = KoujiCalc::UkeoiTaxOf(date) == KoujiCalc::UkeoiTax::Excluded;
    // Each property is set only when it differs, so a repeated refresh() changes nothing when
    // nothing has changed.
    if (m_tax->text() != text)
        m_tax->setText(text);
    if (m_tax->font().bold() != excluded) {
        QFont font = m_tax->font();
        font.setBold(excluded);
        m_tax->setFont(font);
    }
    // A tax-excluded date shows the label bold and red; any other date gives it the panel's text
    // colour.
    const QColor colour = excluded ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    if (m_tax->palette().color(QPalette::WindowText) != colour) {
        QPalette p = m_tax->palette();
        p.setColor(QPalette::WindowText, colour);
        m_tax->setPalette(p);
    }
    // The ratio box is made non-editable again on every refresh.
    WorkEditorForm::setEditable(m_ratio, false);
    // The editor's state decides what is writable there; in the completion the wage total is
    // typed only for a wage-based work.
    if (m_use == Use::Completion)
        WorkEditorForm::setEditable(m_chingin, m_santei->isChecked());
}

// ------------------------------------------------------------------------------------ collecting

bool CompletedWorkPanel::lookupsLoaded() const
{
    // False both without lookups and with lookups that did not load.
    return m_lookups && m_lookups->Loaded();
}

CompletedWorkInput CompletedWorkPanel::input() const
{
    CompletedWorkInput in;
    in.use = m_use;
    in.industId = m_industry->industId();
    // The code and sub number come from the chosen industry; without one they stay nullopt.
    if (const Industry *i = m_industry->current()) {
        in.industCode = i->code;
        in.industSub = i->sub;
    }
    in.koujiName = m_name->text();
    in.koujiAddress = m_address->text();
    in.beginText = m_begin->text();
    in.begin = m_begin->Date();
    in.endText = m_end->text();
    in.end = m_end->Date();
    in.ukeoiGaku = m_ukeoiGaku->text();
    in.ukeoiInc = m_ukeoiInc->text();
    in.ukeoiDec = m_ukeoiDec->text();
    in.ukeoi = m_ukeoi->text();
    in.roumuRitsu = m_ratio->text();
    in.chingin = m_chingin->text();
    in.wageBased = m_santei->isChecked();
    // The completion has no completed box and always counts as completed.
    in.completed = !m_completed || m_completed->isChecked();
    return in;
}

// Box::None gives null, so a refusal that names no box moves the focus nowhere.
QWidget *CompletedWorkPanel::boxOf(Box box) const
{
    switch (box) {
    case Box::UkeoiGaku: return m_ukeoiGaku;
    case Box::UkeoiInc: return m_ukeoiInc;
    case Box::UkeoiDec: return m_ukeoiDec;
    case Box::Ukeoi: return m_ukeoi;
    case Box::Chingin: return m_chingin;
    case Box::End: return m_end;
    case Box::None: break;
    }
    return nullptr;
}

// Compares the box against boxOf() for each amount. A box that is not one of the five gives
// Box::None, and its refusal then names no caption.
CompletedWorkInput::Box CompletedWorkPanel::amountBox(const MoneyEdit *box) const
{
    for (Box b : {Box::UkeoiGaku, Box::UkeoiInc, Box::UkeoiDec, Box::Ukeoi, Box::Chingin}) {
        if (boxOf(b) == box)
            return b;
    }
    return Box::None;
}

std::optional<WorkRow> CompletedWorkPanel::collect()
{
    // A box that refused its input has the focus back and the user has been told.
    if (m_refused) {
        m_refused->setFocus();
        return std::nullopt;
    }
    // When the picker cannot settle its text into an industry, the focus goes back to the picker
    // and nothing is collected.
    if (!m_industry->resolveText()) {
        m_industry->setFocus();
        // The picker says it when it is left; the editor says it again, for a save by a key.
        if (m_use == Use::Editor)
            messages::warning(this, IndustryPicker::refusalMessage(m_industry->currentText().trimmed()));
        return std::nullopt;
    }
    // The start date is validated first, so an invalid start takes the focus even when the end
    // date is also invalid.
    for (TNoxDateEdit *date : {m_begin, m_end}) {
        if (!date->ValidateEdit()) {
            date->setFocus();
            return std::nullopt;
        }
    }
    // Without lookups nothing is said; the row is simply not collected.
    if (!m_lookups)
        return std::nullopt;
    const CompletedWorkInput in = input();
    // check() gives at most one refusal: a warning for missing items, an error otherwise. The
    // focus then goes to the box it names, if any.
    if (const std::optional<CompletedWorkInput::Refusal> refusal = in.check(*m_lookups)) {
        if (refusal->warning)
            messages::warning(this, refusal->message);
        else
            messages::error(this, refusal->message);
        if (QWidget *box = boxOf(refusal->focus))
            box->setFocus();
        return std::nullopt;
    }
    // The result is the row last given by showWork() or setWork(), with the boxes' values laid
    // over it.
    return in.apply(m_work, *m_lookups);
}

// ------------------------------------------------------------------------------------ reactions

void CompletedWorkPanel::warnLater(const QString &text)
{
    // Not inside the change of focus that called for it.
    QMetaObject::invokeMethod(this, [this, text] { messages::error(this, text); }, Qt::QueuedConnection);
}

// On refusal the text becomes 0, the box is remembered in m_refused and takes the focus back, and
// the message follows once the event loop runs. Returning false tells the caller to recompute
// nothing. A taken amount clears m_refused only when this box was the refused one.
bool CompletedWorkPanel::acceptAmount(MoneyEdit *box)
{
    const QString refusal = CompletedWorkInput::amountRefusal(m_use, box->text(), amountBox(box));
    if (refusal.isEmpty()) {
        if (m_refused == box)
            m_refused = nullptr;
        return true;
    }
    box->setText(QStringLiteral("0"));
    m_refused = box;
    // Back into the box at once, before the box the user went to starts its own work.
    box->setFocus(Qt::OtherFocusReason);
    warnLater(refusal);
    return false;
}

// A refused box keeps its 0 when re-entered, so the user sees what replaced the refused input.
void CompletedWorkPanel::amountEntered(MoneyEdit *box)
{
    // The editor's parts are never empty: a 0 makes way for typing, and an emptied part is 0
    // again when left.
    if (m_use == Use::Editor && editing() && box != m_refused && box->text() == QLatin1String("0"))
        box->clear();
}

void CompletedWorkPanel::amountPartExited(MoneyEdit *box)
{
    if (!editing() || !acceptAmount(box))
        return;
    // Only the editor refills an emptied part with 0. In the completion an empty part stays empty
    // and counts as 0 in the sum.
    if (m_use == Use::Editor && box->text().trimmed().isEmpty())
        box->setValue(0);
    contractAmountChanged();
}

void CompletedWorkPanel::contractAmountChanged()
{
    // A part is kept only when it fits the column, and the sum is computed only when all three are
    // kept. For example, in the completion, 2,000,000,000 + 500,000,000 − 0 gives a sum of
    // 2,500,000,000. If CompletionUkeoi gives nothing for it, the box is emptied and the overflow
    // message is queued.
    std::optional<qint32> parts[3];
    MoneyEdit *const boxes[] = {m_ukeoiGaku, m_ukeoiInc, m_ukeoiDec};
    for (int i = 0; i < 3; ++i) {
        const qint64 value = boxes[i]->value().value_or(0); // an empty part counts as 0
        if (KoujiCalc::FitsAmountColumn(value))
            parts[i] = qint32(value);
    }
    std::optional<qint64> sum;
    if (parts[0] && parts[1] && parts[2])
        sum = KoujiCalc::CalcUkeoi(*parts[0], *parts[1], *parts[2]);
    // A part that does not fit leaves the sum empty. The editor then shows EditorUkeoi(0), and the
    // completion shows an empty box and the warning.
    if (m_use == Use::Editor) {
        // Outside 0 ... MaxAmount the editor's contract amount is 0.
        m_ukeoi->setValue(KoujiCalc::EditorUkeoi(sum.value_or(0)));
    } else if (const std::optional<qint32> ukeoi = sum ? KoujiCalc::CompletionUkeoi(*sum) : std::nullopt) {
        m_ukeoi->setValue(*ukeoi);
    } else {
        // Never a wrapped-around amount: the box stays empty until the parts are mended.
        m_ukeoi->setValue(std::nullopt);
        warnLater(ukeoiOverflowMessage());
    }
    // The wage total follows the contract amount on every path, including the emptied one.
    calcChingin();
}

void CompletedWorkPanel::industryExited()
{
    if (!editing())
        return;
    // The completion looks up again only when the industry differs from the one remembered; the
    // editor looks up on every exit.
    if (m_use == Use::Completion) {
        const int industId = m_industry->industId().value_or(-1);
        if (industId == m_rememberedIndust)
            return;
        m_rememberedIndust = industId;
    }
    ratioInputsChanged();
}

void CompletedWorkPanel::beginExited()
{
    if (!editing())
        return;
    // The start date goes into m_work even when it has not changed. In both uses, the ratio is
    // looked up only when an industry is chosen.
    m_work.begin = m_begin->Date();
    if (m_use == Use::Completion) {
        if (m_begin->Date() == m_rememberedBegin)
            return;
        m_rememberedBegin = m_begin->Date();
    }
    if (m_industry->industId())
        ratioInputsChanged();
}

void CompletedWorkPanel::ChinginSanteiActionExecute(bool checked)
{
    if (!editing())
        return;
    m_work.santei = checked;
    refresh(); // the completion's wage box writable before the focus goes there
    // When ticked, the ratio box is cleared, since a wage-based work uses no ratio, and the focus
    // goes to the wage total, which is typed. When cleared, the ratio is looked up again and the
    // wage total computed.
    if (checked) {
        m_ratio->clear();
        m_chingin->setFocus();
        return;
    }
    ratioInputsChanged();
}

void CompletedWorkPanel::ratioInputsChanged()
{
    // Lookup before calculation, because calcChingin() reads the ratio box that lookUpRatio() has
    // just filled.
    lookUpRatio();
    calcChingin();
}

void CompletedWorkPanel::lookUpRatio()
{
    // An empty cache has no ratio to give: the box keeps what it shows. The editor reads no
    // industry as industry 0, which has no ratio, so the ratio becomes 0; the completion looks
    // up only for a chosen industry.
    const std::optional<int> industId = m_industry->industId();
    // No lookup while not editing, for a wage-based work, without a start date, or without loaded
    // lookups; in each case the ratio box keeps its text.
    if (!editing() || m_santei->isChecked() || m_begin->DateIsNull() || !lookupsLoaded())
        return;
    if (!industId && m_use == Use::Completion)
        return;
    const double ratio = KoujiCalc::LookupRoumuRitsu(*m_lookups, m_begin->Date(), industId.value_or(0));
    m_ratio->setText(ExchangeFields::FormatRatio(ratio));
}

void CompletedWorkPanel::calcChingin()
{
    // A wage-based total is typed. The editor computes none while the contract amount or the
    // ratio is empty; the completion counts an empty box as 0.
    if (!editing() || m_santei->isChecked())
        return;
    // The editor stops here while either box is empty. The completion goes on, so an empty
    // contract amount and ratio give CalcChingin(0, 0.0).
    if (m_use == Use::Editor && (m_ukeoi->text().isEmpty() || m_ratio->text().isEmpty()))
        return;
    // A ratio text that cannot be read counts as 0.
    const double ratio = ExchangeFields::Decimal(m_ratio->text()).value_or(0.0);
    const qint64 chingin = KoujiCalc::CalcChingin(m_ukeoi->value().value_or(0), ratio);
    // A total beyond the column empties the wage box rather than storing a value the column cannot
    // hold.
    m_chingin->setValue(KoujiCalc::FitsAmountColumn(chingin) ? std::optional<qint64>(chingin) : std::nullopt);
}
