#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace fb {

// The one conversion pair between program text and the Windows Shift-JIS (CP932) bytes kept
// in the database, the exchange files and the clipboard.

// Throws EncodingError naming the first character without a CP932 form (and the field, when
// given). A few look-alikes that Unix input methods produce (WAVE DASH, MINUS SIGN, ...) are
// taken as the CP932 character they stand for.
QByteArray toCp932(const QString &text, const QString &field = {});

// For the program's own files that must never fail (the log): a character without a CP932
// form becomes '?'.
QByteArray toCp932Lenient(const QString &text);

// Lenient: invalid bytes become U+FFFD. Used for what the database hands back.
QString fromCp932(QByteArrayView bytes);

// Strict: throws EncodingError when the bytes are not valid CP932 (broken lead byte, ...).
QString fromCp932Strict(QByteArrayView bytes, const QString &what = {});

// Whether fromCp932Strict would read the bytes, without building the text.
bool isCp932(QByteArrayView bytes);

// Number of CP932 bytes of text (a full-width character counts two); unmappable characters
// count two, so a limit check never lets too long a text through.
qsizetype cp932Length(const QString &text);

// Empty when the conversion works; otherwise a message for the user. The program checks this
// at start, before it touches any data.
QString cp932Problem();

} // namespace fb
