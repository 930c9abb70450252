#include "fb/cp932.h"

#include "fb/error.h"

#include "fb/cp932table.h"

#include <array>

namespace fb {
namespace {

// Which of several codes of one character is written, as Windows writes it: the JIS rows
// first, then the NEC special characters (row 13), then the IBM extensions (0xFA..0xFC), and
// the NEC-selected copies of the IBM extensions (0xED, 0xEE) last; those are only read.
int codeRank(unsigned char lead)
{
    if (lead == 0x87)
        return 1;
    if (lead >= 0xFA)
        return 2;
    if (lead == 0xED || lead == 0xEE)
        return 3;
    return 0;
}

// The CP932 code of each UTF-16 unit; 0 where it has none (U+0000 itself is written apart).
// Single bytes are below 0x100, double bytes are lead * 256 + trail.
struct EncodeTable {
    std::array<quint16, 0x10000> code{};

    EncodeTable()
    {
        for (char16_t c = 1; c < 0x80; ++c)
            code[c] = c;
        for (char16_t c = 0xFF61; c <= 0xFF9F; ++c)
            code[c] = quint16(0xA1 + (c - 0xFF61));
        for (int l = 0; l < cp932table::LeadCount; ++l) {
            const unsigned char lead = cp932table::leadByte(l);
            for (int t = 0; t < cp932table::TrailCount; ++t) {
                const char16_t c = cp932table::DoubleByte[l][t];
                if (c == 0)
                    continue;
                const quint16 candidate = quint16(lead << 8 | (cp932table::FirstTrail + t));
                const quint16 current = code[c];
                if (current == 0 || (current > 0xFF && codeRank(lead) < codeRank(current >> 8)))
                    code[c] = candidate;
            }
        }
        // Characters whose JIS mapping differs from the Windows one: the user means the same
        // glyph, so they take the Windows character's code.
        static constexpr char16_t windowsForms[][2] = {
            {0x301C, 0xFF5E}, // 〜 WAVE DASH -> ～
            {0x2016, 0x2225}, // ‖ -> ∥
            {0x2212, 0xFF0D}, // − MINUS SIGN -> －
            {0x00A2, 0xFFE0}, // ¢
            {0x00A3, 0xFFE1}, // £
            {0x00AC, 0xFFE2}, // ¬
            {0x2014, 0x2015}, // — EM DASH -> ―
        };
        for (const auto &form : windowsForms)
            code[form[0]] = code[form[1]];
    }
};

const EncodeTable &encodeTable()
{
    static const EncodeTable table;
    return table;
}

// The CP932 bytes of text; ok tells whether every character had a code.
QByteArray encode(QStringView text, bool &ok)
{
    const EncodeTable &table = encodeTable();
    // Never more than two bytes a unit: written in place, cut to length at the end.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *to = out.data();
    char *const start = to;
    ok = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const quint16 code = table.code[c];
        if (code == 0 && c != 0) {
            ok = false; // includes every surrogate: nothing outside the BMP has a code
            continue;
        }
        if (code > 0xFF)
            *to++ = char(code >> 8);
        *to++ = char(code & 0xFF);
    }
    out.truncate(to - start);
    return out;
}

bool isTrail(unsigned char b)
{
    return b >= cp932table::FirstTrail && b <= cp932table::LastTrail && b != 0x7F;
}

// Invalid bytes become U+FFFD: a lead byte with a trail byte but no character counts as one,
// a lead byte without a trail byte as one and the next byte is read on its own.
QString decode(QByteArrayView bytes, bool &ok)
{
    // Never more characters than bytes: written in place, cut to length at the end.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    char16_t *const start = to;
    ok = true;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            *to++ = char16_t(b);
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            *to++ = char16_t(0xFF61 + (b - 0xA1));
            ++i;
        } else if (const int lead = cp932table::leadIndex(b); lead >= 0 && i + 1 < n
                   && isTrail(static_cast<unsigned char>(bytes[i + 1]))) {
            const char16_t c = cp932table::DoubleByte[lead][static_cast<unsigned char>(bytes[i + 1]) - cp932table::FirstTrail];
            if (c == 0)
                ok = false;
            *to++ = c == 0 ? char16_t(QChar::ReplacementCharacter) : c;
            i += 2;
        } else {
            ok = false;
            *to++ = char16_t(QChar::ReplacementCharacter);
            ++i;
        }
    }
    out.truncate(to - start);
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
    const QByteArray bytes = encode(character, ok);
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
    bool ok = false;
    const QByteArray out = encode(text, ok);
    if (ok)
        return out;
    // Walk the text again only to name the character that failed.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = characterLength(text, i);
        if (encodeCharacter(QStringView(text).mid(i, len)).isEmpty()) {
            const QString where = field.isEmpty() ? QString() : QStringLiteral("（項目: %1）").arg(field);
            throw EncodingError(QStringLiteral("%1 はShift-JISで表せない文字のため保存できません%2。")
                                    .arg(describe(text, i), where));
        }
        i += len;
    }
    throw EncodingError(QStringLiteral("Shift-JISに変換できない文字があります。"));
}

QByteArray toCp932Lenient(const QString &text)
{
    bool ok = false;
    QByteArray out = encode(text, ok);
    if (ok)
        return out;
    out.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = characterLength(text, i);
        const QByteArray bytes = encodeCharacter(QStringView(text).mid(i, len));
        out += bytes.isEmpty() ? QByteArray("?") : bytes;
        i += len;
    }
    return out;
}

QString fromCp932(QByteArrayView bytes)
{
    bool ok = false;
    return decode(bytes, ok); // invalid bytes come back as U+FFFD
}

QString fromCp932Strict(QByteArrayView bytes, const QString &what)
{
    bool ok = false;
    const QString text = decode(bytes, ok);
    if (!ok || text.contains(QChar::ReplacementCharacter)) {
        const QString subject = what.isEmpty() ? QStringLiteral("テキスト") : what;
        throw EncodingError(QStringLiteral("%1 はShift-JIS(CP932)の文字として読めないバイトを含んでいます。").arg(subject));
    }
    return text;
}

bool isCp932(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++i;
            continue;
        }
        const int lead = cp932table::leadIndex(b);
        if (lead < 0 || i + 1 >= n || !isTrail(static_cast<unsigned char>(bytes[i + 1]))
            || cp932table::DoubleByte[lead][static_cast<unsigned char>(bytes[i + 1]) - cp932table::FirstTrail] == 0)
            return false;
        i += 2;
    }
    return true;
}

qsizetype cp932Length(const QString &text)
{
    bool ok = false;
    const QByteArray all = encode(text, ok);
    if (ok)
        return all.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = characterLength(text, i);
        const QByteArray bytes = encodeCharacter(QStringView(text).mid(i, len));
        n += bytes.isEmpty() ? 2 : bytes.size();
        i += len;
    }
    return n;
}

QString cp932Problem()
{
    // Codes from each part of the table, both ways.
    static const struct {
        char16_t character;
        const char *bytes;
    } samples[] = {{u'A', "A"}, {u'ｱ', "\xB1"}, {u'工', "\x8D\x48"}, {u'①', "\x87\x40"},
                   {u'髙', "\xFB\xFC"}, {u'黑', "\xFC\x4B"}, {u'～', "\x81\x60"}};
    for (const auto &s : samples) {
        bool encoded = false;
        bool decoded = false;
        const QString text(QChar(s.character));
        if (encode(text, encoded) != QByteArray(s.bytes) || decode(s.bytes, decoded) != text || !encoded || !decoded)
            return QStringLiteral("Shift-JIS(CP932)の変換表が壊れているため、データを読み書きできません。"
                                  "プログラムを入れ直してください。");
    }
    return {};
}

} // namespace fb
