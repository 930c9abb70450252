// The windows of one client showing what another client of the same server database saved.

#include "data/maindm.h"
#include "fb/callobserver.h"
#include "fb/query.h"
#include "fb/session.h"
#include "fb/transaction.h"
#include "testdb.h"
#include "calendar/noxdateedit.h"
#include "works/editkoujiform.h"
#include "works/editmikankoujiform.h"
#include "works/industrypicker.h"
#include "works/worklistmodel.h"
#include "works/workstore.h"

#include "fbserver.h"
#include "formtesthelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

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

// Types into a box and leaves it, as the user does, so that its reaction runs.
void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// A new work in the editor's boxes: industry 35, a name, its period and its price.
void fillNewWork(TEditKoujiForm &form, const QString &name, const QString &begin = QStringLiteral("2024/05/01"))
{
    auto *picker = form.findChild<IndustryPicker *>(QStringLiteral("GyoushuLookupComboBox"));
    picker->setFocus();
    picker->setEditText(QStringLiteral("35"));
    QTest::keyClick(picker, Qt::Key_Tab);
    form.findChild<QLineEdit *>(QStringLiteral("DBEdit1"))->setText(name);
    form.findChild<QLineEdit *>(QStringLiteral("DBEdit2"))->setText(QStringLiteral("東京都世田谷区"));
    type(form.findChild<QLineEdit *>(QStringLiteral("KoujiBeginDateEdit")), begin);
    type(form.findChild<QLineEdit *>(QStringLiteral("KoujiEndDateEdit")), QStringLiteral("2024/06/30"));
    type(form.findChild<QLineEdit *>(QStringLiteral("DBEdit5")), QStringLiteral("1000000"));
}

int worksNamed(TMainDM &dm, const QString &name)
{
    fb::ScopedTransaction t(dm.IBDatabase());
    fb::Query q(dm.IBDatabase(), *t);
    q.setSql(QStringLiteral("select count(*) from T_KOUJI where KOUJI_NAME = :N"));
    q.setText(QStringLiteral("N"), name);
    q.open();
    return int(q.asInt64(QStringLiteral("COUNT")));
}

// Counts the calls to the engine and holds the server at one of them.
struct HoldAtCall : fb::CallObserver
{
    testsupport::PrivateFbServer *server = nullptr;
    int holdAt = 0;
    int calls = 0;
    void callStarted() override
    {
        if (++calls == holdAt)
            server->freeze();
    }
    void callEnded() override {}
};

int commencedWorksNamed(TMainDM &dm, const QString &name)
{
    fb::ScopedTransaction t(dm.IBDatabase());
    fb::Query q(dm.IBDatabase(), *t);
    q.setSql(QStringLiteral("select count(*) from T_KOUJI where S_KOUJI_NAME = :N"));
    q.setText(QStringLiteral("N"), name);
    q.open();
    return int(q.asInt64(QStringLiteral("COUNT")));
}

// A new work in the commenced works editor's boxes.
void fillCommencedWork(TEditMikanKoujiForm &form, const QString &bangou, const QString &name)
{
    form.findChild<QLineEdit *>(QStringLiteral("JigyouBangouEdit"))->setText(bangou);
    form.findChild<QLineEdit *>(QStringLiteral("KoujiNameEdit"))->setText(name);
    form.findChild<TNoxDateEdit *>(QStringLiteral("SBeginEdit"))->SetDate(45383); // 2024-04-01
    form.findChild<TNoxDateEdit *>(QStringLiteral("SEndEdit"))->SetDate(45473);   // 2024-06-30
}

// The name of the work the commenced works editor's cursor is on.
QString currentCommencedName(TEditMikanKoujiForm &form)
{
    const QModelIndex current = form.findChild<QTableView *>(QStringLiteral("DBGrid"))->currentIndex();
    if (!current.isValid())
        return QStringLiteral("(no current row)");
    return form.list().row(current.row()).sKoujiName.value_or(QString());
}

// After a 保存 cut off by the held server: the user was told it could not be confirmed, or
// whether it arrived, never simply to save again. With the server back, 保存 goes again when
// the work is not known to have arrived; in the end exactly one row is stored, and anything
// said at the second 保存 is that the first had arrived.
template <typename Form>
void finishCutSave(Form &form, const companytest::MessageRecorder &messages, testsupport::PrivateFbServer &server,
                   const char *okButton, const std::function<int()> &storedRows)
{
    const QString first = messages.lastText();
    qInfo("told at the cut: %s", qPrintable(first.simplified()));
    QVERIFY2(first.contains(QStringLiteral("確かめられません")) || first.contains(QStringLiteral("届いていません"))
                 || first.contains(QStringLiteral("届いていました")),
             qPrintable(first));
    QVERIFY2(!first.contains(QStringLiteral("もう一度保存してください")), qPrintable(first));

    server.thaw();
    const qsizetype told = messages.seen.size();
    if (form.state() == WorkListState::Insert) // not known to have arrived: 保存 again
        click(form, okButton);
    QCOMPARE(form.state(), WorkListState::Browse);
    QCOMPARE(storedRows(), 1);
    if (messages.seen.size() > told)
        QVERIFY2(messages.lastText().contains(QStringLiteral("届いていました")), qPrintable(messages.lastText()));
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

    // The server stops answering in the middle of a save of a new work: the user is told
    // whether it arrived, and 保存 again once the server answers stores it once.
    void aSaveCutOffByAHeldServerIsToldSavedOrNotAndStoredOnce()
    {
        testsupport::WorkingFolder cwd;
        testsupport::PrivateFbServer server;
        testsupport::ServerTestDb db(server, true);
        std::unique_ptr<TMainDM> mine = db.client();
        companytest::MessageRecorder messages;
        TEditKoujiForm form{*mine};
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form)); // the boxes react when they are left
        searchColleaguesNumber(form);
        QCOMPARE(form.list().rowCount(), 0);
        HoldAtCall count;
        ::click(form, "New_Button");
        fillNewWork(form, QStringLiteral("先に入れた工事"), QStringLiteral("2024/04/10"));
        mine->DatabaseSession().setCallObserver(&count);
        ::click(form, "OK_Button");
        mine->DatabaseSession().setCallObserver(nullptr);
        QVERIFY2(messages.seen.isEmpty(), qPrintable(messages.lastText().simplified()));
        QCOMPARE(form.list().rowCount(), 1);

        // The calls of a save of a new work, made through the store as the editor does: the
        // commit is the last of them.
        count.calls = 0;
        mine->DatabaseSession().setCallObserver(&count);
        WorkStore store(mine->IBDatabase(), mine->IBTransaction());
        const int probeId = store.nextKoujiId();
        const int keyCalls = count.calls;
        WorkRow probe = colleaguesWork(QStringLiteral("数えるための工事"));
        probe.rouId = 1; // another number than the editor's
        store.insertCompletedAs(probeId, probe);
        mine->DatabaseSession().setCallObserver(nullptr);
        const int saveCalls = count.calls;
        QVERIFY(saveCalls > keyCalls);

        // The server is held at the commit of the next save: it may or may not have it.
        ::click(form, "New_Button");
        const QString name = QStringLiteral("切れた保存の工事");
        fillNewWork(form, name);
        count.server = &server;
        count.holdAt = saveCalls;
        count.calls = 0;
        mine->DatabaseSession().setCallObserver(&count);
        ::click(form, "OK_Button");
        mine->DatabaseSession().setCallObserver(nullptr);
        QCOMPARE(messages.seen.size(), qsizetype(1));
        finishCutSave(form, messages, server, "OK_Button", [&] { return worksNamed(db.dm(), name); });
        if (QTest::currentTestFailed())
            return;
        // The cursor on the saved work, the second of the list.
        QCOMPARE(form.list().rowCount(), 2);
        const QModelIndex current = form.findChild<QTableView *>(QStringLiteral("DBGrid1"))->currentIndex();
        QCOMPARE(form.list().row(current.row()).koujiName, name);
        QCOMPARE(current.row(), 1);

        // Held before anything is sent: certainly not saved.
        ::click(form, "New_Button");
        const QString second = QStringLiteral("届かなかった工事");
        fillNewWork(form, second);
        const qsizetype before = messages.seen.size();
        server.freeze();
        ::click(form, "OK_Button");
        QCOMPARE(messages.seen.size(), before + 1);
        QVERIFY2(messages.lastText().contains(QStringLiteral("届いていません（保存されていません）")), qPrintable(messages.lastText()));
        server.thaw();
        QCOMPARE(worksNamed(db.dm(), second), 0);
        ::click(form, "OK_Button");
        QCOMPARE(worksNamed(db.dm(), second), 1);
        ::click(form, "Close_Button");
    }

    // The same in the commenced works editor, which writes other columns of the same table.
    void aCutOffSaveOfACommencedWorkIsToldSavedOrNotAndStoredOnce()
    {
        testsupport::WorkingFolder cwd;
        testsupport::PrivateFbServer server;
        testsupport::ServerTestDb db(server, true);
        std::unique_ptr<TMainDM> mine = db.client();
        companytest::MessageRecorder messages;
        TEditMikanKoujiForm form{*mine};
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(!messages.seen.isEmpty()); // the notice that comes with the window
        form.findChild<QComboBox *>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
        form.findChild<QComboBox *>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(2);
        form.findChild<QCheckBox *>(QStringLiteral("YearsCheckBox"))->setChecked(false);
        form.applyState();
        ::click(form, "SearchButton");
        QCOMPARE(form.state(), WorkListState::Browse);
        const int listed = form.list().rowCount();

        // The calls of a save of a new work, made through the store as the editor does.
        HoldAtCall count;
        mine->DatabaseSession().setCallObserver(&count);
        WorkStore store(mine->IBDatabase(), mine->IBTransaction());
        const int probeId = store.nextKoujiId();
        WorkRow probe;
        probe.rouId = 1; // another number than the editor's
        probe.mikanryou = QStringLiteral("T");
        probe.sKoujiName = QStringLiteral("数えるための工事");
        store.insertCommencedAs(probeId, probe);
        mine->DatabaseSession().setCallObserver(nullptr);
        const int saveCalls = count.calls;
        QVERIFY(saveCalls > 1);

        // Held at the commit: the server may or may not have it.
        const qsizetype noticed = messages.seen.size();
        form.applyState();
        ::click(form, "InsertButton");
        const QString name = QStringLiteral("切れた保存の開始工事");
        fillCommencedWork(form, QStringLiteral("C-0001"), name);
        count.server = &server;
        count.holdAt = saveCalls;
        count.calls = 0;
        mine->DatabaseSession().setCallObserver(&count);
        form.applyState();
        ::click(form, "OKButton");
        mine->DatabaseSession().setCallObserver(nullptr);
        QCOMPARE(messages.seen.size(), noticed + 1);
        finishCutSave(form, messages, server, "OKButton", [&] { return commencedWorksNamed(db.dm(), name); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(form.list().rowCount(), listed + 1);
        QCOMPARE(currentCommencedName(form), name);

        // Held before anything is sent: certainly not saved, and saved once with the next 保存.
        form.applyState();
        ::click(form, "InsertButton");
        const QString second = QStringLiteral("届かなかった開始工事");
        fillCommencedWork(form, QStringLiteral("C-0002"), second);
        const qsizetype before = messages.seen.size();
        server.freeze();
        form.applyState();
        ::click(form, "OKButton");
        QCOMPARE(messages.seen.size(), before + 1);
        QVERIFY2(messages.lastText().contains(QStringLiteral("届いていません（保存されていません）")), qPrintable(messages.lastText()));
        QCOMPARE(form.state(), WorkListState::Insert);
        server.thaw();
        QCOMPARE(commencedWorksNamed(db.dm(), second), 0);
        ::click(form, "OKButton");
        QCOMPARE(form.state(), WorkListState::Browse);
        QCOMPARE(commencedWorksNamed(db.dm(), second), 1);
        QCOMPARE(currentCommencedName(form), second);
        QCOMPARE(form.list().rowCount(), listed + 2);
        form.applyState();
        ::click(form, "Close_Button");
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
