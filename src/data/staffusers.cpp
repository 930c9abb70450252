/*
 * Manages the staff of a database: a role granted rights on every user table and generator, and
 * server users who hold it. The catalogue queries are constants run through the helpers names,
 * count and run, each on a transaction the caller opened and commits. Every public change checks
 * its input before it touches the database. Failures the code raises itself carry no engine
 * message and pass through unchanged; the engine's failures are reworded by raiseUserFailure so
 * that no statement or password reaches the user.
 */
#include "data/staffusers.h"

#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace staffusers {
namespace {

const QString kRoleExists = QStringLiteral("select count(*) from RDB$ROLES where RDB$ROLE_NAME = :ROLE");
// Only the database's own tables: system relations are left out, and so are views (they have view
// BLR). Names are trimmed because the catalogue pads them with blanks.
const QString kUserTables = QStringLiteral(
    "select trim(RDB$RELATION_NAME) as NAME from RDB$RELATIONS "
    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by RDB$RELATION_NAME");
const QString kUserGenerators = QStringLiteral(
    "select trim(RDB$GENERATOR_NAME) as NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "order by RDB$GENERATOR_NAME");
// Positive when the connected user owns the database, is SYSDBA, or acts in the RDB$ADMIN role.
// MayManageDatabase reads only whether it is above zero.
const QString kOwnerIsMe = QStringLiteral(
    "select count(*) from MON$DATABASE where trim(MON$OWNER) = trim(CURRENT_USER) or trim(CURRENT_USER) = 'SYSDBA' "
    "or trim(CURRENT_ROLE) = 'RDB$ADMIN'");
const QString kUserExists = QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = :NAME");
// Users (type 8) granted the role (object type 13) on this database.
const QString kStaff = QStringLiteral(
    "select distinct trim(RDB$USER) as NAME from RDB$USER_PRIVILEGES "
    "where RDB$RELATION_NAME = :ROLE and RDB$OBJECT_TYPE = 13 and RDB$USER_TYPE = 8 and RDB$PRIVILEGE = 'M' "
    "order by 1");
const QString kHoldsRole = QStringLiteral(
    "select count(*) from RDB$USER_PRIVILEGES "
    "where RDB$RELATION_NAME = :ROLE and RDB$OBJECT_TYPE = 13 and RDB$USER_TYPE = 8 and RDB$PRIVILEGE = 'M' "
    "and RDB$USER = :NAME");
// RemoveUser compares this with the name it is given, to refuse dropping the account that is
// running it.
const QString kCurrentUser = QStringLiteral("select trim(current_user) as NAME from RDB$DATABASE");

// A name taken from the catalogue or checked by IsValidUserName, as a quoted identifier.
QString quotedName(const QString &name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b". Quoting also keeps the exact case of a
    // catalogue name.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The password as the engine is to keep it: its UTF-8 bytes, written in hexadecimal so that
// the statement's own character set (Shift-JIS) never converts it. Signing in sends the same
// UTF-8 bytes, so every character that can be typed at the sign-in works.
QString passwordLiteral(const QString &password)
{
    // For example, "é" is the UTF-8 bytes c3 a9, so the literal is _UTF8 x'c3a9'; ASCII passwords
    // go through the same path.
    return QStringLiteral("_UTF8 x'%1'").arg(QString::fromLatin1(password.toUtf8().toHex()));
}

// ROLE is bound only when a role is given, so a query without that parameter can use this too.
// Rows are read in the query's own order from the NAME column.
QStringList names(fb::Database &database, fb::Transaction &t, const QString &sql, const QString &role = {})
{
    QStringList list;
    fb::Query q(database, t);
    q.setSql(sql);
    if (!role.isEmpty())
        q.setText(QStringLiteral("ROLE"), role);
    for (q.open(); !q.eof(); q.next())
        list << q.asText(QStringLiteral("NAME"));
    return list;
}

// Every pair is bound as text; the single row's count(*) column is read under its engine name,
// COUNT.
qint64 count(fb::Database &database, fb::Transaction &t, const QString &sql,
             const QList<QPair<QString, QString>> &params)
{
    fb::Query q(database, t);
    q.setSql(sql);
    for (const auto &[param, value] : params)
        q.setText(param, value);
    q.open();
    return q.asInt64(QStringLiteral("COUNT"));
}

// Runs a statement that returns no rows (DDL and grants).
void run(fb::Database &database, fb::Transaction &t, const QString &sql)
{
    fb::Query q(database, t);
    q.setSql(sql);
    q.execute();
}

// The engine's failure of a user statement in words for the user; the statement (which may
// hold a password) is left out.
[[noreturn]] void raiseUserFailure(const fb::Error &e, const QString &doing)
{
    // Connection and login failures keep their own message. Engine texts that point to missing
    // rights get the advice to use the administrator. Anything else gets the plain "could not"
    // form. Kind, engine text, GDS code and SQLSTATE are carried over, so callers can still tell
    // the cause.
    const QString engine = e.engineMessage();
    QString message;
    if (e.kind() == fb::Error::Kind::ConnectionLost || e.kind() == fb::Error::Kind::Unreachable
        || e.kind() == fb::Error::Kind::Login)
        message = e.message();
    else if (engine.contains(QLatin1String("no permission"), Qt::CaseInsensitive)
             || engine.contains(QLatin1String("not have"), Qt::CaseInsensitive)
             || engine.contains(QLatin1String("unsuccessful metadata update"), Qt::CaseInsensitive))
        message = QStringLiteral("%1できませんでした。管理者（SYSDBA など）のユーザー名とパスワードで実行してください。").arg(doing);
    else
        message = QStringLiteral("%1できませんでした。").arg(doing);
    throw fb::Error(message, e.kind(), engine, e.gdsCode(), e.sqlState());
}

void checkName(const QString &name)
{
    if (!IsValidUserName(name))
        throw fb::Error(QStringLiteral("ユーザー名「%1」は使えません。半角英字で始まり、半角英数字と _ だけの31文字以内にしてください。")
                            .arg(name));
}

void checkPassword(const QString &password)
{
    if (const QString refusal = PasswordRefusal(password); !refusal.isEmpty())
        throw fb::Error(refusal);
}

// The role is created and committed in a transaction of its own before any grant names it. When it
// already exists, that transaction ends without a commit. Grants go to every current table and
// generator, so running this again reaches objects added since.
void grantStaffRole(fb::Database &database)
{
    const QString role = TMainDM::StaffRole();
    {
        fb::ScopedTransaction create(database);
        if (count(database, *create, kRoleExists, {{QStringLiteral("ROLE"), role}}) == 0) {
            run(database, *create, QStringLiteral("create role %1").arg(role));
            create.commit();
        }
    }
    fb::ScopedTransaction t(database);
    for (const QString &table : names(database, *t, kUserTables))
        run(database, *t, QStringLiteral("grant select, insert, update, delete on %1 to %2").arg(quotedName(table), role));
    for (const QString &generator : names(database, *t, kUserGenerators))
        run(database, *t, QStringLiteral("grant usage on generator %1 to %2").arg(quotedName(generator), role));
    t.commit();
}

} // namespace

// "staff_01" matches; "1abc" (leading digit), "a-b" and any name of 32 characters do not.
bool IsValidUserName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return pattern.match(name).hasMatch();
}

// The checks run in order: empty, then each character, then length. For example, "abc\tdefgh" is
// refused for U+0009 even though it is long enough. Length is counted in code points, so a
// character written as a surrogate pair counts once.
QString PasswordRefusal(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("パスワードが空です。");
    const QList<uint> characters = password.toUcs4();
    for (const uint c : characters) {
        if (QChar::category(char32_t(c)) == QChar::Other_Control || QChar::category(char32_t(c)) == QChar::Other_Surrogate)
            return QStringLiteral("パスワードに使えない文字（U+%1、制御文字）が含まれています。")
                .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    if (characters.size() < MinPasswordLength)
        return QStringLiteral("パスワードが短すぎます。%1文字以上にしてください。").arg(MinPasswordLength);
    return {};
}

void GrantStaffRole(TMainDM &dm)
{
    grantStaffRole(dm.IBDatabase());
}

void RenewStaffGrants(TMainDM &dm)
{
    RenewStaffGrants(dm.IBDatabase(), TMainDM::IsServerPath(dm.DatabasePath()));
}

// A server database always gets the grants. A local file gets them only when it already has the
// role, so a single-user file is never given one. The first transaction closes before
// grantStaffRole opens its own.
void RenewStaffGrants(fb::Database &database, bool onServer)
{
    if (!onServer) {
        fb::ScopedTransaction t(database);
        if (count(database, *t, kRoleExists, {{QStringLiteral("ROLE"), TMainDM::StaffRole()}}) == 0)
            return;
    }
    grantStaffRole(database);
}

bool MayManageDatabase(TMainDM &dm)
{
    fb::ScopedTransaction t(dm.IBDatabase());
    fb::Query q(dm.IBDatabase(), *t);
    q.setSql(kOwnerIsMe);
    q.open();
    return q.asInt64(QStringLiteral("COUNT")) > 0;
}

// Name and password are checked before any statement runs. The user is looked up in upper case
// because the unquoted name in create user is stored that way. The user is committed first, and
// the role is then granted in a second transaction. Only the program's own Conflict, which has no
// engine text, is rethrown as it is.
void AddUser(TMainDM &dm, const QString &name, const QString &password)
{
    checkName(name);
    checkPassword(password);
    const QString doing = QStringLiteral("ユーザー「%1」を追加").arg(name);
    try {
        GrantStaffRole(dm);
        fb::Database &database = dm.IBDatabase();
        fb::ScopedTransaction t(database);
        if (count(database, *t, kUserExists, {{QStringLiteral("NAME"), name.toUpper()}}) > 0)
            throw fb::Error(QStringLiteral("ユーザー「%1」は既にあります。").arg(name), fb::Error::Kind::Conflict);
        // A statement of user management takes no parameters: the password goes in the text.
        run(database, *t, QStringLiteral("create user %1 password %2 using plugin Srp").arg(name, passwordLiteral(password)));
        t.commit();
        fb::ScopedTransaction grant(database);
        run(database, *grant, QStringLiteral("grant %1 to %2").arg(TMainDM::StaffRole(), name));
        grant.commit();
    } catch (const fb::Error &e) {
        if (e.kind() == fb::Error::Kind::Conflict && e.engineMessage().isEmpty())
            throw;
        raiseUserFailure(e, doing);
    }
}

// SYSDBA is refused before any query. The self check ignores case. A name without the role is then
// split into "no such user" and "belongs to something else", and both stop before anything
// changes.
void RemoveUser(TMainDM &dm, const QString &name)
{
    checkName(name);
    const QString upper = name.toUpper();
    const QString role = TMainDM::StaffRole();
    const QString doing = QStringLiteral("ユーザー「%1」を削除").arg(name);
    if (upper == QLatin1String("SYSDBA"))
        throw fb::Error(QStringLiteral("サーバーの管理者 SYSDBA は削除できません。"));
    try {
        fb::Database &database = dm.IBDatabase();
        fb::ScopedTransaction t(database);
        const QStringList self = names(database, *t, kCurrentUser);
        if (!self.isEmpty() && self.first().compare(upper, Qt::CaseInsensitive) == 0)
            throw fb::Error(QStringLiteral("実行しているユーザー「%1」自身は削除できません。").arg(name));
        if (count(database, *t, kHoldsRole, {{QStringLiteral("ROLE"), role}, {QStringLiteral("NAME"), upper}}) == 0) {
            if (count(database, *t, kUserExists, {{QStringLiteral("NAME"), upper}}) == 0)
                throw fb::Error(QStringLiteral("ユーザー「%1」はありません。").arg(name));
            throw fb::Error(QStringLiteral("ユーザー「%1」はこのデータベースの職員（ロール %2）ではないため、削除しません。"
                                           "同じサーバーのほかのアプリケーションのユーザーかもしれません。")
                                .arg(name, role));
        }
        // One transaction: a failed revoke or drop leaves the account and its role as they were.
        run(database, *t, QStringLiteral("revoke %1 from %2").arg(role, name));
        run(database, *t, QStringLiteral("drop user %1 using plugin Srp").arg(name));
        t.commit();
    } catch (const fb::Error &e) {
        // The refusals above carry no engine message and keep their own wording; only the engine's
        // failures are reworded.
        if (e.engineMessage().isEmpty())
            throw;
        raiseUserFailure(e, doing);
    }
}

// The role is bound as ROLE; names come trimmed and in the query's order.
QStringList ListStaff(TMainDM &dm)
{
    fb::Database &database = dm.IBDatabase();
    fb::ScopedTransaction t(database);
    return names(database, *t, kStaff, TMainDM::StaffRole());
}

// raiseUserFailure never returns, so dm learns the new password only after the commit has
// succeeded.
void ChangeOwnPassword(TMainDM &dm, const QString &password)
{
    checkPassword(password);
    try {
        fb::Database &database = dm.IBDatabase();
        fb::ScopedTransaction t(database);
        run(database, *t, QStringLiteral("alter current user set password %1 using plugin Srp").arg(passwordLiteral(password)));
        t.commit();
    } catch (const fb::Error &e) {
        raiseUserFailure(e, QStringLiteral("パスワードを変更"));
    }
    dm.PasswordChanged(password);
}

} // namespace staffusers
