/*
 * Dialog that turns one commenced work into a completed one, built around a CompletedWorkPanel in
 * Completion use. OpenWork must run before the dialog is shown: in one database attempt it reads
 * the industries and the work and creates the lookups, and then hands them to the panel and fills
 * the boxes. An IdleHook calls applyState on every idle pass, so the panel's tax label and
 * writable boxes keep up with the input without signal wiring. 値セット copies the commencement values
 * that the panel's work holds, asking first when typed values would be replaced. 登録 collects the
 * boxes and posts them, closing only after a successful post.
 */
#include "works/completekoujiform.h"

#include "cache/dbkoujilookups.h"
#include "calendar/noxdateedit.h"
#include "data/maindm.h"
#include "widgets/entertab.h"
#include "widgets/formplacement.h"
#include "widgets/idlehook.h"
#include "widgets/messages.h"
#include "works/completedworkpanel.h"
#include "works/industrypicker.h"
#include "works/moneyedit.h"
#include "works/workeditorform.h"
#include "works/workstore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOpenFailed = QStringLiteral("工事データを読み込めませんでした。");
const QString kPostFailed = QStringLiteral("完了工事として登録できませんでした。");

} // namespace

TCompleteKoujiForm::TCompleteKoujiForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("CompleteKoujiForm"));
    setWindowTitle(QStringLiteral("登録情報の編集"));
    buildUi();
    EnterTab::Install(this);
    new IdleHook(this, [this] { applyState(); });
    new FormPlacement(this, QStringLiteral("CompleteKoujiForm"), FormPlacement::Keep::Position);
}

TCompleteKoujiForm::~TCompleteKoujiForm() = default;

QString TCompleteKoujiForm::UkeoiOverflowMessage()
{
    return CompletedWorkPanel::ukeoiOverflowMessage();
}

int TCompleteKoujiForm::KoujiID() const
{
    return m_panel->work().koujiId;
}

void TCompleteKoujiForm::buildUi()
{
    // Completion use decides which amounts the panel takes and which of its rules apply.
    m_panel = new CompletedWorkPanel(CompletedWorkPanel::Use::Completion, this);

    m_setValuesButton = WorkEditorForm::makeButton(this, "Button1", QStringLiteral("値セット"),
                                                   [this] { setValuesButtonClick(); });
    m_setValuesButton->setToolTip(QStringLiteral("開始届の値をセットします。\n"
                                                 "開始工事の事業の名称・所在地・事業の期間（自・至）・請負金額を写し、"
                                                 "請負金額は請負代金の額にも入れます。空の加算する額・控除する額には0を入れます。"));
    m_okButton = WorkEditorForm::makeButton(this, "OKButton", QStringLiteral("登録"), [this] { SaveActionExecute(); });
    m_cancelButton = WorkEditorForm::makeButton(this, "CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), [this] { reject(); });
    // No button becomes the default when focused; plain Enter is taken by keyPressEvent to move
    // the focus instead.
    for (QPushButton *b : {m_setValuesButton, m_okButton, m_cancelButton}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_setValuesButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_panel);
    root->addSpacing(8);
    root->addLayout(buttons);

    // Tab runs through the panel's boxes in their own order, then 値セット, 登録 and ｷｬﾝｾﾙ; each
    // setTabOrder call links one pair.
    const QList<QWidget *> order =
        m_panel->tabChain() + QList<QWidget *>{m_setValuesButton, m_okButton, m_cancelButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    applyState();
    // The window is fixed at the size its layout asks for and cannot be resized.
    setFixedSize(sizeHint());
}

bool TCompleteKoujiForm::OpenWork(int koujiId)
{
    QList<Industry> industries;
    std::optional<WorkRow> row;
    // When any of the reads throws, the error is shown under kOpenFailed and the caller is told
    // not to show the dialog.
    if (!WorkEditorForm::tryDatabase(this, kOpenFailed, [&] {
            WorkStore store(m_dm.IBDatabase(), m_dm.IBTransaction());
            industries = store.loadIndustries();
            row = store.loadWork(koujiId);
            // The lookups use the same connection and transaction the work was read on. They are
            // owned here, so the panel's raw pointer stays valid for the dialog's life.
            m_lookups = std::make_unique<DatabaseKoujiLookups>(m_dm.IBDatabase(), m_dm.IBTransaction());
        }))
        return false;
    // The read succeeded but found no row for koujiId.
    if (!row) {
        messages::error(this, kOpenFailed + QLatin1Char('\n')
                                  + QStringLiteral("工事データが見つかりません。他で削除された可能性があります。"));
        return false;
    }
    m_panel->setLookups(m_lookups.get());
    m_panel->setIndustries(industries, true);
    m_panel->showWork(*row);
    applyState();
    m_panel->industry()->setFocus();
    return true;
}

void TCompleteKoujiForm::applyState()
{
    m_panel->refresh();
}

void TCompleteKoujiForm::IndustComboBoxExit()
{
    m_panel->industryExited();
}

void TCompleteKoujiForm::setValuesButtonClick()
{
    const WorkRow &row = m_panel->work();
    // The button lies on the way from the last box to 登録: what was typed is replaced only when
    // the user says so.
    QStringList replaced;
    // A box counts as typed over only if it holds non-blank text that differs from the value to
    // copy. For example, "B" against "A" counts, while "  " or "A" against "A" do not.
    const auto typedOver = [](const QString &typed, const std::optional<QString> &copied) {
        return !typed.trimmed().isEmpty() && typed != copied.value_or(QString());
    };
    if (typedOver(m_panel->koujiName()->text(), row.sKoujiName))
        replaced << QStringLiteral("事業の名称");
    if (typedOver(m_panel->koujiAddress()->text(), row.sKoujiAddress))
        replaced << QStringLiteral("所在地");
    // A null date is never reported; any other date that differs from the commencement date is
    // reported.
    if (!m_panel->begin()->DateIsNull() && m_panel->begin()->Date() != row.sBegin)
        replaced << QStringLiteral("事業の期間（自）");
    if (!m_panel->end()->DateIsNull() && m_panel->end()->Date() != row.sEnd)
        replaced << QStringLiteral("事業の期間（至）");
    const std::optional<qint64> gaku = m_panel->ukeoiGaku()->value();
    // An empty or 0 amount is replaced without asking. With no commencement amount, any nonzero
    // amount is reported.
    if (gaku && *gaku != 0 && (!row.sUkeoiGaku || *gaku != *row.sUkeoiGaku))
        replaced << QStringLiteral("請負代金の額");
    // When nothing typed would be lost, the copy runs without a question. Declining leaves every
    // box as it was.
    if (!replaced.isEmpty()
        && !messages::confirmWarning(this, QStringLiteral("入力済みの次の項目を開始届の値に置き換えます。よろしいですか？\n\n")
                                               + replaced.join(QLatin1Char('\n'))))
        return;
    m_panel->koujiName()->setText(row.sKoujiName.value_or(QString()));
    m_panel->koujiAddress()->setText(row.sKoujiAddress.value_or(QString()));
    m_panel->begin()->SetDate(row.sBegin);
    m_panel->end()->SetDate(row.sEnd);
    m_panel->ukeoiGaku()->setValue(row.sUkeoiGaku);
    // The commencement amount goes into both the 請負代金の額 box and the 請負金額 box.
    m_panel->ukeoi()->setValue(row.sUkeoiGaku);
    // With the contract amount set, the amounts are complete: nothing added, nothing deducted.
    if (row.sUkeoiGaku) {
        // Only empty part boxes get 0; a part already typed is kept.
        for (MoneyEdit *box : {m_panel->ukeoiInc(), m_panel->ukeoiDec()})
            if (!box->value())
                box->setValue(0);
    }
    // Moves the cursor back to the start so the beginning of a long copied text is visible.
    for (QLineEdit *edit : {m_panel->koujiName(), m_panel->koujiAddress()})
        edit->setCursorPosition(0);
    // The follow-up steps run only with an industry chosen and a nonzero start date; otherwise the
    // copied values just stay in the boxes.
    if (m_panel->industry()->industId() && m_panel->begin()->Date() != 0) {
        m_panel->contractAmountChanged();
        m_panel->ratioInputsChanged();
    }
}

void TCompleteKoujiForm::SaveActionExecute()
{
    bool posted = false;
    if (!WorkEditorForm::tryDatabase(this, kPostFailed, [&] {
            // A refusal leaves posted false, so nothing is written and the dialog stays open.
            std::optional<WorkRow> row = m_panel->collect();
            if (!row)
                return; // said, the focus on the box at fault
            row->mikanryou = QStringLiteral("F");
            WorkStore(m_dm.IBDatabase(), m_dm.IBTransaction()).postCompletion(*row);
            posted = true;
        }))
        return; // the dialog stays open
    // posted is false only when collect refused; the dialog then stays open with the focus on the
    // faulty box.
    if (posted)
        accept();
}

void TCompleteKoujiForm::keyPressEvent(QKeyEvent *event)
{
    // Plain Enter moves to the next box, as Tab does, instead of accepting. Every other key, Esc
    // included, keeps QDialog's handling.
    if (WorkEditorForm::isPlainEnter(event)) {
        event->accept();
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
