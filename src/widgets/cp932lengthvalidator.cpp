/*
 * A QValidator that measures text in CP932 bytes with fb::cp932Length: validate accepts text up to
 * m_maxBytes and refuses longer text outright, and fixup shortens it to the longest prefix of
 * whole code points that fits.
 */
#include "widgets/cp932lengthvalidator.h"

#include "fb/cp932.h"

Cp932LengthValidator::Cp932LengthValidator(int maxBytes, QObject *parent)
    : QValidator(parent)
    , m_maxBytes(maxBytes)
{
}

QValidator::State Cp932LengthValidator::validate(QString &input, int &) const
{
    return fb::cp932Length(input) <= m_maxBytes ? Acceptable : Invalid;
}

void Cp932LengthValidator::fixup(QString &input) const
{
    input = truncated(input, m_maxBytes);
}

QString Cp932LengthValidator::truncated(const QString &text, int maxBytes)
{
    if (fb::cp932Length(text) <= maxBytes)
        return text;
    // Step by code point so a surrogate pair is never split.
    QString result;
    qsizetype used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, n);
        const qsizetype len = fb::cp932Length(piece);
        // Stops at the first piece that does not fit, even when a later, shorter one would.
        if (used + len > maxBytes)
            break;
        result += piece;
        used += len;
        i += n;
    }
    return result;
}
