#include "fb/engine.h"

#include "platform/system.h"

#include <ibase.h>

#include <QStringList>

#include <algorithm>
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
        if (platform::isFileInUseError(v[0], v[1]))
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

Firebird::IMaster *master()
{
    prepareEnvironment();
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

void prepareEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The engine turns UTF-8 file names into the C library's character set.
        platform::useUtf8CharacterType();
        platform::prepareDatabaseLockFolder();
    });
}

void raise(const Firebird::IStatus *status, const QString &context)
{
    const intptr_t *errors = const_cast<Firebird::IStatus *>(status)->getErrors();
    const long gds = (errors && errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    char state[8] = {};
    fb_sqlstate(state, reinterpret_cast<const ISC_STATUS *>(errors));
    const QString engine = engineText(status);
    const QString sqlState = QString::fromLatin1(state);

    Error::Kind kind = Error::Kind::General;
    QString lead;
    if (hasAnyCode(errors, {isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout})) {
        kind = Error::Kind::Conflict;
        lead = QStringLiteral("他の処理がこのデータを更新中のため、保存できませんでした。しばらくしてからやり直してください。");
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
        kind = Error::Kind::FileAccess;
        lead = QStringLiteral("データベースのユーザー名またはパスワードが正しくありません。Tesorin.ini の設定を確認してください。");
    } else if (hasCode(errors, isc_network_error)) {
        kind = Error::Kind::FileAccess;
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
    throw Error(message, kind, engine, gds, sqlState);
}

} // namespace fb::detail
