#include "fb/engine.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace fb::detail {
namespace {

// Engine codes that need a word of their own for the user.
constexpr long kLockConflict = 335544345;   // isc_lock_conflict
constexpr long kDeadlock = 335544336;       // isc_deadlock
constexpr long kUpdateConflict = 335544451; // isc_update_conflict
constexpr long kLockTimeout = 335544510;    // isc_lock_timeout
constexpr long kIoError = 335544344;        // isc_io_error
constexpr long kBadDb = 335544323;          // isc_bad_db_format
constexpr long kWrongOds = 335544379;       // isc_wrong_ods
constexpr long kStringTrunc = 335544914;    // isc_string_truncation
constexpr long kArith = 335544321;          // isc_arith_except
constexpr long kNoPriv = 335544352;         // isc_no_priv
constexpr long kTransliteration = 335544565; // isc_transliteration_failed
constexpr long kLogin = 335544472;          // isc_login
constexpr long kNetwork = 335544721;        // isc_network_error

QString engineText(const Firebird::IStatus *status)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, const_cast<Firebird::IStatus *>(status));
    // The engine speaks in the system's 8-bit text; file names come back as UTF-8.
    return QString::fromUtf8(buffer).trimmed();
}

bool vectorHas(const intptr_t *v, long code)
{
    // A status vector is pairs of (kind, value) up to isc_arg_end.
    while (v && *v != isc_arg_end) {
        const intptr_t kind = v[0];
        if (kind == isc_arg_gds && v[1] == code)
            return true;
        v += (kind == isc_arg_cstring) ? 3 : 2;
    }
    return false;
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
        // The engine turns UTF-8 file names into the C library's character set; under the
        // plain "C" locale a Japanese folder name would not survive.
        const char *ctype = std::setlocale(LC_CTYPE, nullptr);
        if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        if (std::getenv("FIREBIRD_LOCK"))
            return;
        // The engine's default lock folder (/tmp/firebird) may belong to another user.
        const QString lockDir = QDir::tempPath() + QStringLiteral("/tesorin-firebird-") + QString::number(::getuid());
        QDir().mkpath(lockDir);
        QFile::setPermissions(lockDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("FIREBIRD_LOCK", QFile::encodeName(lockDir).constData(), 1);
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
    if (vectorHas(errors, kLockConflict) || vectorHas(errors, kDeadlock) || vectorHas(errors, kUpdateConflict)
        || vectorHas(errors, kLockTimeout)) {
        kind = Error::Kind::Conflict;
        lead = QStringLiteral("他の処理がこのデータを更新中のため、保存できませんでした。しばらくしてからやり直してください。");
    } else if (vectorHas(errors, kIoError) || vectorHas(errors, kBadDb) || vectorHas(errors, kWrongOds)
               || vectorHas(errors, kNoPriv)) {
        const QString lower = engine.toLower();
        if (lower.contains(QLatin1String("lock")) || lower.contains(QLatin1String("resource temporarily unavailable"))
            || lower.contains(QLatin1String("in use"))) {
            kind = Error::Kind::InUse;
            lead = QStringLiteral("データベースは他のプログラムで使用中です。そのプログラムを終了してからやり直してください。");
        } else {
            kind = Error::Kind::FileAccess;
            lead = QStringLiteral("データベースファイルを開けません。ファイルの場所と種類、アクセス権を確認してください。");
        }
    } else if (vectorHas(errors, kLogin)) {
        kind = Error::Kind::FileAccess;
        lead = QStringLiteral("データベースのユーザー名またはパスワードが正しくありません。Tesorin.ini の設定を確認してください。");
    } else if (vectorHas(errors, kNetwork)) {
        kind = Error::Kind::FileAccess;
        lead = QStringLiteral("データベースサーバーに接続できません。サーバー名とサーバーが動いているかを確認してください。");
    } else if (vectorHas(errors, kTransliteration)) {
        kind = Error::Kind::Encoding;
        lead = QStringLiteral("データベースの文字コードに変換できない文字が含まれています。");
    } else if (vectorHas(errors, kStringTrunc) || (vectorHas(errors, kArith) && engine.contains(QLatin1String("truncation")))) {
        kind = Error::Kind::TooLong;
        lead = QStringLiteral("入力された文字列が長すぎるため、保存できません。");
    }

    QString message = lead.isEmpty() ? engine : lead + QLatin1Char('\n') + engine;
    if (!context.isEmpty())
        message += QLatin1Char('\n') + context;
    throw Error(message, kind, engine, gds, sqlState);
}

} // namespace fb::detail
