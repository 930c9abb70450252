#pragma once

#include <QString>

class QWidget;

// What the commenced works editor and the commencement notice settings tell each time they are
// opened: the notice is no longer needed for works begun from 1 April 2019.
namespace AbolitionNotice {

QString Caption();      // お知らせ
QString Instruction();  // 一括有期事業開始届の廃止について
QString Content();

// An information box over `parent`: the heading over the text, nothing but closing.
void Show(QWidget *parent);

} // namespace AbolitionNotice
