#pragma once

#include "update/updatecontrol.h"
#include "platform/stopsignals.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The update component: asks the update server for its control file, compares the published
// version with this program's, downloads the published files and puts them in the program
// folder.
//
// It never runs what it downloads. Every file is checked against the size and SHA-256 of the
// control file while it arrives; files are put in place only after all of them have been
// checked, each by rename with the file it replaces kept as "<name>.bak". Any failure before
// that leaves the program folder as it was. What is checked, fetched and replaced is written
// to the log file (addresses without user, password or query).
class TWebUpdate : public QObject
{
    Q_OBJECT

public:
    static constexpr char16_t kControlPath[] = u"/free/update/tesorin.inf";

    explicit TWebUpdate(QObject *parent = nullptr);
    // Stops a running download and removes what it had fetched.
    ~TWebUpdate() override;

    // The update server ("[Update] URL"): its scheme, host and port; the control file is always
    // at kControlPath there. An empty text leaves the component without a server.
    void SetServerUrl(const QString &server);
    const QUrl &URL() const { return m_url; }
    QString Agent() const { return m_agent; }
    void SetAgent(const QString &agent) { m_agent = agent; }
    // Relative paths are taken from the working folder when they are used.
    QString LogFileName() const { return m_logFileName; }
    void SetLogFileName(const QString &name) { m_logFileName = name; }
    QString TempDirectory() const { return m_tempDirectory; }
    void SetTempDirectory(const QString &dir) { m_tempDirectory = dir; }
    QString ProgramFolder() const { return m_programFolder; }
    void SetProgramFolder(const QString &dir) { m_programFolder = dir; }
    QString InstalledVersion() const { return m_installedVersion; }
    void SetInstalledVersion(const QString &version) { m_installedVersion = version; }
    // Longest wait for the control file, in milliseconds; the download of a file gives up after
    // this long without data.
    int Timeout() const { return m_timeout; }
    void SetTimeout(int ms) { m_timeout = ms; }

    // The steps. Each returns false with the reason in LastError() (in the user's words).
    // Checks that a server is set and its address is allowed; contacts nothing.
    bool Connect();
    // Fetches and reads the control file, waiting at most Timeout() (user input is held back
    // meanwhile).
    bool GetControlFile();
    // False when the published version is not newer (LastError() empty) or cannot be compared.
    bool NewVersionAvailable();
    const update::ControlFile &Control() const { return m_control; }

    // Downloads the files of the control file one after the other into the temporary folder;
    // ends with DownloadFinished. Nothing in the program folder changes.
    void StartDownload();
    // Stops the download and removes what was fetched; DownloadFinished(false) follows.
    void CancelDownload();
    bool Downloading() const { return m_downloading; }
    // Puts the downloaded files in place once all of them passed their checks. On any failure
    // every file already replaced is put back and false is returned.
    bool Install();

    const QString &LastError() const { return m_lastError; }
    // Absolute path of the log file.
    QString LogFilePath() const;
    // Adds a dated line to the log file; a log that cannot be written is skipped.
    void Log(const QString &line) const;

signals:
    void FileProgress(int index, qint64 received, qint64 total);
    void TotalProgress(qint64 received, qint64 total);
    void DownloadFinished(bool ok);

private:
    QNetworkReply *get(const QUrl &url);
    void downloadNext();
    void onDownloadData();
    void onDownloadFinished();
    void failDownload(const QString &reason);
    void removeStaged();
    QString stagedPath(int index) const;
    bool fail(const QString &reason);

    QUrl m_url;
    QString m_agent = QStringLiteral("TWebUpdate");
    QString m_logFileName = QStringLiteral("WUPDATE.LOG");
    QString m_tempDirectory = QStringLiteral(".");
    QString m_programFolder;
    QString m_installedVersion;
    int m_timeout = 10000;

    std::unique_ptr<QNetworkAccessManager> m_network;
    update::ControlFile m_control;
    bool m_controlRead = false;
    QString m_lastError;

    // The download in progress.
    QPointer<QNetworkReply> m_reply;
    int m_index = -1;
    qint64 m_received = 0;
    qint64 m_doneBytes = 0;
    int m_verified = 0;
    bool m_downloading = false;
    QString m_downloadError;
    QFile m_staged;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    // A program stopped during a download leaves no WUPDATE.*.tmp behind. Let go first thing in
    // the destructor (which may run on the update check's thread): a clean-up running on
    // another thread meanwhile is waited for, and none starts after.
    std::optional<platform::StopCleanup> m_stopCleanup{std::in_place, [this] {
        m_staged.close();
        removeStaged();
    }};
};
