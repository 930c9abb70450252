/*
 * Tests the company and user storage layer against a fresh test database: CompanyStore inserts,
 * updates, deletes and lookups, its merit-rate text rules and column widths, plus
 * LoadCompanyRecords ordering and its load error. It also tests UserStore's single row, the button
 * states from CompanyFormState::derive and Cp932LengthValidator's byte counting. Each store is
 * built on the main connection's database and transaction, and the count, scalar and exec helpers
 * from companytestdata read or change rows around those calls. Widths checked against the system
 * tables keep the limits used by the validators in step with the schema.
 */
#include "companytestdata.h"

#include "company/companyformstate.h"
#include "company/companyrecords.h"
#include "company/companystore.h"
#include "company/userstore.h"
#include "fb/error.h"
#include "testdb.h"
#include "widgets/cp932lengthvalidator.h"

#include <gtest/gtest.h>

#include <cmath>

using companytest::count;
using companytest::exec;
using companytest::scalar;
using company::CompanyFormState;
using company::ListState;

namespace {

// A new store is made on every call, so nothing but the database carries over between calls within
// a test.
CompanyStore storeOf(TMainDM &dm)
{
    return CompanyStore(dm.IBDatabase(), dm.IBTransaction());
}

// Only the code and name are set; every other column keeps its default.
CompanyStore::CompanyRow namedCompany(const QString &name, int code)
{
    CompanyStore::CompanyRow c;
    c.compCode = code;
    c.compName = name;
    return c;
}

int companyCount(TMainDM &dm)
{
    return count(dm, QStringLiteral("select count(*) from M_COMPANY"));
}

int rouhoCount(TMainDM &dm)
{
    return count(dm, QStringLiteral("select count(*) from M_ROUHO"));
}

} // namespace

TEST(CompanyStore, NewCompanyAlwaysGetsFourEmptyNumbers)
{
    testsupport::TestDb db;
    CompanyStore::RouhoRows numbers{};
    // The numbers are passed by reference: insertCompany fills in each row's rouId, as checked
    // below.
    const int compId = storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("新規建設"), 7), numbers);

    ASSERT_GT(compId, 0);
    EXPECT_EQ(count(db.dm(), QStringLiteral("select count(*) from M_COMPANY where COMP_ID = :ID"),
                    {{QStringLiteral("ID"), compId}}),
              1);
    // committed: a transaction of its own sees the four rows
    EXPECT_EQ(count(db.dm(),
                    QStringLiteral("select count(*) from M_ROUHO where COMP_ID = :ID and ROU_KIKANNUM = '' and "
                                   "ROU_EDANUM = '' and MERIT_USE = 'F' and MERIT_RATE = 0"),
                    {{QStringLiteral("ID"), compId}}),
              4);
    // list() joins the orders with commas, in the order the derived table sorts them.
    EXPECT_EQ(scalar(db.dm(),
                     QStringLiteral("select cast(list(ROU_ORDER) as varchar(100)) from (select ROU_ORDER from M_ROUHO "
                                    "where COMP_ID = :ID order by ROU_ORDER)"),
                     {{QStringLiteral("ID"), compId}})
                  .toString(),
              QStringLiteral("1,2,3,4"));
    for (const CompanyStore::RouhoRow &r : numbers)
        EXPECT_GT(r.rouId, 0);
}

TEST(CompanyStore, NumbersAreStoredVerbatim)
{
    // Texts that would break a statement built by pasting values.
    const QStringList trunks = {QStringLiteral("13'101512345"), QStringLiteral("1310-- x"),
                                QStringLiteral(":ROU_ID"), QStringLiteral("')||'")};
    testsupport::TestDb db;
    CompanyStore::RouhoRows numbers{};
    // The rates cover negative, zero, fractional and positive values; meritUse is true for rows 0
    // and 2.
    const double rates[] = {-15, 0, 2.5, 40};
    for (int i = 0; i < 4; ++i) {
        numbers[size_t(i)].kikanNum = trunks.at(i);
        numbers[size_t(i)].edaNum = QStringLiteral("0'%1").arg(i);
        numbers[size_t(i)].meritUse = i % 2 == 0;
        numbers[size_t(i)].meritRate = rates[i];
    }
    const int compId = storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("O'Brien建設"), 1), numbers);

    const CompanyStore::RouhoRows back = storeOf(db.dm()).loadRouho(compId);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Matching rouIds show that loadRouho reads back, by order, the same rows whose keys
        // insertCompany filled in.
        EXPECT_EQ(back[size_t(i)].rouId, numbers[size_t(i)].rouId);
        EXPECT_EQ(back[size_t(i)].kikanNum, trunks.at(i));
        EXPECT_EQ(back[size_t(i)].edaNum, QStringLiteral("0'%1").arg(i));
        EXPECT_EQ(back[size_t(i)].meritUse, i % 2 == 0);
        EXPECT_DOUBLE_EQ(back[size_t(i)].meritRate, rates[i]);
    }
    const QList<CompanyStore::CompanyRow> companies = storeOf(db.dm()).loadCompanies();
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies.first().compName, QStringLiteral("O'Brien建設"));
}

TEST(CompanyStore, FailedInsertLeavesNothingAndTheTransactionGoesOn)
{
    struct Case {
        const char *what;
        QString name;
        QString trunkOfLastRow;
    };
    // Twenty-one full-width characters are 42 bytes against a 40-byte limit. In the second case,
    // twenty-one digits are 21 bytes against a 20-byte limit, as Cp932LengthValidator counts
    // below.
    const Case cases[] = {
        {"company name over its 40 bytes", QString(21, QChar(0x3042)), QString()},
        // fails after the company and three numbers were written
        {"fourth trunk number over its 20 bytes", QStringLiteral("会社"), QString(21, QLatin1Char('1'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TestDb db;
        CompanyStore::RouhoRows numbers{};
        numbers[3].kikanNum = c.trunkOfLastRow;
        CompanyStore::CompanyRow company = namedCompany(c.name, 1);
        try {
            storeOf(db.dm()).insertCompany(company, numbers);
            // Reaching this line means the too-long value was accepted.
            ADD_FAILURE() << "saved";
        } catch (const fb::Error &e) {
            EXPECT_EQ(e.kind(), fb::Error::Kind::TooLong) << e.message().toStdString();
        }
        // Both tables are empty afterwards, so even in the second case the company and its first
        // three numbers were not kept.
        EXPECT_EQ(companytest::countInMain(db.dm(), QStringLiteral("select count(*) from M_COMPANY")), 0);
        EXPECT_EQ(companytest::countInMain(db.dm(), QStringLiteral("select count(*) from M_ROUHO")), 0);
        // the main transaction is still usable for the next attempt
        EXPECT_TRUE(db.dm().IBTransaction().isActive());
        // A retry with valid values on the same transaction must succeed and write one company
        // with four numbers.
        numbers = {};
        storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("会社"), 1), numbers);
        EXPECT_EQ(companyCount(db.dm()), 1);
        EXPECT_EQ(rouhoCount(db.dm()), 4);
    }
}

TEST(CompanyStore, UpdateRewritesTheFourNumbersAndTheCompany)
{
    testsupport::TestDb db;
    CompanyStore::RouhoRows numbers{};
    CompanyStore::CompanyRow company = namedCompany(QStringLiteral("旧名"), 3);
    company.compId = storeOf(db.dm()).insertCompany(company, numbers);
    // The ids are kept from before the update, so that afterwards it can be shown that
    // updateCompany rewrote the same rows instead of inserting new ones.
    const CompanyStore::RouhoRows inserted = numbers;

    company.compName = QStringLiteral("新名");
    // Clearing the code must store it as empty, which is read back below as an optional without a
    // value.
    company.compCode.reset();
    company.daihyouTel = QStringLiteral("03-1234-5678");
    numbers[1].kikanNum = QStringLiteral("13101512345");
    numbers[1].meritUse = true;
    numbers[1].meritRate = -35;
    storeOf(db.dm()).updateCompany(company, numbers);

    EXPECT_EQ(rouhoCount(db.dm()), 4);
    const CompanyStore::RouhoRows back = storeOf(db.dm()).loadRouho(company.compId);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[size_t(i)].rouId, inserted[size_t(i)].rouId);
    EXPECT_EQ(back[1].kikanNum, QStringLiteral("13101512345"));
    EXPECT_TRUE(back[1].meritUse);
    EXPECT_DOUBLE_EQ(back[1].meritRate, -35);
    const CompanyStore::CompanyRow row = storeOf(db.dm()).loadCompanies().first();
    EXPECT_EQ(row.compName, QStringLiteral("新名"));
    EXPECT_FALSE(row.compCode.has_value());
    EXPECT_EQ(row.daihyouTel, QStringLiteral("03-1234-5678"));
}

TEST(CompanyStore, UpdateRestoresALostNumberInsteadOfDroppingWhatWasTyped)
{
    testsupport::TestDb db;
    CompanyStore::RouhoRows numbers{};
    CompanyStore::CompanyRow company = namedCompany(QStringLiteral("欠番"), 1);
    company.compId = storeOf(db.dm()).insertCompany(company, numbers);
    // The third number is deleted behind the store's back, as a damaged or edited database might
    // be.
    exec(db.dm(), QStringLiteral("delete from M_ROUHO where ROU_ID = :ID"), {{QStringLiteral("ID"), numbers[2].rouId}});

    CompanyStore::RouhoRows shown = storeOf(db.dm()).loadRouho(company.compId);
    // The missing order comes back from loadRouho with rouId 0.
    EXPECT_EQ(shown[2].rouId, 0);
    shown[2].kikanNum = QStringLiteral("14108301764");
    // An update given a row with rouId 0 inserts it anew, bringing the count back to four.
    storeOf(db.dm()).updateCompany(company, shown);

    const CompanyStore::RouhoRows back = storeOf(db.dm()).loadRouho(company.compId);
    EXPECT_GT(back[2].rouId, 0);
    EXPECT_EQ(back[2].kikanNum, QStringLiteral("14108301764"));
    EXPECT_EQ(rouhoCount(db.dm()), 4);
}

TEST(CompanyStore, DeleteRemovesTheWorksOfItsNumbersAndNothingElse)
{
    testsupport::TestDb db;
    CompanyStore::RouhoRows doomed{};
    CompanyStore::RouhoRows kept{};
    const int doomedId = storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("削除"), 1), doomed);
    const int keptId = storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("残る"), 2), kept);
    // The doomed company gets three works (two on its first number, one on its third); the kept
    // one gets two.
    companytest::addWork(db.dm(), doomed[0].rouId);
    companytest::addWork(db.dm(), doomed[0].rouId);
    companytest::addWork(db.dm(), doomed[2].rouId);
    companytest::addWork(db.dm(), kept[0].rouId);
    companytest::addWork(db.dm(), kept[3].rouId);

    // The counts below are 5 − 3 = 2 works, 8 − 4 = 4 numbers and 2 − 1 = 1 company.
    storeOf(db.dm()).deleteCompany(doomedId);

    EXPECT_EQ(count(db.dm(), QStringLiteral("select count(*) from T_KOUJI")), 2);
    EXPECT_EQ(count(db.dm(),
                    QStringLiteral("select count(*) from T_KOUJI k join M_ROUHO r on r.ROU_ID = k.ROU_ID "
                                   "where r.COMP_ID = :ID"),
                    {{QStringLiteral("ID"), keptId}}),
              2);
    EXPECT_EQ(rouhoCount(db.dm()), 4);
    EXPECT_EQ(companyCount(db.dm()), 1);
    EXPECT_EQ(storeOf(db.dm()).loadCompanies().first().compId, keptId);
}

TEST(CompanyStore, CompaniesWithACodeLeaveOutTheOneAsked)
{
    testsupport::TestDb db;
    CompanyStore store = storeOf(db.dm());
    CompanyStore::RouhoRows numbers{};
    // Two companies may share code 1: insertCompany does not reject a duplicate code.
    const int first = store.insertCompany(namedCompany(QStringLiteral("一号建設"), 1), numbers);
    const int second = store.insertCompany(namedCompany(QStringLiteral("二号建設"), 1), numbers);
    store.insertCompany(namedCompany(QStringLiteral("三号建設"), 3), numbers);

    // The second argument names a company to leave out; 0 leaves none out.
    EXPECT_EQ(store.companiesWithCode(1, 0), (QStringList{QStringLiteral("一号建設"), QStringLiteral("二号建設")}));
    EXPECT_EQ(store.companiesWithCode(1, first), QStringList{QStringLiteral("二号建設")});
    EXPECT_EQ(store.companiesWithCode(1, second), QStringList{QStringLiteral("一号建設")});
    EXPECT_EQ(store.companiesWithCode(3, 0), QStringList{QStringLiteral("三号建設")});
    EXPECT_TRUE(store.companiesWithCode(2, 0).isEmpty());
}

TEST(CompanyStore, MeritRateTexts)
{
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // Empty or blank text means 0. A sign, surrounding spaces and a decimal point are accepted. A
    // percent sign, full-width digits, a comma, inf, nan and a value too large for a double all
    // give nullopt.
    const Case cases[] = {
        {QString(), 0.0},
        {QStringLiteral("  "), 0.0},
        {QStringLiteral("-15"), -15.0},
        {QStringLiteral(" 40 "), 40.0},
        {QStringLiteral("+5"), 5.0},
        {QStringLiteral("2.5"), 2.5},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("15%"), std::nullopt},
        {QStringLiteral("１５"), std::nullopt}, // full-width digits: the note asks for half-width
        {QStringLiteral("1,5"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("1e999"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CompanyStore::parseMeritRate(c.text), c.value);
    }
    EXPECT_EQ(CompanyStore::formatMeritRate(-15), QStringLiteral("-15"));
    EXPECT_EQ(CompanyStore::formatMeritRate(2.5), QStringLiteral("2.5"));
    // The choices run from 40 first to -40 last, 17 entries in all.
    EXPECT_EQ(CompanyStore::meritRateChoices().size(), 17);
    EXPECT_EQ(CompanyStore::meritRateChoices().first(), QStringLiteral("40"));
    EXPECT_EQ(CompanyStore::meritRateChoices().last(), QStringLiteral("-40"));
}

TEST(CompanyStore, ColumnWidthsMatchTheDatabase)
{
    testsupport::TestDb db;
    auto width = [&](const QString &table, const QString &column) {
        // RDB$FIELD_LENGTH holds the column width in bytes; count returns it as an int.
        return count(db.dm(),
                     QStringLiteral("select f.RDB$FIELD_LENGTH from RDB$RELATION_FIELDS rf "
                                    "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                    "where rf.RDB$RELATION_NAME = :T and rf.RDB$FIELD_NAME = :C"),
                     {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}});
    };
    // Every text column listed by CompanyStore must match its M_COMPANY width, so a changed schema
    // fails here.
    for (const CompanyStore::TextColumn &c : CompanyStore::textColumns()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(width(QStringLiteral("M_COMPANY"), c.name), c.width);
    }
    EXPECT_EQ(width(QStringLiteral("M_ROUHO"), QStringLiteral("ROU_KIKANNUM")), CompanyStore::KikanNumWidth);
    EXPECT_EQ(width(QStringLiteral("M_ROUHO"), QStringLiteral("ROU_EDANUM")), CompanyStore::EdaNumWidth);
    EXPECT_EQ(width(QStringLiteral("M_USER"), QStringLiteral("NAME")), UserStore::NameWidth);
    EXPECT_EQ(width(QStringLiteral("M_USER"), QStringLiteral("ZIP")), UserStore::ZipWidth);
    EXPECT_EQ(width(QStringLiteral("M_USER"), QStringLiteral("TEL")), UserStore::TelWidth);
    EXPECT_EQ(width(QStringLiteral("M_USER"), QStringLiteral("ADDRESS")), UserStore::AddressWidth);
    EXPECT_EQ(width(QStringLiteral("M_USER"), QStringLiteral("TESORIN_MEMO")), UserStore::MemoWidth);
}

TEST(CompanyStore, NumbersOfEveryCompanyAndOneByItsKeyReadAsTheEditorReadsThem)
{
    testsupport::TestDb db(true);
    CompanyStore store = storeOf(db.dm());
    // loadAllRouho is keyed by company id and must agree, row by row, with loadRouho for each
    // company.
    const QHash<int, CompanyStore::RouhoRows> all = store.loadAllRouho();
    const QList<CompanyStore::CompanyRow> companies = store.loadCompanies();
    ASSERT_EQ(all.size(), companies.size());
    for (const CompanyStore::CompanyRow &company : companies) {
        SCOPED_TRACE(company.compName.toStdString());
        const CompanyStore::RouhoRows one = store.loadRouho(company.compId);
        for (size_t n = 0; n < one.size(); ++n) {
            const CompanyStore::RouhoRow &fromAll = all.value(company.compId)[n];
            EXPECT_EQ(fromAll.rouId, one[n].rouId);
            EXPECT_EQ(fromAll.kikanNum, one[n].kikanNum);
            EXPECT_EQ(fromAll.edaNum, one[n].edaNum);
            EXPECT_EQ(fromAll.meritUse, one[n].meritUse);
            EXPECT_EQ(fromAll.meritRate, one[n].meritRate);

            // findRouho and findNumberWithCompany look a number up by its rouId alone.
            const std::optional<CompanyStore::RouhoRow> byKey = store.findRouho(one[n].rouId);
            ASSERT_TRUE(byKey.has_value());
            EXPECT_EQ(byKey->kikanNum, one[n].kikanNum);
            EXPECT_EQ(byKey->meritUse, one[n].meritUse);
            EXPECT_EQ(byKey->meritRate, one[n].meritRate);

            // the company of the number: the one whose numbers hold it, with every column
            const auto withCompany = store.findNumberWithCompany(one[n].rouId);
            ASSERT_TRUE(withCompany.has_value());
            EXPECT_EQ(withCompany->company.compId, company.compId);
            EXPECT_EQ(withCompany->company.compName, company.compName);
            EXPECT_EQ(withCompany->company.daihyouTitle, company.daihyouTitle);
            EXPECT_EQ(withCompany->company.compCode, company.compCode);
            EXPECT_EQ(withCompany->rouho.kikanNum, one[n].kikanNum);
            EXPECT_EQ(withCompany->rouho.edaNum, one[n].edaNum);
        }
    }
    // An id with no row gives an empty optional from both lookups, not an exception.
    EXPECT_FALSE(store.findRouho(999999).has_value());
    EXPECT_FALSE(store.findNumberWithCompany(999999).has_value());
}

TEST(CompanyRecords, SampleOfficeSelectorTexts)
{
    testsupport::TestDb db(true);
    const QList<TCompany> records = LoadCompanyRecords(db.dm().IBDatabase(), db.dm().IBTransaction());
    // The sample holds four companies. A selector text is the code, a full-width space and the
    // name; a number shows as trunk and branch joined by "-", and an empty one shows as "-".
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records.at(0).selectorText(), QStringLiteral("1　株式会社髙橋工務店"));
    EXPECT_EQ(records.at(3).selectorText(), QStringLiteral("4　大和道路株式会社"));
    const TCompany &first = records.at(0);
    EXPECT_EQ(first.rouho[0].selectorText(), QStringLiteral("13101512345-000"));
    EXPECT_EQ(first.rouho[1].selectorText(), QStringLiteral("14104698765-000"));
    EXPECT_EQ(first.rouho[2].selectorText(), QStringLiteral("-"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first.rouho[size_t(i)].rouOrder, i + 1);
        // count reads ROU_ORDER as an int; the COMP_ID filter also shows that each row belongs to
        // this company.
        EXPECT_EQ(count(db.dm(), QStringLiteral("select ROU_ORDER from M_ROUHO where ROU_ID = :ID and COMP_ID = :C"),
                        {{QStringLiteral("ID"), first.rouho[size_t(i)].rouId}, {QStringLiteral("C"), first.compId}}),
                  i + 1);
    }
}

TEST(CompanyRecords, OrderedByCodeNotByKey)
{
    testsupport::TestDb db;
    CompanyStore::RouhoRows numbers{};
    // Code 20 is inserted before code 3. Reading 3 first shows the records are ordered by code,
    // neither by insertion nor by key, and "3" before "20" is not the order of their text.
    storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("後"), 20), numbers);
    storeOf(db.dm()).insertCompany(namedCompany(QStringLiteral("先"), 3), numbers);
    const QList<TCompany> records = LoadCompanyRecords(db.dm().IBDatabase(), db.dm().IBTransaction());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).selectorText(), QStringLiteral("3　先"));
    EXPECT_EQ(records.at(1).selectorText(), QStringLiteral("20　後"));
}

TEST(CompanyRecords, CompanyWithoutItsFourNumbersIsALoadError)
{
    testsupport::TestDb db(true);
    // Only the fourth number of the company with code 3 is removed, and that alone must make the
    // whole load throw.
    exec(db.dm(), QStringLiteral("delete from M_ROUHO where COMP_ID = (select COMP_ID from M_COMPANY where "
                                 "COMP_CODE = 3) and ROU_ORDER = 4"));
    try {
        LoadCompanyRecords(db.dm().IBDatabase(), db.dm().IBTransaction());
        FAIL() << "loaded";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("読込エラー"));
    }
}

TEST(UserStore, FirstSaveCreatesRowOneAndLaterSavesChangeIt)
{
    testsupport::TestDb db;
    UserStore store(db.dm().IBDatabase(), db.dm().IBTransaction());
    // On an empty table, load returns no row.
    EXPECT_FALSE(store.load().has_value());

    UserStore::UserRow row;
    row.name = QStringLiteral("山本　花子");
    row.tel = QStringLiteral("03-0000-1111");
    // true makes this save create the row with USER_ID 1. The commit follows so that the count's
    // query sees it.
    store.save(row, true);
    db.dm().CommitIfActive();
    EXPECT_EQ(count(db.dm(), QStringLiteral("select count(*) from M_USER where USER_ID = 1")), 1);

    std::optional<UserStore::UserRow> back = store.load();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, QStringLiteral("山本　花子"));
    // A field never set reads back as an empty string.
    EXPECT_EQ(back->zip, QString());
    back->tesorinMemo = QStringLiteral("提出代行者");
    // A save with false changes the existing row, so the count stays 1.
    store.save(*back, false);
    db.dm().CommitIfActive();
    EXPECT_EQ(count(db.dm(), QStringLiteral("select count(*) from M_USER")), 1);
    EXPECT_EQ(scalar(db.dm(), QStringLiteral("select TESORIN_MEMO from M_USER")).toString(),
              QStringLiteral("提出代行者"));
}

TEST(CompanyFormState, EnablingFollowsTheListState)
{
    struct Case {
        ListState state;
        int companies;
        bool insert, edit, save, cancel, del, list, editable;
    };
    // closeEnabled is true in every state; gridEnabled and closeAsks equal fieldsEditable.
    // Browsing with no companies enables insert and list but not edit or delete.
    const Case cases[] = {
        {ListState::Closed, 3, false, false, false, false, false, false, false},
        {ListState::Browse, 0, true, false, false, false, false, true, false},
        {ListState::Browse, 2, true, true, false, false, true, true, false},
        {ListState::Insert, 0, false, false, true, true, false, false, true},
        {ListState::Insert, 2, false, false, true, true, false, false, true},
        {ListState::Edit, 2, false, false, true, true, false, false, true},
    };
    for (const Case &c : cases) {
        // The state and company count are joined into one number to label each case.
        SCOPED_TRACE(int(c.state) * 100 + c.companies);
        const CompanyFormState s = CompanyFormState::derive(c.state, c.companies);
        EXPECT_EQ(s.insertEnabled, c.insert);
        EXPECT_EQ(s.editEnabled, c.edit);
        EXPECT_EQ(s.saveEnabled, c.save);
        EXPECT_EQ(s.cancelEnabled, c.cancel);
        EXPECT_EQ(s.deleteEnabled, c.del);
        EXPECT_TRUE(s.closeEnabled);
        EXPECT_EQ(s.listEnabled, c.list);
        EXPECT_EQ(s.fieldsEditable, c.editable);
        EXPECT_EQ(s.gridEnabled, c.editable);
        EXPECT_EQ(s.closeAsks, c.editable); // only typed input is thrown away by closing
    }
}

TEST(Cp932LengthValidator, CountsFullWidthCharactersAsTwoBytes)
{
    struct Case {
        QString text;
        int limit;
        QValidator::State expected;
    };
    // A full-width character counts as 2 bytes and a half-width katakana as 1. So 19 × 2 + 2 = 40
    // passes and 19 × 2 + 3 = 41 fails, and one full-width character exceeds a 1-byte limit.
    const Case cases[] = {
        {QString(20, QChar(0x3042)), 40, QValidator::Acceptable}, // 20 × あ = 40 bytes
        {QString(21, QChar(0x3042)), 40, QValidator::Invalid},
        {QString(19, QChar(0x3042)) + QStringLiteral("ab"), 40, QValidator::Acceptable},
        {QString(19, QChar(0x3042)) + QStringLiteral("abc"), 40, QValidator::Invalid},
        {QStringLiteral("ｱｲｳｴｵ"), 5, QValidator::Acceptable}, // half-width katakana: one byte each
        {QStringLiteral("髙"), 1, QValidator::Invalid},
        {QString(), 0, QValidator::Acceptable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Cp932LengthValidator v(c.limit);
        // validate takes the text and position by non-const reference, so each case works on
        // copies.
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), c.expected);
    }
    // "a" (1 byte) plus "あ" (2) make 3 bytes, and adding "い" would reach 5, over the limit of 4,
    // so the text is cut after "あ".
    EXPECT_EQ(Cp932LengthValidator::truncated(QStringLiteral("aあいう"), 4), QStringLiteral("aあ"));
    EXPECT_EQ(Cp932LengthValidator::truncated(QStringLiteral("ab"), 4), QStringLiteral("ab"));
}
