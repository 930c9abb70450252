/*
 * Implements the update steps in the order a caller runs them. SetServerUrl fixes the control-file
 * address. GetControlFile, after Connect, fetches that file synchronously in a local event loop
 * and parses it into m_control, and NewVersionAvailable compares versions. StartDownload then
 * fetches each listed file asynchronously into numbered temporary files, and Install moves them
 * into the program folder. Every request goes through get(), which checks each redirect with
 * update::isAllowedUrl, and m_verified counts files whose size and SHA-256 matched; Install runs
 * only when it equals the number of files.
 */
#include "update/webupdate.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

// Hex-encoded SHA-256 of a file's contents, in the same toHex form as the running hash compared in
// onDownloadFinished; an empty array when the file cannot be opened or read.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// True also for a dangling symbolic link, which QFileInfo::exists reports as absent, so Install
// still moves such a link aside to .bak before renaming over it.
bool existsOrLink(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

TWebUpdate::TWebUpdate(QObject *parent)
    : QObject(parent)
{
}

TWebUpdate::~TWebUpdate()
{
    m_stopCleanup.reset();
    // The reply is disconnected before abort so the finished signal that abort raises does not
    // reach onDownloadFinished while this object is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
    m_staged.close();
    // Removes WUPDATE.n.tmp for every entry of the control file, including files already verified
    // but not yet installed.
    removeStaged();
}

void TWebUpdate::SetServerUrl(const QString &server)
{
    const QString text = server.trimmed();
    if (text.isEmpty()) {
        // An empty QUrl makes Connect fail with the no-server message.
        m_url = QUrl();
        return;
    }
    // StrictMode makes a malformed address invalid rather than guessed at; any path, query or
    // fragment in the setting is discarded, so only the scheme and authority of the setting are
    // kept.
    QUrl url(text, QUrl::StrictMode);
    url.setPath(QString::fromUtf16(kControlPath));
    url.setQuery(QString());
    url.setFragment(QString());
    m_url = url;
}

QString TWebUpdate::LogFilePath() const
{
    // Resolved against the working folder at each call, so a relative name follows later changes
    // of that folder.
    return QDir::current().absoluteFilePath(m_logFileName);
}

void TWebUpdate::Log(const QString &line) const
{
    QFile file(LogFilePath());
    // The file is reopened in append mode for every line, so nothing stays open between calls.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line
        + QLatin1Char('\n');
    file.write(stamped.toUtf8());
}

bool TWebUpdate::fail(const QString &reason)
{
    // Stores the reason for LastError and returns false, so callers can write return fail(...).
    m_lastError = reason;
    return false;
}

bool TWebUpdate::Connect()
{
    m_lastError.clear();
    if (m_url.isEmpty())
        return fail(QStringLiteral("更新サーバが設定されていません（Tesorin.ini の [Update] URL）。"));
    QString why;
    // The reason given by update::isAllowedUrl goes both to the log and to LastError.
    if (!update::isAllowedUrl(m_url, &why)) {
        Log(QStringLiteral("更新サーバのアドレスを使いません: ") + why);
        return fail(why);
    }
    // The network manager is created once, on the first successful Connect, and reused by later
    // requests; StartDownload refuses to run without it.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return true;
}

QNetworkReply *TWebUpdate::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_agent);
    // AlwaysNetwork bypasses the cache, so a stale control file or package is not served from it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect must pass the same address rule as the first request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The transfer timeout aborts after m_timeout ms without data; it is the only deadline for
    // file downloads, while GetControlFile adds its own overall deadline.
    request.setTransferTimeout(m_timeout);
    QNetworkReply *reply = m_network->get(request);
    // The context object is the reply itself, so the connection ends with it. An allowed target is
    // followed by emitting redirectAllowed; a refused one is aborted with the reason kept in the
    // refusal property, which callers report instead of a generic network error.
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        // resolved makes a relative redirect target absolute against the address of the current
        // request.
        const QUrl next = reply->url().resolved(target);
        QString why;
        if (update::isAllowedUrl(next, &why)) {
            Log(QStringLiteral("転送: ") + update::loggableUrl(next));
            emit reply->redirectAllowed();
        } else {
            Log(QStringLiteral("転送を拒否: ") + why);
            reply->setProperty("refusal", why);
            reply->abort();
        }
    });
    return reply;
}

bool TWebUpdate::GetControlFile()
{
    // Cleared first so a failed refetch also stops NewVersionAvailable and StartDownload from
    // going on with an earlier m_control.
    m_controlRead = false;
    if (!Connect())
        return false;
    Log(QStringLiteral("制御ファイルを取得: %1 (%2)").arg(update::loggableUrl(m_url), m_agent));

    QNetworkReply *reply = get(m_url);
    QByteArray data;
    bool tooLarge = false;
    bool timedOut = false;
    // Data is collected as it arrives so the size cap applies before the whole body is held. The
    // lambdas capture locals by reference, so their connections are cut before those locals go out
    // of scope.
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        data += reply->readAll();
        if (data.size() > update::kMaxControlFileSize) {
            tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    // This timer bounds the whole exchange, unlike the transfer timeout, which restarts with each
    // arrival of data; with 10000 ms, a server trickling bytes is still cut off after 10 s.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_timeout);
    // A reply that has already finished would not emit finished again, so the loop is skipped;
    // ExcludeUserInputEvents keeps clicks and keys queued meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    reply->disconnect(this);
    // Picks up bytes that arrived after the last readyRead; skipped after an abort or other error.
    if (reply->error() == QNetworkReply::NoError)
        data += reply->readAll();
    // Everything needed is copied out before the reply is deleted; status is 0 when no HTTP
    // response arrived.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString refusal = reply->property("refusal").toString();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    delete reply;

    // The first matching cause wins. A timeout or size abort also sets an error, so both are
    // tested before refusal and the generic connect failure; a 404 answer has status 404 and gets
    // the HTTP message. An empty reason after parsing counts as success.
    QString reason;
    if (timedOut)
        reason = QStringLiteral("サーバから %1 秒以内に応答がありません。").arg(m_timeout / 1000.0);
    else if (tooLarge)
        reason = QStringLiteral("制御ファイルが大きすぎます。");
    else if (!refusal.isEmpty())
        reason = refusal;
    else if (error != QNetworkReply::NoError && status == 0)
        reason = QStringLiteral("サーバに接続できません（%1）。").arg(errorText);
    else if (status != 200)
        reason = QStringLiteral("サーバに制御ファイルがありません（HTTP %1）。").arg(status);
    else
        update::parseControlFile(data, m_url, &m_control, &reason);
    if (!reason.isEmpty()) {
        Log(QStringLiteral("制御ファイルを取得できません: ") + reason);
        return fail(reason);
    }
    m_controlRead = true;
    Log(QStringLiteral("制御ファイルを読みました: 公開バージョン %1, ファイル %2 個")
            .arg(m_control.newVersion)
            .arg(m_control.files.size()));
    return true;
}

bool TWebUpdate::NewVersionAvailable()
{
    m_lastError.clear();
    if (!m_controlRead)
        return fail(QStringLiteral("制御ファイルを読んでいません。"));
    bool ok = false;
    // Only a positive order counts as an update; a published version equal to the installed one
    // gives 0 and false.
    const int order = update::compareVersions(m_control.newVersion, m_installedVersion, &ok);
    if (!ok) {
        Log(QStringLiteral("バージョンを比較できません: 公開 %1, 既存 %2").arg(m_control.newVersion, m_installedVersion));
        return fail(QStringLiteral("バージョンを比較できません。"));
    }
    Log(QStringLiteral("公開バージョン %1, 既存バージョン %2: %3")
            .arg(m_control.newVersion, m_installedVersion,
                 order > 0 ? QStringLiteral("更新があります") : QStringLiteral("更新はありません")));
    return order > 0;
}

QString TWebUpdate::stagedPath(int index) const
{
    // Names are 1-based: entry 0 is staged as WUPDATE.1.tmp in the temporary folder.
    return QDir(m_tempDirectory).absoluteFilePath(QStringLiteral("WUPDATE.%1.tmp").arg(index + 1));
}

void TWebUpdate::removeStaged()
{
    // Called for every index regardless of how far the download got; removing a file that is not
    // there just fails.
    for (int i = 0; i < m_control.files.size(); ++i)
        QFile::remove(stagedPath(i));
}

void TWebUpdate::StartDownload()
{
    m_lastError.clear();
    m_downloadError.clear();
    m_index = -1;
    m_doneBytes = 0;
    m_verified = 0;
    // Failure is still reported through DownloadFinished, queued so receivers get it only after
    // StartDownload has returned, as they do after a successful start.
    if (!m_controlRead || !m_network) {
        m_lastError = QStringLiteral("制御ファイルを読んでいません。");
        QMetaObject::invokeMethod(this, [this] { emit DownloadFinished(false); }, Qt::QueuedConnection);
        return;
    }
    qint64 total = 0;
    for (const update::FileEntry &f : std::as_const(m_control.files))
        total += f.size;
    Log(QStringLiteral("ダウンロード開始: ファイル %1 個, %2 バイト").arg(m_control.files.size()).arg(total));
    m_downloading = true;
    // Queued, so the first request starts from the event loop after the caller has connected its
    // slots and returned.
    QMetaObject::invokeMethod(this, &TWebUpdate::downloadNext, Qt::QueuedConnection);
}

void TWebUpdate::downloadNext()
{
    // Ignored once failDownload has cleared m_downloading.
    if (!m_downloading)
        return;
    // m_index starts at -1, so the first call handles entry 0; with 3 files, m_index reaching 3
    // ends the download with success.
    ++m_index;
    if (m_index >= m_control.files.size()) {
        m_downloading = false;
        Log(QStringLiteral("すべてのファイルのダウンロードと照合が済みました。"));
        emit DownloadFinished(true);
        return;
    }
    const update::FileEntry &f = m_control.files.at(m_index);
    QString why;
    // Source addresses come from the control file, not from SetServerUrl, so each one is checked
    // here.
    if (!update::isAllowedUrl(f.source, &why))
        return failDownload(why);
    m_staged.setFileName(stagedPath(m_index));
    // An earlier file of that name is removed before the file is opened for writing.
    QFile::remove(m_staged.fileName());
    if (!m_staged.open(QIODevice::WriteOnly))
        return failDownload(QStringLiteral("一時ファイル %1 を作れません。").arg(m_staged.fileName()));
    // Hash and byte count restart for each file; both are fed only by onDownloadData.
    m_hash.reset();
    m_received = 0;
    m_downloadError.clear();
    Log(QStringLiteral("ダウンロード: %1 <- %2 (%3 バイト)").arg(f.target, update::loggableUrl(f.source)).arg(f.size));
    m_reply = get(f.source);
    connect(m_reply, &QNetworkReply::readyRead, this, &TWebUpdate::onDownloadData);
    connect(m_reply, &QNetworkReply::finished, this, &TWebUpdate::onDownloadFinished);
    // Announces the start of file m_index with 0 of f.size bytes.
    emit FileProgress(m_index, 0, f.size);
}

void TWebUpdate::onDownloadData()
{
    // Returns once an error is recorded, so data arriving after a failed check is neither written
    // nor hashed.
    if (!m_reply || !m_downloadError.isEmpty())
        return;
    const update::FileEntry &f = m_control.files.at(m_index);
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // Bytes beyond the size in the control file stop the file at once: with a size of 1000, a
    // chunk taking m_received to 1024 is refused without being written.
    if (m_received > f.size)
        m_downloadError = QStringLiteral("ファイル %1 が制御ファイルの大きさ（%2 バイト）を超えています。").arg(f.target).arg(f.size);
    else if (m_staged.write(chunk) != chunk.size())
        m_downloadError = QStringLiteral("一時ファイル %1 に書き込めません。").arg(m_staged.fileName());
    if (!m_downloadError.isEmpty()) {
        // The abort leads to finished and so to onDownloadFinished, which reports m_downloadError.
        m_reply->abort();
        return;
    }
    m_hash.addData(chunk);
    // m_doneBytes holds the sizes of files already verified, so TotalProgress counts across all
    // files against the sum of every entry.
    qint64 total = 0;
    for (const update::FileEntry &e : std::as_const(m_control.files))
        total += e.size;
    emit FileProgress(m_index, m_received, f.size);
    emit TotalProgress(m_doneBytes + m_received, total);
}

void TWebUpdate::onDownloadFinished()
{
    if (!m_reply)
        return;
    // Drains the last bytes through the same checks; after an error the buffer is left unread.
    if (m_reply->error() == QNetworkReply::NoError)
        onDownloadData();
    // m_reply is cleared and the reply disconnected first, so failDownload does not abort it
    // again; deleteLater keeps the reply readable for the attribute checks below.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    // Closed so the staged file is complete on disk before Install renames it or removeStaged
    // deletes it.
    m_staged.close();

    const update::FileEntry &f = m_control.files.at(m_index);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString refusal = reply->property("refusal").toString();
    // Order of checks: recorded error, refused redirect, no HTTP response, non-200 status, short
    // or broken transfer, then the hash, which is compared only when exactly f.size bytes arrived.
    if (!m_downloadError.isEmpty())
        return failDownload(m_downloadError);
    if (!refusal.isEmpty())
        return failDownload(refusal);
    if (reply->error() != QNetworkReply::NoError && status == 0)
        return failDownload(QStringLiteral("ファイル %1 をダウンロードできません（%2）。").arg(f.target, reply->errorString()));
    if (status != 200)
        return failDownload(QStringLiteral("サーバにファイル %1 がありません（HTTP %2）。").arg(f.target).arg(status));
    if (reply->error() != QNetworkReply::NoError || m_received != f.size)
        return failDownload(QStringLiteral("ファイル %1 のダウンロードが途中で切れました（%2 / %3 バイト）。")
                                .arg(f.target)
                                .arg(m_received)
                                .arg(f.size));
    // f.sha256 must be in the same hex form that toHex produces, or every file fails here.
    const QByteArray actual = m_hash.result().toHex();
    if (actual != f.sha256) {
        Log(QStringLiteral("SHA-256 不一致: %1 (制御ファイル %2, 受信 %3)")
                .arg(f.target, QString::fromLatin1(f.sha256), QString::fromLatin1(actual)));
        return failDownload(QStringLiteral("ファイル %1 のチェックサム（SHA-256）が制御ファイルと一致しません。"
                                           "破損または改ざんのおそれがあります。")
                                .arg(f.target));
    }
    Log(QStringLiteral("SHA-256 照合済み: %1").arg(f.target));
    ++m_verified;
    m_doneBytes += f.size;
    // The next file starts directly from within this slot.
    downloadNext();
}

void TWebUpdate::failDownload(const QString &reason)
{
    // Only a running reply, as during CancelDownload, is aborted here; after onDownloadFinished,
    // m_reply is already empty.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_downloading = false;
    m_staged.close();
    // Every staged file is removed, including those already verified, and m_verified is reset, so
    // Install cannot run on a partial set.
    removeStaged();
    m_verified = 0;
    m_lastError = reason;
    Log(QStringLiteral("中止: %1 プログラムのフォルダは変更していません。").arg(reason));
    emit DownloadFinished(false);
}

void TWebUpdate::CancelDownload()
{
    // Without a running download nothing happens and no DownloadFinished is emitted.
    if (m_downloading)
        failDownload(QStringLiteral("キャンセルされました。"));
}

bool TWebUpdate::Install()
{
    m_lastError.clear();
    const QList<update::FileEntry> &files = m_control.files;
    // Every entry must have been verified in this download run; with 2 of 3 verified, or an empty
    // list, nothing in the program folder is touched.
    if (Downloading() || files.isEmpty() || m_verified != files.size())
        return fail(QStringLiteral("すべてのファイルの照合が済んでいないため、更新しません。"));

    // Plan for one file: dest is the final path, fresh the .new copy beside it and backup the .bak
    // name; hadOld and placed record what was done, so undo reverses only that.
    struct Step
    {
        QString target;
        QString dest;
        QString fresh;
        QString backup;
        bool hadOld = false;
        bool placed = false;
    };
    QList<Step> steps;
    QStringList createdDirs;
    // Walks the steps in reverse: removes a placed new file, renames the backup back to dest and
    // deletes any .new file. It then removes, deepest first, only the folders this call created,
    // and finally all staged files; it returns fail's false.
    auto undo = [&](const QString &reason) {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            if (it->placed)
                QFile::remove(it->dest);
            if (it->hadOld)
                QFile::rename(it->backup, it->dest);
            QFile::remove(it->fresh);
        }
        for (auto it = createdDirs.crbegin(); it != createdDirs.crend(); ++it)
            QDir().rmdir(*it);
        removeStaged();
        m_verified = 0;
        Log(QStringLiteral("中止: %1 変更したファイルは元に戻しました。").arg(reason));
        return fail(reason);
    };

    // Every file is first put beside its target as "<name>.new" and checked once more, so
    // that replacing is only renames within one folder.
    const QDir program(m_programFolder);
    for (int i = 0; i < files.size(); ++i) {
        const update::FileEntry &f = files.at(i);
        Step step;
        step.target = f.target;
        step.dest = program.absoluteFilePath(f.target);
        step.fresh = step.dest + QStringLiteral(".new");
        step.backup = step.dest + QStringLiteral(".bak");
        // Recorded before any work on this file, so undo also cleans up a .new file left by a
        // failure partway through it.
        steps << step;
        const QFileInfo dest(step.dest);
        if (dest.isDir())
            return undo(QStringLiteral("%1 はフォルダのため置き換えられません。").arg(f.target));
        QStringList missing;
        // Climbs from the target's folder to the first existing ancestor, prepending each missing
        // folder so they are created top-down: for sub/a/b.dll with neither folder present, the
        // list is sub, then sub/a.
        for (QFileInfo dir(dest.absolutePath()); !dir.exists(); dir = QFileInfo(dir.absolutePath()))
            missing.prepend(dir.absoluteFilePath());
        for (const QString &dir : std::as_const(missing)) {
            if (!QDir().mkdir(dir))
                return undo(QStringLiteral("フォルダ %1 を作れません。").arg(dir));
            createdDirs << dir;
        }
        QFile::remove(step.fresh);
        // A failed move from the temporary folder, for example without write access to the program
        // folder, aborts the whole install.
        if (!QFile::rename(stagedPath(i), step.fresh))
            return undo(QStringLiteral("%1 をプログラムのフォルダに書き込めません（書き込みの権限を確認してください）。").arg(f.target));
        // The file is hashed again at its new place, so any change since the download stops the
        // install.
        if (sha256Of(step.fresh) != f.sha256)
            return undo(QStringLiteral("%1 の照合（SHA-256）に失敗しました。").arg(f.target));
        // The new file takes over the old one's permissions, so an executable bit is kept.
        if (dest.exists())
            QFile::setPermissions(step.fresh, dest.permissions());
    }
    // From here on there are only renames within each target's folder: the old file or link
    // becomes .bak, after any earlier .bak is deleted, and .new becomes dest. hadOld and placed
    // are set right after each rename, so undo knows how far each step went.
    for (Step &step : steps) {
        if (existsOrLink(step.dest)) {
            if (existsOrLink(step.backup) && !QFile::remove(step.backup))
                return undo(QStringLiteral("%1 を削除できません。").arg(step.backup));
            if (!QFile::rename(step.dest, step.backup))
                return undo(QStringLiteral("%1 を %2 に名前を変えられません。").arg(step.dest, step.backup));
            step.hadOld = true;
        }
        if (!QFile::rename(step.fresh, step.dest))
            return undo(QStringLiteral("%1 を置き換えられません。").arg(step.dest));
        step.placed = true;
    }
    for (const Step &step : std::as_const(steps))
        Log(step.hadOld ? QStringLiteral("置換: %1（元のファイルは %1.bak）").arg(step.target)
                        : QStringLiteral("追加: %1").arg(step.target));
    // Reset so a further Install needs a new verified download; the staged files have been renamed
    // away.
    m_verified = 0;
    Log(QStringLiteral("更新が終了しました: バージョン %1").arg(m_control.newVersion));
    return true;
}
