#pragma once

#include <QString>

class TMainDM;

namespace fb {
class Database;
}

// The staff of an office on one database server: a role holding the rights the program needs,
// and users who connect in it, so that nobody but the administrator needs the administrator's
// password. Run with the administrator's credentials; passwords are never put in a message.
namespace staffusers {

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

// Creates the server user with the password and grants it the role (granted anew first, as
// above). Throws fb::Error with a Japanese message that shows neither statement nor password.
void AddUser(TMainDM &dm, const QString &name, const QString &password);
// Revokes the role and drops the user. Throws fb::Error.
void RemoveUser(TMainDM &dm, const QString &name);

} // namespace staffusers
