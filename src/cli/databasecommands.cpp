#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "data/dbsetup.h"
#include "data/maindm.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

int init(CliContext &c)
{
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("サンプルデータを追加する"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("init"), c.args, {sample});
    // Refused before any database is opened: even an attach writes to the file's header.
    const QString path = c.databasePath();
    if (QFileInfo::exists(path)) {
        c.err << QStringLiteral("tesorin-cli: ファイルが既にあります（上書きしません）: %1").arg(path) << Qt::endl;
        return 1;
    }
    TMainDM &dm = c.dataModule();
    dbsetup::CreateDatabase(dm, parser.isSet(sample));
    dm.ApplyDatabaseName();
    dm.SetConnected(true);
    c.out << QStringLiteral("データベースを作成しました: %1").arg(dm.DatabasePath()) << Qt::endl;
    return 0;
}

int version(CliContext &c)
{
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("version"), c.args, {});
    TMainDM &dm = openDatabase(c);
    c.out << dm.GetDBVersion() << Qt::endl;
    return 0;
}

int migrate(CliContext &c)
{
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("migrate"), c.args, {});
    TMainDM &dm = openDatabase(c);
    const int from = dm.GetDBVersion();
    QStringList ran;
    QStringList messages;
    const bool ok = dbsetup::Migrate(dm, [&](const QString &m) { messages << m; }, &ran);
    for (const QString &name : ran)
        c.out << QStringLiteral("実行: %1").arg(name) << Qt::endl;
    if (ran.isEmpty() && ok)
        c.out << QStringLiteral("バージョン %1: 更新は不要です。").arg(from) << Qt::endl;
    for (const QString &m : messages)
        (ok ? c.out : c.err) << m << Qt::endl;
    return ok ? 0 : 1;
}

} // namespace

QList<CliCommand> databaseCommands()
{
    return {
        {QStringLiteral("init"), QStringLiteral("init [--sample]      新しいデータベースを作成する"), init},
        {QStringLiteral("version"), QStringLiteral("version              データベースの構造バージョンを表示する"), version},
        {QStringLiteral("migrate"), QStringLiteral("migrate              データベースを最新の構造に更新する"), migrate},
    };
}
