#pragma once

#include "cache/keyvaluelistintf.h"

#include <QByteArray>
#include <QString>
#include <vector>

// One key with its value; both empty when created.
struct TKeyValueItem
{
    QString Key;
    QString Value;
};

// The key/value list: items in the order their keys were first set, under an optional
// "[section]" heading.
class TKeyValueListImpl final : public TKeyValueListIntf
{
public:
    explicit TKeyValueListImpl(const QString &sectionName = {});

    int GetCount() const override;
    QString GetValue(const QString &key) const override;
    void SetValue(const QString &key, const QString &value) override;
    QString GetText() override;
    void Clear() override;
    void ClearValues() override;

    QString SectionName() const { return m_sectionName; }
    // The block produced by the last GetText.
    QString Text() const { return m_text; }
    const std::vector<TKeyValueItem> &Items() const { return m_items; }

    // Escapes one Shift-JIS field: LF -> "#LF", CR -> "#CR", "#" -> "##", double-byte
    // characters copied whole; a field holding a comma, a double quote or a space is quoted
    // instead (quotes doubled, nothing else replaced).
    static QByteArray EscapeBytes(const QByteArray &field);
    // EscapeBytes over the Shift-JIS form of text. Throws fb::EncodingError.
    static QString Escape(const QString &text);

private:
    TKeyValueItem *find(const QString &key);
    const TKeyValueItem *find(const QString &key) const;

    QString m_sectionName;
    QString m_text;
    std::vector<TKeyValueItem> m_items;
};
