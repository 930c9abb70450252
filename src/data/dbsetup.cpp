/*
 * Creates a new database from a generated CREATE DATABASE script plus the delivered SQL files, and
 * upgrades an existing one by running numbered step scripts. CreateDatabase checks the place
 * first, then runs every script through the module's shared script runner. If a script fails after
 * the file exists, it detaches the module and deletes the half-made local file. ReadVersion and
 * TMainDM::GetDBVersion read the same M_RESOURCE VERSION row. Migrate walks from that version to
 * TMainDM::RequiredDBVersion one script at a time, reports through the message callback, and then
 * renews the staff role's grants.
 */
#include "data/dbsetup.h"

#include "data/maindm.h"
#include "data/staffusers.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "fb/programlog.h"
#include "platform/stopsignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dbsetup {
namespace {

// Makes an SQL string literal by doubling each single quote and wrapping the whole in quotes, so
// C:\data\it's.fdb becomes 'C:\data\it''s.fdb'.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString creationScript(const QString &path, const QString &user, const QString &password)
{
    // All three values go through quoted() and are filled by one multi-argument arg() call, so a %
    // sign inside the path or password is not taken for a later placeholder.
    return QStringLiteral("SET SQL DIALECT 3;\n"
                          "SET NAMES NONE;\n"
                          "CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 4096 DEFAULT CHARACTER SET NONE;\n"
                          "COMMIT;\n")
        .arg(quoted(path), quoted(user), quoted(password));
}

void CheckCreationPlace(const QString &path)
{
    if (TMainDM::IsServerPath(path))
        return; // only the server can tell
    const QFileInfo file(path);
    // The checks run in order (existing file, missing folder, unwritable folder), so only the
    // first problem found is reported.
    if (file.exists())
        throw fb::Error(QStringLiteral("同じ名前のファイルが既にあります: %1").arg(QDir::toNativeSeparators(path)),
                        fb::Error::Kind::FileAccess);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        throw fb::Error(QStringLiteral("データベースを作るフォルダがありません: %1").arg(QDir::toNativeSeparators(folder.filePath())),
                        fb::Error::Kind::FileAccess);
    if (!folder.isWritable())
        throw fb::Error(QStringLiteral("データベースを作るフォルダに書き込めません: %1").arg(QDir::toNativeSeparators(folder.filePath())),
                        fb::Error::Kind::FileAccess);
}

void CreateDatabase(TMainDM &dm, bool withSample)
{
    const QString path = dm.DatabasePath();
    // Runs before the script is set, so a refused place throws without touching the connection or
    // the runner.
    CheckCreationPlace(path);
    fb::ScriptRunner &script = dm.GenScript();
    const fb::ConnectParams p = dm.ConnectionParams();
    script.setScript(creationScript(path, p.user, p.password));
    // The half-built file is of no use and would make the next attempt fail with "file exists":
    // it was made a moment ago by this call (the place was checked free), so nothing of the
    // user's is in it.
    const auto discard = [&] {
        // The connection is closed and the handle detached before the removal, since the embedded
        // engine holds an attached file; a server database has no local file to remove.
        dm.SetConnected(false);
        dm.IBDatabase().detach();
        if (!TMainDM::IsServerPath(path))
            QFile::remove(path);
    };
    try {
        // Only an interrupt is caught around the creation itself; any other error from this first
        // run propagates without discard.
        script.run();
    } catch (const platform::Interrupted &) {
        discard(); // stopped between the creation and its commit
        throw;
    }
    // From here on the file exists, so every exception, of any type, removes it before being
    // rethrown unchanged.
    try {
        // Each script is loaded into the same runner and run before the next is loaded, so the
        // sample data only meets a finished structure.
        script.loadFile(dm.SqlDir() + QStringLiteral("/create_DB.sql"));
        script.run();
        if (withSample) {
            script.loadFile(dm.SqlDir() + QStringLiteral("/insert_sample.sql"));
            script.run();
        }
    } catch (...) {
        discard(); // a failure, or a stop of the program
        throw;
    }
}

QString MigrationScriptName(int from)
{
    // For from = 9 this gives mig9to10.sql.
    return QStringLiteral("mig%1to%2.sql").arg(from).arg(from + 1);
}

int ReadVersion(fb::Database &database)
{
    // Uses a transaction of its own on the given database rather than a module's, so it works on a
    // connection no TMainDM owns.
    fb::ScopedTransaction t(database, fb::Transaction::Mode::ServerDefault);
    fb::Query q(database, *t);
    q.setSql(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'M_RESOURCE'"));
    q.open();
    // A database without M_RESOURCE is taken as version 0, so every step from mig0to1.sql applies.
    if (q.asInt64(QStringLiteral("COUNT")) == 0)
        return 0;
    q.close();
    q.setSql(QStringLiteral("select DATA from M_RESOURCE where ID = 'VERSION'"));
    q.open();
    // A missing VERSION row yields an empty text, which fails toInt and throws like any
    // non-number; padding around a number is trimmed away first.
    const QString data = q.eof() ? QString() : q.asText(QStringLiteral("DATA")).trimmed();
    bool ok = false;
    const int version = data.toInt(&ok);
    if (!ok)
        throw fb::Error(QStringLiteral("'%1' は有効な整数値ではありません。").arg(data));
    return version;
}

bool Migrate(TMainDM &dm, const std::function<void(const QString &)> &message, QStringList *ran)
{
    const int version = dm.GetDBVersion();
    bool ok = true;
    // A version at or above the required one runs no script, but still rolls back, renews grants
    // and reports success.
    if (version >= 0 && version < TMainDM::RequiredDBVersion) {
        // Steps run strictly in order, n to n+1. The first script that cannot be opened or fails
        // stops the loop, so later steps never run, and `ran` holds only the steps that completed.
        for (int n = version; n < TMainDM::RequiredDBVersion; ++n) {
            const QString name = MigrationScriptName(n);
            try {
                dm.GenScript().loadFile(dm.SqlDir() + QLatin1Char('/') + name);
            } catch (const fb::ScriptFileError &e) {
                message(QStringLiteral("Open失敗:\n") + e.message());
                ok = false;
                break;
            }
            try {
                dm.GenScript().run();
            } catch (const fb::Error &e) {
                message(QStringLiteral("更新エラー:\n ") + e.message());
                ok = false;
                break;
            }
            if (ran)
                ran->append(name);
        }
    }
    // Whatever the outcome, the main transaction the scripts used is rolled back if still open
    // before the grants are renewed.
    dm.RollbackIfActive();
    if (ok) {
        // Tables a step added reach the staff only through the role.
        try {
            staffusers::RenewStaffGrants(dm);
        } catch (const fb::Error &e) {
            // A grant failure is logged (with the engine's text when there is one) and reported,
            // but ok stays true because the structure steps already succeeded.
            ProgramLog::Write(QStringLiteral("職員ロールの権限の更新に失敗: %1").arg(e.engineMessage().isEmpty() ? e.message() : e.engineMessage()));
            message(QStringLiteral("職員用のロール %1 に新しい表の権限を与えられませんでした。"
                                   "管理者（SYSDBA）で tesorin-cli migrate を実行してください。")
                        .arg(TMainDM::StaffRole()));
        }
    }
    // This verdict always comes last, after any grant warning.
    message(ok ? QStringLiteral("データベースが更新されました。") : QStringLiteral("データベースの更新に失敗しました。"));
    return ok;
}

} // namespace dbsetup
