#pragma once

#include <QString>
#include <QStringList>

class TMainDM;

namespace fb {
class Database;
}

// The staff of an office on one database server: a role holding the rights the program needs,
// and users who connect in it, so that nobody but the administrator needs the administrator's
// password. Adding and removing are run with the administrator's credentials; passwords are
// never put in a message or the log.
namespace staffusers {

// The shortest password a member of staff may be given, in characters.
inline constexpr int MinPasswordLength = 8;

// Creates the role (TMainDM::StaffRole) when missing and grants it reading and writing every
// table and using every generator of the database. Safe to repeat (after a migration added a
// table). Throws fb::Error.
void GrantStaffRole(TMainDM &dm);

// GrantStaffRole where staff may come: on a server, or where the role exists already (a
// database restored from an office's backup). Run after a migration and after a restore, so
// that tables added since reach the staff. Throws fb::Error.
void RenewStaffGrants(TMainDM &dm);
// The same on a connection of its own (`onServer`: the database is on a server).
void RenewStaffGrants(fb::Database &database, bool onServer);

// Whether the connected user may back up, restore and validate the database through the
// engine's services: the administrator (SYSDBA) or the database's owner. Throws fb::Error.
bool MayManageDatabase(TMainDM &dm);

// Whether a user name can be used as it is: a letter, then letters, digits or "_", at most 31.
bool IsValidUserName(const QString &name);

// Why `password` cannot be a password, empty when it can: too short, or a character that no
// keyboard sends (a control character), named.
QString PasswordRefusal(const QString &password);

// Creates the server user with the password and grants it the role (granted anew first, as
// above). Throws fb::Error with a Japanese message that shows neither statement nor password.
void AddUser(TMainDM &dm, const QString &name, const QString &password);

// Revokes the role and drops the user, both or neither. Refused (fb::Error, nothing changed):
// SYSDBA, the user running it, a user who does not hold the role on this database (an account
// of another application on the same server), and any failure of the revoke.
void RemoveUser(TMainDM &dm, const QString &name);

// The users holding the role on this database, in upper case, sorted.
QStringList ListStaff(TMainDM &dm);

// Changes the password of the user dm is connected as. The connection stays open; dm keeps the
// new password for its next connect. Throws fb::Error.
void ChangeOwnPassword(TMainDM &dm, const QString &password);

} // namespace staffusers
