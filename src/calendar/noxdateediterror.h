#pragma once

#include <QString>

#include <stdexcept>

// Raised when a date field's text is asked for as a date but does not read as one.
class NoxDateEditError : public std::runtime_error
{
public:
    explicit NoxDateEditError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
