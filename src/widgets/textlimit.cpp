#include "widgets/textlimit.h"

#include "fb/cp932.h"
#include "fb/error.h"
#include "widgets/cp932lengthvalidator.h"
#include "widgets/messages.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>

namespace TextLimit {

namespace {
const char *const kCaption = "tesorinCaption";
}

void set(QLineEdit *box, int maxBytes, const QString &caption)
{
    box->setValidator(new Cp932LengthValidator(maxBytes, box));
    box->setProperty(kCaption, caption);
    QObject::connect(box, &QLineEdit::inputRejected, box, [box, maxBytes] {
        // The box says so too when the program itself sets a longer text (which resets the
        // modified flag); only what the user typed, pasted or converted gets a message.
        if (!box->isModified())
            return;
        messages::error(box->window(), tooLongMessage(captionOf(box), maxBytes));
    });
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
