#pragma once

#include <QString>
#include <stdexcept>

namespace fb {

// Every failure of the database layer. message() is what a user reads (Japanese where the
// cause is known, followed by the engine's own text) and never holds SQL; the statement that
// failed is kept apart for the program's log. The codes are kept for callers that must tell
// causes apart.
class Error : public std::runtime_error
{
public:
    enum class Kind {
        General,
        Conflict,    // lock or update conflict with another transaction (nowait)
        InUse,       // the file is held by another program
        FileAccess,  // missing, unreadable or not a database file
        Encoding,    // text without a Shift-JIS form, or bytes that are not Shift-JIS
        TooLong,     // a value longer than its column
        Login,       // the server refused the user name or password
        Unreachable, // no server at that name or port
        ConnectionLost, // the server went away while the program worked with it
    };

    explicit Error(const QString &message, Kind kind = Kind::General, const QString &engineMessage = {},
                   long gdsCode = 0, const QString &sqlState = {}, const QString &statement = {});

    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    QString engineMessage() const { return m_engineMessage; }
    long gdsCode() const { return m_gdsCode; }
    QString sqlState() const { return m_sqlState; }
    // The SQL text that failed, empty when no statement was involved. Not for the user's eyes.
    QString statement() const { return m_statement; }

private:
    QString m_message;
    Kind m_kind;
    QString m_engineMessage;
    long m_gdsCode;
    QString m_sqlState;
    QString m_statement;
};

class EncodingError : public Error
{
public:
    explicit EncodingError(const QString &message) : Error(message, Kind::Encoding) {}
};

} // namespace fb
