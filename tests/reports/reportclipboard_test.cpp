/*
 * Tests how ReportClipboard turns report data built from the fixture's database, together with
 * print info and party details, into key-tab-value text split into bracketed sections. Each test
 * adds works under a labour insurance number with addNumber and addWork, builds the data for one
 * year, and then checks the whole text or single values through GetValue and GetText. The checks
 * cover how values are quoted and escaped, how the number, postcode and telephone are split into
 * cells, how groups run on into continuation sections with totals only where a group ends,
 * provisional-measure totals, combined rows, keys that are left out, and text that is refused. The
 * section count is checked against HoukokuPagination, so that each section matches one printed
 * sheet.
 */
#include "reportfixture.h"

#include "fb/error.h"
#include "print/houkokupagination.h"
#include "reports/reportclipboard.h"
#include "reports/reportprintinfo.h"

namespace {

// Each test gets a new fixture, so a test may change party or info before it calls Text or
// Sections without affecting other tests.
class ReportClipboardTest : public ReportDbTest
{
protected:
    ReportClipboardTest()
    {
        // The footer splits the postcode into 100 and 0001 and the telephone at its hyphens into
        // 03, 1234 and 5678. It joins the company name, title and representative name with
        // full-width blanks.
        party.company.compName = QStringLiteral("テスト建設");
        party.company.compAddress = QStringLiteral("東京都千代田区1-1");
        party.company.compZip = QStringLiteral("100-0001");
        party.company.compTel = QStringLiteral("03-1234-5678");
        party.company.daihyouTitle = QStringLiteral("代表取締役");
        party.company.daihyouName = QStringLiteral("山田一郎");
        // The expected header takes 府県 13 from the first two digits, 管轄 01 from the fourth and
        // fifth, and 基幹番号 500000 from the last six. The third digit does not appear in the header.
        party.rouho.kikanNum = QStringLiteral("13101500000");
        party.rouho.edaNum = QStringLiteral("000");
        // A TeishutsuDate of 0 drops the 申請年月日 key, as the no-works test shows.
        info.TeishutsuDate = dateValue(2019, 5, 20);
        info.SakuseiDate = dateValue(2019, 5, 20);
        info.SakuseiDateText = QStringLiteral("2019/05/20");
        info.Chiiki = QStringLiteral("東京");
        // The memo, user and telephone fill the 社会保険労務士 footer keys. The telephone has no hyphen,
        // so it lands whole in 市外局番.
        info.UserMemo = QStringLiteral("提出代行者");
        info.User = QStringLiteral("山田太郎");
        info.UserTel = QStringLiteral("0312345678");
    }

    // The amount 1000000 + day lets each row's value show which work it came from, so totals over
    // days 1..n are n × 1000000 plus 1+…+n. The address is not set here; the expected text shows
    // it as 東京都.
    Work small(int day) const
    {
        return {.begin = QDate(2018, 5, day), .end = QDate(2018, 9, 30), .ukeoi = 1000000 + day, .ratio = 23,
                .chingin = 230000, .kaitei = 2018, .name = QStringLiteral("工事%1").arg(day)};
    }

    ReportParty party;
    ReportPrintInfo info;
};

// Each line is joined with CRLF, and a trailing CRLF is added because Text ends its last line with
// one too.
QString lines(const QStringList &l)
{
    return l.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

TEST_F(ReportClipboardTest, OneGroupOfThreeGivesOneSectionWithNumberLinesTotalsAndFooter)
{
    // Work B has gaku, inc and dec, so its 請負代金の額 shows 2000000 and its 請負金額 shows 2000000 +
    // 100000 − 50000 = 2050000. Rows without inc or dec omit those keys.
    const int rou = addNumber();
    addWork(rou, {.begin = QDate(2018, 4, 10), .end = QDate(2018, 6, 30), .ukeoi = 1000000, .ratio = 23, .chingin = 230000,
                  .kaitei = 2018, .name = QStringLiteral("A工事"), .address = QStringLiteral("東京都港区")});
    // A blank makes the value quoted; the hash sign inside stays as it is then.
    addWork(rou, {.begin = QDate(2018, 5, 1), .end = QDate(2018, 8, 31), .ukeoi = 2050000, .ratio = 23, .chingin = 471500,
                  .kaitei = 2018, .name = QStringLiteral("B工事#2"), .address = QStringLiteral("東京都 新宿区#1"),
                  .gaku = 2000000, .inc = 100000, .dec = 50000});
    // Wages entered by hand; a line break without a blank is escaped.
    addWork(rou, {.begin = QDate(2018, 6, 1), .end = QDate(2018, 9, 30), .ukeoi = 3000000, .ratio = 0, .chingin = 900000,
                  .kaitei = 2018, .name = QStringLiteral("C工事"), .address = QStringLiteral("横浜市\r\n中区")});
    // Work C has a ratio of 0, so its upper ratio cell reads 賃金で算定 and its lower one is empty. Its
    // amount counts in 請負代金の額_計 (1000000 + 2000000 + 3000000 = 6000000) but not in 請負金額_計/通常
    // (1000000 + 2050000 = 3050000). 賃金総額_計 adds all three wages: 230000 + 471500 + 900000 =
    // 1601500.
    const ReportData data = build(rou, 2018);

    // In the expected text, the name with no blank has its hash doubled, and the address with a
    // blank is quoted and keeps its hash.
    const QString expected = lines({
        QStringLiteral("[一括有期事業報告書]"),
        QStringLiteral("労働保険番号/府県\t13"),
        QStringLiteral("労働保険番号/管轄\t01"),
        QStringLiteral("労働保険番号/基幹番号\t500000"),
        QStringLiteral("労働保険番号/枝番号\t000"),
        QStringLiteral("明細[1]/名称\tA工事"),
        QStringLiteral("明細[1]/住所\t東京都港区"),
        QStringLiteral("明細[1]/開始年月日\t2018/04/10"),
        QStringLiteral("明細[1]/終了年月日\t2018/06/30"),
        QStringLiteral("明細[1]/請負代金の額\t1000000"),
        QStringLiteral("明細[1]/請負金額\t1000000"),
        QStringLiteral("明細[1]/賃金総額\t230000"),
        QStringLiteral("明細[1]/労務費率/上段\t"),
        QStringLiteral("明細[1]/労務費率/下段\t23"),
        QStringLiteral("明細[2]/名称\tB工事##2"),
        QStringLiteral("明細[2]/住所\t\"東京都 新宿区#1\""),
        QStringLiteral("明細[2]/開始年月日\t2018/05/01"),
        QStringLiteral("明細[2]/終了年月日\t2018/08/31"),
        QStringLiteral("明細[2]/請負代金の額\t2000000"),
        QStringLiteral("明細[2]/加算する額\t100000"),
        QStringLiteral("明細[2]/控除する額\t50000"),
        QStringLiteral("明細[2]/請負金額\t2050000"),
        QStringLiteral("明細[2]/賃金総額\t471500"),
        QStringLiteral("明細[2]/労務費率/上段\t"),
        QStringLiteral("明細[2]/労務費率/下段\t23"),
        QStringLiteral("明細[3]/名称\tC工事"),
        QStringLiteral("明細[3]/住所\t横浜市#CR#LF中区"),
        QStringLiteral("明細[3]/開始年月日\t2018/06/01"),
        QStringLiteral("明細[3]/終了年月日\t2018/09/30"),
        QStringLiteral("明細[3]/請負代金の額\t3000000"),
        QStringLiteral("明細[3]/請負金額\t3000000"),
        QStringLiteral("明細[3]/賃金総額\t900000"),
        QStringLiteral("明細[3]/労務費率/上段\t賃金で算定"),
        QStringLiteral("明細[3]/労務費率/下段\t"),
        QStringLiteral("事業番号\t35"),
        QStringLiteral("事業サブ分類\t0"),
        QStringLiteral("事業開始年度\t2018"),
        QStringLiteral("合計/請負代金の額_計\t6000000"),
        QStringLiteral("合計/加算する額_計\t100000"),
        QStringLiteral("合計/控除する額_計\t50000"),
        QStringLiteral("合計/請負金額_計/暫定措置\t0"),
        QStringLiteral("合計/請負金額_計/通常\t3050000"),
        QStringLiteral("合計/賃金総額_計/暫定措置\t0"),
        QStringLiteral("合計/賃金総額_計/通常\t1601500"),
        QStringLiteral("申請年月日\t2019/05/20"),
        QStringLiteral("あて先\t東京"),
        QStringLiteral("事業主/郵便番号/配達局番号\t100"),
        QStringLiteral("事業主/郵便番号/町域番号\t0001"),
        QStringLiteral("事業主/電話番号/市外局番\t03"),
        QStringLiteral("事業主/電話番号/市内局番\t1234"),
        QStringLiteral("事業主/電話番号/加入者番号\t5678"),
        QStringLiteral("事業主/住所\t東京都千代田区1-1"),
        QStringLiteral("事業主/氏名\tテスト建設　代表取締役　山田一郎"),
        QStringLiteral("社会保険労務士/作成年月日\t2019/05/20"),
        QStringLiteral("社会保険労務士/表示\t提出代行者"),
        QStringLiteral("社会保険労務士/氏名\t山田太郎"),
        // Without hyphens the whole number is the first part.
        QStringLiteral("社会保険労務士/電話番号/市外局番\t0312345678"),
    });
    // Three works fit one sheet, so the text is a single section with the number header first and
    // the footer last.
    EXPECT_EQ(ReportClipboard::Text(data, info, party), expected);
    // Passing 1 as the last argument must give the same text as leaving it out.
    EXPECT_EQ(ReportClipboard::Text(data, info, party, 1), expected);
}

TEST_F(ReportClipboardTest, FirstGroupOfSevenRunsOnToTheFirstContinuationSection)
{
    const int rou = addNumber();
    for (int day = 1; day <= 7; ++day)
        addWork(rou, small(day));
    const ReportData data = build(rou, 2018);

    // Seven works in one group fill the first sheet with rows 1 to 5. Rows 6 and 7 move to a
    // continuation section, where the row numbers start again at 1.
    std::vector<TKeyValueListImpl> sections = ReportClipboard::Sections(data, info, party);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(HoukokuPagination::Paginate(data.BasicHoukoku).size(), sections.size());
    TKeyValueListImpl &first = sections[0];
    EXPECT_EQ(first.SectionName(), QStringLiteral("一括有期事業報告書"));
    EXPECT_EQ(first.GetValue(QStringLiteral("明細[5]/名称")), QStringLiteral("工事5"));
    EXPECT_EQ(first.GetValue(QStringLiteral("事業番号")), QStringLiteral("35"));
    EXPECT_EQ(first.GetValue(QStringLiteral("事業開始年度")), QStringLiteral("2018"));
    // The group goes on: no totals yet, and the footer follows the group entries.
    const QString firstText = first.GetText();
    EXPECT_FALSE(firstText.contains(QStringLiteral("明細[6]")));
    EXPECT_FALSE(firstText.contains(QStringLiteral("合計/")));
    EXPECT_TRUE(firstText.contains(QStringLiteral("事業開始年度\t2018\r\n申請年月日\t2019/05/20\r\n")));

    // The continuation section has no number header and no footer. Its totals cover all seven
    // works: 7 × 1000000 + 28 = 7000028 and 7 × 230000 = 1610000.
    const QString second = sections[1].GetText();
    EXPECT_EQ(second, lines({
                          QStringLiteral("[続紙1]"),
                          QStringLiteral("明細[1]/名称\t工事6"),
                          QStringLiteral("明細[1]/住所\t東京都"),
                          QStringLiteral("明細[1]/開始年月日\t2018/05/06"),
                          QStringLiteral("明細[1]/終了年月日\t2018/09/30"),
                          QStringLiteral("明細[1]/請負代金の額\t1000006"),
                          QStringLiteral("明細[1]/請負金額\t1000006"),
                          QStringLiteral("明細[1]/賃金総額\t230000"),
                          QStringLiteral("明細[1]/労務費率/上段\t"),
                          QStringLiteral("明細[1]/労務費率/下段\t23"),
                          QStringLiteral("明細[2]/名称\t工事7"),
                          QStringLiteral("明細[2]/住所\t東京都"),
                          QStringLiteral("明細[2]/開始年月日\t2018/05/07"),
                          QStringLiteral("明細[2]/終了年月日\t2018/09/30"),
                          QStringLiteral("明細[2]/請負代金の額\t1000007"),
                          QStringLiteral("明細[2]/請負金額\t1000007"),
                          QStringLiteral("明細[2]/賃金総額\t230000"),
                          QStringLiteral("明細[2]/労務費率/上段\t"),
                          QStringLiteral("明細[2]/労務費率/下段\t23"),
                          QStringLiteral("事業番号\t35"),
                          QStringLiteral("事業サブ分類\t0"),
                          QStringLiteral("事業開始年度\t2018"),
                          QStringLiteral("合計/請負代金の額_計\t7000028"),
                          QStringLiteral("合計/加算する額_計\t0"),
                          QStringLiteral("合計/控除する額_計\t0"),
                          QStringLiteral("合計/請負金額_計/暫定措置\t0"),
                          QStringLiteral("合計/請負金額_計/通常\t7000028"),
                          QStringLiteral("合計/賃金総額_計/暫定措置\t0"),
                          QStringLiteral("合計/賃金総額_計/通常\t1610000"),
                      }));
}

TEST_F(ReportClipboardTest, GroupsBreakSectionsAsTheyBreakSheets)
{
    // Exactly five works close the first sheet with their totals; the next group starts the
    // continuation sheet, whose nine lines run on to a third one.
    const int rou = addNumber();
    for (int day = 1; day <= 5; ++day)
        addWork(rou, small(day));
    for (int day = 1; day <= 10; ++day) {
        Work w = small(day);
        // Setting indust to I37 puts these works in a second group, which shows as 事業番号 37.
        w.indust = I37;
        addWork(rou, w);
    }
    const ReportData data = build(rou, 2018);

    std::vector<TKeyValueListImpl> sections = ReportClipboard::Sections(data, info, party);
    ASSERT_EQ(sections.size(), 3u);
    // One section per printed sheet.
    EXPECT_EQ(HoukokuPagination::Paginate(data.BasicHoukoku).size(), sections.size());
    EXPECT_EQ(sections[0].GetValue(QStringLiteral("事業番号")), QStringLiteral("35"));
    // 5 × 1000000 + 15 = 5000015, so the first group's totals close the first sheet.
    EXPECT_EQ(sections[0].GetValue(QStringLiteral("合計/請負代金の額_計")), QStringLiteral("5000015"));
    EXPECT_EQ(sections[1].SectionName(), QStringLiteral("続紙1"));
    // The continuation sheet holds nine rows, so work 10 spills into a third section. That section
    // carries the second group's totals: 10 × 1000000 + 55 = 10000055.
    EXPECT_EQ(sections[1].GetValue(QStringLiteral("明細[9]/名称")), QStringLiteral("工事9"));
    EXPECT_EQ(sections[1].GetValue(QStringLiteral("事業番号")), QStringLiteral("37"));
    EXPECT_FALSE(sections[1].GetText().contains(QStringLiteral("合計/")));
    EXPECT_EQ(sections[2].SectionName(), QStringLiteral("続紙2"));
    EXPECT_EQ(sections[2].GetValue(QStringLiteral("明細[1]/名称")), QStringLiteral("工事10"));
    EXPECT_EQ(sections[2].GetValue(QStringLiteral("合計/請負代金の額_計")), QStringLiteral("10000055"));
}

TEST_F(ReportClipboardTest, CombinedRowsProvisionalTotalsAndTheNoWorksRow)
{
    const int rou = addNumber();
    // Begun in the provisional-measure window: type 1, amounts at 105/108.
    addWork(rou, {.begin = QDate(2014, 1, 10), .end = QDate(2014, 6, 30), .ukeoi = 10800000, .ratio = 23,
                  .chingin = 2484000, .kaitei = 2012, .name = QStringLiteral("暫定工事")});
    // A row with matome set leaves its start date and both ratio cells empty, as the checks below
    // show.
    addWork(rou, {.begin = QDate(2014, 4, 10), .end = QDate(2014, 7, 30), .ukeoi = 300000, .ratio = 23, .chingin = 69000,
                  .kaitei = 2012, .name = QStringLiteral("小工事"), .matome = true});
    const ReportData data = build(rou, 2014);
    std::vector<TKeyValueListImpl> sections = ReportClipboard::Sections(data, info, party);
    ASSERT_EQ(sections.size(), 1u);
    TKeyValueListImpl &s = sections[0];
    EXPECT_EQ(s.GetValue(QStringLiteral("明細[2]/名称")), QStringLiteral("小工事"));
    EXPECT_EQ(s.GetValue(QStringLiteral("明細[2]/開始年月日")), QString());
    EXPECT_EQ(s.GetValue(QStringLiteral("明細[2]/労務費率/上段")), QString());
    EXPECT_EQ(s.GetValue(QStringLiteral("明細[2]/労務費率/下段")), QString());
    // 11,100,000 x 105 / 108 = 10,791,666; wages at the period's 21 % of that.
    EXPECT_EQ(s.GetValue(QStringLiteral("合計/請負金額_計/暫定措置")), QStringLiteral("10791666"));
    EXPECT_EQ(s.GetValue(QStringLiteral("合計/請負金額_計/通常")), QStringLiteral("11100000"));
    // 10791666 × 21 % = 2266249.86, and the shown total of 2266249 drops the fraction. The normal
    // wage total is 2484000 + 69000 = 2553000.
    EXPECT_EQ(s.GetValue(QStringLiteral("合計/賃金総額_計/暫定措置")), QStringLiteral("2266249"));
    EXPECT_EQ(s.GetValue(QStringLiteral("合計/賃金総額_計/通常")), QStringLiteral("2553000"));

    // A number with no works still gives one section, with no rows and all totals at 0.
    const ReportData none = build(addNumber(), 2014);
    info.TeishutsuDate = 0;
    party.company.compTel.clear();
    std::vector<TKeyValueListImpl> empty = ReportClipboard::Sections(none, info, party);
    ASSERT_EQ(empty.size(), 1u);
    const QString text = empty[0].GetText();
    EXPECT_FALSE(text.contains(QStringLiteral("明細[")));
    EXPECT_TRUE(text.contains(QStringLiteral("合計/賃金総額_計/通常\t0\r\n")));
    // No application date, no telephone: their keys are left out.
    EXPECT_FALSE(text.contains(QStringLiteral("申請年月日")));
    EXPECT_FALSE(text.contains(QStringLiteral("事業主/電話番号")));
    // Clearing the telephone removes only the telephone keys; the postcode cells stay.
    EXPECT_TRUE(text.contains(QStringLiteral("事業主/郵便番号/町域番号\t0001\r\n")));
}

// However the number was typed, the header holds the digits of its printed cells.
TEST_F(ReportClipboardTest, NumberHeaderHoldsTheDigitsOfThePrintedCells)
{
    const int rou = addNumber();
    addWork(rou, small(1));
    const ReportData data = build(rou, 2018);
    struct Case {
        const char *name;
        QString kikan;
        QString eda;
    };
    // Digits only, digits with dashes, and full-width digits with half- and full-width blanks must
    // all give the same header cells.
    const Case cases[] = {
        {"digits only", QStringLiteral("13101512345"), QStringLiteral("000")},
        {"dashes", QStringLiteral("13-1-01-512345"), QStringLiteral("000")},
        {"blanks and full-width digits", QStringLiteral("１３ １ ０１\u3000５１２３４５"), QStringLiteral("０００")},
    };
    const QString header = lines({QStringLiteral("[一括有期事業報告書]"), QStringLiteral("労働保険番号/府県\t13"),
                                  QStringLiteral("労働保険番号/管轄\t01"), QStringLiteral("労働保険番号/基幹番号\t512345"),
                                  QStringLiteral("労働保険番号/枝番号\t000")});
    for (const Case &c : cases) {
        // The trace names the failing case, and the streamed text shows the whole output.
        SCOPED_TRACE(c.name);
        party.rouho.kikanNum = c.kikan;
        party.rouho.edaNum = c.eda;
        EXPECT_TRUE(ReportClipboard::Text(data, info, party).startsWith(header)) << ReportClipboard::Text(data, info, party).toStdString();
    }
}

TEST_F(ReportClipboardTest, TextWithoutAShiftJisFormIsRefused)
{
    const int rou = addNumber();
    addWork(rou, small(1));
    const ReportData data = build(rou, 2018);
    // The emoji has no Shift JIS form, so building the text throws fb::EncodingError instead of
    // returning a string.
    info.User = QStringLiteral("山田\U0001F600");
    EXPECT_THROW(ReportClipboard::Text(data, info, party), fb::EncodingError);
}

} // namespace
