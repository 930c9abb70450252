#include "widgets/textlimit.h"

#include "fb/cp932.h"
#include "fb/error.h"
#include "widgets/cp932lengthvalidator.h"
#include "widgets/messages.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace TextLimit {

namespace {

const char *const kCaption = "tesorinCaption";
const int kHintMs = 5000;

bool hasPrintable(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// Tells typing from pasting for a limited box: a key typed past the limit or a conversion that
// does not fit gets a hint and the typing goes on, a paste that does not fit an error box. A
// converted text is cut to what fits, as typing it key by key would.
const char *const kHintFor = "tesorinHintFor"; // the box a shown hint is about

void hideHintOf(QWidget *box)
{
    auto *hint = box->window()->findChild<QLabel *>(QStringLiteral("TextLimitHint"), Qt::FindDirectChildrenOnly);
    if (hint && hint->property(kHintFor).value<QObject *>() == box)
        hint->hide();
}

class TypingWatch : public QObject
{
public:
    TypingWatch(QLineEdit *box, int maxBytes)
        : QObject(box)
        , m_box(box)
        , m_maxBytes(maxBytes)
    {
    }

    bool typing() const { return m_typing; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<const QKeyEvent *>(event);
            m_typing = hasPrintable(key->text()) && !key->matches(QKeySequence::Paste);
            break;
        }
        case QEvent::InputMethod:
            m_typing = true;
            fitCommit(static_cast<QInputMethodEvent *>(event));
            break;
        // Whatever else may paste: the context menu, the middle button, a drop.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::FocusIn:
            m_typing = false;
            break;
        case QEvent::FocusOut:
            m_typing = false;
            // The hint is about this box: gone with it, not over the box the user went on to.
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                hideHintOf(m_box);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void fitCommit(QInputMethodEvent *event)
    {
        const QString commit = event->commitString();
        if (commit.isEmpty() || m_box->isReadOnly())
            return;
        // The committed text replaces the selection.
        QString kept = m_box->text();
        if (m_box->hasSelectedText())
            kept.remove(m_box->selectionStart(), m_box->selectedText().size());
        const qsizetype room = qMax<qsizetype>(0, m_maxBytes - fb::cp932Length(kept));
        const QString fitted = Cp932LengthValidator::truncated(commit, int(room));
        if (fitted.size() == commit.size())
            return;
        event->setCommitString(fitted, event->replacementStart(), event->replacementLength());
        showHint(m_box, tooLongMessage(captionOf(m_box), m_maxBytes));
    }

    QLineEdit *m_box;
    int m_maxBytes;
    bool m_typing = false;
};

QLabel *hintLabel(QWidget *window)
{
    if (auto *hint = window->findChild<QLabel *>(QStringLiteral("TextLimitHint"), Qt::FindDirectChildrenOnly))
        return hint;
    auto *hint = new QLabel(window);
    hint->setObjectName(QStringLiteral("TextLimitHint"));
    hint->setFocusPolicy(Qt::NoFocus);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint->setFrameShape(QFrame::Box);
    hint->setMargin(3);
    hint->setForegroundRole(QPalette::ToolTipText);
    hint->setBackgroundRole(QPalette::ToolTipBase);
    hint->setAutoFillBackground(true);
    auto *timer = new QTimer(hint);
    timer->setObjectName(QStringLiteral("TextLimitHintTimer"));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, hint, &QWidget::hide);
    hint->hide();
    return hint;
}

} // namespace

void set(QLineEdit *box, int maxBytes, const QString &caption)
{
    box->setValidator(new Cp932LengthValidator(maxBytes, box));
    box->setProperty(kCaption, caption);
    auto *watch = new TypingWatch(box, maxBytes);
    box->installEventFilter(watch);
    // An editable combo box takes the keys and the input method for its line edit.
    if (auto *combo = qobject_cast<QComboBox *>(box->parentWidget()); combo && combo->lineEdit() == box)
        combo->installEventFilter(watch);
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, maxBytes, watch] {
        // The box says so too when the program itself sets a longer text (which resets the
        // modified flag); only what the user typed, pasted or converted gets a word.
        if (!box->isModified())
            return;
        const QString text = tooLongMessage(captionOf(box), maxBytes);
        if (watch->typing())
            showHint(box, text);
        else
            messages::error(box->window(), text);
    });
}

void hintRefusals(QLineEdit *box, const QString &hint)
{
    // Not when the program fills the box: only keys typed into it.
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, hint] {
        if (box->hasFocus())
            showHint(box, hint);
    });
}

void showHint(QWidget *box, const QString &text)
{
    QWidget *window = box->window();
    QLabel *hint = hintLabel(window);
    hint->setText(text);
    hint->setProperty(kHintFor, QVariant::fromValue<QObject *>(box));
    hint->adjustSize();
    // Below the box, or above it where the window ends; never past the window's sides.
    const QPoint below = box->mapTo(window, QPoint(0, box->height() + 2));
    int y = below.y();
    if (y + hint->height() > window->height())
        y = qMax(0, box->mapTo(window, QPoint(0, 0)).y() - hint->height() - 2);
    const int x = qBound(0, below.x(), qMax(0, window->width() - hint->width()));
    hint->move(x, y);
    hint->raise();
    hint->show();
    hint->findChild<QTimer *>(QStringLiteral("TextLimitHintTimer"))->start(kHintMs);
}

QString captionOf(const QWidget *box)
{
    return box->property(kCaption).toString();
}

QString tooLongMessage(const QString &caption, int maxBytes)
{
    return QStringLiteral("%1は%2バイト（全角%3文字、半角%2文字）までです。入りきらない文字は入力できません。")
        .arg(caption)
        .arg(maxBytes)
        .arg(maxBytes / 2);
}

bool checkStorable(QWidget *form)
{
    const QList<QLineEdit *> boxes = form->findChildren<QLineEdit *>();
    for (QLineEdit *box : boxes) {
        const QString caption = captionOf(box);
        if (caption.isEmpty())
            continue;
        try {
            fb::toCp932(box->text(), caption);
        } catch (const fb::EncodingError &e) {
            messages::error(form, e.message());
            reveal(box);
            return false;
        }
    }
    return true;
}

void reveal(QWidget *widget)
{
    QWidget *child = widget;
    for (QWidget *parent = widget->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (!stack)
            continue;
        // A tab widget's pages sit in a stack of its own; its tab bar must follow.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace TextLimit
