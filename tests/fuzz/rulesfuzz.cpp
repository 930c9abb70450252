// Random input for the era reading and formatting and the key/value escape. Built two ways: as
// a libFuzzer target when clang is at hand, and as a bounded random run for the ordinary suite.

#include "rulesfuzz.h"

#include "cache/keyvaluelistimpl.h"
#include "calendar/noxdateutils.h"
#include "calendar/noxerainfo.h"
#include "fb/cp932.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints which property broke, with the input as hex for byte fields or as text for dates, then
// aborts. The crash is what libFuzzer or the bounded run records.
[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "rulesfuzz: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Undoes the escape of a field that was not quoted, walking the bytes the same way.
QByteArray unescape(const QByteArray &escaped)
{
    QByteArray out;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const auto b = static_cast<unsigned char>(escaped[i]);
        // A lead byte of a two-byte CP932 character. Its trail byte is copied untouched, so a
        // trail byte equal to '#' is never read as an escape: 0x81 0x23 comes out as 0x81 0x23.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        // A lead byte in the last position has no trail. It falls through to the cases below and
        // is copied alone.
        if (lead && i + 1 < escaped.size()) {
            out += escaped[i];
            out += escaped[++i];
        } else if (b == '#' && escaped.mid(i, 3) == "#LF") {
            out += '\n';
            i += 2;
        } else if (b == '#' && escaped.mid(i, 3) == "#CR") {
            out += '\r';
            i += 2;
        } else if (b == '#' && escaped.mid(i, 2) == "##") {
            out += '#';
            i += 1;
        } else if (b == '#') {
            fail("lone hash in escaped field", QString::fromLatin1(escaped.toHex()));
        } else {
            out += escaped[i];
        }
    }
    return out;
}

// Two read-back paths. A field holding a comma, double quote or space must come back wrapped in
// quotes with each inner quote doubled. Any other field must survive unescape byte for byte.
void checkEscape(const QByteArray &field)
{
    const QByteArray escaped = TKeyValueListImpl::EscapeBytes(field);
    if (field.contains(',') || field.contains('"') || field.contains(' ')) {
        if (escaped.size() < 2 || !escaped.startsWith('"') || !escaped.endsWith('"'))
            fail("quoted field without quotes", QString::fromLatin1(field.toHex()));
        // Strips the outer quotes and halves the doubled quotes: "a""b" gives a""b, then a"b,
        // which must equal the field.
        QByteArray inner = escaped.mid(1, escaped.size() - 2);
        inner.replace("\"\"", "\"");
        if (inner != field)
            fail("quoted field does not read back", QString::fromLatin1(field.toHex()));
        return;
    }
    if (unescape(escaped) != field)
        fail("escaped field does not read back", QString::fromLatin1(field.toHex()));
}

// Only text that TryParseWareki accepts is checked. The day it gives must be whole and must read
// back from its western form and, when an era covers it, from its era form.
void checkDate(const QString &text)
{
    using namespace NoxDateUtils;
    const std::optional<double> date = TryParseWareki(text, cdcAppNewest);
    if (!date)
        return;
    if (!std::isfinite(*date) || *date != std::floor(*date))
        fail("reading gave a date with a time", text);
    const QString western = FormatWareki(QStringLiteral("yyyy/mm/dd"), cdcAppNewest, *date);
    // A result shorter than ten characters, or one starting with '0', is not read back.
    if (western.size() >= 10 && western.at(0) != QLatin1Char('0')) {
        const auto back = TryParseWareki(western, cdcAppNewest);
        if (!back || *back != *date)
            fail("western form does not read back", text + QStringLiteral(" -> ") + western);
    }
    // The era form is tried only for days inside an era of the newest list. Outside every era
    // there is no era name to format.
    if (FindEraByDate(EraListOf(cdcAppNewest), *date)) {
        const QString era = FormatWareki(QStringLiteral("ggggee/mm/dd"), cdcAppNewest, *date);
        const auto back = TryParseWareki(era, cdcAppNewest);
        if (!back || *back != *date)
            fail("era form does not read back", text + QStringLiteral(" -> ") + era);
    }
}

// The same pattern and day are formatted under three calendar types. Each result, measured in
// CP932 bytes, must stay within 256.
void checkFormat(const QString &pattern, double date)
{
    for (auto type : {NoxDateUtils::cdcAppNewest, NoxDateUtils::cdcSystemCalendar, NoxDateUtils::cdcAppHeisei}) {
        const QString out = NoxDateUtils::FormatWareki(pattern, type, date);
        if (fb::cp932Length(out) > 256)
            fail("formatted text longer than 256 bytes", pattern);
    }
}

} // namespace

// The first byte picks the check by its value modulo 4 and is not passed on. For example, 0x05 'a'
// 'b' gives 5 % 4 = 1, and "ab" is read as a UTF-8 date.
void rulesFuzzOne(const unsigned char *data, size_t size)
{
    // An empty input has no selector byte. Returning here keeps data[0] unread and size - 1 from
    // wrapping.
    if (size == 0)
        return;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        checkEscape(bytes);
        break;
    case 1:
        checkDate(QString::fromUtf8(bytes));
        break;
    case 2:
        // The same date check, with the bytes decoded as CP932 instead of UTF-8.
        checkDate(fb::fromCp932(bytes));
        break;
    default: {
        // The first four bytes pick a day (the first of them its time as well), the rest is the
        // pattern.
        double date = 0;
        // With fewer than four bytes the day stays 0 and the pattern is empty.
        if (bytes.size() >= 4) {
            qint32 raw;
            std::memcpy(&raw, bytes.constData(), sizeof raw);
            // The C++ remainder keeps the sign of raw, so days from -2999999 to 2999999 are tried.
            // For example, raw 3000005 gives day 5, and a first byte of 128 adds 0.5.
            date = double(raw % 3000000) + double(static_cast<unsigned char>(bytes[0])) / 256.0;
        }
        checkFormat(QString::fromUtf8(bytes.mid(4)), date);
        break;
    }
    }
}
