#include "data/dbmaintenance.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/service.h"
#include "platform/programlog.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace dbmaintenance {
namespace {

// Answers of a query are at most this long; data items carry a two-byte length.
constexpr unsigned kAnswerSize = 65535;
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

QString temporaryNameFor(const QString &target)
{
    const QFileInfo info(target);
    // Unique within this run as well: an engine may still be letting go of an earlier one.
    static int counter = 0;
    return info.dir().filePath(QStringLiteral(".%1.restoring-%2-%3").arg(info.fileName()).arg(QCoreApplication::applicationPid()).arg(++counter));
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
RestoreResult settleVersion(const QString &path, const fb::ConnectParams &params, const QString &exeDir)
{
    RestoreResult result;
    TMainDM dm(exeDir, path);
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
    if (!dm.ConnectionOpen())
        throw fb::Error(QStringLiteral("復元したデータベースを開けません。\n%1").arg(dm.LastConnectError()), fb::Error::Kind::FileAccess);
    result.version = dm.GetDBVersion();
    if (result.version > TMainDM::RequiredDBVersion)
        throw fb::Error(QStringLiteral("このバックアップは新しいバージョンの Tesorin のもの（データベースのバージョン %1）です。"
                                       "このバージョン（%2）では復元できません。")
                            .arg(result.version)
                            .arg(TMainDM::RequiredDBVersion));
    if (result.version < TMainDM::RequiredDBVersion) {
        QStringList messages;
        if (!dbsetup::Migrate(dm, [&](const QString &m) { messages << m; }, &result.migrations))
            throw fb::Error(QStringLiteral("復元したデータベースを新しい構造に変換できませんでした。\n%1").arg(messages.join(QLatin1Char('\n'))));
    }
    return result;
}

} // namespace

Cancelled::Cancelled()
    : fb::Error(QStringLiteral("中止しました。"))
{
}

void Backup(const fb::ConnectParams &database, const QString &outFile, const ProgressFn &progress)
{
    QSaveFile file(outFile);
    if (!file.open(QIODevice::WriteOnly))
        throw fb::Error(QStringLiteral("バックアップファイルを作成できません: %1\n%2").arg(native(outFile), file.errorString()),
                        fb::Error::Kind::FileAccess);
    try {
        fb::Service service(database);
        service.start(fb::spb::tag(isc_action_svc_backup)
                      + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(database.database))
                      + fb::spb::text(isc_spb_bkp_file, QStringLiteral("stdout")));
        const QByteArray send = waitASecond() + fb::spb::tag(isc_info_end);
        const QByteArray receive = fb::spb::tag(isc_info_svc_to_eof);
        // The backup's size is known only at its end (it is smaller than the database).
        Progress p;
        for (;;) {
            const Answer a = readAnswer(service.query(send, receive, kAnswerSize));
            if (!a.data.isEmpty() && file.write(a.data) != a.data.size())
                throw fb::Error(QStringLiteral("バックアップファイルに書き込めません: %1\n%2").arg(native(outFile), file.errorString()),
                                fb::Error::Kind::FileAccess);
            p.done += a.data.size();
            if (!reportProgress(progress, p))
                throw Cancelled();
            if (!a.more)
                break;
        }
        service.detach();
        if (p.done == 0)
            throw fb::Error(QStringLiteral("バックアップが空のまま終わりました。"));
    } catch (const Cancelled &) {
        file.cancelWriting();
        throw;
    } catch (const fb::Error &e) {
        file.cancelWriting();
        if (e.kind() != fb::Error::Kind::General)
            throw;
        throw fb::Error(QStringLiteral("バックアップを作成できませんでした。\n%1").arg(e.message()), e.kind(), e.engineMessage(),
                        e.gdsCode(), e.sqlState());
    }
    if (!file.commit())
        throw fb::Error(QStringLiteral("バックアップファイルを保存できません: %1\n%2").arg(native(outFile), file.errorString()),
                        fb::Error::Kind::FileAccess);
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

RestoreResult Restore(const QString &backupFile, const fb::ConnectParams &target, const QString &exeDir, const ProgressFn &progress)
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

    const bool onServer = fb::Service::managerName(target.database).contains(QLatin1Char(':'));
    if (!onServer) {
        if (QFileInfo::exists(target.database))
            throw fb::Error(QStringLiteral("復元先のファイルが既にあります（上書きしません）: %1").arg(native(target.database)),
                            fb::Error::Kind::FileAccess);
        if (!QFileInfo(QFileInfo(target.database).absolutePath()).isDir())
            throw fb::Error(QStringLiteral("復元先のフォルダがありません: %1").arg(native(QFileInfo(target.database).absolutePath())),
                            fb::Error::Kind::FileAccess);
    }
    // A server's file cannot be renamed from here: the engine creates it and, as it refuses an
    // existing one, drops what it made when the restore fails.
    const QString working = onServer ? target.database : temporaryNameFor(target.database);
    fb::ConnectParams workingParams = target;
    workingParams.database = working;
    struct Leftover {
        QString path;
        bool keep = false;
        ~Leftover()
        {
            if (!keep && !path.isEmpty())
                QFile::remove(path);
        }
    } leftover{onServer ? QString() : working};

    RestoreResult result;
    try {
        fb::Service service(target);
        service.start(fb::spb::tag(isc_action_svc_restore)
                      + fb::spb::text(isc_spb_bkp_file, QStringLiteral("stdin"))
                      + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(working))
                      + fb::spb::int32(isc_spb_options, isc_spb_res_create));
        runRestore(service, file, progress);
        service.detach();
    } catch (const Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        // A member of staff may not create files on the server; that is the administrator's work.
        if (onServer && (e.gdsCode() == isc_no_priv || e.engineMessage().contains(QLatin1String("no permission"), Qt::CaseInsensitive))) {
            ProgramLog::Write(QStringLiteral("復元（%1）: %2").arg(target.user, e.engineMessage()));
            throw fb::Error(QStringLiteral("サーバー上への復元は、サーバーの管理者（SYSDBA）が行います。"
                                           "ユーザー %1 には復元する権限がありません。管理者に依頼してください。")
                                .arg(target.user.toUpper()),
                            fb::Error::Kind::FileAccess, e.engineMessage(), e.gdsCode(), e.sqlState());
        }
        if (e.kind() != fb::Error::Kind::General)
            throw;
        throw fb::Error(QStringLiteral("復元できませんでした。バックアップファイルが壊れているか、途中で切れている可能性があります。\n%1")
                            .arg(e.message()),
                        e.kind(), e.engineMessage(), e.gdsCode(), e.sqlState());
    }
    result = settleVersion(working, workingParams, exeDir);
    if (!onServer) {
        // rename() never replaces: a file that appeared meanwhile stays as it is.
        if (!QFile::rename(working, target.database))
            throw fb::Error(QStringLiteral("復元したデータベースを %1 に置けませんでした。同じ名前のファイルができていないか確認してください。")
                                .arg(native(target.database)),
                            fb::Error::Kind::FileAccess);
        leftover.keep = true;
    }
    return result;
}

CheckResult ParseValidation(const QStringList &lines)
{
    static const QRegularExpression relationErrors(QStringLiteral(R"(Relation\s+\d+\s+\(([^)]*)\)\s*:\s*(\d+)\s+ERRORS? found)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression errorLine(QStringLiteral(R"(^(?:[\d:.]+\s+)?\s*Error:\s*(.*)$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    CheckResult r;
    for (const QString &raw : lines) {
        for (const QString &line : raw.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (const auto m = relationErrors.match(line); m.hasMatch()) {
                r.damagedTables.append({m.captured(1).trimmed(), m.captured(2).toInt()});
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
    if (sound())
        return QStringLiteral("データベースに異常は見つかりませんでした。");
    QStringList out;
    out << QStringLiteral("データベースに損傷が見つかりました。");
    if (!failure.isEmpty())
        out << QStringLiteral("検査は損傷のため途中で止まりました: %1").arg(failure);
    for (const Table &t : damagedTables)
        out << QStringLiteral("・%1: エラー %2 件").arg(TableCaption(t.name)).arg(t.errors);
    if (pageErrors > 0)
        out << QStringLiteral("・データページの損傷: %1 件").arg(pageErrors);
    if (indexErrors > 0)
        out << QStringLiteral("・索引の損傷: %1 件").arg(indexErrors);
    if (recordErrors > 0)
        out << QStringLiteral("・レコードの損傷: %1 件").arg(recordErrors);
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

CheckResult Check(const fb::ConnectParams &database, const ProgressFn &progress)
{
    fb::Service service(database);
    service.start(fb::spb::tag(isc_action_svc_validate) + fb::spb::text(isc_spb_dbname, fb::Service::fileOnEngine(database.database)));
    const QByteArray send = waitASecond() + fb::spb::tag(isc_info_end);
    const QByteArray receive = fb::spb::tag(isc_info_svc_line);
    static const QRegularExpression relation(QStringLiteral(R"(Relation\s+\d+\s+\(([^)]*)\))"));
    QStringList lines;
    Progress p;
    try {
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
    } catch (const Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        // A file held by another program or a refused login says nothing about damage.
        if (e.kind() == fb::Error::Kind::InUse || e.gdsCode() == isc_login || e.gdsCode() == isc_network_error)
            throw;
        // The service stopped on damage it could not walk past.
        CheckResult r = ParseValidation(lines);
        r.failure = e.engineMessage().isEmpty() ? e.message() : e.engineMessage();
        return r;
    }
    return ParseValidation(lines);
}

} // namespace dbmaintenance
