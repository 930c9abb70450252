/*
 * Checks CompanySelector with two combo boxes against the sample database opened by
 * testsupport::TestDb(true). load fills the company box with four entries and leaves it unselected
 * and the number box empty. Choosing a company fills the number box with that company's four
 * numbers and selects the first, and currentRouId follows the number box. When one company lacks
 * one of its four numbers, load returns false, shows exactly one message (captured by
 * MessageRecorder) and leaves the company box empty.
 */
#include "companytestdata.h"
#include "formtesthelp.h"

#include "company/companyselector.h"
#include "testdb.h"

#include <QComboBox>
#include <QtTest>

using companytest::MessageRecorder;
using companytest::scalar;

class CompanySelectorTest : public QObject
{
    Q_OBJECT

private slots:
    void fillsBothBoxes();
    void reportsALoadError();
};

void CompanySelectorTest::fillsBothBoxes()
{
    testsupport::TestDb db(true);
    MessageRecorder messages;
    QComboBox company;
    QComboBox rouho;
    CompanySelector selector(&company, &rouho);
    QVERIFY(selector.load(db.dm(), nullptr));
    QCOMPARE(company.count(), 4);
    QCOMPARE(company.itemText(1), QStringLiteral("2　㈱山田建設"));
    QCOMPARE(company.currentIndex(), -1);
    QCOMPARE(rouho.count(), 0);
    QVERIFY(!selector.currentCompany());

    company.setCurrentIndex(0);
    QCOMPARE(rouho.count(), 4);
    QCOMPARE(rouho.currentIndex(), 0);
    QCOMPARE(rouho.itemText(0), QStringLiteral("13101512345-000"));
    // An empty fourth number shows as "-".
    QCOMPARE(rouho.itemText(3), QStringLiteral("-"));
    QCOMPARE(selector.currentRouId(), selector.currentCompany()->rouho[0].rouId);
    rouho.setCurrentIndex(1);
    // After selecting the second entry, currentRouId is checked by reading that row's trunk number
    // from the table.
    QCOMPARE(scalar(db.dm(), QStringLiteral("select ROU_KIKANNUM from M_ROUHO where ROU_ID = :ID"),
                    {{QStringLiteral("ID"), selector.currentRouId()}})
                 .toString(),
             QStringLiteral("14104698765"));
    company.setCurrentIndex(3);
    QCOMPARE(rouho.itemText(0), QStringLiteral("12101604418-000"));
    QVERIFY(messages.seen.isEmpty());
}

void CompanySelectorTest::reportsALoadError()
{
    testsupport::TestDb db(true);
    // Removing order 2 of the company with code 4 breaks the four-numbers-per-company rule that
    // load relies on.
    companytest::exec(db.dm(), QStringLiteral("delete from M_ROUHO where ROU_ORDER = 2 and COMP_ID = "
                                              "(select COMP_ID from M_COMPANY where COMP_CODE = 4)"));
    MessageRecorder messages;
    QComboBox company;
    QComboBox rouho;
    CompanySelector selector(&company, &rouho);
    QVERIFY(!selector.load(db.dm(), nullptr));
    QCOMPARE(messages.seen.size(), 1);
    QCOMPARE(messages.lastText(), QStringLiteral("読込エラー"));
    QCOMPARE(company.count(), 0);
}

QTEST_MAIN(CompanySelectorTest)
#include "companyselector_test.moc"
