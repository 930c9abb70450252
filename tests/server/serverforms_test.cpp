// The windows of one client showing what another client of the same server database saved.

#include "data/maindm.h"
#include "testdb.h"
#include "works/editkoujiform.h"
#include "works/worklistmodel.h"
#include "works/workstore.h"

#include "fbserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

class ServerFormsTest : public QObject
{
    Q_OBJECT

private slots:
    void theWorksEditorShowsAnotherClientsWorksAfterASearchAgain()
    {
        testsupport::WorkingFolder cwd; // FORM.INI
        testsupport::PrivateFbServer server;
        testsupport::ServerTestDb db(server, true);
        // The editor works on the data module made last (MainDM); the first one is the colleague.
        std::unique_ptr<TMainDM> mine = db.client();
        QCOMPARE(MainDM, mine.get());

        TEditKoujiForm form;
        form.show();
        auto click = [&](const char *name) {
            auto *button = form.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        // Company 1 of the sample, its third number (ROU_ID 3), which holds no works; every year.
        form.findChild<QComboBox *>(QStringLiteral("CompanyComboBox"))->setCurrentIndex(0);
        form.findChild<QComboBox *>(QStringLiteral("RouhoComboBox"))->setCurrentIndex(2);
        form.findChild<QCheckBox *>(QStringLiteral("UseYearCheckBox"))->setChecked(false);
        click("Search_Button");
        QCOMPARE(form.list().rowCount(), 0);

        WorkStore colleague(db.dm().IBDatabase(), db.dm().IBTransaction());
        for (int i = 1; i <= 3; ++i) {
            WorkRow r;
            r.rouId = 3;
            r.mikanryou = QStringLiteral("F");
            r.industId = 5;
            r.koujiName = QStringLiteral("同僚の工事%1").arg(i);
            r.begin = 45383;
            r.end = 45412;
            r.matome = QStringLiteral("F");
            colleague.insertCompleted(r);
        }

        click("Change_Button"); // 再検索
        click("Search_Button"); // 検索
        QCOMPARE(form.list().rowCount(), 3);
        click("Close_Button");
    }
};

QTEST_MAIN(ServerFormsTest)
#include "serverforms_test.moc"
