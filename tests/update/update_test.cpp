// The update check and the update wizard against a server of our own on 127.0.0.1.

#include "testdb.h"
#include "testhttpserver.h"

#include "config/inifile.h"
#include "data/maindm.h"
#include "update/updatecontrol.h"
#include "update/updatewizard.h"
#include "update/updatecheck.h"
#include "update/webupdate.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using testsupport::TestHttpServer;

namespace {

const QString kInstalled = QStringLiteral("1.0.0.0");

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

struct Published
{
    QString target;
    QByteArray body;
    QByteArray sha = {}; // empty: the body's own
    TestHttpServer::Behaviour behaviour = TestHttpServer::Behaviour::Answer;
    int status = 200;
};

// Publishes a control file of `version` and the files on `server`, under /free/update/.
void publish(TestHttpServer &server, const QString &version, const QList<Published> &files, const QString &whatsNew = {},
             const QString &license = {})
{
    QString text = QStringLiteral("; test\n[Update]\nSignature=WebUpdate\nNewVersion=%1\nDate=25/04/2031\nTime=10:30\n").arg(version);
    if (!whatsNew.isEmpty())
        text += QStringLiteral("[WhatsNew]\n") + whatsNew + QLatin1Char('\n');
    if (!license.isEmpty())
        text += QStringLiteral("[License]\n") + license + QLatin1Char('\n');
    for (int i = 0; i < files.size(); ++i) {
        const Published &f = files.at(i);
        const QByteArray source = "files/" + QByteArray::number(i + 1);
        text += QStringLiteral("[File%1]\nName=%2\nSource=%3\nTarget=%2\nSize=%4\nSHA256=%5\n")
                    .arg(i + 1)
                    .arg(f.target, QString::fromLatin1(source))
                    .arg(f.body.size())
                    .arg(QString::fromLatin1(f.sha.isEmpty() ? sha256(f.body) : f.sha));
        server.add("/free/update/" + source, f.body, f.status, f.behaviour);
    }
    server.add("/free/update/tesorin.inf", text.toUtf8());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every file under `dir` with its contents, to compare a folder before and after.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    const QDir root(dir);
    std::function<void(const QString &)> walk = [&](const QString &path) {
        for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isDir())
                walk(info.absoluteFilePath());
            else
                files.insert(root.relativeFilePath(info.absoluteFilePath()), readAll(info.absoluteFilePath()));
        }
    };
    walk(dir);
    return files;
}

// The wizard over a component set up as the data module sets it up, on a program folder
// holding an old program and script.
struct WizardRun
{
    explicit WizardRun(const QString &serverUrl)
    {
        write(program.file(QStringLiteral("tesorin")), "old program");
        QFile::setPermissions(program.file(QStringLiteral("tesorin")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        write(program.file(QStringLiteral("sql/mig10to11.sql")), "old script");
        web.SetServerUrl(serverUrl);
        web.SetProgramFolder(program.path());
        web.SetInstalledVersion(kInstalled);
        wizard = std::make_unique<TUpdateWizard>(web);
        wizard->show();
    }
    bool press(const char *name)
    {
        auto *button = wizard->findChild<QPushButton *>(QLatin1String(name));
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
    QString text(const char *name) const { return wizard->findChild<QLabel *>(QLatin1String(name))->text(); }
    QStringList visibleButtons() const
    {
        QStringList names;
        for (QPushButton *b : wizard->findChildren<QPushButton *>())
            if (b->isVisible())
                names << b->objectName();
        return names;
    }

    testsupport::TempFolder program;
    TWebUpdate web;
    std::unique_ptr<TUpdateWizard> wizard;
};

// Takes the files the wizard hands to the desktop instead of opening an editor.
class FileCatcher : public QObject
{
    Q_OBJECT

public:
    FileCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace

Q_DECLARE_METATYPE(Published)
Q_DECLARE_METATYPE(TUpdateWizard::Page)

class UpdateTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlFileRefused_data();
    void controlFileRefused();
    void controlFileRead();
    void controlFileDatesWrittenByHand_data();
    void controlFileDatesWrittenByHand();
    void controlFileErrorNamesTheLine_data();
    void controlFileErrorNamesTheLine();
    void versions_data();
    void versions();
    void allowedAddresses_data();
    void allowedAddresses();

    void checkWithoutUrlAsksNobody();
    void checkAnswers_data();
    void checkAnswers();
    void checkRefusesPlainHttpElsewhere();
    void redirectToPlainHttpRefused();
    void logHasNoSecrets();

    void wizardReplacesVerifiedFiles();
    void failedUpdateLeavesInstallation_data();
    void failedUpdateLeavesInstallation();
    void licenseDeclinedDownloadsNothing();
    void textsOpenInEditor();
    void cancelAtEveryStep_data();
    void cancelAtEveryStep();
    void wizardWithoutServerSaysWhy();
    void wizardSaysWhichLineItDidNotUnderstand();

private:
    std::unique_ptr<testsupport::WorkingFolder> m_cwd;
};

void UpdateTest::init()
{
    m_cwd = std::make_unique<testsupport::WorkingFolder>();
}

void UpdateTest::cleanup()
{
    m_cwd.reset();
}

void UpdateTest::controlFileRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("says");
    const QByteArray head = "[Update]\nSignature=WebUpdate\nNewVersion=1.2.0.0\n";
    const QByteArray sha = QByteArray(64, 'a');
    auto file = [&](const QByteArray &target, const QByteArray &source = "x.bin", const QByteArray &hash = QByteArray(64, 'a'),
                    const QByteArray &size = "10") {
        return "[File1]\nSource=" + source + "\nTarget=" + target + "\nSize=" + size + "\nSHA256=" + hash + "\n";
    };
    QTest::newRow("no signature") << QByteArray("[Update]\nNewVersion=1.2\n") << "署名";
    QTest::newRow("other signature") << QByteArray("[Update]\nSignature=Other\nNewVersion=1.2\n") << "署名";
    QTest::newRow("an error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << "読めません";
    QTest::newRow("version not a number") << QByteArray("[Update]\nSignature=WebUpdate\nNewVersion=1.2beta\n") << "NewVersion";
    QTest::newRow("date not dd/mm/yyyy") << head + "Date=2031-04-25\n" << "Date";
    QTest::newRow("not UTF-8") << head + "[WhatsNew]\n\x93\xfa\x96\x7b\n" << "UTF-8";
    QTest::newRow("target climbs out") << head + file("../tesorin") << "Target";
    QTest::newRow("target inside then out") << head + file("sql/../../x") << "Target";
    QTest::newRow("absolute target") << head + file("/usr/bin/tesorin") << "Target";
    QTest::newRow("backslash target") << head + file("..\\tesorin") << "Target";
    QTest::newRow("target like a backup") << head + file("tesorin.bak") << "Target";
    QTest::newRow("plain http elsewhere") << head + file("tesorin", "http://update.example.jp/tesorin") << "https://";
    QTest::newRow("other scheme") << head + file("tesorin", "file:///etc/passwd") << "https://";
    QTest::newRow("short checksum") << head + file("tesorin", "x.bin", "abc") << "SHA256";
    QTest::newRow("size missing") << head + file("tesorin", "x.bin", sha, "") << "Size";
    QTest::newRow("same target twice") << head + file("tesorin") + file("tesorin").replace("[File1]", "[File2]") << "Target";
}

void UpdateTest::controlFileRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, says);
    update::ControlFile control;
    QString error;
    QVERIFY(!update::parseControlFile(body, QUrl(QStringLiteral("https://update.example.jp/free/update/tesorin.inf")), &control, &error));
    QVERIFY2(error.contains(says), qPrintable(error));
}

void UpdateTest::controlFileRead()
{
    const QByteArray a(64, 'A');
    const QByteArray body = "\xef\xbb\xbf; comment\r\n[update]\r\nsignature=WebUpdate\r\nNewVersion = 1.2.0.0\r\nDate=05/04/2031\r\nTime=09:15\r\n"
                            "[WhatsNew]\r\n\r\n・帳票の位置を修正\r\n  字下げ; そのまま\r\n\r\n[License]\r\n利用規約の本文\r\n"
                            "[File10]\r\nSource=https://cdn.example.jp/sql.bin\r\nTarget=sql/mig10to11.sql\r\nSize=5\r\nSHA256="
                            + a + "\r\n[File2]\r\nName=本体\r\nSource=tesorin-1.2\r\nTarget=tesorin\r\nSize=0\r\nSHA256=" + a + "\r\n";
    update::ControlFile c;
    QString error;
    QVERIFY2(update::parseControlFile(body, QUrl(QStringLiteral("https://update.example.jp/free/update/tesorin.inf")), &c, &error),
             qPrintable(error));
    QCOMPARE(c.newVersion, QStringLiteral("1.2.0.0"));
    QCOMPARE(c.published, QDateTime(QDate(2031, 4, 5), QTime(9, 15)));
    QCOMPARE(c.whatsNew, QStringLiteral("・帳票の位置を修正\n  字下げ; そのまま"));
    QCOMPARE(c.license, QStringLiteral("利用規約の本文"));
    QCOMPARE(c.files.size(), 2);
    // In the order of their numbers, not of the file.
    QCOMPARE(c.files.at(0).target, QStringLiteral("tesorin"));
    QCOMPARE(c.files.at(0).name, QStringLiteral("本体"));
    QCOMPARE(c.files.at(0).source, QUrl(QStringLiteral("https://update.example.jp/free/update/tesorin-1.2")));
    QCOMPARE(c.files.at(0).sha256, QByteArray(64, 'a'));
    QCOMPARE(c.files.at(1).name, QStringLiteral("sql/mig10to11.sql"));
    QCOMPARE(c.files.at(1).source, QUrl(QStringLiteral("https://cdn.example.jp/sql.bin")));
    QCOMPARE(c.files.at(1).size, 5);
}

void UpdateTest::controlFileDatesWrittenByHand_data()
{
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QByteArray>("time"); // empty: no Time line
    QTest::addColumn<QDateTime>("published");
    QTest::newRow("one-digit day and month") << QByteArray("1/2/2026") << QByteArray("10:30") << QDateTime(QDate(2026, 2, 1), QTime(10, 30));
    QTest::newRow("one-digit hour") << QByteArray("25/12/2026") << QByteArray("9:05") << QDateTime(QDate(2026, 12, 25), QTime(9, 5));
    QTest::newRow("all one digit") << QByteArray("1/12/2026") << QByteArray("9:05") << QDateTime(QDate(2026, 12, 1), QTime(9, 5));
    QTest::newRow("two digits each") << QByteArray("01/02/2026") << QByteArray("09:05") << QDateTime(QDate(2026, 2, 1), QTime(9, 5));
    QTest::newRow("no time") << QByteArray("5/4/2031") << QByteArray() << QDateTime(QDate(2031, 4, 5), QTime(0, 0));
}

void UpdateTest::controlFileDatesWrittenByHand()
{
    QFETCH(QByteArray, date);
    QFETCH(QByteArray, time);
    QFETCH(QDateTime, published);
    QByteArray body = "[Update]\nSignature=WebUpdate\nNewVersion=1.2.0.0\nDate=" + date + "\n";
    if (!time.isEmpty())
        body += "Time=" + time + "\n";
    update::ControlFile c;
    QString error;
    QVERIFY2(update::parseControlFile(body, QUrl(QStringLiteral("https://update.example.jp/free/update/tesorin.inf")), &c, &error),
             qPrintable(error));
    QCOMPARE(c.published, published);
}

void UpdateTest::controlFileErrorNamesTheLine_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("says");
    const QByteArray head = "; by hand\n[Update]\nSignature=WebUpdate\nNewVersion=1.2.0.0\n";
    QTest::newRow("date in another order") << head + "Date=2031-04-25\n" << "5 行目「Date=2031-04-25」";
    QTest::newRow("day out of the month") << head + "Date=31/4/2031\nTime=9:05\n" << "5 行目「Date=31/4/2031」";
    QTest::newRow("time without colon") << head + "Date=1/4/2031\nTime=905\n" << "6 行目「Time=905」";
    QTest::newRow("version with a word") << QByteArray("[Update]\nSignature=WebUpdate\nNewVersion=1.2beta\n") << "3 行目「NewVersion=1.2beta」";
    QTest::newRow("line without =") << head + "Datum 1/4/2031\n" << "5 行目「Datum 1/4/2031」";
    QTest::newRow("file size") << head + "[File1]\nSource=x.bin\nTarget=tesorin\nSize=ten\nSHA256=" + QByteArray(64, 'a') + "\n"
                               << "8 行目「Size=ten」";
}

void UpdateTest::controlFileErrorNamesTheLine()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, says);
    update::ControlFile control;
    QString error;
    QVERIFY(!update::parseControlFile(body, QUrl(QStringLiteral("https://update.example.jp/free/update/tesorin.inf")), &control, &error));
    QVERIFY2(error.contains(says), qPrintable(error));
}

void UpdateTest::versions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("ok");
    QTest::newRow("equal") << "1.0.0.0" << "1.0.0.0" << 0 << true;
    QTest::newRow("missing parts are zero") << "1.0" << "1.0.0.0" << 0 << true;
    QTest::newRow("numbers, not letters") << "1.10.0.0" << "1.9.0.0" << 1 << true;
    QTest::newRow("last part") << "1.0.0.1" << "1.0.0.2" << -1 << true;
    QTest::newRow("first part wins") << "2.0" << "1.99.99.99" << 1 << true;
    QTest::newRow("not a version") << "1.0 beta" << "1.0.0.0" << 0 << false;
    QTest::newRow("empty") << "" << "1.0.0.0" << 0 << false;
    QTest::newRow("five parts") << "1.0.0.0.1" << "1.0.0.0" << 0 << false;
}

void UpdateTest::versions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QFETCH(bool, ok);
    bool good = !ok;
    QCOMPARE(update::compareVersions(a, b, &good), order);
    QCOMPARE(good, ok);
}

void UpdateTest::allowedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://update.example.jp/free/update/tesorin.inf" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/x" << true;
    QTest::newRow("http to 127.1.2.3") << "http://127.1.2.3/x" << true;
    QTest::newRow("http to ::1") << "http://[::1]:8080/x" << true;
    QTest::newRow("http to localhost") << "http://localhost/x" << true;
    QTest::newRow("http elsewhere") << "http://update.example.jp/x" << false;
    QTest::newRow("http to a name that starts like loopback") << "http://127.0.0.1.example.jp/x" << false;
    QTest::newRow("http to the local network") << "http://192.168.1.10/x" << false;
    QTest::newRow("ftp") << "ftp://update.example.jp/x" << false;
    QTest::newRow("no host") << "https:///x" << false;
}

void UpdateTest::allowedAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(update::isAllowedUrl(QUrl(url)), allowed);
}

void UpdateTest::checkWithoutUrlAsksNobody()
{
    testsupport::ProgramFolder program;
    TMainDM dm(testsupport::session(), program.exeDir());
    QVERIFY(dm.UpdateURL().isEmpty());
    QString version = QStringLiteral("untouched");
    QVERIFY(!update::CheckForUpdate(dm.UpdateURL(), dm.Paths(), version));
    QCOMPARE(version, QStringLiteral("untouched"));
    // Not even a log: nothing was asked.
    QVERIFY(!QFile::exists(program.file(QStringLiteral("WUPDATE.LOG"))));
    QVERIFY(!QFile::exists(QStringLiteral("WUPDATE.LOG")));
}

void UpdateTest::checkAnswers_data()
{
    QTest::addColumn<QString>("published"); // empty: no server listens
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("logSays");
    QTest::newRow("server down") << QString() << false << "接続できません";
    QTest::newRow("same version") << kInstalled << false << "更新はありません";
    QTest::newRow("older version") << "0.9.0.0" << false << "更新はありません";
    QTest::newRow("newer version") << "1.0.1.0" << true << "更新があります";
}

void UpdateTest::checkAnswers()
{
    QFETCH(QString, published);
    QFETCH(bool, found);
    QFETCH(QString, logSays);
    TestHttpServer server;
    publish(server, published, {});
    if (published.isEmpty())
        server.close();
    testsupport::ProgramFolder program;
    IniFile ini(program.file(QStringLiteral("Tesorin.ini")));
    ini.setValue(QStringLiteral("Update"), QStringLiteral("URL"), server.url());
    QVERIFY(ini.save());
    TMainDM dm(testsupport::session(), program.exeDir());

    // Off the GUI thread, as at start-up; the server answers from this thread's event loop.
    UpdateCheck check;
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.start(dm);
    QVERIFY(check.running());
    QVERIFY(finished.wait(update::CheckTimeoutMs + 5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), found);
    const QString version = finished.first().at(1).toString();
    QCOMPARE(version, found ? published : QString());
    if (!published.isEmpty()) {
        QCOMPARE(server.paths(), QList<QByteArray>{"/free/update/tesorin.inf"});
        QCOMPARE(server.requests().first().userAgent, QByteArray("TWebUpdate"));
    }
    // The log is kept with the program's data (here its own folder), not in the working folder.
    QVERIFY(!QFile::exists(QStringLiteral("WUPDATE.LOG")));
    const QString log = QString::fromUtf8(readAll(program.file(QStringLiteral("WUPDATE.LOG"))));
    QVERIFY2(log.contains(logSays), qPrintable(log));
}

void UpdateTest::checkRefusesPlainHttpElsewhere()
{
    TWebUpdate web;
    web.SetServerUrl(QStringLiteral("http://update.example.jp"));
    QCOMPARE(web.URL(), QUrl(QStringLiteral("http://update.example.jp/free/update/tesorin.inf")));
    QVERIFY(!web.Connect());
    QVERIFY(web.LastError().contains(QStringLiteral("https://")));
    QVERIFY(!web.GetControlFile());
    QVERIFY(!QString::fromUtf8(readAll(QStringLiteral("WUPDATE.LOG"))).contains(QStringLiteral("制御ファイルを取得")));
}

void UpdateTest::redirectToPlainHttpRefused()
{
    TestHttpServer server;
    server.add("/free/update/tesorin.inf", "http://update.example.jp/free/update/tesorin.inf", 302,
               TestHttpServer::Behaviour::Redirect);
    TWebUpdate web;
    web.SetServerUrl(server.url());
    QVERIFY(web.Connect());
    QVERIFY(!web.GetControlFile());
    QVERIFY2(web.LastError().contains(QStringLiteral("https://")), qPrintable(web.LastError()));
}

void UpdateTest::logHasNoSecrets()
{
    TestHttpServer server;
    publish(server, QStringLiteral("2.0.0.0"), {{QStringLiteral("tesorin"), "new"}});
    TWebUpdate web;
    web.SetServerUrl(QStringLiteral("http://someone:s3cret@127.0.0.1:%1/?token=t0ken").arg(server.port()));
    web.SetInstalledVersion(kInstalled);
    QVERIFY(web.Connect());
    QVERIFY(web.GetControlFile());
    QVERIFY(web.NewVersionAvailable());
    const QString log = QString::fromUtf8(readAll(web.LogFilePath()));
    QVERIFY(log.contains(QStringLiteral("127.0.0.1:%1/free/update/tesorin.inf").arg(server.port())));
    QVERIFY(log.contains(QStringLiteral("2.0.0.0")));
    QVERIFY(!log.contains(QStringLiteral("s3cret")));
    QVERIFY(!log.contains(QStringLiteral("someone")));
    QVERIFY(!log.contains(QStringLiteral("t0ken")));
}

void UpdateTest::wizardReplacesVerifiedFiles()
{
    TestHttpServer server;
    publish(server, QStringLiteral("1.1.0.0"),
            {{QStringLiteral("tesorin"), "new program"}, {QStringLiteral("sql/mig10to11.sql"), "new script"}},
            QStringLiteral("・帳票の余白を修正"), QStringLiteral("本ソフトウェアの利用規約"));
    WizardRun run(server.url());
    QCOMPARE(run.text("WelcomeLabel"), QStringLiteral("「開始」ボタンを押すと、アプリケーションの更新を確認します。"));

    QVERIFY(run.press("StartButton"));
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::Version);
    QCOMPARE(run.text("VersionTitleLabel"), QStringLiteral("更新が見つかりました"));
    QCOMPARE(run.text("VersionTextLabel"), QStringLiteral("新しいバージョンがあります。"));
    QCOMPARE(run.text("NewVersionLabel"), QStringLiteral("1.1.0.0（2031/04/25 10:30）"));
    QCOMPARE(run.text("CurrentVersionLabel"), kInstalled);

    QVERIFY(run.press("NextButton"));
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::WhatsNew);
    QVERIFY(run.press("NextButton"));
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::License);
    QVERIFY(run.wizard->findChild<QRadioButton *>(QStringLiteral("NotAcceptLicenseRadio"))->isChecked());
    run.wizard->findChild<QRadioButton *>(QStringLiteral("AcceptLicenseRadio"))->setChecked(true);
    QVERIFY(run.press("NextButton"));
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::Components);
    QCOMPARE(run.wizard->findChild<QTreeWidget *>(QStringLiteral("ComponentList"))->topLevelItemCount(), 2);
    // Nothing is fetched before the user asks for it.
    QCOMPARE(server.paths(), QList<QByteArray>{"/free/update/tesorin.inf"});

    QVERIFY(run.press("GetUpdateButton"));
    QTRY_COMPARE_WITH_TIMEOUT(run.wizard->CurrentPage(), TUpdateWizard::Page::Finish, 10000);
    QCOMPARE(run.text("FinishTitleLabel"), QStringLiteral("更新が終了しました。"));
    QCOMPARE(run.visibleButtons(), (QStringList{QStringLiteral("RestartButton"), QStringLiteral("CancelButton")}));

    const QMap<QString, QByteArray> expected{{QStringLiteral("tesorin"), "new program"},
                                             {QStringLiteral("tesorin.bak"), "old program"},
                                             {QStringLiteral("sql/mig10to11.sql"), "new script"},
                                             {QStringLiteral("sql/mig10to11.sql.bak"), "old script"}};
    QCOMPARE(snapshot(run.program.path()), expected);
    // The new program keeps the old one's permissions; nothing was run.
    QCOMPARE(QFile::permissions(run.program.file(QStringLiteral("tesorin"))),
             QFile::permissions(run.program.file(QStringLiteral("tesorin.bak"))));
    QCOMPARE(QDir::current().entryList({QStringLiteral("WUPDATE.*.tmp")}, QDir::Files), QStringList());
    const QString log = QString::fromUtf8(readAll(QStringLiteral("WUPDATE.LOG")));
    QVERIFY(log.contains(QStringLiteral("SHA-256 照合済み: tesorin")));
    QVERIFY(log.contains(QStringLiteral("SHA-256 照合済み: sql/mig10to11.sql")));
    QVERIFY(log.contains(QStringLiteral("置換: tesorin（元のファイルは tesorin.bak）")));

    QVERIFY(run.press("RestartButton"));
    QCOMPARE(run.wizard->result(), int(QDialog::Accepted));
    QVERIFY(run.wizard->RestartRequested());
}

void UpdateTest::failedUpdateLeavesInstallation_data()
{
    using B = TestHttpServer::Behaviour;
    QTest::addColumn<QList<Published>>("files");
    QTest::addColumn<QString>("says");
    const Published program{QStringLiteral("tesorin"), "new program"};
    const QByteArray script = "new script";
    const QString target = QStringLiteral("sql/mig10to11.sql");
    QTest::newRow("wrong checksum") << QList<Published>{program, {target, script, sha256("other")}} << "SHA-256";
    QTest::newRow("download cut off") << QList<Published>{program, {target, script, {}, B::Cut}} << "ダウンロード";
    QTest::newRow("missing on server") << QList<Published>{program, {target, script, {}, B::Answer, 404}} << "HTTP 404";
    QTest::newRow("target is a folder") << QList<Published>{program, {QStringLiteral("sql"), script}} << "フォルダ";
}

void UpdateTest::failedUpdateLeavesInstallation()
{
    QFETCH(QList<Published>, files);
    QFETCH(QString, says);
    TestHttpServer server;
    publish(server, QStringLiteral("1.1.0.0"), files);
    WizardRun run(server.url());
    const auto before = snapshot(run.program.path());
    const auto permissions = QFile::permissions(run.program.file(QStringLiteral("tesorin")));

    QVERIFY(run.press("StartButton"));
    QVERIFY(run.press("NextButton"));
    QVERIFY(run.press("GetUpdateButton"));
    QTRY_COMPARE_WITH_TIMEOUT(run.wizard->CurrentPage(), TUpdateWizard::Page::Finish, 10000);

    QCOMPARE(run.text("FinishTitleLabel"), QStringLiteral("更新のダウンロードに失敗"));
    QVERIFY2(run.text("FinishTextLabel").contains(says), qPrintable(run.text("FinishTextLabel")));
    QVERIFY(run.text("FinishTextLabel").contains(QStringLiteral("プログラムは変更されていません")));
    QCOMPARE(run.visibleButtons(), QStringList{QStringLiteral("ExitButton")});
    QCOMPARE(snapshot(run.program.path()), before);
    QCOMPARE(QFile::permissions(run.program.file(QStringLiteral("tesorin"))), permissions);
    QCOMPARE(QDir::current().entryList({QStringLiteral("WUPDATE.*.tmp")}, QDir::Files), QStringList());
    QVERIFY(QString::fromUtf8(readAll(QStringLiteral("WUPDATE.LOG"))).contains(QStringLiteral("中止")));
    QVERIFY(run.press("ExitButton"));
    QVERIFY(!run.wizard->RestartRequested());
}

void UpdateTest::licenseDeclinedDownloadsNothing()
{
    TestHttpServer server;
    publish(server, QStringLiteral("1.1.0.0"), {{QStringLiteral("tesorin"), "new program"}}, {}, QStringLiteral("利用規約"));
    WizardRun run(server.url());
    const auto before = snapshot(run.program.path());
    QVERIFY(run.press("StartButton"));
    QVERIFY(run.press("NextButton"));
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::License);
    QVERIFY(run.press("NextButton")); // 同意しない is chosen
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::Finish);
    QVERIFY(run.text("FinishTextLabel").contains(QStringLiteral("利用規約に同意されなかった")));
    QCOMPARE(server.paths(), QList<QByteArray>{"/free/update/tesorin.inf"});
    QCOMPARE(snapshot(run.program.path()), before);
}

void UpdateTest::textsOpenInEditor()
{
    TestHttpServer server;
    publish(server, QStringLiteral("1.1.0.0"), {}, QStringLiteral("・一行目\n・二行目"), QStringLiteral("規約"));
    WizardRun run(server.url());
    QVERIFY(run.press("StartButton"));
    QVERIFY(run.press("NextButton"));
    FileCatcher catcher;
    for (const char *name : {"WhatsNewPopupAction", "LicensePopupAction"}) {
        auto *action = run.wizard->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(action, name);
        QCOMPARE(action->text(), QStringLiteral("メモ帳で表示"));
        action->trigger();
    }
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(QString::fromUtf8(readAll(catcher.urls.at(0).toLocalFile())), QStringLiteral("・一行目\n・二行目"));
    for (const QUrl &url : catcher.urls)
        QFile::remove(url.toLocalFile());
}

void UpdateTest::cancelAtEveryStep_data()
{
    QTest::addColumn<TUpdateWizard::Page>("page");
    QTest::newRow("welcome") << TUpdateWizard::Page::Welcome;
    QTest::newRow("version found") << TUpdateWizard::Page::Version;
    QTest::newRow("what's new") << TUpdateWizard::Page::WhatsNew;
    QTest::newRow("licence") << TUpdateWizard::Page::License;
    QTest::newRow("components") << TUpdateWizard::Page::Components;
    QTest::newRow("download") << TUpdateWizard::Page::Download;
}

void UpdateTest::cancelAtEveryStep()
{
    QFETCH(TUpdateWizard::Page, page);
    TestHttpServer server;
    // The second file never comes, so the download is still running when Cancel is pressed.
    publish(server, QStringLiteral("1.1.0.0"),
            {{QStringLiteral("tesorin"), "new program"},
             {QStringLiteral("sql/mig10to11.sql"), "new script", {}, TestHttpServer::Behaviour::Silent}},
            QStringLiteral("最新情報"), QStringLiteral("利用規約"));
    WizardRun run(server.url());
    const auto before = snapshot(run.program.path());
    while (run.wizard->CurrentPage() != page) {
        switch (run.wizard->CurrentPage()) {
        case TUpdateWizard::Page::Welcome:
            QVERIFY(run.press("StartButton"));
            break;
        case TUpdateWizard::Page::License:
            run.wizard->findChild<QRadioButton *>(QStringLiteral("AcceptLicenseRadio"))->setChecked(true);
            QVERIFY(run.press("NextButton"));
            break;
        case TUpdateWizard::Page::Components:
            QVERIFY(run.press("GetUpdateButton"));
            break;
        default:
            QVERIFY(run.press("NextButton"));
        }
    }
    if (page == TUpdateWizard::Page::Download)
        QTRY_VERIFY(server.paths().contains("/free/update/files/2"));
    QVERIFY(run.press("CancelButton"));
    QVERIFY(!run.wizard->isVisible());
    QCOMPARE(run.wizard->result(), int(QDialog::Rejected));
    QVERIFY(!run.web.Downloading());
    QCOMPARE(snapshot(run.program.path()), before);
    QCOMPARE(QDir::current().entryList({QStringLiteral("WUPDATE.*.tmp")}, QDir::Files), QStringList());
}

void UpdateTest::wizardWithoutServerSaysWhy()
{
    WizardRun run{QString()};
    QVERIFY(run.press("StartButton"));
    QCOMPARE(run.text("VersionTitleLabel"), QStringLiteral("サーバに接続出来ないか、\nサーバに更新がありません ..."));
    QVERIFY(run.text("VersionTextLabel").contains(QStringLiteral("[Update] URL")));
    QCOMPARE(run.visibleButtons(), QStringList{QStringLiteral("ExitButton")});
}

void UpdateTest::wizardSaysWhichLineItDidNotUnderstand()
{
    TestHttpServer server;
    server.add("/free/update/tesorin.inf", "[Update]\nSignature=WebUpdate\nNewVersion=1.1.0.0\nDate=2031/04/25\n");
    WizardRun run(server.url());
    QVERIFY(run.press("StartButton"));
    QCOMPARE(run.wizard->CurrentPage(), TUpdateWizard::Page::Version);
    QVERIFY2(run.text("VersionTextLabel").contains(QStringLiteral("4 行目「Date=2031/04/25」")), qPrintable(run.text("VersionTextLabel")));
    QCOMPARE(run.visibleButtons(), QStringList{QStringLiteral("ExitButton")});
}

QTEST_MAIN(UpdateTest)
#include "update_test.moc"
