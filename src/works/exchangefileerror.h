#pragma once

#include <QString>

#include <stdexcept>

// A works exchange file that cannot be read or written; message() is what the user reads.
class ExchangeFileError : public std::runtime_error
{
public:
    explicit ExchangeFileError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
