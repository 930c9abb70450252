#include "works/moneyedit.h"

#include "widgets/inputmode.h"
#include "widgets/textlimit.h"
#include "works/koujicalc.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>

#include <utility>

namespace {

const QRegularExpression kAmountText(QStringLiteral("^-?[0-9,]*$"));
const QRegularExpression kWellFormed(QStringLiteral("^-?[0-9][0-9,]*$"));

class AmountValidator : public QValidator
{
public:
    AmountValidator(int maxDigits, QObject *parent)
        : QValidator(parent)
        , m_maxDigits(maxDigits)
    {
    }

    State validate(QString &input, int &) const override
    {
        if (!kAmountText.match(input).hasMatch())
            return Invalid;
        int digits = 0;
        for (const QChar c : std::as_const(input))
            digits += c.isDigit() ? 1 : 0;
        return digits <= m_maxDigits ? Acceptable : Invalid;
    }

private:
    int m_maxDigits;
};

// Whether a focus change means the user went to another box (not a popup or another window).
bool movedWithin(const QFocusEvent *event)
{
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

MoneyEdit::MoneyEdit(int maxDigits, QWidget *parent)
    : QLineEdit(parent)
    , m_maxDigits(maxDigits)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(maxDigits, this));
    InputMode::set(this, InputMode::Off);
    // A key the box does not take is said beside it, without stopping the typing.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (hasFocus())
            TextLimit::showHint(this, refusalHint());
    });
}

QString MoneyEdit::refusalHint() const
{
    QString caption = TextLimit::captionOf(this);
    if (caption.isEmpty())
        caption = QStringLiteral("金額");
    int digits = 0;
    for (const QChar c : text())
        digits += c.isDigit() ? 1 : 0;
    if (digits >= m_maxDigits)
        return QStringLiteral("%1は%2桁までです。入りきらない数字は入力できません。").arg(caption).arg(m_maxDigits);
    return QStringLiteral("%1には半角の数字だけを入力できます。").arg(caption);
}

std::optional<qint64> MoneyEdit::value() const
{
    if (text().trimmed().isEmpty())
        return std::nullopt;
    return qint64(KoujiCalc::AmountTextValue(text()));
}

void MoneyEdit::setValue(std::optional<qint64> value)
{
    setText(value ? KoujiCalc::FormatThousands(*value) : QString());
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_focused = true;
    if (!movedWithin(event))
        return;
    // As in a spreadsheet: what is typed replaces the amount, also when the program moved the
    // focus here. A click keeps its cursor where it fell, for mending one digit.
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
    emit entered();
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Its context menu or another window: still in the box.
    if (!movedWithin(event))
        return;
    // A box that another one took the focus back from before it arrived was never entered.
    if (!std::exchange(m_focused, false) || !isVisible())
        return;
    if (!isReadOnly() && kWellFormed.match(text()).hasMatch())
        setValue(value());
    emit exited();
}
