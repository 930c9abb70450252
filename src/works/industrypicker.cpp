/*
 * An editable combo box over an IndustryListModel that shows the code column in its edit line and
 * all three columns in a table drop-down. A validator limits typing to code-shaped text. Every
 * index change passes through m_lastId, so industryChanged is emitted only when the chosen id
 * really changes. On focus out, resolveText maps the typed text to a row; text matching no code
 * keeps the focus, selects the text and queues a warning.
 */
#include "works/industrypicker.h"

#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "works/industrylistmodel.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>

#include <utility>

namespace {

const int kCodeWidth = 50;
const int kSummaryWidth = 200;
const int kDropDownWidth = 450;
const int kDropDownHeight = 200;

} // namespace

IndustryPicker::IndustryPicker(QWidget *parent)
    : QComboBox(parent)
    , m_model(new IndustryListModel(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "3" into "31" without the user asking.
    setCompleter(nullptr);
    // Up to four digits, then optionally a dash and up to four more, e.g. "35-2"; partial text
    // such as "" or "35-" is also let through while typing.
    lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}(-[0-9]{0,4})?")), this));
    setModel(m_model);
    setModelColumn(IndustryListModel::CodeColumn);

    auto *view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setView(view);
    view->setColumnWidth(IndustryListModel::CodeColumn, kCodeWidth);
    view->setColumnWidth(IndustryListModel::SummaryColumn, kSummaryWidth);
    view->setColumnWidth(IndustryListModel::SummarySubColumn, kSummaryWidth);
    view->setMinimumWidth(kDropDownWidth);
    // Example: with a default row height of 30, 200 / 30 gives 6 visible rows; both qMax calls
    // keep away a division by zero and a count of zero.
    setMaxVisibleItems(qMax(1, kDropDownHeight / qMax(1, view->verticalHeader()->defaultSectionSize())));

    InputMode::set(this, InputMode::Off);
    InputMode::set(lineEdit(), InputMode::Off);
    // Starts with no row; m_lastId starts as nullopt, which is what industId() gives for index -1.
    setCurrentIndex(-1);

    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // The empty entry and no entry at all both mean no industry.
        const std::optional<int> id = industId();
        // Index -1 and the empty row both give nullopt, so moving between them emits nothing.
        if (id == m_lastId)
            return;
        m_lastId = id;
        emit industryChanged();
    });
}

void IndustryPicker::setIndustries(const QList<Industry> &industries, bool emptyFirst)
{
    m_model->setIndustries(industries, emptyFirst);
    // The model reset leaves the choice to be set again; chooseNone sets it, and industryChanged
    // follows only if an industry was chosen before.
    chooseNone();
}

void IndustryPicker::chooseNone()
{
    setCurrentIndex(m_model->emptyRow());
    // Cleared explicitly so text typed earlier does not stay beside an empty choice.
    setEditText(QString());
}

const QList<Industry> &IndustryPicker::industries() const
{
    return m_model->industries();
}

const Industry *IndustryPicker::current() const
{
    return m_model->industryAt(currentIndex());
}

std::optional<int> IndustryPicker::industId() const
{
    const Industry *i = current();
    return i ? std::optional<int>(i->industId) : std::nullopt;
}

void IndustryPicker::setIndustId(std::optional<int> industId)
{
    // An unlisted id also gives -1, so it is treated like nullopt.
    const int row = industId ? m_model->rowOfId(*industId) : -1;
    if (row < 0)
        chooseNone();
    else
        setCurrentIndex(row);
}

bool IndustryPicker::resolveText()
{
    const QString typed = currentText().trimmed();
    if (typed.isEmpty()) {
        chooseNone();
        return true;
    }
    // An exact match against lookupCode after trimming, so "035" does not find "35".
    const int row = m_model->rowOfCode(typed);
    if (row < 0)
        return false;
    setCurrentIndex(row);
    // Writes the listed code back into the box so the text matches the chosen row.
    setEditText(m_model->industryAt(row)->lookupCode());
    return true;
}

QString IndustryPicker::refusalMessage(const QString &typed)
{
    return QStringLiteral("業種「%1」は登録されていません。一覧から選んでください。").arg(typed);
}

void IndustryPicker::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    m_focused = true;
}

void IndustryPicker::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Its own drop-down or another window: still in the picker.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    // A picker another box took the focus back from before it arrived was never entered.
    if (!std::exchange(m_focused, false) || !isVisible() || !isEnabled())
        return;
    if (resolveText()) {
        emit exited();
        return;
    }
    const QString message = refusalMessage(currentText().trimmed());
    // The focus is taken back before the warning, and the warning is queued so it opens after this
    // focus-out handler has returned.
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
    QMetaObject::invokeMethod(
        this, [this, message] { messages::warning(this, message); }, Qt::QueuedConnection);
}
