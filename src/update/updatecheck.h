#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AppPaths;
class QThread;
class TMainDM;
class TWebUpdate;

namespace update {

// The check waits at most this long for the update server.
inline constexpr int CheckTimeoutMs = 3000;

// Sets up the update component for this program: the server of "[Update] URL", the agent,
// the log and the staging folder where AppPaths keeps them, the program folder and the
// installed version.
void configure(TWebUpdate &web, const QString &serverUrl, const AppPaths &paths);

// True when the update server publishes a newer version, its text in `newVersion`. Any
// failure (no server set, no network, no answer within CheckTimeoutMs, an unreadable control
// file) is simply false. Blocks; runs on any thread.
bool CheckForUpdate(const QString &serverUrl, const AppPaths &paths, QString &newVersion);

} // namespace update

// The start-up check, off the GUI thread: start() returns at once and finished() follows on
// the thread that owns this object, also when there is no server to ask. Destroying the object
// waits for a check still running.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Nothing while a check runs.
    void start(const TMainDM &dm);
    bool running() const;

signals:
    void finished(bool newer, const QString &newVersion);

private:
    std::unique_ptr<QThread> m_thread;
};
