#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TMainDM;

namespace fb {
class Database;
}

// Creating a database from the delivered scripts and bringing an old one up to date.
namespace dbsetup {

// The four statements that create the file: dialect, names, CREATE DATABASE with the path
// quoted (a quote inside it doubled), COMMIT.
QString creationScript(const QString &path, const QString &user, const QString &password);

// Throws fb::Error saying in plain words why no database can be created at `path`: the file
// exists, or its folder is missing or cannot be written. A server path is left to the server.
void CheckCreationPlace(const QString &path);

// Creates the database at dm.DatabasePath(), runs create_DB.sql and, when asked, the sample
// data. Throws fb::Error (fb::ScriptFileError for a missing script); when a script fails after
// the file was made, the half-built file is removed so that the next attempt can succeed.
void CreateDatabase(TMainDM &dm, bool withSample);

// The structure version of the database `database` is attached to, as TMainDM::GetDBVersion
// reads it, on a connection of its own (a restored database is read before the program takes
// it). Throws fb::Error.
int ReadVersion(fb::Database &database);

// "mig7to8.sql" for 7.
QString MigrationScriptName(int from);

// Runs the step scripts from the current version up to the required one. Messages for the
// user go to `message` in the order they are to be shown; `ran` receives the script names
// that completed. Returns success. Errors other than a missing script or an engine error
// propagate.
bool Migrate(TMainDM &dm, const std::function<void(const QString &)> &message, QStringList *ran = nullptr);

} // namespace dbsetup
