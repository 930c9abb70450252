#include "fb/cp932.h"

#include "fb/error.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>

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

// Opening an ICU converter costs more than converting a line, so each thread keeps one of each.
// A converter that met an error is replaced by a new one: its error flag would stick to later
// calls. (Replaced through the pointer: assigning a new converter over an ICU one loses it.)
QStringEncoder &sharedEncoder(bool renew = false)
{
    thread_local std::unique_ptr<QStringEncoder> encoder;
    if (!encoder || renew)
        encoder = std::make_unique<QStringEncoder>("windows-31j", QStringConverter::Flag::Stateless);
    return *encoder;
}

QStringDecoder &sharedDecoder(bool renew = false)
{
    thread_local std::unique_ptr<QStringDecoder> decoder;
    if (!decoder || renew)
        decoder = std::make_unique<QStringDecoder>("windows-31j", QStringConverter::Flag::Stateless);
    return *decoder;
}

// Encodes with the shared encoder; ok tells whether every character had a CP932 form.
QByteArray encodeShared(QStringView text, bool &ok)
{
    QStringEncoder &encoder = sharedEncoder();
    QByteArray out = encoder.encode(text);
    ok = !encoder.hasError();
    if (!ok)
        sharedEncoder(true);
    return out;
}

QString decodeShared(QByteArrayView bytes, bool &ok)
{
    QStringDecoder &decoder = sharedDecoder();
    QString out = decoder.decode(bytes);
    ok = !decoder.hasError();
    if (!ok)
        sharedDecoder(true);
    return out;
}

QString windowsText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = windowsForm(c);
    return out;
}

// A surrogate pair is one character.
qsizetype characterLength(const QString &text, qsizetype at)
{
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
}

// The CP932 bytes of one character; empty when it has none.
QByteArray encodeCharacter(QStringView character)
{
    bool ok = false;
    const QByteArray bytes = encodeShared(character, ok);
    return ok ? bytes : QByteArray();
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
    const QString windows = windowsText(text);
    bool ok = false;
    const QByteArray out = encodeShared(windows, ok);
    if (ok)
        return out;
    // Walk the text again only to name the character that failed.
    for (qsizetype i = 0; i < windows.size();) {
        const qsizetype len = characterLength(windows, i);
        if (encodeCharacter(QStringView(windows).mid(i, len)).isEmpty()) {
            const QString where = field.isEmpty() ? QString() : QStringLiteral("（項目: %1）").arg(field);
            throw EncodingError(QStringLiteral("%1 はShift-JISで表せない文字のため保存できません%2。")
                                    .arg(describe(text, i), where));
        }
        i += len;
    }
    throw EncodingError(QStringLiteral("Shift-JISに変換できない文字があります。"));
}

QString fromCp932(QByteArrayView bytes)
{
    bool ok = false;
    return decodeShared(bytes, ok); // invalid bytes come back as U+FFFD
}

QString fromCp932Strict(QByteArrayView bytes, const QString &what)
{
    bool ok = false;
    const QString text = decodeShared(bytes, ok);
    if (!ok || text.contains(QChar::ReplacementCharacter)) {
        const QString subject = what.isEmpty() ? QStringLiteral("テキスト") : what;
        throw EncodingError(QStringLiteral("%1 はShift-JIS(CP932)の文字として読めないバイトを含んでいます。").arg(subject));
    }
    return text;
}

qsizetype cp932Length(const QString &text)
{
    const QString windows = windowsText(text);
    bool ok = false;
    const QByteArray all = encodeShared(windows, ok);
    if (ok)
        return all.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < windows.size();) {
        const qsizetype len = characterLength(windows, i);
        const QByteArray bytes = encodeCharacter(QStringView(windows).mid(i, len));
        n += bytes.isEmpty() ? 2 : bytes.size();
        i += len;
    }
    return n;
}

} // namespace fb
