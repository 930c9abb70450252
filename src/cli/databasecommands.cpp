/*
 * Implements the init, version, migrate and user commands of tesorin-cli and registers them. init
 * refuses an existing file before the data module is created, then builds and connects the
 * database and, on a server path, grants the staff role. user takes plain words rather than
 * options and, apart from password, works on an opened server database through staffusers.
 * Passwords come from standard input twice, without echo when it is a terminal. version and
 * migrate open the database and report its structure version or the migration steps run.
 */
#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "data/staffusers.h"

#include "fb/database.h"
#include "fb/error.h"
#include "platform/terminal.h"

#include <string>

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// Descriptor number of standard input, passed to the platform terminal calls.
constexpr int kStandardInput = 0;

int init(CliContext &c)
{
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("サンプルデータを追加する"));
    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("init"), c.args, {sample});
    // Refused before any database is opened: even an attach writes to the file's header.
    const QString path = c.databasePath();
    // An existing file ends the command with exit 1 and a message on stderr, not a usage error,
    // before anything is written.
    if (QFileInfo::exists(path)) {
        c.err << QStringLiteral("tesorin-cli: ファイルが既にあります（上書きしません）: %1").arg(path) << Qt::endl;
        return 1;
    }
    // The file is created before the module applies its name and connects. The staff role is
    // granted only on a server path, since only there do users exist.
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

// A line of the standard input; from a terminal after `prompt` and without echo, so that a
// password is in neither the command line nor the shell's history nor the screen.
QString readSecret(CliContext &c, const QString &prompt)
{
    // The prompt goes to stderr, and only for a terminal, so piped input leaves stdout and stderr
    // free of prompts.
    const bool terminal = platform::isTerminal(kStandardInput);
    if (terminal)
        c.err << prompt << Qt::flush;
    std::string line;
    bool got = false;
    {
        // Echo is turned off only for the scope of the read, and is left again before the newline
        // below is written.
        const platform::EchoOff quiet(kStandardInput);
        got = platform::readLine(kStandardInput, line);
    }
    if (terminal)
        c.err << Qt::endl;
    // A failed read, such as end of input, becomes a usage error. The bytes read are decoded as
    // UTF-8.
    if (!got)
        throw CliUsageError{QStringLiteral("パスワードを標準入力から渡してください（1行に1つ）。")};
    return QString::fromUtf8(line);
}

// A new password, typed twice; refused when the two differ or the password cannot be one.
QString readNewPassword(CliContext &c, const QString &prompt)
{
    const QString first = readSecret(c, prompt);
    // An empty first entry is refused before the second one is asked for.
    if (first.isEmpty())
        throw CliUsageError{QStringLiteral("パスワードを標準入力の1行目で渡してください。")};
    const QString second = readSecret(c, QStringLiteral("もう一度入力してください: "));
    if (first != second)
        throw CliUsageError{QStringLiteral("2回入力したパスワードが一致しません。何も変更していません。")};
    // The password rules are applied only once both entries match, and every refusal adds that
    // nothing was changed.
    if (const QString refusal = staffusers::PasswordRefusal(first); !refusal.isEmpty())
        throw CliUsageError{refusal + QStringLiteral("何も変更していません。")};
    return first;
}

TMainDM &serverDatabase(TMainDM &dm)
{
    // Any path that is not a server path (host:/path) is refused.
    if (!TMainDM::IsServerPath(dm.DatabasePath()))
        throw CliUsageError{QStringLiteral("ユーザーはデータベースサーバー（host:/path）のデータベースにだけあります。")};
    return dm;
}

// The user's own password: signed in with the configured one, or with the present one asked
// for here when none is configured.
int changeOwnPassword(CliContext &c)
{
    TMainDM &dm = serverDatabase(c.dataModule());
    // The name is compared without regard to case, so sysdba is refused too.
    if (dm.UserName().compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        throw CliUsageError{QStringLiteral("管理者 SYSDBA のパスワードはここでは変更しません。サーバーの設定（Debian では "
                                           "dpkg-reconfigure firebird3.0-server）で変更してください。")};
    // When the module needs sign-in, the present password is asked for, and a non-empty result
    // from SignIn is its failure text. Otherwise openDatabase connects with the configured
    // credentials.
    if (dm.NeedsSignIn()) {
        const QString present = readSecret(c, QStringLiteral("%1 のいまのパスワード: ").arg(dm.UserName()));
        if (const QString failure = dm.SignIn(dm.UserName(), present); !failure.isEmpty())
            throw fb::Error(failure, fb::Error::Kind::Login);
    } else {
        openDatabase(c);
    }
    const QString password = readNewPassword(c, QStringLiteral("新しいパスワード: "));
    staffusers::ChangeOwnPassword(dm, password);
    c.out << QStringLiteral("ユーザー %1 のパスワードを変更しました。").arg(dm.UserName().toUpper()) << Qt::endl;
    // When the module is not signed in interactively, the user is reminded to update the
    // configured password as well.
    if (!dm.SignedIn())
        c.out << QStringLiteral("Tesorin.ini の Password または環境変数 TESORIN_DB_PASSWORD に書いたパスワードも書き換えてください。")
              << Qt::endl;
    return 0;
}

int user(CliContext &c)
{
    // user add NAME / user remove NAME / user list / user password: words, no options.
    const QStringList words = c.args;
    // words.value(0) is empty when no words are given, which matches neither group and is refused.
    // For example, "user add" alone has size 1 and "user list x" has size 2, so both fail.
    const QString verb = words.value(0);
    const bool named = verb == QLatin1String("add") || verb == QLatin1String("remove");
    const bool bare = verb == QLatin1String("list") || verb == QLatin1String("password");
    if (!(named && words.size() == 2) && !(bare && words.size() == 1))
        throw CliUsageError{QStringLiteral("user add 名前、user remove 名前、user list、user password のどれかを指定してください。")};
    if (verb == QLatin1String("password"))
        return changeOwnPassword(c);
    const QString name = words.value(1);
    // A bad name is refused before any connection is opened.
    if (named && !staffusers::IsValidUserName(name))
        throw CliUsageError{QStringLiteral("ユーザー名「%1」は使えません。半角英字で始まり、半角英数字と _ だけの31文字以内にしてください。").arg(name)};
    TMainDM &dm = serverDatabase(openDatabase(c));
    if (verb == QLatin1String("list")) {
        const QStringList staff = staffusers::ListStaff(dm);
        for (const QString &member : staff)
            c.out << member << Qt::endl;
        // An empty list is not an error: the note goes to stderr and the exit code stays 0.
        if (staff.isEmpty())
            c.err << QStringLiteral("職員のユーザー（ロール %1）はまだいません。").arg(TMainDM::StaffRole()) << Qt::endl;
    } else if (verb == QLatin1String("add")) {
        // The prompt and the messages show the name upper-cased, but the name is passed to
        // staffusers as typed.
        const QString password = readNewPassword(c, QStringLiteral("%1 のパスワード: ").arg(name.toUpper()));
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
    // The version is read before migrating, so the "no update needed" line names the version
    // found.
    const int from = dm.GetDBVersion();
    QStringList ran;
    QStringList messages;
    // Messages are collected rather than printed at once. They come after the list of steps run,
    // on stdout when migration succeeded and on stderr when it failed.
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

// Each summary may run over several lines, with continuation lines indented to the description
// column of the help.
QList<CliCommand> databaseCommands()
{
    return {
        {QStringLiteral("init"), QStringLiteral("init [--sample]      新しいデータベースを作成する"), init},
        {QStringLiteral("version"), QStringLiteral("version              データベースの構造バージョンを表示する"), version},
        {QStringLiteral("migrate"), QStringLiteral("migrate              データベースを最新の構造に更新する"), migrate},
        {QStringLiteral("user"),
         QStringLiteral("user add NAME | user remove NAME | user list | user password\n"
                        "                       データベースサーバーの職員ユーザーを追加・削除・一覧表示する（管理者の資格で実行。\n"
                        "                       パスワードは標準入力から2回）。password は自分のパスワードを変更する"),
         user},
    };
}
