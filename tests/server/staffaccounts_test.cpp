// The staff accounts of an office's database server through tesorin-cli: who may be removed,
// the list, passwords asked twice, a member's own password, and passwords in any character
// that can be typed at the sign-in.

#include "data/maindm.h"
#include "fb/database.h"
#include "fb/query.h"
#include "fb/transaction.h"

#include "fbserver.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using testsupport::PrivateFbServer;

namespace {

// Outcome of one run of the command-line tool: its exit code, and its standard output followed by
// its standard error read as UTF-8. A run that does not end within 60 seconds gives code -1 and
// the text "did not finish".
struct Result
{
    int code;
    QString text;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, all against the one server and
// database made in initTestCase. Later slots rely on the accounts made there: clerk and clerk2
// with the password office-pass-1, and OTHERAPP. cleanupTestCase stops the server.
class StaffAccountsTest : public QObject
{
    Q_OBJECT

private:
    // tesorin-cli as `user` with `password` (empty: none given, the tool asks), `input` on
    // its standard input, on `database` (empty: the office's).
    Result cli(const QStringList &args, const QByteArray &input = {}, const QString &user = {}, const QString &password = {},
               const QString &database = {})
    {
        // The process is local, so each call starts and ends its own run of the tool.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A user is always set. With none given the run is the server's administrator, so the tool
        // never falls back to a user of its own choosing.
        env.insert(QStringLiteral("TESORIN_DB_USER"), user.isEmpty() ? m_server->user() : user);
        // There are three cases. With no user, the administrator's password is passed. With a user
        // and a password, that password is passed. With a user but no password, the variable is
        // taken out of the inherited environment, so that a value set in the test process cannot
        // answer for it and the tool has to read the password from its input.
        if (user.isEmpty())
            env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), m_server->password());
        else if (!password.isEmpty())
            env.insert(QStringLiteral("TESORIN_DB_PASSWORD"), password);
        else
            env.remove(QStringLiteral("TESORIN_DB_PASSWORD"));
        p.setProcessEnvironment(env);
        // `--db` and the database go before the subcommand's own arguments. An empty `database`
        // means the office database made in initTestCase.
        p.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"), QStringList{QStringLiteral("--db"), database.isEmpty() ? m_database : database} + args);
        // The whole input is written and the channel closed at once. A prompt that reads past the
        // lines given then gets end of input instead of waiting until the 60-second bound.
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return {-1, QStringLiteral("did not finish")};
        // Standard output and standard error are joined, so a check finds a message whichever
        // stream the tool wrote it to.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }

    // The tool asks for a new password twice, so the line is sent twice: for example
    // "office-pass-1\noffice-pass-1\n". The run is as the administrator.
    Result add(const QString &name, const QString &password)
    {
        const QByteArray line = password.toUtf8() + '\n';
        return cli({QStringLiteral("user"), QStringLiteral("add"), name}, line + line);
    }

    // The administrator's connection, for what only the server knows.
    fb::Database admin()
    {
        // This connects directly through the library as the administrator, not through the tool,
        // so the checks see the server's own state.
        fb::Database db{testsupport::session()};
        fb::ConnectParams p;
        p.database = m_database;
        p.user = m_server->user();
        p.password = m_server->password();
        db.setParams(p);
        db.attach();
        return db;
    }

    // The server keeps user names in upper case. "clerk" is therefore looked up as "CLERK", and
    // exactly one row means the account exists.
    bool accountExists(const QString &name)
    {
        fb::Database db = admin();
        fb::ScopedTransaction t(db);
        fb::Query q(db, *t);
        q.setSql(QStringLiteral("select count(*) from SEC$USERS where SEC$USER_NAME = :NAME"));
        q.setText(QStringLiteral("NAME"), name.toUpper());
        q.open();
        // "COUNT" is the name the engine gives an unaliased count(*) column.
        return q.asInt64(QStringLiteral("COUNT")) == 1;
    }

    // What a PC of the office gets signing in as `user`: empty when it is connected.
    QString signIn(const QString &user, const QString &password)
    {
        // Each sign-in uses a fresh program folder. Its settings name the database and the user
        // but no password, so the password given here is the only one used.
        testsupport::ProgramFolder pc;
        testsupport::writeServerIni(pc.exeDir(), m_database, user, QString());
        TMainDM dm(testsupport::session(), pc.exeDir());
        const QString failure = dm.SignIn(user, password);
        // Connecting is not enough: the program must also read the database version. An account
        // that signs in but cannot read the data counts as a failure.
        if (failure.isEmpty() && dm.GetDBVersion() != TMainDM::RequiredDBVersion)
            return QStringLiteral("connected, but the database cannot be read");
        return failure;
    }

    std::unique_ptr<PrivateFbServer> m_server;
    QString m_database;

private slots:
    // "init" runs as the administrator and prepares the database before any staff account is
    // added. Both staff accounts get the same password.
    void initTestCase()
    {
        m_server = std::make_unique<PrivateFbServer>();
        m_database = m_server->database(QStringLiteral("staff.fdb"));
        const Result init = cli({QStringLiteral("init")});
        QVERIFY2(init.code == 0, qPrintable(init.text));
        for (const char *name : {"clerk", "clerk2"}) {
            const Result r = add(QLatin1String(name), QStringLiteral("office-pass-1"));
            QVERIFY2(r.code == 0, qPrintable(r.text));
        }
        // Another application's user on the same server, without the role.
        fb::Database db = admin();
        fb::ScopedTransaction t(db);
        fb::Query q(db, *t);
        // This account is made through SQL rather than the tool, so it gets no staff role. That
        // lets the removal cases tell it apart from staff.
        q.setSql(QStringLiteral("create user OTHERAPP password 'other-app-9' using plugin Srp"));
        q.execute();
        // The commit makes OTHERAPP visible to the tool's later connections.
        t.commit();
    }

    // Every refusal must show four things: a nonzero exit, the expected message, no success
    // message, and the account still present.
    void removalsThatAreRefusedLeaveTheAccount()
    {
        struct Case {
            const char *name;
            QString target;
            QString runAs;        // empty: the administrator
            QString runAsPassword;
            QString says;
        };
        // The lower-case "sysdba" case checks that the administrator's name is refused whatever
        // its case. In the last case clerk, who is not an administrator, tries to take clerk2's
        // role away, and the server refuses it.
        const Case cases[] = {
            {"the server's administrator", QStringLiteral("SYSDBA"), {}, {}, QStringLiteral("SYSDBA は削除できません")},
            {"the administrator in lower case", QStringLiteral("sysdba"), {}, {}, QStringLiteral("SYSDBA は削除できません")},
            {"the user running it", QStringLiteral("clerk"), QStringLiteral("clerk"), QStringLiteral("office-pass-1"),
             QStringLiteral("自身は削除できません")},
            {"another application's user", QStringLiteral("otherapp"), {}, {}, QStringLiteral("職員（ロール TESORIN_USER）ではない")},
            {"a failed revoke (a member of staff removing another)", QStringLiteral("clerk2"), QStringLiteral("clerk"),
             QStringLiteral("office-pass-1"), QStringLiteral("管理者（SYSDBA など）のユーザー名とパスワードで実行してください")},
        };
        for (const Case &c : cases) {
            const Result r = cli({QStringLiteral("user"), QStringLiteral("remove"), c.target}, {}, c.runAs, c.runAsPassword);
            QVERIFY2(r.code != 0, c.name);
            QVERIFY2(r.text.contains(c.says), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), r.text)));
            // A run that fails must not also report the removal as done.
            QVERIFY2(!r.text.contains(QLatin1String("削除しました")), c.name);
            QVERIFY2(accountExists(c.target), c.name);
        }
        // The staff still sign in with their role (the revoke did not stay half done).
        QCOMPARE(signIn(QStringLiteral("clerk2"), QStringLiteral("office-pass-1")), QString());
        const Result list = cli({QStringLiteral("user"), QStringLiteral("list")});
        QVERIFY2(list.text.contains(QStringLiteral("CLERK2")), qPrintable(list.text));
    }

    // "listed" is added and then removed inside this slot, so the slot both starts and ends with
    // only clerk and clerk2 as staff it made itself.
    void theListHoldsTheStaffOnly()
    {
        const Result added = add(QStringLiteral("listed"), QStringLiteral("listed-pass"));
        QVERIFY2(added.code == 0, qPrintable(added.text));
        const Result list = cli({QStringLiteral("user"), QStringLiteral("list")});
        QVERIFY2(list.code == 0, qPrintable(list.text));
        // The list holds one name per line. QStringList::contains matches whole lines, so "CLERK"
        // does not match the line "CLERK2", and each name has to appear upper-cased on a line of
        // its own.
        const QStringList lines = list.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const char *name : {"CLERK", "CLERK2", "LISTED"})
            QVERIFY2(lines.contains(QLatin1String(name)), qPrintable(list.text));
        QVERIFY2(!lines.contains(QStringLiteral("OTHERAPP")), qPrintable(list.text));
        QVERIFY2(!lines.contains(QStringLiteral("SYSDBA")), qPrintable(list.text));

        // A removal by the administrator must take the account off both the server and the tool's
        // list.
        const Result removed = cli({QStringLiteral("user"), QStringLiteral("remove"), QStringLiteral("listed")});
        QVERIFY2(removed.code == 0, qPrintable(removed.text));
        QVERIFY(!accountExists(QStringLiteral("listed")));
        QVERIFY(!cli({QStringLiteral("user"), QStringLiteral("list")}).text.contains(QStringLiteral("LISTED")));
    }

    // Every case uses the name "refused" and must leave no such account. The message for a single
    // line mentions standard input, since the second reading found nothing. Passwords are measured
    // in characters: seven full-width letters are 21 bytes in UTF-8 and are still refused, and a
    // tab is refused with its code point U+0009 named.
    void addAsksTwiceAndRefusesShortPasswords()
    {
        struct Case {
            const char *name;
            QByteArray input;
            QString says;
        };
        const Case cases[] = {
            {"two different lines", "abcdefgh\nabcdefgx\n", QStringLiteral("一致しません")},
            {"only one line", "abcdefgh\n", QStringLiteral("標準入力")},
            {"shorter than 8", "abc\nabc\n", QStringLiteral("8文字以上")},
            {"7 characters of two bytes each", "ｐａｓｓｗｏｒ\nｐａｓｓｗｏｒ\n", QStringLiteral("8文字以上")},
            {"a control character", "abcd\tefgh\nabcd\tefgh\n", QStringLiteral("U+0009")},
        };
        for (const Case &c : cases) {
            const Result r = cli({QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("refused")}, c.input);
            QVERIFY2(r.code != 0, c.name);
            QVERIFY2(r.text.contains(c.says), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), r.text)));
            QVERIFY2(!accountExists(QStringLiteral("refused")), c.name);
        }
        // Eight characters are enough, also when some are two bytes long.
        const Result ok = add(QStringLiteral("eight"), QStringLiteral("ｐａｓｓｗｏｒｄ"));
        QVERIFY2(ok.code == 0, qPrintable(ok.text));
        QCOMPARE(signIn(QStringLiteral("eight"), QStringLiteral("ｐａｓｓｗｏｒｄ")), QString());
    }

    void aMemberChangesTheirOwnPassword()
    {
        const Result added = add(QStringLiteral("changer"), QStringLiteral("first-pass"));
        QVERIFY2(added.code == 0, qPrintable(added.text));

        // Nothing configured: the present password is asked first, then the new one twice.
        const Result mismatch = cli({QStringLiteral("user"), QStringLiteral("password")}, "first-pass\nsecond-pass\nsecond-pazz\n",
                                    QStringLiteral("changer"));
        QVERIFY(mismatch.code != 0);
        QVERIFY2(mismatch.text.contains(QStringLiteral("一致しません")), qPrintable(mismatch.text));
        // The refused change leaves the first password working.
        QCOMPARE(signIn(QStringLiteral("changer"), QStringLiteral("first-pass")), QString());

        const Result wrong = cli({QStringLiteral("user"), QStringLiteral("password")}, "not-the-pass\nsecond-pass\nsecond-pass\n",
                                 QStringLiteral("changer"));
        QVERIFY(wrong.code != 0);
        // With a wrong present password but matching new lines, the change is still refused.
        QVERIFY2(wrong.text.contains(QStringLiteral("受け付けませんでした")), qPrintable(wrong.text));

        const Result changed = cli({QStringLiteral("user"), QStringLiteral("password")}, "first-pass\nsecond-pass\nsecond-pass\n",
                                   QStringLiteral("changer"));
        QVERIFY2(changed.code == 0, qPrintable(changed.text));
        // The tool names the account in upper case and must not echo the new password.
        QVERIFY2(changed.text.contains(QStringLiteral("CHANGER のパスワードを変更しました")), qPrintable(changed.text));
        QVERIFY2(!changed.text.contains(QStringLiteral("second-pass")), "the password is shown");
        QCOMPARE(signIn(QStringLiteral("changer"), QStringLiteral("second-pass")), QString());
        // After the change the old password no longer signs in.
        QVERIFY(!signIn(QStringLiteral("changer"), QStringLiteral("first-pass")).isEmpty());

        // With the password configured (the environment) only the new one is asked for, and
        // the user is told to change the configuration too.
        const Result configured = cli({QStringLiteral("user"), QStringLiteral("password")}, "third-pass\nthird-pass\n",
                                      QStringLiteral("changer"), QStringLiteral("second-pass"));
        QVERIFY2(configured.code == 0, qPrintable(configured.text));
        QVERIFY2(configured.text.contains(QStringLiteral("TESORIN_DB_PASSWORD")), qPrintable(configured.text));
        QCOMPARE(signIn(QStringLiteral("changer"), QStringLiteral("third-pass")), QString());

        // The administrator's own password belongs to the server's configuration.
        const Result administrator = cli({QStringLiteral("user"), QStringLiteral("password")}, "x-pass-123\nx-pass-123\n");
        QVERIFY(administrator.code != 0);
        QVERIFY2(administrator.text.contains(QStringLiteral("dpkg-reconfigure")), qPrintable(administrator.text));
    }

    // Each password is added through the tool's input as UTF-8. It must then work twice: signing
    // in as the program does, and running the tool's version command with the password in the
    // environment.
    void passwordsInJapaneseCharactersSignIn()
    {
        struct Case {
            const char *name;
            QString user;
            QString password;
        };
        const Case cases[] = {
            {"wave dash of a Japanese keyboard (U+FF5E)", QStringLiteral("wave"), QStringLiteral("なみ～～～～まる")},
            {"circled digit (NEC special)", QStringLiteral("circled"), QStringLiteral("①②③ofpass")},
            {"IBM extension kanji", QStringLiteral("taka"), QStringLiteral("髙橋のパスワード")},
            {"accented Latin", QStringLiteral("accent"), QStringLiteral("café-crème")},
            {"a quote and a backslash", QStringLiteral("quoted"), QStringLiteral("it's\\a'pass")},
        };
        for (const Case &c : cases) {
            const Result r = add(c.user, c.password);
            QVERIFY2(r.code == 0, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), r.text)));
            const QString failure = signIn(c.user, c.password);
            QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), failure)));
            // and through the tool, the password in its environment
            const Result list = cli({QStringLiteral("version")}, {}, c.user, c.password);
            QVERIFY2(list.code == 0, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), list.text)));
        }
    }

    // The backup is made by the administrator. clerk then tries to restore it as a new database on
    // the server and must be refused with a message naming CLERK. The message must carry no engine
    // text and no hint of file places, and no file may appear in the server's data folder.
    void aMemberOfStaffRestoringOntoTheServerIsToldTheAdministratorDoesIt()
    {
        testsupport::TempFolder folder;
        const QString file = folder.file(QStringLiteral("office.fbk"));
        const Result backup = cli({QStringLiteral("backup"), QStringLiteral("--out"), file});
        QVERIFY2(backup.code == 0, qPrintable(backup.text));
        // `target` is how the tool names the new database, and `onServer` is its file in the
        // server's data folder, used to see whether a restore wrote anything.
        const QString target = m_server->database(QStringLiteral("restored-by-staff.fdb"));
        const QString onServer = QDir(m_server->dataDir()).filePath(QStringLiteral("restored-by-staff.fdb"));

        const Result staff = cli({QStringLiteral("restore"), QStringLiteral("--from"), file}, {}, QStringLiteral("clerk"),
                                 QStringLiteral("office-pass-1"), target);
        QVERIFY(staff.code != 0);
        QVERIFY2(staff.text.contains(QStringLiteral("サーバー上への復元は、サーバーの管理者（SYSDBA）が行います")) &&
                     staff.text.contains(QStringLiteral("CLERK")) && staff.text.contains(QStringLiteral("管理者に依頼してください")),
                 qPrintable(staff.text));
        // Neither the engine's English nor a hint at the file's place or rights.
        for (const char *words : {"permission", "CREATE", "ファイルの場所"})
            QVERIFY2(!staff.text.contains(QLatin1String(words)) && !staff.text.contains(QString::fromUtf8(words)),
                     qPrintable(staff.text));
        QVERIFY(!QFileInfo::exists(onServer));

        // The administrator's restore of the same file goes through.
        const Result administrator = cli({QStringLiteral("restore"), QStringLiteral("--from"), file}, {}, {}, {}, target);
        QVERIFY2(administrator.code == 0, qPrintable(administrator.text));
        // The administrator restores the same file to the same target, so the refusal above came
        // from the account alone.
        QVERIFY(QFileInfo::exists(onServer));
    }

    void cleanupTestCase() { m_server.reset(); }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(StaffAccountsTest)
#include "staffaccounts_test.moc"
