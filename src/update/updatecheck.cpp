/*
 * Asks the update server whether a newer version exists. configure prepares a TWebUpdate, and
 * CheckForUpdate connects, fetches the control file and compares versions. UpdateCheck runs that
 * blocking call on its own QThread and posts finished back to the object's thread. It holds at
 * most one thread, which start replaces once finished and the destructor joins.
 */
#include "update/updatecheck.h"

#include "data/apppaths.h"
#include "data/maindm.h"
#include "update/webupdate.h"

#include <QThread>

namespace update {

void configure(TWebUpdate &web, const QString &serverUrl, const AppPaths &paths)
{
    web.SetServerUrl(serverUrl);
    web.SetAgent(QStringLiteral("TWebUpdate"));
    web.SetLogFileName(paths.UpdateLogPath());
    web.SetTempDirectory(paths.UpdateStagingDir());
    web.SetProgramFolder(paths.ExeDir());
    web.SetInstalledVersion(QStringLiteral(TESORIN_VERSION_TEXT));
}

bool CheckForUpdate(const QString &serverUrl, const AppPaths &paths, QString &newVersion)
{
    // A blank or whitespace-only URL ends the check before any network use.
    if (serverUrl.trimmed().isEmpty())
        return false;
    TWebUpdate web;
    configure(web, serverUrl, paths);
    web.SetTimeout(CheckTimeoutMs);
    // The steps short-circuit, so a failed connect skips fetching the control file.
    if (!web.Connect() || !web.GetControlFile() || !web.NewVersionAvailable())
        return false;
    newVersion = web.Control().newVersion;
    return true;
}

} // namespace update

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent)
{
}

UpdateCheck::~UpdateCheck()
{
    if (m_thread)
        m_thread->wait();
}

bool UpdateCheck::running() const
{
    return m_thread && !m_thread->isFinished();
}

void UpdateCheck::start(const TMainDM &dm)
{
    if (running())
        return;
    if (m_thread)
        m_thread->wait();
    // The URL and paths are captured by value, so the worker thread never reads dm.
    const QString url = dm.UpdateURL();
    const AppPaths paths = dm.Paths();
    m_thread.reset(QThread::create([this, url, paths] {
        QString version;
        const bool newer = update::CheckForUpdate(url, paths, version);
        // Back on this object's thread; the destructor waits for the thread, so this lives.
        QMetaObject::invokeMethod(
            this, [this, newer, version] { emit finished(newer, version); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}
