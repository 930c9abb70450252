#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "data/staffusers.h"

#include <termios.h>
#include <unistd.h>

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
    if (TMainDM::IsServerPath(dm.DatabasePath())) {
        staffusers::GrantStaffRole(dm);
        c.out << QStringLiteral("職員用のロール %1 を作成しました。職員は tesorin-cli user add 名前 で追加します。")
                     .arg(TMainDM::StaffRole())
              << Qt::endl;
    }
    return 0;
}

// The new user's password: the first line of the standard input, read without echo from a
// terminal, so that it is in neither the command line nor the shell's history.
QString readPassword(CliContext &c)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        c.err << QStringLiteral("パスワード: ") << Qt::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        c.err << Qt::endl;
    }
    return password;
}

int user(CliContext &c)
{
    // user add NAME / user remove NAME: words, no options.
    const QStringList words = c.args;
    if (words.size() != 2 || (words[0] != QLatin1String("add") && words[0] != QLatin1String("remove")))
        throw CliUsageError{QStringLiteral("user add 名前 または user remove 名前 と指定してください。")};
    const QString name = words[1];
    if (!staffusers::IsValidUserName(name))
        throw CliUsageError{QStringLiteral("ユーザー名「%1」は使えません。半角英字で始まり、半角英数字と _ だけの31文字以内にしてください。").arg(name)};
    TMainDM &dm = openDatabase(c);
    if (!TMainDM::IsServerPath(dm.DatabasePath()))
        throw CliUsageError{QStringLiteral("ユーザーはデータベースサーバー（host:/path）のデータベースにだけ追加できます。")};
    if (words[0] == QLatin1String("add")) {
        const QString password = readPassword(c);
        if (password.isEmpty())
            throw CliUsageError{QStringLiteral("パスワードを標準入力の1行目で渡してください。")};
        staffusers::AddUser(dm, name, password);
        c.out << QStringLiteral("ユーザー %1 を追加しました（ロール %2）。").arg(name.toUpper(), TMainDM::StaffRole()) << Qt::endl;
    } else {
        staffusers::RemoveUser(dm, name);
        c.out << QStringLiteral("ユーザー %1 を削除しました。").arg(name.toUpper()) << Qt::endl;
    }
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
        {QStringLiteral("user"),
         QStringLiteral("user add NAME | user remove NAME\n"
                        "                       データベースサーバーの職員ユーザーを追加・削除する（管理者の資格で実行。\n"
                        "                       追加のパスワードは標準入力の1行目）"),
         user},
    };
}
