#include "update/updatecheck.h"

#include "data/maindm.h"
#include "update/webupdate.h"

#include <QThread>

namespace update {

void configure(TWebUpdate &web, const QString &serverUrl, const QString &programFolder)
{
    web.SetServerUrl(serverUrl);
    web.SetAgent(QStringLiteral("TWebUpdate"));
    web.SetLogFileName(QStringLiteral("WUPDATE.LOG"));
    web.SetTempDirectory(QStringLiteral("."));
    web.SetProgramFolder(programFolder);
    web.SetInstalledVersion(QStringLiteral(TESORIN_VERSION_TEXT));
}

bool checkForUpdate(const QString &serverUrl, const QString &programFolder, QString &newVersion)
{
    if (serverUrl.trimmed().isEmpty())
        return false;
    TWebUpdate web;
    configure(web, serverUrl, programFolder);
    web.SetTimeout(CheckTimeoutMs);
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
    const QString url = dm.UpdateURL();
    const QString folder = dm.ExeDir();
    m_thread.reset(QThread::create([this, url, folder] {
        QString version;
        const bool newer = update::checkForUpdate(url, folder, version);
        // Back on this object's thread; the destructor waits for the thread, so this lives.
        QMetaObject::invokeMethod(
            this, [this, newer, version] { emit finished(newer, version); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}
