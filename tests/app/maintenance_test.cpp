#include "maintenance_test.h"

#include "apptestutil.h"
#include "clirun.h"
#include "testdb.h"

#include "app/applicationobjects.h"
#include "data/tesorinconfig.h"
#include "app/mainform.h"
#include "data/dbmaintenance.h"
#include "data/dbsetup.h"
#include "config/inifile.h"
#include "data/maindm.h"
#include "data/maintenanceform.h"
#include "data/staffusers.h"
#include "fbserver.h"
#include "fb/query.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using apptest::MessageScript;
using apptest::ModalDriver;

namespace {

// A database with the sample data where the program looks by default.
void makeSampleDatabase(const QString &exeDir)
{
    TMainDM dm(testsupport::session(), exeDir);
    dbsetup::CreateDatabase(dm, true);
}

void writeIni(const QString &exeDir, const QByteArray &text)
{
    QFile ini(QDir(exeDir).filePath(QStringLiteral("Tesorin.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text);
}

QByteArray reportJson(const QString &db)
{
    const testsupport::CliRun r = testsupport::runCli(
        db, {QStringLiteral("report"), QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--number"),
             QStringLiteral("1"), QStringLiteral("--year"), QStringLiteral("2024"), QStringLiteral("--json"), QStringLiteral("-")});
    if (r.exitCode != 0)
        qWarning("%s", qPrintable(r.err));
    return r.out;
}

// One run of the program: the start-up objects and the shown main window.
struct Run
{
    explicit Run(const QString &exeDir)
        : objects(std::make_unique<ApplicationObjects>(testsupport::session(), TesorinConfig::Load(exeDir)))
        , closed(&objects->mainForm(), &TMainForm::Closed)
    {
        QSignalSpy posted(&objects->mainForm(), &TMainForm::UpdateCheckPosted);
        QSignalSpy done(&objects->mainForm(), &TMainForm::UpdateCheckDone);
        objects->mainForm().show();
        // Queued work of the show runs: a close, or the update check, which says when it is over.
        QCoreApplication::processEvents();
        if (posted.count() > 0 && done.count() == 0 && !done.wait(10000))
            qWarning("the update check did not finish");
    }
    TMainForm &form() { return objects->mainForm(); }
    TMainDM &dm() { return objects->dataModule(); }
    std::unique_ptr<ApplicationObjects> objects;
    QSignalSpy closed;
};

QPushButton *button(QWidget *form, const char *name)
{
    auto *b = form->findChild<QPushButton *>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
}

// Answers the file dialogs of データの保守 from a list, in order.
class Chooser
{
public:
    explicit Chooser(QStringList answers)
        : m_answers(std::move(answers))
        , m_previous(TMaintenanceForm::setFileChooser([this](QWidget *, const QString &caption, const QString &, bool) {
            m_captions << caption;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        }))
    {
    }
    ~Chooser() { TMaintenanceForm::setFileChooser(m_previous); }
    QStringList m_captions;

private:
    QStringList m_answers;
    TMaintenanceForm::FileChooser m_previous;
};

} // namespace

void MaintenanceTest::init()
{
    m_cwd = std::make_unique<testsupport::TempFolder>();
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_cwd->path());
}

void MaintenanceTest::cleanup()
{
    QDir::setCurrent(m_oldCwd);
    m_cwd.reset();
}

void MaintenanceTest::closingLeavesABackupThatRestoresToTheClosingMoment()
{
    testsupport::ProgramFolder program;
    makeSampleDatabase(program.exeDir());
    const QString db = program.file(QStringLiteral("TESORINDB.FDB"));
    {
        Run run(program.exeDir());
        QVERIFY(run.form().WorkAllowed());
        // Work of the session, saved: the backup must hold it.
        fb::Query q(run.dm().IBDatabase(), run.dm().IBTransaction());
        q.setSql(QStringLiteral("delete from T_KOUJI where KOUJI_ID = 21"));
        q.execute();
        run.dm().CommitIfActive();
        MessageScript boxes;
        button(&run.form(), "CloseButton")->click();
        QCOMPARE(run.closed.count(), 1);
        QCOMPARE(boxes.texts(), QStringList());
    }
    const QString folder = program.file(QStringLiteral("backup"));
    const QStringList made = backupsIn(folder);
    QCOMPARE(made.size(), 1);
    QVERIFY2(made.first().startsWith(QStringLiteral("TESORINDB-")), qPrintable(made.first()));

    const QString restored = m_cwd->file(QStringLiteral("restored.fdb"));
    dbmaintenance::Restore(testsupport::session(), QDir(folder).filePath(made.first()), TesorinConfig::Load(program.exeDir()).ParamsFor(restored),
                           program.exeDir());
    const QByteArray atClose = reportJson(db);
    QVERIFY(!atClose.isEmpty());
    QCOMPARE(reportJson(restored), atClose);
}

void MaintenanceTest::backupSettingsAtClose_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("closings");
    QTest::addColumn<int>("kept");
    QTest::newRow("default folder beside the database") << QByteArray() << QStringLiteral("backup") << 1 << 1;
    QTest::newRow("switched off") << QByteArray("[Backup]\nAuto=0\n") << QStringLiteral("backup") << 1 << 0;
    QTest::newRow("a folder of its own, two kept of three")
        << QByteArray("[Backup]\nFolder=saves\nKeep=2\n") << QStringLiteral("saves") << 3 << 2;
}

void MaintenanceTest::backupSettingsAtClose()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, folder);
    QFETCH(int, closings);
    QFETCH(int, kept);
    testsupport::ProgramFolder program;
    makeSampleDatabase(program.exeDir());
    if (!ini.isEmpty())
        writeIni(program.exeDir(), ini);
    for (int i = 0; i < closings; ++i) {
        Run run(program.exeDir());
        run.form().close();
        QCOMPARE(run.closed.count(), 1);
    }
    QCOMPARE(backupsIn(program.file(folder)).size(), kept);
}

void MaintenanceTest::failedBackupWarnsAndTheProgramStillCloses()
{
    testsupport::ProgramFolder program;
    makeSampleDatabase(program.exeDir());
    // A folder below a plain file cannot be made.
    writeIni(program.exeDir(), "[Backup]\nFolder=Tesorin.ini/backup\n");
    Run run(program.exeDir());
    MessageScript boxes;
    run.form().close();
    QCOMPARE(run.closed.count(), 1);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Warning);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("自動バックアップを作成できませんでした")), qPrintable(boxes.texts().first()));
}

void MaintenanceTest::maintenanceBackupRestoreAndSwitch()
{
    testsupport::ProgramFolder program;
    makeSampleDatabase(program.exeDir());
    writeIni(program.exeDir(), "[Backup]\nAuto=0\n");
    const QString backup = m_cwd->file(QStringLiteral("manual.fbk"));
    const QString target = m_cwd->file(QStringLiteral("restored.fdb"));
    const QString current = program.file(QStringLiteral("TESORINDB.FDB"));
    Run run(program.exeDir());
    MessageScript boxes; // OK, and Yes to switching
    // The backup's file; a restore into the open database (refused); a restore into a new file.
    Chooser chooser({backup, backup, current, backup, target});
    ModalDriver driver;
    QString memo;
    // The driver meets a dialog opened from another one's action only once that action has
    // returned: the button is pressed from the event loop.
    int settingsShown = 0;
    driver.on(QStringLiteral("SetDBProForm"), [&](QDialog *d) {
        QTimer::singleShot(0, button(d, ++settingsShown == 1 ? "MaintenanceButton" : "CancelButton"), &QPushButton::click);
    });
    driver.on(QStringLiteral("MaintenanceForm"), [&](QDialog *d) {
        button(d, "BackupButton")->click();
        // The open database is never a restore's target.
        button(d, "RestoreButton")->click();
        button(d, "RestoreButton")->click();
        memo = d->findChild<QPlainTextEdit *>(QStringLiteral("ResultMemo"))->toPlainText();
        // Switching closes the window; anything else leaves it open and the test says why.
        if (d->isVisible()) {
            QWARN(qPrintable(memo + QLatin1Char('\n') + boxes.texts().join(QLatin1Char('\n'))));
            d->reject();
        }
    });

    button(&run.form(), "SettingButton")->click();

    QVERIFY2(memo.contains(QStringLiteral("バックアップを作成しました")), qPrintable(memo));
    QVERIFY2(memo.contains(QStringLiteral("復元しました")), qPrintable(memo));
    QVERIFY(QFileInfo::exists(backup));
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(boxes.boxes().size(), 3);
    QVERIFY2(boxes.texts().at(0).contains(QStringLiteral("使用中のデータベースには復元できません")), qPrintable(boxes.texts().at(0)));
    QVERIFY2(boxes.texts().at(1).contains(QStringLiteral("切り替えますか")), qPrintable(boxes.texts().at(1)));
    QVERIFY2(boxes.texts().at(2).contains(QStringLiteral("Tesorin を再起動してください")), qPrintable(boxes.texts().at(2)));
    QCOMPARE(settingsShown, 1);
    QCOMPARE(run.closed.count(), 1);
    IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
    ini.load();
    QCOMPARE(QDir::fromNativeSeparators(ini.value(QStringLiteral("Config"), QStringLiteral("DatabaseName"))), target);
    run.objects.reset(); // the program ends, letting go of the file it switched to
    QCOMPARE(reportJson(target), reportJson(current));
}

void MaintenanceTest::maintenanceCheckSaysTheDatabaseIsSound()
{
    testsupport::ProgramFolder program;
    makeSampleDatabase(program.exeDir());
    writeIni(program.exeDir(), "[Backup]\nAuto=0\n");
    Run run(program.exeDir());
    MessageScript boxes;
    ModalDriver driver;
    QString memo;
    int settingsShown = 0;
    driver.on(QStringLiteral("SetDBProForm"), [&](QDialog *d) {
        // Met again when データの保守 closes: then it is left with ｷｬﾝｾﾙ.
        QTimer::singleShot(0, button(d, ++settingsShown == 1 ? "MaintenanceButton" : "CancelButton"), &QPushButton::click);
    });
    driver.on(QStringLiteral("MaintenanceForm"), [&](QDialog *d) {
        button(d, "CheckButton")->click();
        memo = d->findChild<QPlainTextEdit *>(QStringLiteral("ResultMemo"))->toPlainText();
        button(d, "CloseButton")->click();
    });
    button(&run.form(), "SettingButton")->click();
    QVERIFY2(memo.contains(QStringLiteral("異常は見つかりませんでした")), qPrintable(memo));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().kind, messages::Kind::Information);
    QCOMPARE(settingsShown, 2);
    QCOMPARE(run.closed.count(), 0);
    // The check let go of the program's connection for the full validation and took it again.
    QVERIFY(run.dm().ConnectionOpen());
    QVERIFY(run.form().WorkAllowed());
}

// A member of staff on the office's server: the engine would refuse the backup, so at close
// nothing is tried, nothing is said and no folder is made; the administrator's close backs up.
void MaintenanceTest::staffClosingOnTheServerTriesNothing()
{
    testsupport::PrivateFbServer &server = testsupport::sharedFbServer();
    testsupport::ServerTestDb office(server, true);
    try {
        staffusers::AddUser(office.dm(), QStringLiteral("clerk"), QStringLiteral("clerk's secret"));
    } catch (const fb::Error &) {
        staffusers::GrantStaffRole(office.dm()); // the user is on the shared server already
    }
    struct Case
    {
        const char *name;
        QString user;
        QString password;
        int backups;
    };
    const Case cases[] = {
        {"staff", QStringLiteral("clerk"), QStringLiteral("clerk's secret"), 0},
        {"the administrator", server.user(), server.password(), 1},
    };
    for (const Case &c : cases) {
        testsupport::ProgramFolder program;
        testsupport::writeServerIni(program.exeDir(), office.database(), c.user, c.password);
        const QString folder = AppPaths::forProgram(program.exeDir()).DataDir() + QStringLiteral("/backup");
        {
            Run run(program.exeDir());
            QVERIFY2(run.form().WorkAllowed(), c.name);
            MessageScript boxes;
            run.form().close();
            QCOMPARE(run.closed.count(), 1);
            QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        }
        QVERIFY2(c.backups > 0 || !QFileInfo::exists(folder), c.name);
        QCOMPARE(backupsIn(folder).size(), c.backups);
    }
}

void MaintenanceTest::aServerHeldDuringTheCloseBackupEndsItAndTheProgramCloses()
{
    // A server of its own: this case holds it. Enough works that the backup is still at work
    // when its first progress comes (the backup made while the server answers is
    // staffClosingOnTheServerTriesNothing's).
    testsupport::PrivateFbServer server;
    testsupport::ServerTestDb office(server, true);
    testsupport::addWorks(office.dm(), 3000);
    const QString folder = AppPaths::forProgram(office.exeDir()).DataDir() + QStringLiteral("/backup");
    {
        Run run(office.exeDir());
        MessageScript boxes;
        // The server is held once the backup reports bytes written: mid-way, with the service
        // call waiting on it.
        bool held = false;
        QTimer holdMidway;
        holdMidway.setInterval(1);
        QObject::connect(&holdMidway, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(w);
                if (!held && progress && progress->objectName() == QLatin1String("CloseBackupProgress")
                    && progress->labelText().contains(QLatin1Char('\n'))) {
                    server.freeze();
                    held = true;
                }
            }
        });
        holdMidway.start();
        run.form().close();
        holdMidway.stop();
        server.thaw(); // before the program lets go of its connection
        QVERIFY(held);
        QCOMPARE(run.closed.count(), 1);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().first().kind, messages::Kind::Warning);
        const QString text = boxes.texts().first();
        QVERIFY2(text.contains(QStringLiteral("自動バックアップを作成できませんでした")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("応答")), qPrintable(text));
    }
    // Nothing of the cut-off backup stays: neither a backup nor the child's temporary file.
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(all.isEmpty(), qPrintable(all.join(QLatin1Char(' '))));
}
