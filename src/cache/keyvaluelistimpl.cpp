/*
 * Keeps an ordered list of key/value pairs under an optional section name and renders it as text:
 * a bracketed section header, then one tab-separated line per pair. Each field is escaped on its
 * Shift-JIS bytes. A field holding a comma, quote or space is quoted with its quotes doubled; any
 * other field has its line breaks and '#' turned into '#' sequences, while double-byte characters
 * pass through untouched. Keys are found by linear search, so each key is stored once and keeps
 * its first position.
 */
#include "cache/keyvaluelistimpl.h"

#include "fb/cp932.h"

namespace {

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool needsQuotes(const QByteArray &field)
{
    return field.contains(',') || field.contains('"') || field.contains(' ');
}

} // namespace

TKeyValueListImpl::TKeyValueListImpl(const QString &sectionName)
    : m_sectionName(sectionName)
{
}

int TKeyValueListImpl::GetCount() const
{
    return int(m_items.size());
}

QString TKeyValueListImpl::GetValue(const QString &key) const
{
    const TKeyValueItem *item = find(key);
    return item ? item->Value : QString();
}

void TKeyValueListImpl::SetValue(const QString &key, const QString &value)
{
    TKeyValueItem *item = find(key);
    if (!item) {
        // A new key is appended at the end; the value is then set below on both paths.
        m_items.push_back(TKeyValueItem{key, QString()});
        item = &m_items.back();
    }
    item->Value = value;
}

QString TKeyValueListImpl::GetText()
{
    // Built as Shift-JIS so that the escape sees the bytes other software will read.
    QByteArray block;
    if (!m_sectionName.isEmpty())
        block += '[' + fb::toCp932(m_sectionName) + "]\r\n";
    for (const TKeyValueItem &item : m_items) {
        block += EscapeBytes(fb::toCp932(item.Key));
        block += '\t';
        block += EscapeBytes(fb::toCp932(item.Value));
        block += "\r\n";
    }
    // The result is also kept in m_text, which is why GetText cannot be const.
    m_text = fb::fromCp932(block);
    return m_text;
}

void TKeyValueListImpl::Clear()
{
    m_items.clear();
}

void TKeyValueListImpl::ClearValues()
{
    for (TKeyValueItem &item : m_items)
        item.Value.clear();
}

QByteArray TKeyValueListImpl::EscapeBytes(const QByteArray &field)
{
    QByteArray out;
    // Quoted fields keep their line breaks and '#' as they are; only quotes are doubled, so a"b
    // becomes "a""b".
    if (needsQuotes(field)) {
        out.reserve(field.size() + 2);
        out += '"';
        for (const char c : field) {
            out += c;
            if (c == '"')
                out += '"';
        }
        out += '"';
        return out;
    }

    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (isLeadByte(static_cast<unsigned char>(c))) {
            // The byte after a lead byte belongs to the same character, whatever its value.
            out += c;
            // A lead byte at the very end of the field is copied alone rather than reading past
            // the field.
            if (i + 1 < field.size())
                out += field.at(++i);
            continue;
        }
        switch (c) {
        case '\n': out += "#LF"; break;
        case '\r': out += "#CR"; break;
        case '#': out += "##"; break;
        default: out += c; break;
        }
    }
    return out;
}

QString TKeyValueListImpl::Escape(const QString &text)
{
    return fb::fromCp932(EscapeBytes(fb::toCp932(text)));
}

TKeyValueItem *TKeyValueListImpl::find(const QString &key)
{
    for (TKeyValueItem &item : m_items) {
        if (item.Key == key)
            return &item;
    }
    return nullptr;
}

const TKeyValueItem *TKeyValueListImpl::find(const QString &key) const
{
    for (const TKeyValueItem &item : m_items) {
        if (item.Key == key)
            return &item;
    }
    return nullptr;
}
