#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// A text box bound to a database column. It takes no more than the column's bytes in Shift-JIS
// (a full-width character counts two), never dropping text silently: a character typed past the
// limit, or the part of a converted text that does not fit, is left out with a hint beside the
// box that does not stop the typing; a pasted text that would not fit is refused with an error
// box. It carries the caption the user sees beside it, by which every message names the box.
namespace TextLimit {

void set(QLineEdit *box, int maxBytes, const QString &caption);

// For a box limited otherwise (a number of digits, a pattern): a key it does not take while
// the user types in it shows `hint` beside it.
void hintRefusals(QLineEdit *box, const QString &hint);

// Shows `text` beside `box` for a few seconds, over the window, without taking the focus: the
// keys that follow still reach the box. One hint per window (objectName "TextLimitHint").
void showHint(QWidget *box, const QString &text);

// The caption given to set(); empty for a box without one.
QString captionOf(const QWidget *box);

// "会社名は40バイト（全角20文字、半角40文字）までです。…"
QString tooLongMessage(const QString &caption, int maxBytes);

// Checks that the text of every box set up here under `form` can be stored in Shift-JIS. At
// the first that cannot, shows an error naming the box by its caption and the character,
// brings the box into view (its tab page) and focuses it, and returns false.
bool checkStorable(QWidget *form);

// Shows the page (of a tab widget or any stacked widget) that holds `widget` and focuses it.
void reveal(QWidget *widget);

} // namespace TextLimit
