/*
 * Keeps every part of a database failure; the user's message also serves as what(), converted
 * through toStdString.
 */
#include "fb/error.h"

namespace fb {

Error::Error(const QString &message, Kind kind, const QString &engineMessage, long gdsCode,
             const QString &sqlState, const QString &statement)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_kind(kind)
    , m_engineMessage(engineMessage)
    , m_gdsCode(gdsCode)
    , m_sqlState(sqlState)
    , m_statement(statement)
{
}

} // namespace fb
