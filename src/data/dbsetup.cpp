#include "data/dbsetup.h"

#include "data/maindm.h"
#include "platform/stopsignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dbsetup {
namespace {

QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString creationScript(const QString &path, const QString &user, const QString &password)
{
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
    CheckCreationPlace(path);
    fb::ScriptRunner &script = dm.GenScript();
    const fb::ConnectParams p = dm.ConnectionParams();
    script.setScript(creationScript(path, p.user, p.password));
    // The half-built file is of no use and would make the next attempt fail with "file exists":
    // it was made a moment ago by this call (the place was checked free), so nothing of the
    // user's is in it.
    const auto discard = [&] {
        dm.SetConnected(false);
        dm.IBDatabase().detach();
        if (!TMainDM::IsServerPath(path))
            QFile::remove(path);
    };
    try {
        script.run();
    } catch (const platform::Interrupted &) {
        discard(); // stopped between the creation and its commit
        throw;
    }
    try {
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
    return QStringLiteral("mig%1to%2.sql").arg(from).arg(from + 1);
}

bool Migrate(TMainDM &dm, const std::function<void(const QString &)> &message, QStringList *ran)
{
    const int version = dm.GetDBVersion();
    bool ok = true;
    if (version >= 0 && version < TMainDM::RequiredDBVersion) {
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
    dm.RollbackIfActive();
    message(ok ? QStringLiteral("データベースが更新されました。") : QStringLiteral("データベースの更新に失敗しました。"));
    return ok;
}

} // namespace dbsetup
