#include "fb/engine.h"

#include <QRegularExpression>

#include "fb/programlog.h"
#include "platform/stopsignals.h"
#include "platform/system.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <mutex>

namespace fb::detail {
namespace {

QString engineText(const Firebird::IStatus *status)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus *>(status));
    // The messages are plain ASCII; the file names in them come back as the UTF-8 they were
    // given in (isc_dpb_utf8_filename).
    return QString::fromUtf8(buffer).trimmed();
}

// Whether the status vector holds an entry of this kind and value.
bool vectorHas(const intptr_t *v, intptr_t kind, intptr_t value)
{
    // A status vector is pairs of (kind, value) up to isc_arg_end; a counted string takes three.
    while (v && *v != isc_arg_end) {
        if (v[0] == kind && v[1] == value)
            return true;
        v += (v[0] == isc_arg_cstring) ? 3 : 2;
    }
    return false;
}

// Whether the operating system said another program holds the file.
bool osSaysInUse(const intptr_t *v)
{
    while (v && *v != isc_arg_end) {
        if ((v[0] == isc_arg_unix || v[0] == isc_arg_win32) && platform::isFileInUseError(v[1]))
            return true;
        v += (v[0] == isc_arg_cstring) ? 3 : 2;
    }
    return false;
}

bool hasCode(const intptr_t *v, ISC_STATUS code)
{
    return vectorHas(v, isc_arg_gds, code);
}

bool hasAnyCode(const intptr_t *v, std::initializer_list<ISC_STATUS> codes)
{
    return std::any_of(codes.begin(), codes.end(), [v](ISC_STATUS code) { return hasCode(v, code); });
}

} // namespace

QString lostConnectionMessage(const QString &server)
{
    const QString who = server.isEmpty() ? QStringLiteral("データベースサーバー")
                                         : QStringLiteral("データベースサーバー「%1」").arg(server);
    return QStringLiteral("%1との接続が切れました。\n"
                          "サーバーが動いているか、ネットワークにつながっているかを確認してください。"
                          "サーバーが動き出したら、もう一度操作してください（つながらないときはプログラムを再起動してください）。")
        .arg(who);
}

QString conflictMessage()
{
    return QStringLiteral("他の処理（他の利用者）がこのデータを更新中か、先に変更または削除したため、保存できませんでした。\n"
                          "再検索で最新の内容を確かめてから、もう一度操作してください。");
}

Firebird::IMaster *master()
{
    return Firebird::fb_get_master_interface();
}

void keepStopSignals()
{
    platform::reclaimStopSignals();
}

bool leavingToEngine()
{
    return platform::stopRequested();
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

void prepareEnvironment()
{
    // The engine turns UTF-8 file names into the C library's character set.
    platform::useUtf8CharacterType();
    platform::prepareDatabaseLockFolder();
}

namespace {

const QRegularExpression &passwordLiteral()
{
    // User management takes no parameters, so a password stands in the text itself.
    // (also written as hexadecimal with a character set: password _UTF8 x'...')
    static const QRegularExpression re(QStringLiteral("(\\bpassword\\s*(?:_\\w+\\s*)?x?)('(?:[^']|'')*')"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString withoutSecrets(const QString &statement)
{
    return QString(statement).replace(passwordLiteral(), QStringLiteral("\\1'***'"));
}

void raise(const Firebird::IStatus *status, const QString &context, const QString &sqlText)
{
    const QString statement = withoutSecrets(sqlText);
    const intptr_t *errors = const_cast<Firebird::IStatus *>(status)->getErrors();
    const long gds = (errors && errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    char state[8] = {};
    fb_sqlstate(state, reinterpret_cast<const ISC_STATUS *>(errors));
    QString engine = engineText(status);
    // The engine may quote the token it stumbled on, which can be the password itself.
    for (auto it = passwordLiteral().globalMatch(sqlText); it.hasNext();)
        engine.replace(it.next().captured(2), QStringLiteral("'***'"));
    const QString sqlState = QString::fromLatin1(state);
    if (!statement.isEmpty())
        ProgramLog::Write(QStringLiteral("データベースエラー (%1, SQLSTATE %2): %3\n%4").arg(gds).arg(sqlState, engine, statement));

    Error::Kind kind = Error::Kind::General;
    QString lead;
    if (hasAnyCode(errors, {isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection,
                            isc_att_shutdown, isc_net_server_shutdown, isc_shutdown})) {
        // Told without the engine's text or the statement: the connection names the server.
        throw Error(lostConnectionMessage({}), Error::Kind::ConnectionLost, engine, gds, sqlState, statement);
    } else if (hasAnyCode(errors, {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout})) {
        // The engine says the same whether the other transaction is still at work or has
        // committed since this one began. Its English adds nothing for the user; the codes stay
        // in the error.
        throw Error(conflictMessage(), Error::Kind::Conflict, engine, gds, sqlState, statement);
    } else if (hasAnyCode(errors, {isc_unique_key_violation, isc_no_dup})) {
        throw Error(QStringLiteral("同じデータが既に登録されています。他の利用者が先に登録した可能性があります。"
                                   "再検索で最新の内容を確認してください。"),
                    Error::Kind::Conflict, engine, gds, sqlState, statement);
    } else if (hasAnyCode(errors, {isc_io_error, isc_bad_db_format, isc_wrong_ods, isc_no_priv})) {
        // Another engine instance holds the file, or the system refused its lock.
        if (hasCode(errors, isc_already_opened) || osSaysInUse(errors)) {
            kind = Error::Kind::InUse;
            lead = QStringLiteral("データベースは他のプログラムで使用中です。そのプログラムを終了してからやり直してください。");
        } else {
            kind = Error::Kind::FileAccess;
            lead = QStringLiteral("データベースファイルを開けません。ファイルの場所と種類、アクセス権を確認してください。");
        }
    } else if (hasCode(errors, isc_login)) {
        kind = Error::Kind::Login;
        lead = QStringLiteral("データベースのユーザー名またはパスワードが正しくありません。Tesorin.ini の設定を確認してください。");
    } else if (hasCode(errors, isc_network_error)) {
        kind = Error::Kind::Unreachable;
        lead = QStringLiteral("データベースサーバーに接続できません。サーバー名とサーバーが動いているかを確認してください。");
    } else if (hasCode(errors, isc_transliteration_failed)) {
        kind = Error::Kind::Encoding;
        lead = QStringLiteral("データベースの文字コードに変換できない文字が含まれています。");
    } else if (hasCode(errors, isc_string_truncation)) {
        kind = Error::Kind::TooLong;
        lead = QStringLiteral("入力された文字列が長すぎるため、保存できません。");
    }

    QString message = lead.isEmpty() ? engine : lead + QLatin1Char('\n') + engine;
    if (!context.isEmpty())
        message += QLatin1Char('\n') + context;
    throw Error(message, kind, engine, gds, sqlState, statement);
}

} // namespace fb::detail

