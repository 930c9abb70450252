#pragma once

#include "testdb.h"

#include <QString>

#include <memory>

class TMainDM;

namespace testsupport {

// A Firebird server of the tests' own, listening on 127.0.0.1 at a free port, with its own root
// folder: firebird.conf, a copy of the installed security3.fdb whose SYSDBA password is set
// through embedded isql-fb, the intl files copied (the server refuses SJIS_0208 through a
// linked intl folder) and a folder for databases. It runs with FIREBIRD=<root> as a child of
// the test and is stopped by its pid; the system's own service is never used.
//
//     PrivateFbServer server;                       // throws when no server can be started
//     QString db = server.database("a.fdb");        // "127.0.0.1/<port>:<root>/data/a.fdb"
//     ... connect with server.user() / server.password() ...
//     server.stop();  server.start();               // the server-gone cases
//
// Everything throws std::runtime_error with the reason (missing package, server that does not
// answer); there is no skipping: the tests need firebird3.0-server (tools/setup.sh test).
class PrivateFbServer
{
public:
    // Prepares the root folder and starts the server.
    PrivateFbServer();
    // Stops the server and removes the root folder.
    ~PrivateFbServer();
    PrivateFbServer(const PrivateFbServer &) = delete;
    PrivateFbServer &operator=(const PrivateFbServer &) = delete;

    // Starts the server on the same port and root (after stop()); returns once it accepts
    // connections. Does nothing when it runs.
    void start();
    // Ends the server by its pid: SIGTERM and waits for it to exit (a clean shutdown), or with
    // `abrupt` SIGKILL, as a crashed or unplugged server looks to its clients.
    void stop(bool abrupt = false);
    // Holds the server process (SIGSTOP) and lets it go on (SIGCONT): its connections stay
    // open and new ones are taken by the system, but nothing answers, as with a hung server or
    // a network cut under an open connection.
    void freeze();
    void thaw();
    bool isRunning() const;
    // The server's process id while it runs, else 0.
    qint64 pid() const;

    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString root() const { return m_root.path(); }
    // The folder where the server keeps the tests' databases.
    QString dataDir() const;
    // The connection string of `fileName` in dataDir(): "127.0.0.1/<port>:<dataDir>/<fileName>".
    QString database(const QString &fileName) const;

    // The administrator of this server.
    QString user() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }

private:
    void prepareRoot();
    void waitUntilListening();
    // Whether the server process has ended (and is reaped) within the time.
    bool reapFor(int milliseconds);

    TempFolder m_root;
    quint16 m_port = 0;
    QString m_password;
    QString m_dataDir; // a server named in the environment (the Windows build under Wine)
    qint64 m_pid = 0;
    bool m_frozen = false;
};

// One server for all the cases of a test program, started at first use and stopped at exit; a
// case that stopped it gets it started again.
PrivateFbServer &sharedFbServer();

// A loopback port that nobody listens on now (for the refused-connection cases).
quint16 freeLoopbackPort();

// "Tesorin.ini" beside `exeDir` naming a database on a server with the user and password.
// An empty user or password leaves that key out.
void writeServerIni(const QString &exeDir, const QString &database, const QString &user, const QString &password);

// A database built from the real scripts on a private server, and a program folder whose
// Tesorin.ini names it with the administrator's credentials. Each client() is a data module of
// its own, as on another PC of the office.
class ServerTestDb
{
public:
    // An empty `fileName` gives a name of its own, so that tests may share one server.
    explicit ServerTestDb(PrivateFbServer &server, bool withSample = false, const QString &fileName = {});
    ~ServerTestDb();

    PrivateFbServer &server() { return m_server; }
    // The connection string ("127.0.0.1/<port>:/path").
    const QString &database() const { return m_database; }
    QString exeDir() const { return m_program.exeDir(); }
    // The data module that created the database (the first client).
    TMainDM &dm() { return *m_dm; }
    // Another client with the configured credentials, connected.
    std::unique_ptr<TMainDM> client();

private:
    PrivateFbServer &m_server;
    ProgramFolder m_program;
    QString m_database;
    std::unique_ptr<TMainDM> m_dm;
};

} // namespace testsupport
