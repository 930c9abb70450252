#pragma once

#include "fb/error.h"

#include <QString>

#include <vector>

namespace fb {

class Database;
class Transaction;

struct ScriptStatement
{
    QString text;  // as written, comments kept, terminator removed
    int line = 0;  // 1-based line of its first character
};

// Splits a script at the terminator (";" unless SET TERM changes it) outside quotes and
// comments. SET TERM statements are consumed here. Throws Error for an unterminated quote or
// comment, naming its line.
std::vector<ScriptStatement> splitScript(const QString &script);

// A script that could not be read (missing or unreadable file).
class ScriptFileError : public Error
{
public:
    explicit ScriptFileError(const QString &message) : Error(message, Kind::FileAccess) {}
};

// Runs SQL scripts on a database and transaction. Understands SET SQL DIALECT 3, SET NAMES,
// SET TERM, CREATE DATABASE (creates the file and leaves the database attached to it), COMMIT
// and ROLLBACK; commits each data definition statement as soon as it has run. Script files are
// UTF-8; their text reaches the database as CP932 like any other.
class ScriptRunner
{
public:
    ScriptRunner(Database &database, Transaction &transaction);

    void setScript(const QString &script) { m_script = script; }
    const QString &script() const { return m_script; }
    // Throws ScriptFileError when the file is missing, unreadable or not UTF-8 text.
    void loadFile(const QString &path);

    // Runs every statement in order. The first failure throws Error (of the failing
    // statement's kind) whose message names the script and line; nothing after it runs and
    // whatever was not committed stays pending in the transaction for the caller to end.
    // Between statements a stop of the program throws platform::Interrupted.
    void run();

private:
    void runStatement(const ScriptStatement &statement);
    void createDatabase(const QString &statement);

    Database &m_database;
    Transaction &m_transaction;
    QString m_script;
    QString m_source; // file name for messages
    QString m_names;  // SET NAMES for CREATE DATABASE
};

} // namespace fb
