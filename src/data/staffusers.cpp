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
const QString kUserTables = QStringLiteral(
    "select trim(RDB$RELATION_NAME) as NAME from RDB$RELATIONS "
    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by RDB$RELATION_NAME");
const QString kUserGenerators = QStringLiteral(
    "select trim(RDB$GENERATOR_NAME) as NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    "order by RDB$GENERATOR_NAME");
const QString kOwnerIsMe = QStringLiteral(
    "select count(*) from MON$DATABASE where trim(MON$OWNER) = trim(CURRENT_USER) or trim(CURRENT_USER) = 'SYSDBA' "
    "or trim(CURRENT_ROLE) = 'RDB$ADMIN'");
const QString kUserExists = QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = :NAME");

// A name taken from the catalogue or checked by IsValidUserName, as a quoted identifier.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QStringList names(fb::Database &database, fb::Transaction &t, const QString &sql)
{
    QStringList list;
    fb::Query q(database, t);
    q.setSql(sql);
    for (q.open(); !q.eof(); q.next())
        list << q.asText(QStringLiteral("NAME"));
    return list;
}

qint64 count(fb::Database &database, fb::Transaction &t, const QString &sql, const QString &param, const QString &value)
{
    fb::Query q(database, t);
    q.setSql(sql);
    q.setText(param, value);
    q.open();
    return q.asInt64(QStringLiteral("COUNT"));
}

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

void grantStaffRole(fb::Database &database)
{
    const QString role = TMainDM::StaffRole();
    {
        fb::ScopedTransaction create(database);
        if (count(database, *create, kRoleExists, QStringLiteral("ROLE"), role) == 0) {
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

bool IsValidUserName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return pattern.match(name).hasMatch();
}

void GrantStaffRole(TMainDM &dm)
{
    grantStaffRole(dm.IBDatabase());
}

void RenewStaffGrants(TMainDM &dm)
{
    RenewStaffGrants(dm.IBDatabase(), TMainDM::IsServerPath(dm.DatabasePath()));
}

void RenewStaffGrants(fb::Database &database, bool onServer)
{
    if (!onServer) {
        fb::ScopedTransaction t(database);
        if (count(database, *t, kRoleExists, QStringLiteral("ROLE"), TMainDM::StaffRole()) == 0)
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

void AddUser(TMainDM &dm, const QString &name, const QString &password)
{
    checkName(name);
    if (password.isEmpty())
        throw fb::Error(QStringLiteral("パスワードが空です。"));
    const QString doing = QStringLiteral("ユーザー「%1」を追加").arg(name);
    try {
        GrantStaffRole(dm);
        fb::Database &database = dm.IBDatabase();
        fb::ScopedTransaction t(database);
        if (count(database, *t, kUserExists, QStringLiteral("NAME"), name.toUpper()) > 0)
            throw fb::Error(QStringLiteral("ユーザー「%1」は既にあります。").arg(name), fb::Error::Kind::Conflict);
        // A statement of user management takes no parameters: the password goes in quoted.
        run(database, *t,
            QStringLiteral("create user %1 password '%2' using plugin Srp")
                .arg(name, QString(password).replace(QLatin1Char('\''), QLatin1String("''"))));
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

void RemoveUser(TMainDM &dm, const QString &name)
{
    checkName(name);
    const QString doing = QStringLiteral("ユーザー「%1」を削除").arg(name);
    try {
        fb::Database &database = dm.IBDatabase();
        fb::ScopedTransaction t(database);
        if (count(database, *t, kUserExists, QStringLiteral("NAME"), name.toUpper()) == 0)
            throw fb::Error(QStringLiteral("ユーザー「%1」はありません。").arg(name));
        try {
            run(database, *t, QStringLiteral("revoke %1 from %2").arg(TMainDM::StaffRole(), name));
            t.commit();
        } catch (const fb::Error &e) {
            // a user who never had the role is dropped all the same
            if (e.kind() == fb::Error::Kind::ConnectionLost)
                throw;
        }
        fb::ScopedTransaction drop(database);
        run(database, *drop, QStringLiteral("drop user %1 using plugin Srp").arg(name));
        drop.commit();
    } catch (const fb::Error &e) {
        if (e.engineMessage().isEmpty())
            throw;
        raiseUserFailure(e, doing);
    }
}

} // namespace staffusers
