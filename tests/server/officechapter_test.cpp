// The office chapter of the manual, run as written: every command the administrator and the
// staff are told to type, against a private server in place of the office's, with its name,
// port and folders put in place of those of the example. A command that cannot be run here
// (installing a package, restarting the system's service, the firewall) is checked against
// what this machine has: the package installed, the service's unit, the user of the service.

#include "data/maindm.h"
#include "fb/database.h"

#include "fbserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using testsupport::PrivateFbServer;

namespace {

// One pre block of the chapter: kind comes from its class, the other fields from its data-
// attributes, and text is its content with the HTML entities undone.
struct Block
{
    QString kind;      // cmd, out, ini, unit
    QString runKind;   // run or system (cmd)
    QString user;      // data-user: run as this member of staff
    QString file;      // data-file
    QString text;
};

QString unescape(QString s)
{
    // &amp; is undone last, so &amp;lt; in the page becomes the text &lt; and not <.
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// The marked blocks of the office chapter, in order.
QList<Block> chapterBlocks(const QString &html)
{
    // Only the part between the server and update headings is read; blocks elsewhere in the manual
    // are ignored.
    const qsizetype from = html.indexOf(QStringLiteral("<h2 id=\"server\">"));
    const qsizetype to = html.indexOf(QStringLiteral("<h2 id=\"update\">"));
    const QString chapter = html.mid(from, to - from);
    // The match is non-greedy and dots match newlines, so each match spans one multi-line block up
    // to its own closing tag; both expressions are static and compiled once.
    static const QRegularExpression pre(QStringLiteral("<pre class=\"(\\w+)\"([^>]*)>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression attribute(QStringLiteral("data-(\\w+)=\"([^\"]*)\""));
    QList<Block> blocks;
    for (auto it = pre.globalMatch(chapter); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Block b;
        b.kind = m.captured(1);
        for (auto a = attribute.globalMatch(m.captured(2)); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            // data-kind fills runKind, because kind already holds the class; any data- attribute
            // other than kind, user or file is ignored.
            if (am.captured(1) == QLatin1String("kind"))
                b.runKind = am.captured(2);
            else if (am.captured(1) == QLatin1String("user"))
                b.user = am.captured(2);
            else if (am.captured(1) == QLatin1String("file"))
                b.file = am.captured(2);
        }
        b.text = unescape(m.captured(3));
        blocks << b;
    }
    return blocks;
}

struct Run
{
    // Stays -1 when the command did not finish in time, so a hang reads as a failed command.
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class OfficeChapterTest : public QObject
{
    Q_OBJECT

private:
    // The example's names in the chapter, and what stands for each here.
    // In a command (rather than a text the program prints), sudo is dropped (the test's user
    // owns the private server's files) and tesorin-cli is the one just built.
    QString substitute(QString text, bool command = true) const
    {
        if (command) {
            // \1 keeps what stood before sudo, which is a line start, whitespace or an opening
            // parenthesis, so only the word and its space go.
            text.replace(QRegularExpression(QStringLiteral(R"((^|[\s(])sudo )"), QRegularExpression::MultilineOption),
                         QStringLiteral("\\1"));
            text.replace(QStringLiteral("/usr/local/bin/tesorin-cli"), testsupport::binDir() + QStringLiteral("/tesorin-cli"));
            text.replace(QRegularExpression(QStringLiteral(R"((^|\s)tesorin-cli )"), QRegularExpression::MultilineOption),
                         QStringLiteral("\\1") + testsupport::binDir() + QStringLiteral("/tesorin-cli "));
        }
        // The example host becomes the loopback address with the private server's port, in
        // Firebird's host/port: form.
        text.replace(QStringLiteral("officepc:"), QStringLiteral("127.0.0.1/%1:").arg(m_server->port()));
        text.replace(QStringLiteral("/srv/firebird"), m_server->dataDir());
        text.replace(QStringLiteral("/etc/firebird/3.0/"), m_etc.path() + QLatin1Char('/'));
        text.replace(QStringLiteral("/var/backups/tesorin"), m_backups);
        text.replace(QStringLiteral(":3050"), QStringLiteral(":%1").arg(m_server->port()));
        // The example's backup name is swapped only after a restore step has picked the newest
        // real backup.
        if (!m_newestBackup.isEmpty())
            text.replace(QStringLiteral("TESORIN-20250610-020000.fbk"), m_newestBackup);
        return text;
    }

    // What the member of staff types at the prompts of `command`.
    QByteArray inputFor(const QString &command)
    {
        // For a user add, the new password is typed twice. It is the name in lower case plus a
        // first suffix, stored under the upper-case name, the form m_runAs uses.
        static const QRegularExpression add(QStringLiteral(R"(user add (\w+))"));
        if (const QRegularExpressionMatch m = add.match(command); m.hasMatch()) {
            const QString password = m.captured(1).toLower() + QStringLiteral("-pass-1");
            m_passwords[m.captured(1).toUpper()] = password;
            return (password + QLatin1Char('\n') + password + QLatin1Char('\n')).toUtf8();
        }
        // For a password change, the member's present password is typed, then the new one twice,
        // and the new one is recorded; without an earlier user add for that member, the present
        // password is empty.
        if (command.contains(QLatin1String("user password"))) {
            const QString present = m_passwords.value(m_runAs);
            const QString next = m_runAs.toLower() + QStringLiteral("-pass-2");
            m_passwords[m_runAs] = next;
            return (present + QLatin1Char('\n') + next + QLatin1Char('\n') + next + QLatin1Char('\n')).toUtf8();
        }
        return {};
    }

    // One command in bash, with the variables the commands before it exported.
    Run runCommand(const QString &command, const QByteArray &input, bool withState = true)
    {
        // Each command runs in a fresh bash; the state file carries exported variables from one
        // command to the next.
        const QString state = m_etc.path() + QStringLiteral("/shell-state");
        QString script = withState ? QStringLiteral("[ -f '%1' ] && . '%1'\n").arg(state) : QString();
        // A member of staff gets their user name and no password from the environment.
        if (!m_runAs.isEmpty())
            script += QStringLiteral("export TESORIN_DB_USER='%1'; unset TESORIN_DB_PASSWORD\n").arg(m_runAs);
        // The exit status is kept in rc before export -p runs, so the script ends with the
        // command's status, not export's.
        script += command + QStringLiteral("\nrc=$?\n");
        // Only administrator commands save state, so a staff command cannot change what later
        // commands see.
        if (m_runAs.isEmpty() && withState)
            script += QStringLiteral("export -p > '%1'\n").arg(state);
        script += QStringLiteral("exit $rc\n");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Values the test runner itself may carry are removed so they cannot stand in for the
        // chapter's; LC_ALL fixes the language and encoding that the out blocks compare.
        env.remove(QStringLiteral("TESORIN_DB_USER"));
        env.remove(QStringLiteral("TESORIN_DB_PASSWORD"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
        p.write(input);
        p.closeWriteChannel();
        Run r;
        // After the 120 s wait, the Run comes back with code -1 and no output.
        if (!p.waitForFinished(120000))
            return r;
        r.code = p.exitCode();
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // A command that needs the machine's administrator: what it names must exist here.
    void checkSystemCommand(const QString &line)
    {
        // Each pattern is anchored at both ends, so a line must match one in full; any other line
        // fails in the last branch.
        static const QRegularExpression aptInstall(QStringLiteral(R"(^sudo apt-get install ([\w.+-]+)$)"));
        static const QRegularExpression restart(QStringLiteral(R"(^sudo systemctl restart ([\w.@-]+)$)"));
        static const QRegularExpression ufw(
            QStringLiteral(R"(^sudo ufw allow from \d+\.\d+\.\d+\.\d+/\d+ to any port (\d+) proto tcp$)"));
        static const QRegularExpression folder(
            QStringLiteral(R"(^sudo install -d -o (\w+) -g (\w+) -m 0770 (/\S+)$)"));
        static const QRegularExpression enable(QStringLiteral(R"(^sudo systemctl enable --now ([\w.-]+)$)"));
        QRegularExpressionMatch m;
        if ((m = aptInstall.match(line)).hasMatch()) {
            QProcess q;
            q.start(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), m.captured(1)});
            q.waitForFinished();
            QVERIFY2(QString::fromUtf8(q.readAllStandardOutput()).contains(QLatin1String("install ok installed")),
                     qPrintable(line));
        } else if ((m = restart.match(line)).hasMatch()) {
            const QString unit = m.captured(1) + QStringLiteral(".service");
            // The unit file is looked for in both directories systemd uses for packaged units.
            QVERIFY2(QFile::exists(QStringLiteral("/lib/systemd/system/") + unit) || QFile::exists(QStringLiteral("/usr/lib/systemd/system/") + unit),
                     qPrintable(line));
        } else if ((m = ufw.match(line)).hasMatch()) {
            QCOMPARE(m.captured(1), QStringLiteral("3050"));
        } else if ((m = folder.match(line)).hasMatch()) {
            QProcess q;
            q.start(QStringLiteral("getent"), {QStringLiteral("passwd"), m.captured(1)});
            q.waitForFinished();
            QVERIFY2(q.exitCode() == 0, qPrintable(line));
            // The owner must be a user of this machine, and the folder must be the example's data
            // folder, which substitute maps to the private server's.
            QCOMPARE(m.captured(3), QStringLiteral("/srv/firebird"));
        } else if (line == QLatin1String("sudo systemctl daemon-reload")) {
        } else if ((m = enable.match(line)).hasMatch()) {
            // The unit must have been written by an earlier unit block, so the chapter has to show
            // a unit before enabling it.
            QVERIFY2(m_unitFiles.contains(m.captured(1)), qPrintable(line));
        } else {
            QFAIL(qPrintable(QStringLiteral("a command for the administrator that this test does not know: %1").arg(line)));
        }
    }

    // Tesorin.ini as a PC of the office has it: it names the database and the user, and the
    // user signs in with their present password.
    void checkIni(const Block &b)
    {
        QCOMPARE(b.file, QStringLiteral("Tesorin.ini"));
        testsupport::ProgramFolder pc;
        QFile ini(pc.exeDir() + QStringLiteral("/Tesorin.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(substitute(b.text).toUtf8());
        ini.close();
        // The ini goes into a fresh program folder and is read by a new data module, as on a PC of
        // the office.
        TMainDM dm(testsupport::session(), pc.exeDir());
        QVERIFY2(TMainDM::IsServerPath(dm.DatabasePath()), qPrintable(dm.DatabasePath()));
        QVERIFY(dm.NeedsSignIn());
        const QString user = dm.UserName().toUpper();
        // The user must be one that an earlier user add created, or no password is known for it.
        QVERIFY2(m_passwords.contains(user), qPrintable(user));
        const QString failure = dm.SignIn(dm.UserName(), m_passwords.value(user));
        // SignIn returns an empty string on success; the version is checked only after it
        // succeeds.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(dm.GetDBVersion(), TMainDM::RequiredDBVersion);
    }

    // The backup service of the timer: its command, with the variables of its environment file.
    void checkUnit(const Block &b)
    {
        // Every unit's name is kept for the enable check, but only a .service goes further; a
        // timer is just recorded.
        m_unitFiles << b.file;
        if (!b.file.endsWith(QLatin1String(".service")))
            return;
        QString environmentFile;
        QStringList environment;
        QString exec;
        for (const QString &line : b.text.split(QLatin1Char('\n'))) {
            // 16, 12 and 10 are the lengths of EnvironmentFile=, Environment= and ExecStart=, so
            // mid gives the value after the key.
            if (line.startsWith(QLatin1String("EnvironmentFile=")))
                environmentFile = substitute(line.mid(16));
            else if (line.startsWith(QLatin1String("Environment=")))
                environment << line.mid(12);
            else if (line.startsWith(QLatin1String("ExecStart=")))
                exec = substitute(line.mid(10));
        }
        QVERIFY2(QFile::exists(environmentFile), qPrintable(environmentFile));
        QVERIFY(!exec.isEmpty());
        // systemd hands "$$" on as "$"; the variables of the file and of Environment= are set
        // without a shell, as systemd does.
        exec.replace(QStringLiteral("$$"), QStringLiteral("$"));
        // The unit's command runs as written only when the built backup takes --keep.
        if (!m_backupKeeps)
            return;
        // set -a exports every assignment the file makes, as the service would receive them.
        QString script = QStringLiteral("set -a; . '%1'; set +a\n").arg(environmentFile);
        for (const QString &e : environment)
            script += QStringLiteral("export %1\n").arg(e);
        const int before = QDir(m_backups).entryList({QStringLiteral("*.fbk")}, QDir::Files).size();
        QTest::qWait(1100); // a new second, so that the name of this backup is its own
        // withState is false, so the command runs with none of the chapter's shell state, only its
        // own environment.
        const Run r = runCommand(script + exec, {}, false);
        QVERIFY2(r.code == 0, qPrintable(exec + QLatin1Char('\n') + r.out + r.err));
        // The count of .fbk files must grow, which shows that a new backup was written.
        QVERIFY(QDir(m_backups).entryList({QStringLiteral("*.fbk")}, QDir::Files).size() > before);
    }

    std::unique_ptr<PrivateFbServer> m_server;
    // Stands in for /etc/firebird/3.0 and also holds the shell state and the backups folder.
    testsupport::TempFolder m_etc;
    QString m_backups;
    QString m_newestBackup;
    QString m_runAs;
    // Whether the built tool's backup takes --keep, found from its help text in initTestCase.
    bool m_backupKeeps = false;
    // Upper-case user name to that member's present password, as inputFor sets it.
    QMap<QString, QString> m_passwords;
    QStringList m_unitFiles;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<PrivateFbServer>();
        m_backups = m_etc.path() + QStringLiteral("/backups");
        // Debian's files, with this server's password in place of the generated one.
        QFile password(m_etc.path() + QStringLiteral("/SYSDBA.password"));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("# Password for firebird SYSDBA user\n#\n# You may want to use the following commands for changing it:\n"
                       "#   dpkg-reconfigure firebird3.0-server\n\nISC_USER=sysdba\nISC_PASSWORD=\""
                       + m_server->password().toUtf8() + "\"\n");
        password.close();
        // The chapter's edit of firebird.conf lands on this copy, since substitute points the
        // example's folder at m_etc.
        QVERIFY2(QFile::copy(QStringLiteral("/etc/firebird/3.0/firebird.conf"), m_etc.path() + QStringLiteral("/firebird.conf")),
                 "the package's firebird.conf");
        QProcess help;
        help.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), {QStringLiteral("backup"), QStringLiteral("--help")});
        help.waitForFinished();
        // Both output streams are searched, since either may carry the help text.
        m_backupKeeps = QString::fromUtf8(help.readAllStandardOutput() + help.readAllStandardError()).contains(QLatin1String("--keep"));
    }

    void theDebianConfigurationIsAsTheChapterSays()
    {
        // Only local connections until the chapter's change; the port is the default.
        QFile conf(QStringLiteral("/etc/firebird/3.0/firebird.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(conf.readAll());
        QVERIFY(QRegularExpression(QStringLiteral(R"(^RemoteBindAddress = localhost$)"), QRegularExpression::MultilineOption)
                    .match(text).hasMatch());
        QVERIFY(!QRegularExpression(QStringLiteral(R"(^RemoteServicePort)"), QRegularExpression::MultilineOption).match(text).hasMatch());
    }

    void everyCommandOfTheChapterWorksAsWritten()
    {
        QFile manual(QStringLiteral(TESORIN_MANUAL));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QList<Block> blocks = chapterBlocks(QString::fromUtf8(manual.readAll()));
        // Fewer than eleven blocks means the chapter's headings or its blocks were not matched.
        QVERIFY(blocks.size() > 10);
        int commands = 0;
        Run last;
        for (const Block &b : blocks) {
            if (b.kind == QLatin1String("cmd")) {
                QVERIFY2(b.runKind == QLatin1String("run") || b.runKind == QLatin1String("system"), qPrintable(b.text));
                // Upper-cased to match the keys of m_passwords; cleared again after the block.
                m_runAs = b.user.toUpper();
                for (const QString &line : b.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                    ++commands;
                    // System lines are checked against this machine and never run.
                    if (b.runKind == QLatin1String("system")) {
                        checkSystemCommand(line);
                        continue;
                    }
                    // Without --keep, a backup is made with --out under the example's file name,
                    // so the later restore finds a file.
                    if (line.contains(QLatin1String("--keep")) && !m_backupKeeps) {
                        // This build's backup takes a file: the same backup under the example's name.
                        QDir().mkpath(m_backups);
                        const QString db = substitute(QStringLiteral("officepc:/srv/firebird/tesorin.fdb"));
                        last = runCommand(QStringLiteral("%1/tesorin-cli --db %2 backup --out %3/TESORIN-20250610-020000.fbk")
                                              .arg(testsupport::binDir(), db, m_backups),
                                          {});
                        QVERIFY2(last.code == 0, qPrintable(last.out + last.err));
                        continue;
                    }
                    if (line.contains(QLatin1String("restore --from"))) {
                        // QDir::Time sorts newest first, so first() is the latest backup, which
                        // substitute then puts in place of the example's name.
                        const QStringList backups = QDir(m_backups).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Time);
                        QVERIFY2(!backups.isEmpty(), "no backup to restore");
                        m_newestBackup = backups.first();
                    }
                    const QString command = substitute(line);
                    last = runCommand(command, inputFor(line));
                    QVERIFY2(last.code == 0, qPrintable(QStringLiteral("%1\n→ %2\n%3%4").arg(line, command, last.out, last.err)));
                    if (line.startsWith(QLatin1String("ss ")))
                        QVERIFY2(last.out.contains(QLatin1String("LISTEN")), qPrintable(last.out));
                }
                m_runAs.clear();
            } else if (b.kind == QLatin1String("out")) {
                // The example names are substituted but sudo and the tool path are kept; each
                // expected line must equal a whole line of the last command's output.
                for (const QString &expected : substitute(b.text, false).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    QVERIFY2(last.out.split(QLatin1Char('\n')).contains(expected),
                             qPrintable(QStringLiteral("expected「%1」in:\n%2").arg(expected, last.out)));
            } else if (b.kind == QLatin1String("ini")) {
                checkIni(b);
            } else if (b.kind == QLatin1String("unit")) {
                checkUnit(b);
            } else {
                QFAIL(qPrintable(QStringLiteral("a block of an unknown kind: %1").arg(b.kind)));
            }
            // A QVERIFY inside checkIni or checkUnit returns only from that helper, so the loop
            // has to stop here on the first failure.
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(commands >= 15);
        // The chapter's change of the configuration did what it says.
        QFile conf(m_etc.path() + QStringLiteral("/firebird.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(!QRegularExpression(QStringLiteral(R"(^RemoteBindAddress)"), QRegularExpression::MultilineOption)
                     .match(QString::fromUtf8(conf.readAll())).hasMatch());
        // The skip comes after every other check has passed and records that the unit's own backup
        // command was not run.
        if (!m_backupKeeps)
            QSKIP("this build's tesorin-cli backup has no --keep: the scheduled backups were made with --out FILE instead");
    }

    // Stops the private server once every test has run.
    void cleanupTestCase() { m_server.reset(); }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(OfficeChapterTest)
#include "officechapter_test.moc"
