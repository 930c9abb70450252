// The windows of the Windows build against the office's server, drawn by the windows platform
// plugin (under Wine, on Xvfb): signing in, and the works of the sample listed. A picture of the
// works window is kept where TESORIN_TEST_ARTEFACTS says.

#include "data/maindm.h"
#include "data/signinform.h"
#include "works/editkoujiform.h"
#include "works/worklistmodel.h"

#include "fbserver.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <exception>

namespace {

void click(QWidget &form, const char *name)
{
    auto *button = form.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    button->click();
}

} // namespace

class WindowsFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TESORIN_KEYRING", "off");
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("windows"), qPrintable(QGuiApplication::platformName()));
    }

    void signsInToTheServerAndListsTheSamplesWorks()
    {
        try {
            signInAndList();
        } catch (const std::exception &e) {
            QFAIL(e.what()); // the fixture's reason (server, scripts), not just "an exception"
        }
    }

private:
    void signInAndList()
    {
        testsupport::WorkingFolder cwd; // FORM.INI
        testsupport::PrivateFbServer &server = testsupport::sharedFbServer();
        testsupport::ServerTestDb db(server, true);

        // A PC of the office: the database and the user in Tesorin.ini, the password typed.
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), db.database(), server.user(), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        QVERIFY(dm.NeedsSignIn());
        QVERIFY(!dm.ConnectionOpen());

        TSignInForm signIn(dm);
        signIn.show();
        auto *password = signIn.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"));
        auto *error = signIn.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        QVERIFY(password && error);
        password->setText(QStringLiteral("wrong"));
        signIn.SignInActionExecute();
        QVERIFY(!dm.ConnectionOpen());
        QVERIFY2(error->text().contains(QStringLiteral("ユーザー名「SYSDBA」")), qPrintable(error->text()));
        password->setText(server.password());
        signIn.SignInActionExecute();
        QVERIFY2(dm.ConnectionOpen(), qPrintable(error->text()));
        QCOMPARE(signIn.result(), int(QDialog::Accepted));

        TEditKoujiForm form{dm};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QComboBox *>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
        form.findChild<QComboBox *>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(0);
        form.findChild<QCheckBox *>(QStringLiteral("UseYearCheckBox"))->setChecked(false);
        click(form, "Search_Button");
        QVERIFY2(form.list().rowCount() > 0, "the sample's first number lists no works");

        const QString artefacts = qEnvironmentVariable("TESORIN_TEST_ARTEFACTS");
        if (!artefacts.isEmpty()) {
            QDir().mkpath(artefacts);
            QVERIFY(form.grab().save(artefacts + QStringLiteral("/works-window.png")));
        }
        click(form, "Close_Button");
    }
};

QTEST_MAIN(WindowsFormsTest)
#include "windowsforms_test.moc"
