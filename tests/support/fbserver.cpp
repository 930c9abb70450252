/*
 * Runs a Firebird server private to the tests and builds test databases on it. On POSIX,
 * prepareRoot fills a temporary root with config files, copied intl files, a security database and
 * a random SYSDBA password. start then spawns the server by hand and polls its port until it
 * accepts; stop, freeze and thaw act on the stored pid through signals, and reapFor sets m_pid
 * back to 0 once waitpid collects the child. On Windows the constructor only reads a server named
 * in the environment, and stop and freeze throw. sharedFbServer keeps one static instance, and
 * ServerTestDb writes Tesorin.ini, creates a database through a data module and opens clients.
 */
#include "fbserver.h"

#include "data/dbsetup.h"
#include "config/inifile.h"
#include "data/maindm.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QRandomGenerator>
#include <QThread>

#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <QTcpServer>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace testsupport {
namespace {

// Every failure in this file ends here, so a missing package or a silent server fails the test
// with a std::runtime_error carrying this common prefix.
[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error((QStringLiteral("private Firebird server: ") + what).toStdString());
}

// Candidates are tried in order, so an environment override placed first wins over the fixed
// paths; returns an empty string when none exists.
QString firstExisting(const QStringList &candidates)
{
    for (const QString &c : candidates)
        if (QFileInfo::exists(c))
            return c;
    return {};
}

#ifndef _WIN32
// The installed server's folders (Debian: /usr/lib/<arch>/firebird/3.0, /usr/sbin/firebird).
QString packageLibDir()
{
    // A folder given in the environment is returned without checking it; only discovered folders
    // must hold the engine plugin.
    const QString env = qEnvironmentVariable("TESORIN_FB_LIB_DIR");
    if (!env.isEmpty())
        return env;
    const QDir usrLib(QStringLiteral("/usr/lib"));
    QStringList candidates;
    // Each subfolder of /usr/lib becomes a candidate, e.g. x86_64-linux-gnu gives
    // /usr/lib/x86_64-linux-gnu/firebird/3.0.
    for (const QString &arch : usrLib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << usrLib.filePath(arch + QStringLiteral("/firebird/3.0"));
    candidates << QStringLiteral("/opt/firebird");
    for (const QString &c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so")))
            return c;
    fail(QStringLiteral("no Firebird 3 engine found; install firebird3.0-server (tools/setup.sh test)"));
}

QString serverBinary()
{
    const QString found = firstExisting({qEnvironmentVariable("TESORIN_FB_SERVER"), QStringLiteral("/usr/sbin/firebird"),
                                         QStringLiteral("/opt/firebird/bin/firebird")});
    if (found.isEmpty())
        fail(QStringLiteral("no server binary; install firebird3.0-server (tools/setup.sh test)"));
    return found;
}

QString isqlBinary()
{
    const QString found = firstExisting({QStringLiteral("/usr/bin/isql-fb"), QStringLiteral("/opt/firebird/bin/isql")});
    if (found.isEmpty())
        fail(QStringLiteral("no isql-fb; install firebird3.0-utils"));
    return found;
}

// A port nobody listens on now: the system's choice for a socket bound to port 0.
quint16 freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        fail(QStringLiteral("no socket"));
    // Binding loopback port 0 lets the system pick a port, and getsockname reads back which one it
    // chose.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    // port is still 0 when bind or getsockname failed.
    if (port == 0)
        fail(QStringLiteral("no free port"));
    return port;
}

// A connect probe that is true only when something on loopback accepts at `port`;
// waitUntilListening uses it as the readiness signal.
bool accepts(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

void copyFile(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so any old target is removed first; owner read and write are
    // then set so a copy of a read-only package file can be replaced or rewritten later.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP point the server and isql at this root instead of the
// system's; inherited ISC_USER and ISC_PASSWORD are dropped so they cannot supply credentials.
QProcessEnvironment serverEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

// Runs embedded isql-fb on the server's root with `script` as input.
void runIsql(const QString &root, const QStringList &args, const QString &script)
{
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment(root));
    isql.setWorkingDirectory(root);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    // With -bail isql stops at the first failing statement, so a nonzero exit code reports a
    // broken script.
    isql.start(isqlBinary(), QStringList{QStringLiteral("-q"), QStringLiteral("-bail")} + args);
    if (!isql.waitForStarted(10000))
        fail(QStringLiteral("isql-fb does not start"));
    isql.write(script.toUtf8());
    // Closing stdin ends the script input so isql can exit; without it waitForFinished would run
    // out its time.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000))
        fail(QStringLiteral("isql-fb does not finish"));
    if (isql.exitCode() != 0)
        fail(QStringLiteral("isql-fb failed: %1").arg(QString::fromLocal8Bit(isql.readAll())));
}

#endif

// The counter is per process, so successive calls give tesorin1.fdb, tesorin2.fdb and so on.
QString uniqueFileName()
{
    static int counter = 0;
    return QStringLiteral("tesorin%1.fdb").arg(++counter);
}

} // namespace

// m_dataDir is set only by the Windows constructor; on POSIX the databases live in the root's data
// folder.
QString PrivateFbServer::dataDir() const
{
    if (!m_dataDir.isEmpty())
        return m_dataDir;
    return m_root.path() + QStringLiteral("/data");
}

QString PrivateFbServer::database(const QString &fileName) const
{
    return QStringLiteral("%1/%2:%3/%4").arg(host()).arg(m_port).arg(dataDir(), fileName);
}

// m_pid is nonzero from a successful spawn until reapFor collects the child.
bool PrivateFbServer::isRunning() const
{
    return m_pid > 0;
}

qint64 PrivateFbServer::pid() const
{
    return m_pid;
}

#ifdef _WIN32
// The Windows build runs under Wine on a Linux machine, which cannot start a Linux server: the
// one the Linux side started for it (tests/windows/run.sh) is named in the environment, and
// this side can neither stop nor start it.
PrivateFbServer::PrivateFbServer()
{
    // An unset or non-numeric variable yields 0 here, which the check below rejects.
    m_port = quint16(qEnvironmentVariableIntValue("TESORIN_TEST_FB_PORT"));
    m_password = qEnvironmentVariable("TESORIN_TEST_FB_PASSWORD");
    m_dataDir = qEnvironmentVariable("TESORIN_TEST_FB_DATA");
    if (m_port == 0 || m_password.isEmpty() || m_dataDir.isEmpty())
        fail(QStringLiteral("TESORIN_TEST_FB_PORT, TESORIN_TEST_FB_PASSWORD and TESORIN_TEST_FB_DATA name the "
                            "server the Linux side started (tests/windows/run.sh)"));
}

PrivateFbServer::~PrivateFbServer() = default;

// Nothing is spawned, so m_pid stays 0 and isRunning is false; sharedFbServer calling start on
// every use is therefore harmless.
void PrivateFbServer::start()
{
}

void PrivateFbServer::stop(bool)
{
    fail(QStringLiteral("the server of a Windows test is the Linux side's and cannot be stopped from here"));
}

void PrivateFbServer::freeze()
{
    fail(QStringLiteral("the server of a Windows test cannot be held from here"));
}

// Nothing to release, since freeze always throws on this side.
void PrivateFbServer::thaw()
{
}

#else
PrivateFbServer::PrivateFbServer()
{
    // prepareRoot sets m_port and m_password, which start and waitUntilListening rely on, so it
    // must run first.
    prepareRoot();
    start();
}

PrivateFbServer::~PrivateFbServer()
{
    stop();
}

void PrivateFbServer::prepareRoot()
{
    const QString lib = packageLibDir();
    const QString root = m_root.path();
    // lock and tmp back FIREBIRD_LOCK and FIREBIRD_TMP; data holds the test databases.
    for (const char *sub : {"lock", "tmp", "data", "intl"})
        QDir(root).mkpath(QString::fromLatin1(sub));

    // The engine's plugins may be linked; its character sets may not.
    if (!QFile::link(lib + QStringLiteral("/plugins"), root + QStringLiteral("/plugins")))
        fail(QStringLiteral("cannot link the plugins folder"));
    const QDir intl(lib + QStringLiteral("/intl"));
    for (const QString &name : intl.entryList(QDir::Files))
        copyFile(intl.filePath(name), root + QStringLiteral("/intl/") + name);
    copyFile(lib + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg"));

    // The port is chosen once; a later start reuses it, so connection strings stay valid across
    // stop and start.
    m_port = freePort();
    const QString security = root + QStringLiteral("/security3.fdb");
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write firebird.conf"));
    // The server listens only on loopback at the chosen port, keeps its users in the root's
    // security3.fdb and may open databases by any path.
    conf.write(QStringLiteral("RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "ServerMode = Super\n"
                              "DatabaseAccess = Full\n")
                   .arg(m_port)
                   .arg(security)
                   .toUtf8());
    conf.close();
    QFile aliases(root + QStringLiteral("/databases.conf"));
    if (!aliases.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write databases.conf"));
    aliases.write(QStringLiteral("security.db = %1\n").arg(security).toUtf8());
    aliases.close();

    // The installed security database, or, where it may not be read (it belongs to the
    // firebird group), one built from the package's script.
    const QString installed = firstExisting({qEnvironmentVariable("TESORIN_FB_SECURITY_DB"),
                                             QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"),
                                             lib + QStringLiteral("/security3.fdb")});
    // Readability is checked because copyFile would fail on a file owned by another group.
    if (!installed.isEmpty() && QFileInfo(installed).isReadable()) {
        copyFile(installed, security);
    } else {
        const QString sql = firstExisting({QStringLiteral("/usr/share/firebird/3.0/security.sql"),
                                           lib + QStringLiteral("/misc/security.sql")});
        if (sql.isEmpty())
            fail(QStringLiteral("neither security3.fdb nor security.sql can be read"));
        // No server runs yet, so isql works embedded: it creates the security database and reads
        // the package script into it.
        runIsql(root, {},
                QStringLiteral("create database '%1' user 'SYSDBA';\ninput '%2';\ncommit;\n").arg(security, sql));
    }

    // A random 32-bit value written as 8 hex digits after "t", e.g. 0x1a2b gives "t00001a2b".
    m_password = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Sets that password for SYSDBA with the Srp plugin, opening the security database embedded as
    // SYSDBA.
    runIsql(root, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
            QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\ncommit;\n").arg(m_password));
}

void PrivateFbServer::start()
{
    if (isRunning())
        return;
    // Spawned and reaped by hand rather than through QProcess, so that a server kept in a
    // static can still be stopped while the program exits.
    const QByteArray program = QFile::encodeName(serverBinary());
    const QByteArray log = QFile::encodeName(m_root.path() + QStringLiteral("/server.out"));
    // env owns the strings and envp only points into them, so env must stay alive until
    // posix_spawn returns.
    std::vector<QByteArray> env;
    for (const QString &entry : serverEnvironment(m_root.path()).toStringList())
        env.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads /dev/null, and stdout and stderr both append to server.out, which
    // waitUntilListening shows if the server dies at start.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // In the test's own session the server, once a client has attached, ignores SIGTERM for
    // minutes; in a session of its own it ends within a second or two.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // The server finds its configuration through FIREBIRD; the working folder is its root too.
    const QByteArray previous = QFile::encodeName(QDir::currentPath());
    pid_t child = 0;
    // If chdir fails, its errno becomes rc and no spawn is tried.
    const int rc = ::chdir(QFile::encodeName(m_root.path()).constData()) == 0
                       ? ::posix_spawn(&child, program.constData(), &actions, &attributes, argv, envp.data())
                       : errno;
    if (::chdir(previous.constData()) != 0) {
        // the tests name every file by its full path
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // rc is posix_spawn's error number, not errno, hence strerror(rc).
    if (rc != 0)
        fail(QStringLiteral("the server does not start: %1").arg(QString::fromLocal8Bit(std::strerror(rc))));
    m_pid = child;
    waitUntilListening();
}

// Polls waitpid with WNOHANG every 20 ms until the deadline; with 0 ms it checks once. ECHILD
// means no such child is left to collect, which also counts as ended.
bool PrivateFbServer::reapFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_t(m_pid), &status, WNOHANG);
        if (r == pid_t(m_pid) || (r < 0 && errno == ECHILD)) {
            m_pid = 0;
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

void PrivateFbServer::waitUntilListening()
{
    // The server says nothing when it is ready; its port does.
    const QDeadlineTimer deadline(20000);
    // Polls for up to 20 s in 50 ms steps; each round also checks whether the child has exited, so
    // a server that quits on bad config fails at once with its log instead of after the full wait.
    while (!accepts(m_port)) {
        if (reapFor(0)) {
            QFile log(m_root.path() + QStringLiteral("/server.out"));
            log.open(QIODevice::ReadOnly);
            fail(QStringLiteral("the server ended at start: %1").arg(QString::fromLocal8Bit(log.readAll())));
        }
        if (deadline.hasExpired())
            fail(QStringLiteral("the server does not listen on port %1").arg(m_port));
        QThread::msleep(50);
    }
}

void PrivateFbServer::freeze()
{
    if (!isRunning())
        fail(QStringLiteral("the server to freeze does not run"));
    ::kill(pid_t(m_pid), SIGSTOP);
    // m_frozen lets thaw send SIGCONT only to a process this object stopped.
    m_frozen = true;
}

void PrivateFbServer::thaw()
{
    if (m_frozen && isRunning())
        ::kill(pid_t(m_pid), SIGCONT);
    m_frozen = false;
}

void PrivateFbServer::stop(bool abrupt)
{
    // Calling stop on a stopped server is a no-op, so the destructor may follow an explicit stop.
    if (!isRunning())
        return;
    thaw(); // a held process does not act on SIGTERM
    ::kill(pid_t(m_pid), abrupt ? SIGKILL : SIGTERM);
    // After 20 s without exit, SIGKILL and 5 s more; if even that fails, m_pid stays set and
    // isRunning stays true.
    if (!reapFor(20000)) {
        ::kill(pid_t(m_pid), SIGKILL);
        reapFor(5000);
    }
}

#endif

PrivateFbServer &sharedFbServer()
{
    // A function-local static, built on first call and destroyed at program exit, when its
    // destructor stops the server; a case that stopped it gets it restarted here on the same port.
    static PrivateFbServer s;
    if (!s.isRunning())
        s.start();
    return s;
}

quint16 freeLoopbackPort()
{
#ifdef _WIN32
    // The probe releases the port when it goes out of scope on return.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("no free port"));
    return probe.serverPort();
#else
    return freePort();
#endif
}

void writeServerIni(const QString &exeDir, const QString &database, const QString &user, const QString &password)
{
    IniFile ini(exeDir + QStringLiteral("/Tesorin.ini"));
    // Loading first keeps the file's other keys; only the given keys are written.
    ini.load();
    ini.setValue(QStringLiteral("Config"), QStringLiteral("DatabaseName"), database);
    if (!user.isEmpty())
        ini.setValue(QStringLiteral("Config"), QStringLiteral("User"), user);
    if (!password.isEmpty())
        ini.setValue(QStringLiteral("Config"), QStringLiteral("Password"), password);
    if (!ini.save())
        throw std::runtime_error("cannot write Tesorin.ini");
}

// Members are built in declaration order, so m_program exists before m_database and before
// writeServerIni uses its exeDir.
ServerTestDb::ServerTestDb(PrivateFbServer &server, bool withSample, const QString &fileName)
    : m_server(server)
    , m_database(server.database(fileName.isEmpty() ? uniqueFileName() : fileName))
{
    // The ini is written before any data module is built on this folder.
    writeServerIni(m_program.exeDir(), m_database, server.user(), server.password());
    m_dm = std::make_unique<TMainDM>(testsupport::session(), m_program.exeDir());
    // The database is created first, then the name is applied and the connection opened; a failed
    // open throws with the module's last connection error.
    dbsetup::CreateDatabase(*m_dm, withSample);
    m_dm->ApplyDatabaseName();
    m_dm->SetConnected(true);
    if (!m_dm->ConnectionOpen())
        throw std::runtime_error(m_dm->LastConnectError().toStdString());
}

ServerTestDb::~ServerTestDb() = default;

// Each call builds a separate data module on the same program folder without creating anything; a
// failed connection throws with its error.
std::unique_ptr<TMainDM> ServerTestDb::client()
{
    auto dm = std::make_unique<TMainDM>(testsupport::session(), m_program.exeDir());
    if (!dm->ConnectionOpen())
        throw std::runtime_error(dm->LastConnectError().toStdString());
    return dm;
}

} // namespace testsupport
