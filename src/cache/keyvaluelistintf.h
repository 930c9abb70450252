#pragma once

#include <QString>

// An ordered list of text keys and values that renders itself as a tab-separated text block
// (the clipboard export of the report figures).
class TKeyValueListIntf
{
public:
    virtual int GetCount() const = 0;
    // Stores x in the general number format: up to 15 significant digits, "." as decimal
    // point, no grouping, whole values without a decimal point (1500000, 0.5, 1E20).
    virtual void SetFloat(const QString &key, double value);
    // The value of the first item with exactly this key, or empty text.
    virtual QString GetValue(const QString &key) const = 0;
    // Replaces the value of the key, or appends a new item at the end.
    virtual void SetValue(const QString &key, const QString &value) = 0;
    // The rendered block. Throws fb::EncodingError when a key or value holds a character
    // without a Shift-JIS form; the list is left unchanged then.
    virtual QString GetText() = 0;
    virtual void Clear() = 0;
    // Empties every value, keeping the keys and their order.
    virtual void ClearValues() = 0;

    // The general number format of SetFloat.
    static QString FormatGeneral(double value);

protected:
    TKeyValueListIntf() = default;
    TKeyValueListIntf(const TKeyValueListIntf &) = default;
    TKeyValueListIntf &operator=(const TKeyValueListIntf &) = default;
    // Lists are destroyed through their implementation class, never through the interface.
    ~TKeyValueListIntf() = default;
};
