// Staff of an office signing in to the database server with users of their own.

#include "company/companystore.h"
#include "data/maindm.h"
#include "data/signinform.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "fbserver.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using testsupport::PrivateFbServer;

class SignInTest : public QObject
{
    Q_OBJECT

private:
    // tesorin-cli as the administrator, `input` on its standard input.
    QPair<int, QString> cli(const QStringList &args, const QByteArray &input = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESORIN_DB_USER"), m_server->user());
        env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), m_server->password());
        p.setProcessEnvironment(env);
        p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), QStringList{QStringLiteral("--db"), m_database} + args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }

    std::unique_ptr<PrivateFbServer> m_server;
    QString m_database;

private slots:
    void initTestCase()
    {
        qputenv("TESORIN_KEYRING", "off");
        m_server = std::make_unique<PrivateFbServer>();
        m_database = m_server->database(QStringLiteral("office.fdb"));
        const auto [code, text] = cli({QStringLiteral("init")});
        QVERIFY2(code == 0, qPrintable(text));
        QVERIFY2(text.contains(TMainDM::StaffRole()), qPrintable(text));
    }

    void aStaffUserAddedByTheAdministratorWorksWithoutTheAdministratorsPassword()
    {
        const auto [added, addText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("clerk")},
                                          "clerk's secret\n");
        QVERIFY2(added == 0, qPrintable(addText));
        QVERIFY2(!addText.contains(QStringLiteral("clerk's secret")), "the password is shown");

        // A PC of the office: the database and the user name in Tesorin.ini, no password.
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("clerk"), QString());
        TMainDM dm(pc.exeDir());
        QVERIFY(dm.NeedsSignIn());
        QVERIFY(!dm.ConnectionOpen());

        TSignInForm form(dm);
        auto *user = form.findChild<QLineEdit *>(QStringLiteral("UserEdit"));
        auto *password = form.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"));
        auto *error = form.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        QVERIFY(user && password && error);
        QCOMPARE(user->text(), QStringLiteral("clerk"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        struct Refusal {
            const char *name;
            QString user;
            QString password;
            QString says;
        };
        const Refusal refusals[] = {
            {"no password", QStringLiteral("clerk"), QString(), QStringLiteral("パスワードを入力してください")},
            {"wrong password", QStringLiteral("clerk"), QStringLiteral("guess"), QStringLiteral("ユーザー名「clerk」")},
            {"unknown user", QStringLiteral("nobody"), QStringLiteral("clerk's secret"), QStringLiteral("ユーザー名「nobody」")},
        };
        for (const Refusal &r : refusals) {
            user->setText(r.user);
            password->setText(r.password);
            form.SignInActionExecute();
            QVERIFY2(error->text().contains(r.says), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(r.name), error->text())));
            QVERIFY2(!error->text().contains(QStringLiteral("secret")), r.name);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QVERIFY(!dm.ConnectionOpen());
            QCOMPARE(user->text(), r.user); // kept as typed
        }

        user->setText(QStringLiteral("clerk"));
        password->setText(QStringLiteral("clerk's secret"));
        form.SignInActionExecute();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(dm.ConnectionOpen());
        QVERIFY(password->text().isEmpty());

        // The role's rights: reading the structure version, writing a company through its generator.
        QCOMPARE(dm.GetDBVersion(), TMainDM::RequiredDBVersion);
        CompanyStore store(dm.IBDatabase(), dm.IBTransaction());
        CompanyStore::RouhoRows numbers{};
        CompanyStore::CompanyRow company;
        company.compCode = 7;
        company.compName = QStringLiteral("職員が入れた会社");
        const int compId = store.insertCompany(company, numbers);
        QVERIFY(compId > 0);
        QCOMPARE(store.loadCompanies().constLast().compName, QStringLiteral("職員が入れた会社"));

        // Removed: the same user and password are refused.
        const auto [removed, removeText] = cli({QStringLiteral("user"), QStringLiteral("remove"), QStringLiteral("clerk")});
        QVERIFY2(removed == 0, qPrintable(removeText));
        TMainDM later(pc.exeDir());
        QVERIFY(later.SignIn(QStringLiteral("clerk"), QStringLiteral("clerk's secret")).contains(QStringLiteral("受け付けませんでした")));
    }

    void userCommandsRefuseBadNamesAndRepeatsWithMessages()
    {
        struct Case {
            const char *name;
            QStringList args;
            QByteArray input;
            QString says;
        };
        const Case cases[] = {
            {"a name that is no identifier", {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("x; drop")}, "pw\n",
             QStringLiteral("使えません")},
            {"no password given", {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("clerk2")}, "",
             QStringLiteral("パスワード")},
            {"removing a user who is not there", {QStringLiteral("user"), QStringLiteral("remove"), QStringLiteral("ghost")}, {},
             QStringLiteral("「ghost」はありません")},
        };
        for (const Case &c : cases) {
            const auto [code, text] = cli(c.args, c.input);
            QVERIFY2(code != 0, c.name);
            QVERIFY2(text.contains(c.says), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), text)));
        }
        const auto [first, firstText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("twice")}, "pw\n");
        QVERIFY2(first == 0, qPrintable(firstText));
        const auto [second, secondText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("twice")}, "pw\n");
        QVERIFY(second != 0);
        QVERIFY2(secondText.contains(QStringLiteral("既にあります")), qPrintable(secondText));
    }

    void cleanupTestCase() { m_server.reset(); }
};

QTEST_MAIN(SignInTest)
#include "signin_test.moc"
