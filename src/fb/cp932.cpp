#include "fb/cp932.h"

#include "fb/error.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace fb {
namespace {

// Characters whose JIS mapping differs from the Windows one; the user means the same glyph.
QChar windowsForm(QChar c)
{
    switch (c.unicode()) {
    case 0x301C: return QChar(0xFF5E); // 〜 WAVE DASH -> ～
    case 0x2016: return QChar(0x2225); // ‖ -> ∥
    case 0x2212: return QChar(0xFF0D); // − MINUS SIGN -> －
    case 0x00A2: return QChar(0xFFE0); // ¢
    case 0x00A3: return QChar(0xFFE1); // £
    case 0x00AC: return QChar(0xFFE2); // ¬
    case 0x2014: return QChar(0x2015); // — EM DASH -> ―
    default: return c;
    }
}

QString describe(const QString &text, qsizetype at)
{
    const char32_t cp = text.at(at).isHighSurrogate() && at + 1 < text.size()
                            ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                            : text.at(at).unicode();
    const QString glyph = QString::fromUcs4(&cp, 1);
    const QString hex = QString::number(uint(cp), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("「%1」(U+%2)").arg(glyph, hex);
}

} // namespace

QByteArray toCp932(const QString &text, const QString &field)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
    // Encode character by character so that the failing one can be named.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString one = text.mid(i, len);
        if (len == 1)
            one[0] = windowsForm(one.at(0));
        const QByteArray bytes = encoder.encode(one);
        if (encoder.hasError() || bytes.isEmpty()) {
            const QString where = field.isEmpty() ? QString()
                                                  : QStringLiteral("（項目: %1）").arg(field);
            throw EncodingError(QStringLiteral("%1 はShift-JISで表せない文字のため保存できません%2。")
                                    .arg(describe(text, i), where));
        }
        out += bytes;
        i += len - 1;
    }
    return out;
}

QString fromCp932(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString fromCp932Strict(QByteArrayView bytes, const QString &what)
{
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter)) {
        const QString subject = what.isEmpty() ? QStringLiteral("テキスト") : what;
        throw EncodingError(QStringLiteral("%1 はShift-JIS(CP932)の文字として読めないバイトを含んでいます。").arg(subject));
    }
    return text;
}

qsizetype cp932Length(const QString &text)
{
    QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString one = text.mid(i, len);
        if (len == 1)
            one[0] = windowsForm(one.at(0));
        const QByteArray bytes = encoder.encode(one);
        if (encoder.hasError() || bytes.isEmpty()) {
            n += 2;
            // The error flag would stick to every later character (resetState() does not clear
            // it for the ICU converter).
            encoder = QStringEncoder("windows-31j", QStringConverter::Flag::Stateless);
        } else {
            n += bytes.size();
        }
        i += len - 1;
    }
    return n;
}

} // namespace fb
