#include "data/dbmaintenance.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "data/staffusers.h"
#include "fb/service.h"
#include "fb/programlog.h"
#include "platform/stopsignals.h"

#include <ibase.h>

#include <algorithm>
#include <filesystem>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace dbmaintenance {
namespace {

// Answers of a query are at most this long; data items carry a two-byte length.
constexpr unsigned kAnswerSize = 65535;
// A backup's answer: several data items of the longest length at once, so that a round with
// the service moves as much as the engine has ready.
constexpr int kBackupItems = 1;
constexpr unsigned kBackupAnswerSize = kBackupItems * (kAnswerSize + 3) + 16;
// Input for a restore goes in pieces no longer than this.
constexpr qint64 kInputPiece = 65500;

// Asks the service to answer within a second even when it has nothing new, so that progress
// and a cancel are seen.
QByteArray waitASecond()
{
    QByteArray send;
    send.append(char(isc_info_svc_timeout));
    send.append(char(4));
    send.append(char(0));
    send.append(fb::spb::int32(0, 1).mid(1));
    return send;
}

QByteArray backupSend()
{
    return waitASecond() + fb::spb::tag(isc_info_end);
}

QByteArray backupReceive()
{
    return QByteArray(kBackupItems, char(isc_info_svc_to_eof));
}

bool reportProgress(const ProgressFn &progress, const Progress &p)
{
    return !progress || progress(p);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What a query's answer holds of the items we ask for.
struct Answer
{
    QByteArray data;      // isc_info_svc_to_eof
    QStringList lines;    // isc_info_svc_line (an empty line is not kept)
    bool lineSeen = false;
    bool more = false;    // the service is not finished: data, a line, a timeout or truncation
    quint32 wantsInput = 0;
};

Answer readAnswer(const QByteArray &buffer)
{
    Answer a;
    qsizetype p = 0;
    while (p < buffer.size()) {
        const auto item = quint8(buffer.at(p++));
        if (item == isc_info_end)
            break;
        switch (item) {
        case isc_info_svc_to_eof:
        case isc_info_svc_line: {
            const quint16 n = fb::spb::length16(buffer, p);
            p += 2;
            const QByteArray piece = buffer.mid(p, n);
            p += n;
            if (item == isc_info_svc_to_eof)
                a.data += piece;
            else if (n > 0)
                a.lines << QString::fromUtf8(piece);
            if (n > 0)
                a.more = true;
            a.lineSeen = a.lineSeen || item == isc_info_svc_line;
            break;
        }
        case isc_info_svc_stdin:
            a.wantsInput = fb::spb::int32At(buffer, p);
            p += 4;
            if (a.wantsInput > 0)
                a.more = true;
            break;
        case isc_info_truncated:
        case isc_info_svc_timeout:
        case isc_info_data_not_ready:
            a.more = true;
            break;
        default:
            // An item we did not ask for: nothing after it can be read safely.
            p = buffer.size();
            break;
        }
    }
    return a;
}

bool anyOf(long code, std::initializer_list<long> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// "lock" as a word of the engine's text (not the end of "block").
const QRegularExpression &lockWord()
{
    static const QRegularExpression word(QStringLiteral("\\block"), QRegularExpression::CaseInsensitiveOption);
    return word;
}

QString temporaryNameFor(const QString &target)
{
    // Unique within this run as well: an engine may still be letting go of an earlier one.
    static int counter = 0;
    return TemporaryPrefix(target, QCoreApplication::applicationPid()) + QStringLiteral("r%1").arg(++counter);
}

// The restore service, fed from `file`; returns the engine's lines. A cancel ends the input
// early and waits until the engine has given up, so that it no longer holds the new file.
QStringList runRestore(fb::Service &service, QFile &file, const ProgressFn &progress)
{
    QByteArray receive;
    receive.append(char(isc_info_svc_line));
    receive.append(char(isc_info_svc_stdin));
    Progress p;
    p.total = file.size();
    QStringList lines;
    quint32 wanted = 0;
    bool cancelled = false;
    for (;;) {
        QByteArray send = waitASecond();
        if (wanted > 0) {
            const QByteArray piece = cancelled ? QByteArray() : file.read(std::min<qint64>(wanted, kInputPiece));
            if (piece.isEmpty() && file.error() != QFileDevice::NoError)
                throw fb::Error(QStringLiteral("バックアップファイルを読めません: %1\n%2").arg(native(file.fileName()), file.errorString()),
                                fb::Error::Kind::FileAccess);
            // The engine takes a restore's input as a "line" item; an empty one ends it.
            send.append(char(isc_info_svc_line));
            send.append(char(piece.size() & 0xFF));
            send.append(char((piece.size() >> 8) & 0xFF));
            send.append(piece);
            p.done += piece.size();
        }
        send.append(char(isc_info_end));
        Answer a;
        try {
            a = readAnswer(service.query(send, receive, kAnswerSize));
        } catch (const fb::Error &) {
            if (cancelled)
                throw Cancelled();
            throw;
        }
        lines += a.lines;
        wanted = a.wantsInput;
        if (!cancelled && !reportProgress(progress, p))
            cancelled = true;
        if (!a.more) {
            if (cancelled)
                throw Cancelled();
            return lines;
        }
    }
}

// The restored database (under its temporary name) brought to the structure of this program.
// The version is read on a connection of its own, without the database's triggers: the backup
// may come from anywhere and must not run anything with the restorer's rights.
RestoreResult settleVersion(fb::Session &session, const QString &path, const fb::ConnectParams &params, const QString &exeDir)
{
    RestoreResult result;
    const bool onServer = TMainDM::IsServerPath(path);
    {
        fb::ConnectParams probe = params;
        probe.database = path;
        probe.role.clear();
        probe.withoutDatabaseTriggers = true;
        fb::Database database(session);
        database.setParams(probe);
        try {
            database.attach();
        } catch (const fb::Error &e) {
            throw fb::Error(FailureMessage(e, QStringLiteral("復元したデータベースを開くこと")), e.kind(), e.engineMessage(),
                            e.gdsCode(), e.sqlState());
        }
        result.version = dbsetup::ReadVersion(database);
        if (result.version > TMainDM::RequiredDBVersion)
            throw fb::Error(QStringLiteral("このバックアップは新しいバージョンの Tesorin のもの（データベースのバージョン %1）です。"
                                           "このバージョン（%2）では復元できません。")
                                .arg(result.version)
                                .arg(TMainDM::RequiredDBVersion));
        if (result.version == TMainDM::RequiredDBVersion) {
            staffusers::RenewStaffGrants(database, onServer);
            return result;
        }
    }
    // An older structure: the step scripts run through a data module, as at start-up (the
    // migration renews the staff role's rights as well).
    TMainDM dm(session, exeDir, path);
    if (!dm.ConnectionOpen()) {
        // Tesorin.ini of this program may name another user (or none, on a server where staff
        // sign in); the one given here worked.
        if (dm.NeedsSignIn()) {
            dm.SignIn(params.user, params.password);
        } else {
            dm.IBDatabase().setParams(fb::ConnectParams{path, params.user, params.password, params.charset, params.role});
            dm.SetConnected(true);
        }
    }
    if (!dm.ConnectionOpen()) {
        ProgramLog::Write(QStringLiteral("復元したデータベースを開けません: %1").arg(dm.LastConnectError()));
        throw fb::Error(QStringLiteral("復元したデータベースを開けませんでした。"), fb::Error::Kind::FileAccess);
    }
    QStringList messages;
    if (!dbsetup::Migrate(dm, [&](const QString &m) { messages << m; }, &result.migrations)) {
        ProgramLog::Write(QStringLiteral("復元したデータベースの変換に失敗: %1").arg(messages.join(QLatin1Char('\n'))));
        throw fb::Error(QStringLiteral("復元したデータベースを新しい構造に変換できませんでした。"));
    }
    return result;
}

// Removes a database the restore made on a server. Never throws: what cannot be removed is
// logged.
void dropFromServer(fb::Session &session, const fb::ConnectParams &params)
{
    fb::ConnectParams p = params;
    p.role.clear();
    p.withoutDatabaseTriggers = true;
    try {
        fb::Database database(session);
        database.setParams(p);
        database.dropDatabase();
    } catch (const fb::Error &e) {
        ProgramLog::Write(QStringLiteral("復元に失敗したデータベースをサーバーから削除できません: %1\n%2")
                              .arg(params.database, e.engineMessage().isEmpty() ? e.message() : e.engineMessage()));
    }
}

// Whether a database of that name is on the server (it answers to an attach).
bool existsOnServer(fb::Session &session, const fb::ConnectParams &params)
{
    fb::ConnectParams p = params;
    p.role.clear();
    p.withoutDatabaseTriggers = true;
    fb::Database database(session);
    database.setParams(p);
    try {
        database.attach();
    } catch (const fb::Error &e) {
        if (e.gdsCode() == isc_io_error || e.kind() == fb::Error::Kind::FileAccess)
            return false;
        throw fb::Error(FailureMessage(e, QStringLiteral("復元先の確認")), e.kind(), e.engineMessage(), e.gdsCode(), e.sqlState());
    }
    return true;
}

} // namespace

Cancelled::Cancelled()
    : fb::Error(QStringLiteral("中止しました。"))
{
}

QString SizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString FailureMessage(const fb::Error &e, const QString &doing)
{
    if (!e.engineMessage().isEmpty())
        ProgramLog::Write(QStringLiteral("%1に失敗 (%2): %3").arg(doing).arg(e.gdsCode()).arg(e.engineMessage()));
    if (e.gdsCode() == isc_adm_task_denied || e.gdsCode() == isc_no_priv || e.gdsCode() == isc_svcnoexe
        || e.engineMessage().contains(QLatin1String("SYSDBA or owner"), Qt::CaseInsensitive))
        return QStringLiteral("%1はデータベースの管理者（SYSDBA）または所有者だけが行えます。"
                              "サーバーのデータベースのバックアップ・復元・検査は、管理者に依頼してください。")
            .arg(doing);
    switch (e.kind()) {
    case fb::Error::Kind::Login:
        return QStringLiteral("%1できませんでした。データベースのユーザー名またはパスワードが受け付けられませんでした。").arg(doing);
    case fb::Error::Kind::Unreachable:
    case fb::Error::Kind::ConnectionLost:
        // The layer's own message names the server and holds no English.
        return e.engineMessage().isEmpty() || !e.message().contains(e.engineMessage())
            ? QStringLiteral("%1できませんでした。\n%2").arg(doing, e.message())
            : QStringLiteral("%1できませんでした。データベースサーバーに接続できないか、サーバーが応答しなくなりました。").arg(doing);
    case fb::Error::Kind::InUse:
        return QStringLiteral("%1できませんでした。データベースは他のプログラムで使用中です。").arg(doing);
    case fb::Error::Kind::FileAccess:
        if (e.engineMessage().isEmpty())
            return e.message(); // ours, in Japanese
        return QStringLiteral("%1できませんでした。データベースファイルを開けません（場所・種類・アクセス権）。").arg(doing);
    default:
        break;
    }
    if (e.engineMessage().isEmpty())
        return e.message();
    return QStringLiteral("%1できませんでした。詳しい内容はログ（%2）に記録しました。").arg(doing, QDir::toNativeSeparators(ProgramLog::FilePath()));
}

QString BackupRefusal(const fb::ConnectParams &database, const QString &outFile)
{
    const QFileInfo out(outFile);
    if (out.isDir())
        return QStringLiteral("「%1」はフォルダです。バックアップのファイル名を指定してください。").arg(native(outFile));
    if (!out.exists() && !out.isSymLink())
        return {};
    if (!TMainDM::IsServerPath(database.database)) {
        std::error_code ec;
        const std::filesystem::path a(QFile::encodeName(outFile).toStdString());
        const std::filesystem::path b(QFile::encodeName(database.database).toStdString());
        if (std::filesystem::equivalent(a, b, ec) && !ec)
            return QStringLiteral("「%1」はバックアップするデータベースそのものです。上書きしないので、別のファイル名を指定してください。")
                .arg(native(outFile));
    }
    if (!LooksLikeBackup(outFile))
        return QStringLiteral("「%1」は既にあるファイルで、バックアップファイルではありません（データベースなどの可能性があります）。"
                              "上書きしないので、別のファイル名を指定してください。")
            .arg(native(outFile));
    return {};
}

QString TemporaryPrefix(const QString &target, qint64 pid)
{
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.part-%2-").arg(info.fileName()).arg(pid));
}

void Backup(fb::Session &session, const fb::ConnectParams &database, const QString &outFile, const ProgressFn &progress)
{
    if (const QString why = BackupRefusal(database, outFile); !why.isEmpty())
        throw fb::Error(why, fb::Error::Kind::FileAccess);
    // Written under a name of its own beside the target and put in place when complete.
    static int counter = 0;
    QFile file(TemporaryPrefix(outFile, QCoreApplication::applicationPid()) + QString::number(++counter));
    struct Leftover {
        QFile &file;
        bool keep = false;
        ~Leftover()
        {
            if (!keep) {
                file.close();
                file.remove();
            }
        }
    } leftover{file};
    // Removed on a stop signal as well, when the process leaves without unwinding.
    const platform::StopCleanup onStop([path = file.fileName()] { QFile::remove(path); });
    // An embedded engine writes the file itself, as gbak does; a server's backup travels here
    // through the service.
    const bool streamed = TMainDM::IsServerPath(database.database);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw fb::Error(QStringLiteral("バックアップファイルを作成できません: %1\n%2").arg(native(outFile), file.errorString()),
                        fb::Error::Kind::FileAccess);
    if (!streamed)
        file.close();
    try {
        fb::Service service(session, database);
        service.start(fb::spb::tag(isc_action_svc_backup)
                      + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(database.database))
                      + fb::spb::text(isc_spb_bkp_file, streamed ? QStringLiteral("stdout") : QFileInfo(file.fileName()).absoluteFilePath())
                      // A connect trigger of the database must not stop (or run with) its backup.
                      + fb::spb::int32(isc_spb_options, isc_spb_bkp_no_triggers));
        const QByteArray send = backupSend();
        const QByteArray receive = streamed ? backupReceive() : fb::spb::tag(isc_info_svc_line);
        // The backup's size is known only at its end (it is smaller than the database).
        Progress p;
        for (;;) {
            const Answer a = readAnswer(service.query(send, receive, streamed ? kBackupAnswerSize : kAnswerSize));
            if (!a.data.isEmpty() && file.write(a.data) != a.data.size())
                throw fb::Error(QStringLiteral("バックアップファイルに書き込めません: %1\n%2").arg(native(outFile), file.errorString()),
                                fb::Error::Kind::FileAccess);
            p.done = streamed ? p.done + a.data.size() : QFileInfo(file.fileName()).size();
            if (!reportProgress(progress, p))
                throw Cancelled();
            if (!a.more)
                break;
        }
        service.detach();
        if (QFileInfo(file.fileName()).size() == 0 && p.done == 0)
            throw fb::Error(QStringLiteral("バックアップが空のまま終わりました。"));
    } catch (const Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        if (e.engineMessage().isEmpty())
            throw;
        throw fb::Error(FailureMessage(e, QStringLiteral("バックアップ")), e.kind(), e.engineMessage(), e.gdsCode(), e.sqlState());
    }
    if (streamed && !file.flush())
        throw fb::Error(QStringLiteral("バックアップファイルに書き込めません: %1\n%2").arg(native(outFile), file.errorString()),
                        fb::Error::Kind::FileAccess);
    file.close();
    // A file that appeared meanwhile is looked at again before it is replaced.
    if (const QString why = BackupRefusal(database, outFile); !why.isEmpty())
        throw fb::Error(why, fb::Error::Kind::FileAccess);
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(outFile).toStdString(), ec);
    if (ec)
        throw fb::Error(QStringLiteral("バックアップファイルを保存できません: %1\n%2").arg(native(outFile), QString::fromStdString(ec.message())),
                        fb::Error::Kind::FileAccess);
    leftover.keep = true;
}

bool LooksLikeBackup(const QString &path)
{
    // A backup opens with its description record: the record type 0, then the attribute of the
    // format version with a four-byte value.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(7);
    if (head.size() < 7 || head.at(0) != 0 || head.at(1) != 2 || head.at(2) != 4)
        return false;
    const quint32 format = fb::spb::int32At(head, 3);
    return format >= 1 && format <= 64;
}

RestoreResult Restore(fb::Session &session, const QString &backupFile, const fb::ConnectParams &target, const QString &exeDir,
                      const ProgressFn &progress)
{
    QFile file(backupFile);
    if (!file.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("バックアップファイルを開けません: %1\n%2").arg(native(backupFile), file.errorString()),
                        fb::Error::Kind::FileAccess);
    if (!LooksLikeBackup(backupFile))
        throw fb::Error(QStringLiteral("「%1」は Tesorin のバックアップファイルではありません。"
                                       "バックアップで作ったファイル（.fbk）を指定してください。")
                            .arg(native(backupFile)),
                        fb::Error::Kind::FileAccess);

    const bool onServer = TMainDM::IsServerPath(target.database);
    if (!onServer) {
        if (QFileInfo::exists(target.database) || QFileInfo(target.database).isSymLink())
            throw fb::Error(QStringLiteral("復元先のファイルが既にあります（上書きしません）: %1").arg(native(target.database)),
                            fb::Error::Kind::FileAccess);
        if (!QFileInfo(QFileInfo(target.database).absolutePath()).isDir())
            throw fb::Error(QStringLiteral("復元先のフォルダがありません: %1").arg(native(QFileInfo(target.database).absolutePath())),
                            fb::Error::Kind::FileAccess);
    } else if (existsOnServer(session, target)) {
        throw fb::Error(QStringLiteral("復元先のデータベースがサーバーに既にあります（上書きしません）: %1").arg(target.database),
                        fb::Error::Kind::FileAccess);
    }
    // A server's file cannot be renamed from here: it is made under its name and dropped
    // again when anything fails after the engine made it.
    const QString working = onServer ? target.database : temporaryNameFor(target.database);
    fb::ConnectParams workingParams = target;
    workingParams.database = working;
    struct Leftover {
        QString path;
        fb::Session &session;
        fb::ConnectParams server;
        bool keep = false;
        ~Leftover()
        {
            if (keep)
                return;
            if (!path.isEmpty())
                QFile::remove(path);
            else if (!server.database.isEmpty())
                dropFromServer(session, server);
        }
    } leftover{onServer ? QString() : working, session, onServer ? workingParams : fb::ConnectParams{QString()}};
    // Removed on a stop signal too, when the program leaves without unwinding.
    const platform::StopCleanup onStop([path = onServer ? QString() : working] {
        if (!path.isEmpty())
            QFile::remove(path);
    });

    RestoreResult result;
    try {
        fb::Service service(session, target);
        service.start(fb::spb::tag(isc_action_svc_restore)
                      + fb::spb::text(isc_spb_bkp_file, QStringLiteral("stdin"))
                      + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(working))
                      + fb::spb::int32(isc_spb_options, isc_spb_res_create));
        runRestore(service, file, progress);
        service.detach();
    } catch (const Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        // Made by someone else meanwhile: not ours to remove.
        if (e.engineMessage().contains(QLatin1String("already exists"), Qt::CaseInsensitive))
            leftover.server.database.clear();
        // A member of staff may not create files on the server; that is the administrator's work.
        if (onServer && (e.gdsCode() == isc_no_priv || e.engineMessage().contains(QLatin1String("no permission"), Qt::CaseInsensitive))) {
            ProgramLog::Write(QStringLiteral("復元（%1）: %2").arg(target.user, e.engineMessage()));
            throw fb::Error(QStringLiteral("サーバー上への復元は、サーバーの管理者（SYSDBA）が行います。"
                                           "ユーザー %1 には復元する権限がありません。管理者に依頼してください。")
                                .arg(target.user.toUpper()),
                            fb::Error::Kind::FileAccess, e.engineMessage(), e.gdsCode(), e.sqlState());
        }
        if (e.kind() != fb::Error::Kind::General || anyOf(e.gdsCode(), {isc_adm_task_denied, isc_no_priv, isc_svcnoexe}))
            throw fb::Error(FailureMessage(e, QStringLiteral("復元")), e.kind(), e.engineMessage(), e.gdsCode(), e.sqlState());
        ProgramLog::Write(QStringLiteral("復元に失敗 (%1): %2").arg(e.gdsCode()).arg(e.engineMessage()));
        throw fb::Error(QStringLiteral("復元できませんでした。バックアップファイルが壊れているか、途中で切れている可能性があります。"),
                        e.kind(), e.engineMessage(), e.gdsCode(), e.sqlState());
    }
    result = settleVersion(session, working, workingParams, exeDir);
    if (!onServer) {
        // rename() never replaces: a file that appeared meanwhile stays as it is.
        if (!QFile::rename(working, target.database))
            throw fb::Error(QStringLiteral("復元したデータベースを %1 に置けませんでした。同じ名前のファイルができていないか確認してください。")
                                .arg(native(target.database)),
                            fb::Error::Kind::FileAccess);
    }
    leftover.keep = true;
    return result;
}

CheckResult ParseValidation(const QStringList &lines)
{
    static const QRegularExpression relationErrors(QStringLiteral(R"(Relation\s+\d+\s+\(([^)]*)\)\s*:\s*(\d+)\s+ERRORS? found)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression relationStart(QStringLiteral(R"(Relation\s+\d+\s+\(([^)]*)\))"));
    static const QRegularExpression errorLine(QStringLiteral(R"(^(?:[\d:.]+\s+)?\s*Error:\s*(.*)$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    CheckResult r;
    QString relation;
    int lockFailures = 0; // of the relation being read
    for (const QString &raw : lines) {
        for (const QString &line : raw.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (const auto m = relationErrors.match(line); m.hasMatch()) {
                // A table that could not be locked was not read: it is not damaged for that.
                const int errors = m.captured(2).toInt() - lockFailures;
                if (errors > 0)
                    r.damagedTables.append({m.captured(1).trimmed(), errors});
                lockFailures = 0;
                continue;
            }
            if (const auto m = relationStart.match(line); m.hasMatch()) {
                if (m.captured(1).trimmed() != relation)
                    lockFailures = 0;
                relation = m.captured(1).trimmed();
            }
            // "Acquire relation lock failed": another transaction holds the table.
            if (line.contains(lockWord()) && line.contains(QLatin1String("failed"), Qt::CaseInsensitive)) {
                ++lockFailures;
                if (!relation.isEmpty() && !r.lockedTables.contains(TableCaption(relation)))
                    r.lockedTables << TableCaption(relation);
                continue;
            }
            const auto e = errorLine.match(line);
            if (!e.hasMatch())
                continue;
            const QString what = e.captured(1);
            r.errorLines << what.trimmed();
            if (what.contains(QLatin1String("index"), Qt::CaseInsensitive))
                ++r.indexErrors;
            else if (what.contains(QLatin1String("page"), Qt::CaseInsensitive))
                ++r.pageErrors;
            else
                ++r.recordErrors;
        }
    }
    return r;
}

QString TableCaption(const QString &table)
{
    static const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("T_KOUJI"), QStringLiteral("工事")},
        {QStringLiteral("M_COMPANY"), QStringLiteral("会社")},
        {QStringLiteral("M_ROUHO"), QStringLiteral("労働保険番号")},
        {QStringLiteral("M_USER"), QStringLiteral("ユーザ情報")},
        {QStringLiteral("M_INDUSTRY"), QStringLiteral("事業の種類")},
        {QStringLiteral("M_KAITEIDATE"), QStringLiteral("改定期間")},
        {QStringLiteral("M_RITSUHISTORY"), QStringLiteral("料率の履歴")},
        {QStringLiteral("M_KAITEIINFO"), QStringLiteral("改定情報")},
        {QStringLiteral("M_RESOURCE"), QStringLiteral("管理情報")},
    };
    for (const auto &c : captions)
        if (c.first.compare(table, Qt::CaseInsensitive) == 0)
            return QStringLiteral("%1（%2）").arg(c.second, table);
    return table;
}

QString CheckResult::summary() const
{
    const QString partialNote =
        QStringLiteral("他の人がデータベースに接続していたため、使用中でも行える範囲（工事・会社などの表）だけを検査しました。"
                       "データベース全体を検査するには、全員が Tesorin を閉じてから、もう一度検査してください"
                       "（サーバーでは管理者が tesorin-cli check を実行できます）。");
    if (sound()) {
        if (partial)
            return QStringLiteral("検査した範囲に異常は見つかりませんでした。\n") + partialNote;
        return QStringLiteral("データベースに異常は見つかりませんでした。");
    }
    QStringList out;
    out << QStringLiteral("データベースに損傷が見つかりました。");
    if (!failure.isEmpty())
        out << QStringLiteral("・%1").arg(failure);
    for (const Table &t : damagedTables)
        out << QStringLiteral("・%1: エラー %2 件").arg(TableCaption(t.name)).arg(t.errors);
    if (pageErrors > 0)
        out << QStringLiteral("・データページの損傷: %1 件").arg(pageErrors);
    if (indexErrors > 0)
        out << QStringLiteral("・索引の損傷: %1 件").arg(indexErrors);
    if (recordErrors > 0)
        out << QStringLiteral("・レコードの損傷: %1 件").arg(recordErrors);
    if (otherErrors > 0)
        out << QStringLiteral("・その他の損傷: %1 件").arg(otherErrors);
    if (failure.isEmpty() && damagedTables.isEmpty())
        out << QStringLiteral("・損傷はデータベースの管理領域（Firebird のシステム表など）にあります。");
    if (!lockedTables.isEmpty())
        out << QStringLiteral("・他の人が使用中で調べられなかった表: %1").arg(lockedTables.join(QStringLiteral("、")));
    if (partial)
        out << partialNote;
    out << QString();
    if (failure.isEmpty() && pageErrors == 0 && recordErrors == 0 && indexErrors > 0) {
        out << QStringLiteral("対処: 損傷は索引だけです。いまのデータベースをバックアップし、そのバックアップを新しいファイルに復元すると"
                              "索引が作り直されます。復元したファイルに切り替えてください。");
    } else {
        out << QStringLiteral("対処: このデータベースでの作業をやめ、最新のバックアップを新しいファイルに復元して、そのファイルに切り替えてください"
                              "（設定 → データの保守 → 復元…、または tesorin-cli --db 新しいファイル restore --from バックアップファイル）。"
                              "バックアップより後に入力したデータは入力し直してください。壊れたファイルは消さずに保管してください。");
    }
    return out.join(QLatin1Char('\n'));
}

CheckNotDone::CheckNotDone(Reason reason, const QString &message, const QString &engineMessage)
    : fb::Error(message, fb::Error::Kind::General, engineMessage)
    , m_reason(reason)
{
}

CheckResult ParseValidationSummary(const QString &summary)
{
    static const QRegularExpression count(QStringLiteral(R"(Number of ([A-Za-z ]+?) (errors|warnings)\s*:\s*(\d+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    CheckResult r;
    for (auto it = count.globalMatch(summary); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).compare(QLatin1String("errors"), Qt::CaseInsensitive) != 0)
            continue;
        const QString what = m.captured(1).toLower();
        const int n = m.captured(3).toInt();
        r.errorLines << m.captured(0).simplified();
        if (what.contains(QLatin1String("index")))
            r.indexErrors += n;
        else if (what.contains(QLatin1String("record")))
            r.recordErrors += n;
        else if (what.contains(QLatin1String("page")))
            r.pageErrors += n;
        else
            r.otherErrors += n;
    }
    return r;
}

namespace {

// The engine would not validate with others attached, or met a lock another one holds.
bool othersAttached(const fb::Error &e)
{
    const QString engine = e.engineMessage();
    return e.kind() == fb::Error::Kind::InUse || anyOf(e.gdsCode(), {isc_lock_timeout, isc_lock_conflict, isc_obj_in_use, isc_already_opened})
        || engine.contains(lockWord()) || engine.contains(QLatin1String("in use"), Qt::CaseInsensitive)
        || engine.contains(QLatin1String("cannot validate"), Qt::CaseInsensitive);
}

const QString kTryAgain = QStringLiteral("他の人が Tesorin を閉じてから、もう一度検査してください。");

// What a failure of the engine says about the check: damage, or a reason it could not be made.
// Returns normally for damage; throws CheckNotDone otherwise.
void raiseUnlessDamage(const fb::Error &e, const fb::ConnectParams &database)
{
    using Reason = CheckNotDone::Reason;
    const QString engine = e.engineMessage();
    const long code = e.gdsCode();
    ProgramLog::Write(QStringLiteral("検査: エンジンの応答 (%1): %2").arg(code).arg(engine.isEmpty() ? e.message() : engine));
    const bool onServer = TMainDM::IsServerPath(database.database);
    const QString where = onServer ? database.database : native(database.database);
    // The engine could not read the file as a database: that is damage.
    if (anyOf(code, {isc_bad_db_format, isc_db_corrupt, isc_bug_check, isc_badpage, isc_bad_checksum, isc_page_type_err, isc_wrong_ods})
        || (code == isc_io_error && (engine.contains(QLatin1String("\"read\"")) || engine.contains(QLatin1String("size is less")))))
        return;
    if (othersAttached(e))
        throw CheckNotDone(Reason::InUse, QStringLiteral("データベースは他の人（または他のプログラム）が使用中のため、検査できませんでした。") + kTryAgain,
                           engine);
    if (e.kind() == fb::Error::Kind::Login)
        throw CheckNotDone(Reason::Refused,
                           QStringLiteral("データベースのユーザー名またはパスワードが受け付けられなかったため、検査できませんでした。"), engine);
    if (e.kind() == fb::Error::Kind::Unreachable || e.kind() == fb::Error::Kind::ConnectionLost || code == isc_network_error
        || code == isc_shutdown)
        throw CheckNotDone(Reason::ServerLost,
                           QStringLiteral("データベースサーバー（%1）に接続できないか、検査の途中で応答がなくなりました。"
                                          "データベースの損傷については分かっていません。サーバーが動いているか確かめて、もう一度検査してください。")
                               .arg(fb::serverOf(database.database)),
                           engine);
    if (code == isc_adm_task_denied || code == isc_no_priv || code == isc_svcnoexe
        || engine.contains(QLatin1String("SYSDBA or owner"), Qt::CaseInsensitive))
        throw CheckNotDone(Reason::NoPermission,
                           QStringLiteral("データベースの検査は管理者（SYSDBA）または所有者だけが行えます。管理者に依頼してください。"), engine);
    if (engine.contains(QLatin1String("No such file"), Qt::CaseInsensitive))
        throw CheckNotDone(Reason::Missing, QStringLiteral("データベースが見つかりません: %1").arg(where), engine);
    if (engine.contains(QLatin1String("Permission denied"), Qt::CaseInsensitive))
        throw CheckNotDone(Reason::NoPermission,
                           QStringLiteral("データベースファイルを読む権限がないため、検査できませんでした: %1").arg(where), engine);
    throw CheckNotDone(Reason::Other,
                       QStringLiteral("検査を最後まで行えませんでした。データベースの損傷については分かっていません。"
                                      "詳しい内容はログ（%1）に記録しました。")
                           .arg(QDir::toNativeSeparators(ProgramLog::FilePath())),
                       engine);
}

QString unreadableFile()
{
    return QStringLiteral("ファイルをデータベースとして読めません（ファイルの一部が壊れているか、途中で切れています）。");
}

// The engine's full validation, read-only. Returns the damage found; throws fb::Error as the
// engine's failures come (the validation's summary among them).
QStringList runFullValidation(fb::Session &session, const fb::ConnectParams &database, const ProgressFn &progress)
{
    fb::Service service(session, database);
    service.start(fb::spb::tag(isc_action_svc_repair) + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(database.database))
                  + fb::spb::int32(isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_check_db));
    const QByteArray send = waitASecond() + fb::spb::tag(isc_info_end);
    const QByteArray receive = fb::spb::tag(isc_info_svc_line);
    QStringList lines;
    Progress p;
    p.step = QStringLiteral("全体");
    for (;;) {
        const Answer a = readAnswer(service.query(send, receive, kAnswerSize));
        lines += a.lines;
        if (!reportProgress(progress, p))
            throw Cancelled();
        if (!a.more)
            break;
    }
    return lines;
}

// The validation the engine runs while others work with the database (the tables of the
// program, not the engine's own).
QStringList runOnlineValidation(fb::Session &session, const fb::ConnectParams &database, const ProgressFn &progress)
{
    fb::Service service(session, database);
    service.start(fb::spb::tag(isc_action_svc_validate) + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(database.database))
                  + fb::spb::int32(isc_spb_val_lock_timeout, 3));
    const QByteArray send = waitASecond() + fb::spb::tag(isc_info_end);
    const QByteArray receive = fb::spb::tag(isc_info_svc_line);
    static const QRegularExpression relation(QStringLiteral(R"(Relation\s+\d+\s+\(([^)]*)\))"));
    QStringList lines;
    Progress p;
    for (;;) {
        const Answer a = readAnswer(service.query(send, receive, kAnswerSize));
        lines += a.lines;
        for (const QString &line : a.lines)
            if (const auto m = relation.match(line); m.hasMatch())
                p.step = TableCaption(m.captured(1));
        if (!reportProgress(progress, p))
            throw Cancelled();
        if (!a.more)
            break;
    }
    return lines;
}

// A validation error that is the engine's summary of damage it found.
bool isValidationSummary(const fb::Error &e)
{
    return e.engineMessage().contains(QLatin1String("validation error"), Qt::CaseInsensitive);
}

} // namespace

CheckResult Check(fb::Session &session, const fb::ConnectParams &database, const ProgressFn &progress)
{
    using Reason = CheckNotDone::Reason;
    const bool onServer = TMainDM::IsServerPath(database.database);
    if (!onServer) {
        const QFileInfo info(database.database);
        if (!info.exists())
            throw CheckNotDone(Reason::Missing, QStringLiteral("データベースファイルが見つかりません: %1").arg(native(database.database)));
        if (!info.isReadable())
            throw CheckNotDone(Reason::NoPermission,
                               QStringLiteral("データベースファイルを読む権限がないため、検査できませんでした: %1").arg(native(database.database)));
    }
    CheckResult result;
    try {
        const QStringList lines = runFullValidation(session, database, progress);
        result = ParseValidation(lines);
        return result;
    } catch (const Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        if (isValidationSummary(e)) {
            result = ParseValidationSummary(e.engineMessage());
            ProgramLog::Write(QStringLiteral("検査: 損傷あり: %1").arg(e.engineMessage()));
            if (result.sound())
                result.uncounted = true;
        } else {
            const bool inUseOnServer = onServer && othersAttached(e);
            if (!inUseOnServer) {
                raiseUnlessDamage(e, database);
                result.failure = unreadableFile();
                result.errorLines << e.engineMessage();
                return result;
            }
            ProgramLog::Write(QStringLiteral("検査: 他の接続があるため、使用中のまま行える検査に切り替え (%1)").arg(e.engineMessage()));
            result.partial = true;
        }
    }
    // Either damage was found (the online validation names the tables) or others are attached
    // (it is all that can be checked now).
    const bool damageFound = !result.partial;
    try {
        const QStringList lines = runOnlineValidation(session, database, progress);
        CheckResult online = ParseValidation(lines);
        if (!online.sound() || !online.lockedTables.isEmpty())
            ProgramLog::Write(QStringLiteral("検査（使用中のまま）の結果:\n%1").arg(lines.join(QLatin1Char('\n'))));
        if (damageFound) {
            result.damagedTables = online.damagedTables;
            result.errorLines += online.errorLines;
        } else {
            online.partial = true;
            result = online;
        }
    } catch (const Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        if (damageFound) {
            ProgramLog::Write(QStringLiteral("検査: 損傷した表を調べる検査は行えませんでした: %1").arg(e.engineMessage()));
        } else {
            raiseUnlessDamage(e, database);
            result.failure = unreadableFile();
        }
    }
    if (!result.lockedTables.isEmpty() && result.sound())
        throw CheckNotDone(Reason::InUse,
                           QStringLiteral("他の人が使用中の表（%1）を調べられなかったため、検査を終えられませんでした。")
                                   .arg(result.lockedTables.join(QStringLiteral("、")))
                               + kTryAgain);
    return result;
}

} // namespace dbmaintenance
