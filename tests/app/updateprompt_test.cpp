/*
 * Each case builds a program folder with a database, serves an update control file from a local
 * HTTP server, and writes that server's address into Tesorin.ini before the application objects
 * load their config. The main window is shown and the case waits for its UpdateCheckDone signal,
 * then checks what the message hook and the ModalDriver saw, that the window stayed open, and
 * which paths the server was asked for. init and cleanup give every case its own working folder,
 * which newerVersionPrompts compares against afterwards.
 */
#include "updateprompt_test.h"

#include "apptestutil.h"
#include "testhttpserver.h"

#include "app/applicationobjects.h"
#include "data/tesorinconfig.h"
#include "app/mainform.h"
#include "config/inifile.h"
#include "update/updatecheck.h"
#include "data/maindm.h"
#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using apptest::ModalDriver;
using testsupport::TestHttpServer;

namespace {

const QByteArray kControlPath = "/free/update/tesorin.inf";

QByteArray controlFile(const QString &version)
{
    return QStringLiteral("[Update]\nSignature=WebUpdate\nNewVersion=%1\n").arg(version).toUtf8();
}

// The ini is loaded first so that setting Update/URL keeps whatever else the file already holds; a
// failed save stops the whole test run through qFatal.
void setUpdateUrl(const QString &exeDir, const QString &url)
{
    IniFile ini(exeDir + QStringLiteral("/Tesorin.ini"));
    ini.load();
    ini.setValue(QStringLiteral("Update"), QStringLiteral("URL"), url);
    if (!ini.save())
        qFatal("cannot write Tesorin.ini");
}

} // namespace

void UpdatePromptTest::init()
{
    m_cwd = std::make_unique<testsupport::WorkingFolder>();
}

void UpdatePromptTest::cleanup()
{
    m_cwd.reset();
}

void UpdatePromptTest::quietStartUp_data()
{
    QTest::addColumn<QString>("server"); // "none", "down", "silent" or the published version
    QTest::newRow("no URL set") << "none";
    QTest::newRow("server down") << "down";
    QTest::newRow("server never answers") << "silent";
    QTest::newRow("same version published") << TESORIN_VERSION_TEXT;
}

void UpdatePromptTest::quietStartUp()
{
    QFETCH(QString, server);
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    TestHttpServer http;
    // A Silent path takes the request but never answers, so the check can only end through
    // update::CheckTimeoutMs; the wait below allows that plus 5000 ms.
    if (server == QLatin1String("silent"))
        http.add(kControlPath, {}, 200, TestHttpServer::Behaviour::Silent);
    else
        http.add(kControlPath, controlFile(server));
    // "none" leaves the URL unset, and "down" writes the URL and then closes the server, so the
    // program points at a port where nothing listens.
    if (server != QLatin1String("none"))
        setUpdateUrl(program.exeDir(), http.url());
    if (server == QLatin1String("down"))
        http.close();

    QList<messages::Box> boxes;
    // Every box is recorded and answered No, so a prompt that should not appear is counted rather
    // than blocking the run.
    messages::HookScope hook([&](const messages::Box &box) {
        boxes << box;
        return QMessageBox::No;
    });
    ModalDriver driver;
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    QSignalSpy closed(&objects.mainForm(), &TMainForm::Closed);

    QSignalSpy done(&objects.mainForm(), &TMainForm::UpdateCheckDone);
    QElapsedTimer clock;
    clock.start();
    objects.mainForm().show();
    const qint64 shown = clock.elapsed();
    // The check runs off the GUI thread after the show; the window says when it is over.
    QVERIFY(done.wait(update::CheckTimeoutMs + 5000));
    const qint64 checked = clock.elapsed();
    qInfo("%s: main window shown after %lld ms, update check over after %lld ms (limit %d ms)", QTest::currentDataTag(),
          shown, checked, update::CheckTimeoutMs);

    QCOMPARE(boxes.size(), 0);
    QCOMPARE(driver.seen(), QStringList());
    QVERIFY(objects.mainForm().isVisible());
    QCOMPARE(closed.count(), 0);
    for (QPushButton *b : objects.mainForm().WorkButtons())
        QVERIFY(b->isEnabled());
    // Only the "silent" and published-version rows can reach the server: with "none" there is no
    // URL and with "down" nothing listens, so those rows expect an empty list.
    const bool asked = server != QLatin1String("none") && server != QLatin1String("down");
    QCOMPARE(http.paths(), asked ? QList<QByteArray>{kControlPath} : QList<QByteArray>{});
}

void UpdatePromptTest::newerVersionPrompts_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No closes the prompt") << false;
    QTest::newRow("Yes runs the wizard") << true;
}

void UpdatePromptTest::newerVersionPrompts()
{
    QFETCH(bool, yes);
    testsupport::ProgramFolder program;
    apptest::makeDatabase(program.exeDir(), 10);
    TestHttpServer http;
    http.add(kControlPath, controlFile(QStringLiteral("1.0.1.0")));
    setUpdateUrl(program.exeDir(), http.url());

    QList<messages::Box> boxes;
    messages::HookScope hook([&](const messages::Box &box) {
        boxes << box;
        // A Yes answer leads on to the wizard, which the ModalDriver rejects, so the window is
        // expected to stay open in both rows.
        return yes ? QMessageBox::Yes : QMessageBox::No;
    });
    ModalDriver driver; // rejects the wizard
    ApplicationObjects objects(testsupport::session(), TesorinConfig::Load(program.exeDir()));
    QSignalSpy closed(&objects.mainForm(), &TMainForm::Closed);
    QSignalSpy done(&objects.mainForm(), &TMainForm::UpdateCheckDone);
    objects.mainForm().show();
    QVERIFY(done.wait(update::CheckTimeoutMs + 5000));

    QCOMPARE(boxes.size(), 1);
    const messages::Box &prompt = boxes.first();
    QCOMPARE(prompt.kind, messages::Kind::Confirmation);
    QCOMPARE(prompt.caption, QStringLiteral("更新確認"));
    QCOMPARE(prompt.text, QStringLiteral("アップデートしますか？"));
    QCOMPARE(prompt.detail, QStringLiteral("新しいバージョンが公開されています\nver.1.0.1.0"));
    QCOMPARE(prompt.buttons, QMessageBox::Yes | QMessageBox::No);
    // QTRY_COMPARE polls until its timeout instead of comparing once, so the wizard may open some
    // time after the UpdateCheckDone signal.
    QTRY_COMPARE(driver.seen(), yes ? QStringList{QStringLiteral("TesorinUpdateWizard")} : QStringList());
    // The wizard names its files by their full paths: the working folder stays as it was.
    QCOMPARE(QDir::current().canonicalPath(), QDir(m_cwd->path()).canonicalPath());
    QCOMPARE(closed.count(), 0);
    QVERIFY(objects.mainForm().isVisible());
}
