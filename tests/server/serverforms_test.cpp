// The windows of one client showing what another client of the same server database saved.

#include "data/maindm.h"
#include "testdb.h"
#include "works/editkoujiform.h"
#include "works/worklistmodel.h"
#include "works/workstore.h"

#include "fbserver.h"
#include "formtesthelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

WorkRow colleaguesWork(const QString &name)
{
    WorkRow r;
    r.rouId = 3; // the third number of the sample's company 1, which holds no works
    r.mikanryou = QStringLiteral("F");
    r.industId = 5;
    r.koujiName = name;
    r.koujiAddress = QStringLiteral("東京都世田谷区");
    r.begin = 45383; // 2024-04-01
    r.end = 45412;
    r.ukeoiGaku = 1000000;
    r.ukeoiInc = 0;
    r.ukeoiDec = 0;
    r.ukeoi = 1000000;
    r.roumuRitsu = 23;
    r.chingin = 230000;
    r.kaiteiId = 2024;
    r.matome = QStringLiteral("F");
    return r;
}

void click(QWidget &form, const char *name)
{
    auto *button = form.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The editor on company 1 of the sample, its third number (ROU_ID 3), every year, searched.
void searchColleaguesNumber(TEditKoujiForm &form)
{
    form.findChild<QComboBox *>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
    form.findChild<QComboBox *>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(2);
    form.findChild<QCheckBox *>(QStringLiteral("UseYearCheckBox"))->setChecked(false);
    click(form, "Search_Button");
}

} // namespace

class ServerFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void aSaveOverAColleaguesChangeIsToldKeepsTheInputAndTheNextSearchShowsTheirs()
    {
        testsupport::WorkingFolder cwd;
        testsupport::PrivateFbServer server;
        testsupport::ServerTestDb db(server, true);
        std::unique_ptr<TMainDM> mine = db.client();
        WorkStore colleague(db.dm().IBDatabase(), db.dm().IBTransaction());
        WorkRow theirs = colleaguesWork(QStringLiteral("元の工事名"));
        theirs.koujiId = colleague.insertCompleted(theirs);

        companytest::MessageRecorder messages;
        TEditKoujiForm form{*mine};
        form.show();
        auto click = [&](const char *name) { ::click(form, name); };
        searchColleaguesNumber(form);
        QCOMPARE(form.list().rowCount(), 1);

        theirs.koujiName = QStringLiteral("同僚が直した工事名");
        colleague.updateCompleted(theirs);

        click("Edit_Button");
        QCOMPARE(form.state(), WorkListState::Edit);
        auto *name = form.findChild<QLineEdit *>(QStringLiteral("DBEdit1"));
        QVERIFY(name);
        name->setText(QStringLiteral("私が直した工事名"));
        click("OK_Button");
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY2(messages.lastText().contains(QStringLiteral("他の処理（他の利用者）")), qPrintable(messages.lastText()));
        QVERIFY2(!messages.lastText().contains(QLatin1String("conflict"), Qt::CaseInsensitive), qPrintable(messages.lastText()));
        QCOMPARE(form.state(), WorkListState::Edit); // the input is still there to be kept or dropped
        QCOMPARE(name->text(), QStringLiteral("私が直した工事名"));

        click("Cancel_Button");
        click("Change_Button");
        click("Search_Button");
        QCOMPARE(form.list().rowCount(), 1);
        QCOMPARE(form.list().row(0).koujiName, QStringLiteral("同僚が直した工事名"));
        click("Close_Button");
    }

    void aServerThatGoesAwayIsToldNamingItAndTheEditorWorksAgainAfterARestart_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("saying");
        QTest::newRow("the server is killed") << false << QStringLiteral("接続が切れました");
        // Held: the connection stays open and nothing answers, as when the network is cut.
        QTest::newRow("the server stops answering") << true << QStringLiteral("応答しない");
    }

    void aServerThatGoesAwayIsToldNamingItAndTheEditorWorksAgainAfterARestart()
    {
        QFETCH(bool, held);
        QFETCH(QString, saying);
        testsupport::WorkingFolder cwd;
        testsupport::PrivateFbServer server;
        testsupport::ServerTestDb db(server, true);
        WorkStore(db.dm().IBDatabase(), db.dm().IBTransaction()).insertCompleted(colleaguesWork(QStringLiteral("工事")));

        companytest::MessageRecorder messages;
        TEditKoujiForm form{db.dm()};
        form.show();
        auto click = [&](const char *name) { ::click(form, name); };
        searchColleaguesNumber(form);
        QCOMPARE(form.list().rowCount(), 1);

        if (held)
            server.freeze();
        else
            server.stop(true);
        click("Change_Button");
        click("Search_Button");
        QVERIFY(!messages.seen.isEmpty());
        const QString told = messages.lastText();
        QVERIFY2(told.contains(QStringLiteral("「%1/%2」").arg(server.host()).arg(server.port())), qPrintable(told));
        QVERIFY2(told.contains(saying), qPrintable(told));
        for (const char *sql : {"select", "SELECT", "T_KOUJI", "from "})
            QVERIFY2(!told.contains(QLatin1String(sql)), qPrintable(told));

        if (held)
            server.thaw();
        else
            server.start();
        const qsizetype before = messages.seen.size();
        click("Change_Button");
        click("Search_Button");
        QCOMPARE(messages.seen.size(), before);
        QCOMPARE(form.list().rowCount(), 1);
        click("Close_Button");
    }

    void theWorksEditorShowsAnotherClientsWorksAfterASearchAgain()
    {
        testsupport::WorkingFolder cwd; // FORM.INI
        testsupport::PrivateFbServer server;
        testsupport::ServerTestDb db(server, true);
        // The editor works on a data module of its own; the first one is the colleague.
        std::unique_ptr<TMainDM> mine = db.client();

        TEditKoujiForm form{*mine};
        form.show();
        auto click = [&](const char *name) { ::click(form, name); };
        searchColleaguesNumber(form); // its number holds no works yet
        QCOMPARE(form.list().rowCount(), 0);

        WorkStore colleague(db.dm().IBDatabase(), db.dm().IBTransaction());
        for (int i = 1; i <= 3; ++i)
            colleague.insertCompleted(colleaguesWork(QStringLiteral("同僚の工事%1").arg(i)));

        click("Change_Button"); // 再検索
        click("Search_Button"); // 検索
        QCOMPARE(form.list().rowCount(), 3);
        click("Close_Button");
    }
};

QTEST_MAIN(ServerFormsTest)
#include "serverforms_test.moc"
