#pragma once

#include <QValidator>

// Refuses text longer than a database column, counted in CP932 bytes (a full-width character
// takes two), so that a typed or pasted value always fits the column it is saved to.
class Cp932LengthValidator : public QValidator
{
    Q_OBJECT
public:
    explicit Cp932LengthValidator(int maxBytes, QObject *parent = nullptr);

    int maxBytes() const { return m_maxBytes; }
    State validate(QString &input, int &pos) const override;
    // Cuts text at the last whole character that still fits.
    void fixup(QString &input) const override;

    static QString truncated(const QString &text, int maxBytes);

private:
    int m_maxBytes;
};
