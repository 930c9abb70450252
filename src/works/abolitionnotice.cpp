/*
 * Supplies the three texts of the notice that the commencement notice is no longer needed. Show()
 * puts them in an information box whose only button is Close, with the heading above the sentence.
 */
#include "works/abolitionnotice.h"

#include "widgets/messages.h"

namespace AbolitionNotice {

QString Caption()
{
    return QStringLiteral("お知らせ");
}

QString Instruction()
{
    return QStringLiteral("一括有期事業開始届の廃止について");
}

QString Content()
{
    return QStringLiteral("平成31年4月1日以降に開始する一括有期事業については、「一括有期事業開始届」を提出する必要がなくなりました。");
}

void Show(QWidget *parent)
{
    messages::Box box;
    box.kind = messages::Kind::Information;
    box.caption = Caption();
    box.text = Instruction();
    box.detail = Content();
    box.buttons = QMessageBox::Close;
    box.minimumWidth = 480; // the sentence in two lines rather than four
    messages::show(parent, box);
}

} // namespace AbolitionNotice
