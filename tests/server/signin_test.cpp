// Staff of an office signing in to the database server with users of their own.

#include "company/companystore.h"
#include "data/maindm.h"
#include "data/changepasswordform.h"
#include "data/setdbproform.h"
#include "data/signinform.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "fbserver.h"
#include "modaldriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using testsupport::PrivateFbServer;

namespace {

// Passwords kept in memory instead of the desktop's keyring.
class MemoryKeeper : public PasswordKeeper
{
public:
    QString problem() override { return {}; }
    // Counts every call in reads, including misses, and returns nullopt when nothing is stored
    // under that exact database string.
    std::optional<Stored> read(const QString &database) override
    {
        ++reads;
        if (!kept.contains(database))
            return std::nullopt;
        return kept.value(database);
    }
    // QMap::insert replaces any earlier entry for the same database, and this keeper never reports
    // a failed write.
    bool write(const QString &database, const Stored &stored) override
    {
        kept.insert(database, stored);
        return true;
    }
    // Removing a database that has no entry leaves the map unchanged.
    void forget(const QString &database) override { kept.remove(database); }

    // The tests store entries under dm.DatabasePath() and expect the form's lookups to find them,
    // so they must use that same string as the key.
    QMap<QString, Stored> kept;
    int reads = 0;
};

} // namespace

// Qt Test runs each private slot once, in the order declared, between initTestCase and
// cleanupTestCase; all slots share one private server and the single database m_database. Users
// added by one slot stay on the server for the slots after it, so each slot adds a user name of
// its own.
class SignInTest : public QObject
{
    Q_OBJECT

private:
    // tesorin-cli as the administrator, `input` on its standard input.
    QPair<int, QString> cli(const QStringList &args, const QByteArray &input = {})
    {
        // The credentials go through the environment, not the argument list, so they are not part
        // of the command line.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESORIN_DB_USER"), m_server->user());
        env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), m_server->password());
        p.setProcessEnvironment(env);
        p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), QStringList{QStringLiteral("--db"), m_database} + args);
        // closeWriteChannel after the write gives the process end-of-input, so a prompt whose line
        // was never sent sees the input end instead of waiting for the timeout.
        p.write(input);
        p.closeWriteChannel();
        // The result of the wait is not checked; the exit code and output are read after at most
        // 60 seconds either way.
        p.waitForFinished(60000);
        // Standard output and standard error are joined, output first, so a check finds a message
        // on either stream.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }

    // A sign-in from another PC: empty when connected.
    QString later(const QString &user, const QString &password)
    {
        // Each call uses a fresh program folder whose ini holds the database and user with an
        // empty password. The data module is destroyed on return, so every call is a separate
        // sign-in that leaves nothing attached.
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, user, QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        return dm.SignIn(user, password);
    }

    // Owned by the test object and released in cleanupTestCase, after every slot has run.
    std::unique_ptr<PrivateFbServer> m_server;
    QString m_database;

private slots:
    void initTestCase()
    {
        // Set before any form exists; the keyring slot relies on this value being in force when
        // its first form is built.
        qputenv("TESORIN_KEYRING", "off");
        m_server = std::make_unique<PrivateFbServer>();
        m_database = m_server->database(QStringLiteral("office.fdb"));
        // Every later slot needs the initialised database, and the output must name the staff
        // role.
        const auto [code, text] = cli({QStringLiteral("init")});
        QVERIFY2(code == 0, qPrintable(text));
        QVERIFY2(text.contains(TMainDM::StaffRole()), qPrintable(text));
    }

    void aStaffUserAddedByTheAdministratorWorksWithoutTheAdministratorsPassword()
    {
        // Two lines on standard input: the password and its confirmation.
        const auto [added, addText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("clerk")},
                                          "clerk's secret\nclerk's secret\n");
        QVERIFY2(added == 0, qPrintable(addText));
        // The output must not echo the password that was typed in.
        QVERIFY2(!addText.contains(QStringLiteral("clerk's secret")), "the password is shown");

        // A PC of the office: the database and the user name in Tesorin.ini, no password.
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("clerk"), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        // Because the ini holds no password, a sign-in is needed and no connection is open yet.
        QVERIFY(dm.NeedsSignIn());
        QVERIFY(!dm.ConnectionOpen());

        TSignInForm form(dm);
        // The widgets are found by object name, so renaming one in the form breaks these lookups;
        // the QVERIFY below stops before a null pointer is used.
        auto *user = form.findChild<QLineEdit *>(QStringLiteral("UserEdit"));
        auto *password = form.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"));
        auto *error = form.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        QVERIFY(user && password && error);
        // The user box starts with the name written to the ini.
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
        // Each refusal must leave the dialog rejected and unconnected, keep the typed user name,
        // and keep the password out of the message. The wrong-password and unknown-user cases both
        // expect the message to name the typed user.
        for (const Refusal &r : refusals) {
            user->setText(r.user);
            password->setText(r.password);
            // The action is called directly, so the dialog does not need to be shown.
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
        // The password box is emptied once the sign-in succeeds.
        QVERIFY(password->text().isEmpty());

        // The role's rights: reading the structure version, writing a company through its generator.
        QCOMPARE(dm.GetDBVersion(), TMainDM::RequiredDBVersion);
        // The store uses the signed-in module's database and transaction, so the insert runs with
        // the staff role's rights.
        CompanyStore store(dm.IBDatabase(), dm.IBTransaction());
        // Value-initialised numbers to pass to insertCompany.
        CompanyStore::RouhoRows numbers{};
        CompanyStore::CompanyRow company;
        company.compCode = 7;
        company.compName = QStringLiteral("職員が入れた会社");
        const int compId = store.insertCompany(company, numbers);
        QVERIFY(compId > 0);
        // The check relies on loadCompanies returning the new company last.
        QCOMPARE(store.loadCompanies().constLast().compName, QStringLiteral("職員が入れた会社"));

        // Removed: the same user and password are refused.
        const auto [removed, removeText] = cli({QStringLiteral("user"), QStringLiteral("remove"), QStringLiteral("clerk")});
        QVERIFY2(removed == 0, qPrintable(removeText));
        // A new data module from the same program folder, made after the removal, so the attempt
        // opens a fresh connection.
        TMainDM later(testsupport::session(), pc.exeDir());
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
        // Each case must fail with a nonzero exit and a message naming the problem. In "no
        // password given" the empty input reaches end-of-input at once.
        const Case cases[] = {
            {"a name that is no identifier", {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("x; drop")}, "password\npassword\n",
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
        // The name is used only here, so the first add must succeed and the second must report the
        // user as already present.
        const auto [first, firstText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("twice")}, "password\npassword\n");
        QVERIFY2(first == 0, qPrintable(firstText));
        const auto [second, secondText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("twice")}, "password\npassword\n");
        QVERIFY(second != 0);
        QVERIFY2(secondText.contains(QStringLiteral("既にあります")), qPrintable(secondText));
    }

    void enterInThePasswordBoxSignsIn()
    {
        const auto [added, addText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("enterer")},
                                          "enter-pass\nenter-pass\n");
        QVERIFY2(added == 0, qPrintable(addText));
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("enterer"), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        TSignInForm form(dm);
        // The window must be shown and exposed before key events and focus can be tested.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *password = form.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"));
        auto *error = form.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        // Focus starts in the password box, because the user name is already filled in.
        QVERIFY(password->hasFocus());
        // A wrong one: Enter tries it and stays in the box.
        QTest::keyClicks(password, QStringLiteral("wrong-pass"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY2(error->text().contains(QStringLiteral("ユーザー名「enterer」")), qPrintable(error->text()));
        QVERIFY(form.isVisible());
        QVERIFY(password->hasFocus());
        // keyClicks types after whatever the box holds, so this attempt succeeds only if the
        // refused one left the box empty.
        QTest::keyClicks(password, QStringLiteral("enter-pass"));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(dm.ConnectionOpen());
    }

    void messagesWrapAndAreNeverCut()
    {
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("clerk"), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        TSignInForm form(dm);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *error = form.findChild<QLabel *>(QStringLiteral("ErrorLabel"));
        // Four copies of a long sentence plus a final one, so that text cut off at the end would
        // show.
        const QString longText = QStringLiteral("データベースサーバー「127.0.0.1/3050」が応答しません。サーバーが動いているか、"
                                                "ネットワークにつながっているかを確かめてから、もう一度サインインしてください。")
                                     .repeated(4)
            + QStringLiteral("最後の文");
        // Long, then short, then twice as long: the label must both shrink and grow again as the
        // messages change.
        for (const QString &text : {longText, QStringLiteral("短い文"), longText + longText}) {
            form.ShowMessage(text);
            // Processing events lets the layout apply the new text before the sizes are measured.
            QCoreApplication::processEvents();
            QVERIFY(error->isVisible());
            QVERIFY(error->wordWrap());
            QCOMPARE(error->text(), text);
            // The label has the height its text needs at its width, and lies inside the window.
            QVERIFY2(error->height() >= error->heightForWidth(error->width()),
                     qPrintable(QStringLiteral("%1 < %2").arg(error->height()).arg(error->heightForWidth(error->width()))));
            // The label's rectangle, mapped into the form's coordinates, must lie inside the form.
            const QRect inForm(error->mapTo(&form, QPoint(0, 0)), error->size());
            QVERIFY(form.rect().contains(inForm));
            QVERIFY(error->width() <= form.width());
        }
    }

    void theKeyringTickIsOffWithItsReasonWhenNoKeyringAnswers()
    {
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("clerk"), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        {
            // Turned off by the setting.
            TSignInForm form(dm);
            auto *tick = form.findChild<QCheckBox *>(QStringLiteral("RememberCheck"));
            // This form is built while TESORIN_KEYRING is still "off" from initTestCase.
            QVERIFY(!tick->isEnabled());
            QVERIFY2(tick->toolTip().contains(QStringLiteral("TESORIN_KEYRING")), qPrintable(tick->toolTip()));
        }
        // No keyring service: no session bus to find one on.
        const QByteArray savedKeyring = qgetenv("TESORIN_KEYRING");
        const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("TESORIN_KEYRING");
        // A bus address at a path that does not exist, so no keyring service can answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tesorin-test-bus");
        {
            TSignInForm form(dm);
            auto *tick = form.findChild<QCheckBox *>(QStringLiteral("RememberCheck"));
            QVERIFY(!tick->isEnabled());
            QVERIFY2(tick->toolTip().contains(QStringLiteral("キーリング")), qPrintable(tick->toolTip()));
            QVERIFY(!tick->isChecked());
        }
        qputenv("TESORIN_KEYRING", savedKeyring);
        // qgetenv gives an empty value both for an unset variable and for one set to empty, so
        // either case ends up unset here.
        if (savedBus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    }

    void aKeptPasswordOutlivesAnUnreachableServerButNotARefusal()
    {
        const auto [added, addText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("keeper")},
                                          "kept-pass-1\nkept-pass-1\n");
        QVERIFY2(added == 0, qPrintable(addText));
        MemoryKeeper keeper;
        // The keeper is set for the whole form class, and the guard clears it on every exit,
        // including an early return from a failed check, so later slots never see this stack
        // object.
        TSignInForm::SetKeeper(&keeper);
        const auto restore = qScopeGuard([] { TSignInForm::SetKeeper(nullptr); });

        struct Case {
            const char *name;
            QString database;
            QString keptPassword;
            bool keptAfter;
            QString says;
        };
        // A loopback address on a port from freeLoopbackPort, followed by the real database file,
        // so only the connection fails.
        const QString unreachable = QStringLiteral("127.0.0.1/%1:%2").arg(testsupport::freeLoopbackPort())
                                        .arg(m_server->dataDir() + QStringLiteral("/office.fdb"));
        // An unreachable server keeps the stored password and offers it again; a refusal by the
        // server forgets it.
        const Case cases[] = {
            {"no server listens", unreachable, QStringLiteral("kept-pass-1"), true, QStringLiteral("127.0.0.1")},
            {"the server refuses the password", m_database, QStringLiteral("changed-since"), false, QStringLiteral("ユーザー名「keeper」")},
        };
        for (const Case &c : cases) {
            testsupport::ProgramFolder pc;
            testsupport::writeServerIni(pc.exeDir(), c.database, QStringLiteral("keeper"), QString());
            TMainDM dm(testsupport::session(), pc.exeDir());
            // Cleared before each case, so one case's entry does not carry over into the next.
            keeper.kept.clear();
            keeper.kept.insert(dm.DatabasePath(), {QStringLiteral("keeper"), c.keptPassword});
            testsupport::ModalDriver driver;
            QString shown;
            QString offered;
            // The handler records the message and the prefilled password, then rejects the dialog,
            // so SignIn returns false.
            driver.on(QStringLiteral("SignInForm"), [&](QDialog *d) {
                shown = d->findChild<QLabel *>(QStringLiteral("ErrorLabel"))->text();
                offered = d->findChild<QLineEdit *>(QStringLiteral("PasswordEdit"))->text();
                d->reject();
            });
            QVERIFY2(!TSignInForm::SignIn(nullptr, dm), c.name);
            // Exactly one dialog appears for each case.
            QCOMPARE(driver.seen(), QStringList{QStringLiteral("SignInForm")});
            QVERIFY2(shown.contains(c.says), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), shown)));
            QVERIFY2(!shown.contains(c.keptPassword), c.name);
            QCOMPARE(keeper.kept.contains(dm.DatabasePath()), c.keptAfter);
            // Offered again for the next try only while it is kept.
            QCOMPARE(offered == c.keptPassword, c.keptAfter);
        }

        // A kept password that works signs in without the dialog.
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("keeper"), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        keeper.kept.insert(dm.DatabasePath(), {QStringLiteral("keeper"), QStringLiteral("kept-pass-1")});
        testsupport::ModalDriver driver;
        // The stored password is tried first; because it works, the driver sees no dialog at all.
        QVERIFY(TSignInForm::SignIn(nullptr, dm));
        QVERIFY(driver.seen().isEmpty());
        QVERIFY(dm.ConnectionOpen());
    }

    void aSignedInMemberChangesTheirPasswordFromTheSettings()
    {
        const auto [added, addText] = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("changer")},
                                          "before-pass\nbefore-pass\n");
        QVERIFY2(added == 0, qPrintable(addText));
        MemoryKeeper keeper;
        TSignInForm::SetKeeper(&keeper);
        const auto restore = qScopeGuard([] { TSignInForm::SetKeeper(nullptr); });
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, QStringLiteral("changer"), QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        // An empty string from SignIn means the sign-in succeeded.
        QCOMPARE(dm.SignIn(QStringLiteral("changer"), QStringLiteral("before-pass")), QString());
        // The stored entry is added after the sign-in, so the change form has an entry to update.
        keeper.kept.insert(dm.DatabasePath(), {QStringLiteral("changer"), QStringLiteral("before-pass")});

        // 設定 offers it to the member signed in.
        {
            TSetDBProForm settings;
            // The password button stays hidden until a data module is handed in.
            QVERIFY(settings.PasswordButton()->isHidden()); // before the session is handed in
            settings.SetDataModule(&dm);
            QVERIFY(!settings.PasswordButton()->isHidden());
        }

        TChangePasswordForm form(dm);
        auto *current = form.findChild<QLineEdit *>(QStringLiteral("CurrentPasswordEdit"));
        auto *next = form.findChild<QLineEdit *>(QStringLiteral("NewPasswordEdit"));
        auto *confirm = form.findChild<QLineEdit *>(QStringLiteral("ConfirmPasswordEdit"));
        auto *message = form.findChild<QLabel *>(QStringLiteral("MessageLabel"));
        QVERIFY(current && next && confirm && message);
        struct Refusal {
            const char *name;
            QString current, next, confirm, says;
        };
        // "short" has five characters, so it fails the length rule while the two new entries still
        // match.
        const Refusal refusals[] = {
            {"a wrong present password", QStringLiteral("guess-pass"), QStringLiteral("after-pass"), QStringLiteral("after-pass"),
             QStringLiteral("いまのパスワードが違います")},
            {"the two new ones differ", QStringLiteral("before-pass"), QStringLiteral("after-pass"), QStringLiteral("after-pazz"),
             QStringLiteral("一致しません")},
            {"too short", QStringLiteral("before-pass"), QStringLiteral("short"), QStringLiteral("short"), QStringLiteral("8文字以上")},
        };
        for (const Refusal &r : refusals) {
            current->setText(r.current);
            next->setText(r.next);
            confirm->setText(r.confirm);
            form.OkButtonClick();
            QVERIFY2(message->text().contains(r.says), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(r.name), message->text())));
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
        // After all three refusals the old password still signs in from another PC.
        QVERIFY(later(QStringLiteral("changer"), QStringLiteral("before-pass")).isEmpty());

        testsupport::ModalDriver boxes; // the notice of the change
        current->setText(QStringLiteral("before-pass"));
        // The new password includes a non-ASCII character, so it must reach the server unchanged.
        next->setText(QStringLiteral("after-pass①"));
        confirm->setText(QStringLiteral("after-pass①"));
        form.OkButtonClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(dm.ConnectionOpen());
        QCOMPARE(later(QStringLiteral("changer"), QStringLiteral("after-pass①")), QString());
        QVERIFY(!later(QStringLiteral("changer"), QStringLiteral("before-pass")).isEmpty());
        // The keyring keeps the new one; this data module reconnects with it.
        QCOMPARE(keeper.kept.value(dm.DatabasePath()).password, QStringLiteral("after-pass①"));
        // Disconnecting and reconnecting proves the module now uses the new password.
        dm.SetConnected(false);
        dm.SetConnected(true);
        QVERIFY2(dm.ConnectionOpen(), qPrintable(dm.LastConnectError()));
    }

    // Releasing the server after all slots have run shuts it down.
    void cleanupTestCase() { m_server.reset(); }
};

// Supplies main, which creates the application object the forms need and runs the slots in order.
QTEST_MAIN(SignInTest)
#include "signin_test.moc"
