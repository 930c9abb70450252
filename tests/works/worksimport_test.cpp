// Import and export of works exchange files against a fresh sample database.
#include "cache/cachekoujilookups.h"
#include "cache/mindustrycache.h"
#include "cache/mkaiteidatecache.h"
#include "cache/mritsuhistorycache.h"
#include "calendar/datevalue.h"
#include "data/maindm.h"
#include "fb/cp932.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "works/importfilereader.h"
#include "works/worksexport.h"
#include "works/worksimport.h"

#include "testdb.h"

#include "printing.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QFile>

namespace {

// Every Japanese literal in these tests goes through this helper so it is always read as UTF-8,
// whatever the source literal would otherwise default to.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Company 1 of the sample: number 1 (ROU_ID 1) holds works, number 3 (ROU_ID 3) is empty.
constexpr int FullRou = 1;
// Tests also use EmptyRou + 1 as a second target and expect it to start with no works, so the
// passes with and without recalculation can each be checked against only their own rows.
constexpr int EmptyRou = 3;

// Each test gets a new sample database and temporary folder. The caches are declared after db
// because members are built in declaration order and each cache takes &db.dm(). lookups joins the
// three caches for the completed-works import.
class WorksExchangeTest : public ::testing::Test
{
protected:
    testsupport::TestDb db{true};
    testsupport::TempFolder folder;
    TMKaiteiDateCache kaitei{&db.dm()};
    TMRitsuHistoryCache ritsu{&db.dm()};
    TMIndustryCache industry{&db.dm()};
    CacheKoujiLookups lookups{kaitei, ritsu, industry};

    void SetUp() override
    {
        // The caches are switched on before any test body runs, because importKouji hands lookups
        // built on them to the completed-works import; the commenced-works import takes no
        // lookups.
        kaitei.SetActive(true);
        ritsu.SetActive(true);
        industry.SetActive(true);
    }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        // Bytes are written exactly as given, with no encoding step, so tests can give the reader
        // files that are deliberately not CP932. A failed open is recorded, but the path is still
        // returned.
        const QString path = folder.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QString writeLines(const QString &name, const QStringList &lines)
    {
        // Each line is encoded to CP932 and ended with CR LF, the same form the export writes. An
        // empty QString becomes a blank line, which the imports skip without counting it as a
        // success or a failure.
        QByteArray bytes;
        for (const QString &l : lines)
            bytes += fb::toCp932(l) + "\r\n";
        return writeBytes(name, bytes);
    }

    WorksImport::Result importKouji(const QString &path, bool recalc, int rouId = EmptyRou)
    {
        ImportFileReader reader(path);
        // An empty string from Open means the file was accepted; any refusal text fails the
        // expectation before the import runs.
        EXPECT_EQ(reader.Open(), QString());
        return WorksImport::ImportKoujiFile(db.dm(), rouId, lookups, recalc, reader);
    }

    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Stored columns of the works of a number, one text per row, in list order.
    QStringList storedRows(int rouId)
    {
        fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
        // MIKANRYOU sorts first, so 'F' (completed) rows come before 'T' (commenced) rows. Ties
        // fall back to KOUJI_ID, so rows with equal industry code and dates keep insertion order.
        q.setSql(QStringLiteral("select K.*, I.INDUST_CODE from T_KOUJI K left join M_INDUSTRY I on I.INDUST_ID = K.INDUST_ID "
                                "where K.ROU_ID = :R order by K.MIKANRYOU, I.INDUST_CODE, K.\"BEGIN\", K.S_BEGIN, K.KOUJI_ID"));
        q.setInt(QStringLiteral("R"), rouId);
        QStringList rows;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cols;
            // Fields 0–11 are these twelve completed-work columns and 12–15 are the commencement
            // texts. Nulls print as "null", so a missing value stays distinct from an empty text.
            for (const char *c : {"MIKANRYOU", "INDUST_ID", "KOUJI_NAME", "KOUJI_ADDRESS", "UKEOI_GAKU", "UKEOI_INC",
                                  "UKEOI_DEC", "UKEOI", "ROUMURITSU", "CHINGIN", "KAITEI_ID", "MATOME", "S_JIGYOU_BANGOU",
                                  "S_KOUJI_NAME", "S_UKEOI_GAKU", "S_HACCHUSHA"})
                cols << (q.isNull(QLatin1String(c)) ? u("null") : q.asText(QLatin1String(c)));
            // Fields 16–20 are the dates as numeric date values. Tests build their expected text
            // with calendar::toDateValue for that reason.
            for (const char *c : {"BEGIN", "END", "S_BEGIN", "S_END", "P_BEGIN"})
                cols << (q.isNull(QLatin1String(c)) ? u("null") : QString::number(q.asDate(QLatin1String(c))));
            rows << cols.join(QLatin1Char('|'));
        }
        return rows;
    }

    int count(int rouId) { return int(storedRows(rouId).size()); }

    // KOUJI_ID of the works of a number, in key order.
    QList<int> storedIds(int rouId)
    {
        fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
        // Keys are returned in ascending order, so they can be compared directly with
        // Result::insertedIds, which the tests expect in the same order.
        q.setSql(QStringLiteral("select KOUJI_ID from T_KOUJI where ROU_ID = :R order by KOUJI_ID"));
        q.setInt(QStringLiteral("R"), rouId);
        QList<int> ids;
        for (q.open(); !q.eof(); q.next())
            ids << q.asInt(QStringLiteral("KOUJI_ID"));
        return ids;
    }
};

TEST_F(WorksExchangeTest, CompletedWorksRoundTripWithAndWithoutRecalculation)
{
    // Exports all completed works of the full number, imports them into an empty number, and
    // exports again. Byte-equal files show that nothing the file carries is lost. ASSERT_GT keeps
    // the round trip from passing trivially on an empty export.
    const QString exported = folder.file(u("a.csv"));
    const int n = WorksExport::ExportKoujiFile(db.dm(), {FullRou, std::nullopt}, exported);
    ASSERT_GT(n, 10);
    for (const bool recalc : {true, false}) {
        // Recalculating goes to EmptyRou and keeping the file's amounts goes to EmptyRou + 1, so
        // the second pass does not add to the first pass's rows.
        const int rou = recalc ? EmptyRou : EmptyRou + 1;
        const WorksImport::Result r = importKouji(exported, recalc, rou);
        ASSERT_TRUE(r.committed) << r.error.toStdString();
        EXPECT_EQ(r.successCount, n);
        EXPECT_EQ(r.failureCount, 0);
        // With no failures, the summary holds only the success line. When failures exist, a second
        // line with the failure count follows (see FillingRulesAndRefusalReasons).
        EXPECT_EQ(r.SummaryText(), QStringLiteral("成功：%1").arg(n));
        const QString again = folder.file(QStringLiteral("b%1.csv").arg(rou));
        EXPECT_EQ(WorksExport::ExportKoujiFile(db.dm(), {rou, std::nullopt}, again), n);
        EXPECT_EQ(readFile(again), readFile(exported)) << "recalc " << recalc;
    }
    // Same stored completed-work columns too (revision, grouping, wage-based 0); the file does
    // not carry the commencement particulars of works that were completed in place.
    const auto completedColumns = [](const QStringList &rows) {
        QStringList kept;
        for (const QString &row : rows) {
            // Field 0 is MIKANRYOU, so rows starting with T are commenced works; the export does
            // not write these.
            if (row.startsWith(QLatin1Char('T')))
                continue;
            const QStringList cols = row.split(QLatin1Char('|'));
            // Keeps fields 0–11 plus 16–17 (BEGIN and END) and drops the commencement texts and
            // dates. For example, a 21-field row becomes 14 fields.
            kept << (cols.mid(0, 12) + cols.mid(16, 2)).join(QLatin1Char('|'));
        }
        return kept;
    };
    EXPECT_EQ(completedColumns(storedRows(EmptyRou)), completedColumns(storedRows(FullRou)));
    EXPECT_EQ(completedColumns(storedRows(EmptyRou + 1)), completedColumns(storedRows(FullRou)));
}

TEST_F(WorksExchangeTest, ExportWritesQuotedCp932LinesWithCrLf)
{
    {
        fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
        // The completed work has a name containing quotes, a null address, a null UKEOI_INC, a
        // null END and MATOME 'T'. The expected line shows the quotes doubled, the address and end
        // as empty fields, UKEOI_INC as "0" and MATOME as "1".
        q.setSql(u("insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
                   "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values "
                   "(GEN_ID(KOUJI_ID_GEN, 1), 3, 'F', 8, '名称\"A\"', null, '2019-04-01', null, 100, null, 0, 100, 17.5, 17, 2018, 'T')"));
        q.execute();
        // A commenced work in the same number must not appear in the completed export. The
        // commenced export writes its null amount as "0" and its null texts as empty fields.
        q.setSql(u("insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, S_JIGYOU_BANGOU, S_KOUJI_NAME, S_BEGIN, S_END) values "
                   "(GEN_ID(KOUJI_ID_GEN, 1), 3, 'T', '25-1', '開始', '2025-09-01', null)"));
        q.execute();
    }
    const QString path = folder.file(u("x.csv"));
    ASSERT_EQ(WorksExport::ExportKoujiFile(db.dm(), {EmptyRou, std::nullopt}, path), 1);
    EXPECT_EQ(readFile(path), fb::toCp932(u("\"36\",\"2\",\"名称\"\"A\"\"\",\"\",\"2019/04/01\",\"\",\"100\",\"0\",\"0\",\"100\",\"17.5\",\"17\",\"1\"")) + "\r\n");
    ASSERT_EQ(WorksExport::ExportMikanKoujiFile(db.dm(), {EmptyRou, std::nullopt, std::nullopt}, path), 1);
    EXPECT_EQ(readFile(path), fb::toCp932(u("\"25-1\",\"開始\",\"\",\"2025/09/01\",\"\",\"\",\"0\",\"\"")) + "\r\n");

    // Limited to a fiscal year by the end date; a missing end date is in no year.
    EXPECT_EQ(WorksExport::ExportKoujiFile(db.dm(), {EmptyRou, 2019}, path), 0);
    EXPECT_GT(WorksExport::ExportKoujiFile(db.dm(), {FullRou, 2019}, path), 0);
    EXPECT_LT(WorksExport::ExportKoujiFile(db.dm(), {FullRou, 2019}, path), WorksExport::ExportKoujiFile(db.dm(), {FullRou, std::nullopt}, path));
}

TEST_F(WorksExchangeTest, FillingRulesAndRefusalReasons)
{
    // This line carries only the first seven fields; the import fills the rest. The expected row
    // at 310 shows how.
    const QString seven = u("\"35\",\"0\",\"七項目\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000000\"");
    const QString unknownIndustry = u("\"39\",\"0\",\"業種なし\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000000\",\"0\",\"0\",\"1000000\",\"23\",\"230000\",\"\"");
    const QString beforePeriods = u("\"35\",\"0\",\"古い\",\"所在地\",\"2006/03/31\",\"2006/06/30\",\"1000000\",\"0\",\"0\",\"1000000\",\"23\",\"230000\",\"\"");
    const QString header = u("業種,枝番,名称,所在地,自,至,請負代金の額,加算する額,控除する額,請負金額,労務比率,賃金総額,まとめ");
    // 1,234,567 at 23 gives 283,950 (283,950.41 floored); the file says one yen more.
    const QString oneYenOff = u("\"35\",\"0\",\"一円違い\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1234567\",\"0\",\"0\",\"1234567\",\"23\",\"283951\",\"1\"");
    // 2,147,483,647 plus an addition of 1 gives 2,147,483,648, which is above the int range. The
    // line is refused only when recalculating. Without recalculation it is stored with the file's
    // UKEOI of 0.
    const QString overflow = u("\"35\",\"0\",\"桁あふれ\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"2147483647\",\"1\",\"0\",\"0\",\"23\",\"0\",\"\"");
    const QString shifted = u("35,0,工事 A,所在地,2019/04/01,2019/06/30,1000000");
    // The header and the unquoted line with a space in its name come back in failures exactly as
    // written, with no reason in front. The blank line counts toward neither total.
    const QString path = writeLines(u("f.csv"), {header, seven, unknownIndustry, QString(), beforePeriods, oneYenOff, overflow, shifted});

    struct Expect
    {
        bool recalc;
        QString sevenUkeoi;
        QString oneYenOffRow;
        QStringList failures;
    };
    // With recalculation, the seven-field line gets UKEOI 1,000,000, and the one-yen line gets
    // ratio 23.0 and the floored wage 283,950. Without it, the seven-field line keeps UKEOI 0, and
    // the one-yen line stores ratio 0.0 with the file's 283,951.
    const Expect expects[] = {
        {true, u("1000000"), u("23.0|283950"),
         {header, u("業種番号が不正：") + unknownIndustry, u("事業の期間（自）が不正：") + beforePeriods,
          u("再計算後の請負金額が0～2,147,483,647円とならない：") + overflow, shifted}},
        {false, u("0"), u("0.0|283951"),
         {header, u("業種番号が不正：") + unknownIndustry, u("事業の期間（自）が不正：") + beforePeriods, shifted}},
    };
    for (const Expect &e : expects) {
        const int rou = e.recalc ? EmptyRou : EmptyRou + 1;
        const WorksImport::Result r = importKouji(path, e.recalc, rou);
        ASSERT_TRUE(r.committed) << r.error.toStdString();
        EXPECT_EQ(r.failures, e.failures) << "recalc " << e.recalc;
        EXPECT_EQ(r.failureCount, e.failures.size());
        // Two successes (seven-field and one-yen) with recalculation, plus the overflow line
        // without it, which makes three.
        EXPECT_EQ(r.successCount, e.recalc ? 2 : 3);
        EXPECT_EQ(r.SummaryText(), QStringLiteral("成功：%1\r\n失敗：%2").arg(r.successCount).arg(e.failures.size()));

        const QStringList rows = storedRows(rou);
        ASSERT_EQ(rows.size(), r.successCount);
        // The reported keys must match every row now in the number, because the number started
        // empty.
        EXPECT_EQ(r.insertedIds, storedIds(rou));
        const QString sevenRow = *std::find_if(rows.begin(), rows.end(), [](const QString &row) { return row.contains(u("七項目")); });
        // Wage-based with wage total 0; KAITEI_ID of the start date; not grouped.
        EXPECT_TRUE(sevenRow.startsWith(u("F|5|七項目|所在地|1000000|0|0|") + e.sevenUkeoi + u("|0.0|0|2018|F|null"))) << sevenRow.toStdString();
        const QString oneYenRow = *std::find_if(rows.begin(), rows.end(), [](const QString &row) { return row.contains(u("一円違い")); });
        EXPECT_TRUE(oneYenRow.contains(u("|1234567|") + e.oneYenOffRow + u("|2018|T|"))) << oneYenRow.toStdString();
    }
}

TEST_F(WorksExchangeTest, CommencedWorksImportWithoutLookups)
{
    // This line has all eight fields. The text in the month field is not a date, and its stored
    // P_BEGIN is null.
    const QString good = u("\"25-1\",\"開始工事\",\"所在地\",\"2025/09/01\",\"2026/02/27\",\"今月\",\"5000000\",\"発注者\"");
    // Unquoted, with only six fields. The missing amount is stored as 0 and the missing orderer as
    // an empty text, and the sixth field, a date, becomes P_BEGIN.
    const QString withMonth = u("25-2,二件目,所在地,2025/09/01,2026/02/27,2025/10/01");
    const QString noEnd = u("\"25-3\",\"終了なし\",\"\",\"2025/09/01\",\"\",\"\",\"0\",\"\"");
    // noEnd has an empty end date. It is the only line refused, and it comes back as written. The
    // blank line is skipped.
    const QString path = writeLines(u("m.csv"), {good, u(""), noEnd, withMonth});
    ImportFileReader reader(path);
    ASSERT_EQ(reader.Open(), QString());
    const WorksImport::Result r = WorksImport::ImportMikanKoujiFile(db.dm(), EmptyRou, reader);
    ASSERT_TRUE(r.committed);
    EXPECT_EQ(r.successCount, 2);
    EXPECT_EQ(r.failures, QStringList{noEnd});
    const QStringList rows = storedRows(EmptyRou);
    ASSERT_EQ(rows.size(), 2);
    const double sep1 = calendar::toDateValue(QDate(2025, 9, 1));
    const double feb27 = calendar::toDateValue(QDate(2026, 2, 27));
    const double oct1 = calendar::toDateValue(QDate(2025, 10, 1));
    EXPECT_EQ(rows.at(0), QStringLiteral("T|null|null|null|null|null|null|null|null|null|null|null|25-1|開始工事|5000000|発注者|null|null|%1|%2|null").arg(sep1).arg(feb27));
    EXPECT_EQ(rows.at(1), QStringLiteral("T|null|null|null|null|null|null|null|null|null|null|null|25-2|二件目|0||null|null|%1|%2|%3").arg(sep1).arg(feb27).arg(oct1));
    // the keys of the two rows written, for the editor to show them
    EXPECT_EQ(r.insertedIds, storedIds(EmptyRou));
}

// A work whose end (至) lies before its start (自) is not stored: its line is refused with its
// number in the file, for completed and commenced works; the same day twice is a sound period.
TEST_F(WorksExchangeTest, PeriodThatEndsBeforeItBeginsIsRefusedWithItsLineNumber)
{
    const QString backwards = u("\"35\",\"0\",\"逆順\",\"所在地\",\"2024/08/01\",\"2024/07/01\",\"1000000\",\"0\",\"0\",\"1000000\",\"23\",\"230000\",\"\"");
    const QString oneDay = u("\"35\",\"0\",\"一日\",\"所在地\",\"2024/08/01\",\"2024/08/01\",\"1000000\",\"0\",\"0\",\"1000000\",\"23\",\"230000\",\"\"");
    const QString path = writeLines(u("p.csv"), {oneDay, QString(), backwards});
    for (const bool recalc : {true, false}) {
        const int rou = recalc ? EmptyRou : EmptyRou + 1;
        const WorksImport::Result r = importKouji(path, recalc, rou);
        ASSERT_TRUE(r.committed) << r.error.toStdString();
        EXPECT_EQ(r.successCount, 1);
        EXPECT_EQ(r.failures, QStringList{u("3行目：事業の期間の至（2024/07/01）が自（2024/08/01）より前：") + backwards});
        const QStringList rows = storedRows(rou);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows.first().contains(u("一日"))) << rows.first().toStdString();
    }

    const QString commenced = u("\"25-9\",\"逆順開始\",\"所在地\",\"2025/09/01\",\"2025/08/31\",\"\",\"0\",\"\"");
    const QString commencedPath = writeLines(u("mp.csv"), {commenced});
    ImportFileReader reader(commencedPath);
    ASSERT_EQ(reader.Open(), QString());
    const int before = count(EmptyRou);
    const WorksImport::Result m = WorksImport::ImportMikanKoujiFile(db.dm(), EmptyRou, reader);
    ASSERT_TRUE(m.committed);
    EXPECT_EQ(m.successCount, 0);
    EXPECT_EQ(m.failures, QStringList{u("1行目：事業の期間の至（2025/08/31）が自（2025/09/01）より前：") + commenced});
    EXPECT_EQ(count(EmptyRou), before);
}

TEST_F(WorksExchangeTest, DatabaseFailureInTheMiddleLeavesNothingBehind)
{
    {
        // The exception and trigger are committed in their own transaction so the import's inserts
        // see them. Any insert named BOOM then fails inside the database.
        fb::ScopedTransaction tr(db.dm().IBDatabase());
        fb::Query q(db.dm().IBDatabase(), *tr);
        q.setSql(u("create exception E_TEST_BOOM 'boom'"));
        q.execute();
        q.setSql(u("create trigger T_TEST_BOOM for T_KOUJI before insert as begin "
                   "if (new.KOUJI_NAME = 'BOOM') then exception E_TEST_BOOM; end"));
        q.execute();
        tr.commit();
    }
    const auto line = [](const char *name) {
        return u("\"35\",\"0\",\"") + u(name) + u("\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000\",\"0\",\"0\",\"1000\",\"23\",\"230\",\"\"");
    };
    // The third line fails after two inserts have run. The expectations show those two are not
    // kept, no keys are reported and the database's error text is passed through.
    const QString path = writeLines(u("boom.csv"), {line("一"), line("二"), line("BOOM"), line("四")});
    const int before = count(FullRou);
    const WorksImport::Result r = importKouji(path, true, FullRou);
    EXPECT_FALSE(r.committed);
    EXPECT_EQ(r.successCount, 0);
    EXPECT_TRUE(r.insertedIds.isEmpty());
    EXPECT_TRUE(r.error.contains(u("boom"))) << r.error.toStdString();
    EXPECT_EQ(count(FullRou), before);
    // The transaction goes on: a later import works.
    const WorksImport::Result again = importKouji(writeLines(u("ok.csv"), {line("五")}), true, FullRou);
    EXPECT_TRUE(again.committed);
    EXPECT_EQ(count(FullRou), before + 1);
}

TEST_F(WorksExchangeTest, FilesThatAreNotCp932AreRefusedBeforeAnything)
{
    const QByteArray sjisLine = fb::toCp932(u("\"35\",\"0\",\"工事\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000\""));
    const QByteArray utf8Line = u("\"35\",\"0\",\"工事\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000\"").toUtf8();
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *cause;
    };
    const Case cases[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8Line + "\r\n", "UTF-8（BOM付き）"},
        {"UTF-8 without BOM", utf8Line + "\r\n" + utf8Line, "UTF-8で"},
        {"UTF-16", QByteArray("\xFF\xFE", 2) + QByteArray("3\0005\0", 4), "UTF-16"},
        {"broken lead byte at the end of a line", sjisLine + "\r\n" + sjisLine + "\x82\r\n", "2行目"},
        {"NUL bytes", sjisLine + QByteArray("\0\0", 2), "NUL"},
    };
    for (const Case &c : cases) {
        ImportFileReader reader(writeBytes(u("e.csv"), c.bytes));
        const QString refusal = reader.Open();
        EXPECT_TRUE(refusal.startsWith(u("ファイルの文字コードがShift-JIS（CP932）ではないため読み込めません。"))) << c.what;
        EXPECT_TRUE(refusal.contains(u(c.cause))) << c.what << ": " << refusal.toStdString();
    }
    ImportFileReader missing(folder.file(u("none.csv")));
    EXPECT_EQ(missing.Open(), u("ファイル名が不正です"));

    // Half-width kana only: ﾃｽ is C3 BD in Shift-JIS, which is also a valid two-byte UTF-8
    // sequence; the file is still Shift-JIS.
    const QByteArray kanaOnly = fb::toCp932(u("\"35\",\"0\",\"ﾃｽ\",\"ﾃｽ\",\"2019/04/01\",\"2019/06/30\",\"1000\""));
    ImportFileReader kana(writeBytes(u("k.csv"), kanaOnly + "\r\n" + kanaOnly + "\r\n"));
    EXPECT_EQ(kana.Open(), QString());
}

TEST_F(WorksExchangeTest, LineEndsOfAnyKindAndAnOverlongLine)
{
    const QByteArray line = fb::toCp932(u("\"35\",\"0\",\"工事\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000\""));
    // Forty times the limit, so the line has to be read across many chunks. The CR LF that follows
    // it tests a line end that may fall on a chunk boundary.
    const QByteArray huge(ImportFileReader::MaxLineBytes * 40, 'x');
    // CR, LF and CR LF end lines; CR LF split across read chunks still counts once; the last
    // line needs no end.
    const QByteArray bytes = line + "\r" + line + "\n" + huge + "\r\n\r\n" + line + "\n\n" + line;
    const WorksImport::Result r = importKouji(writeBytes(u("l.csv"), bytes), true);
    ASSERT_TRUE(r.committed) << r.error.toStdString();
    // Four copies of line are imported, while the two blank lines count neither way. The oversized
    // line is the only failure.
    EXPECT_EQ(r.successCount, 4);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures.at(0).startsWith(QStringLiteral("行が長すぎる（%1バイト）：xxx").arg(huge.size()))) << r.failures.at(0).toStdString();
    // The failure text shows the byte count and only the start of the line, so a huge line does
    // not fill the failure list.
    EXPECT_LT(r.failures.at(0).size(), 200);
}

TEST_F(WorksExchangeTest, EveryLineLengthAndLineEndReadsBackWhole)
{
    // The line end is looked for several bytes at a time: every length around those steps, a
    // CR, LF or CR LF at every place in them, and a CR or LF inside a text of kana and kanji.
    struct End {
        const char *name;
        QByteArray bytes;
    };
    const End ends[] = {{"CR", "\r"}, {"LF", "\n"}, {"CR LF", "\r\n"}};
    for (const End &end : ends) {
        QByteArray bytes;
        QList<QByteArray> expected;
        for (int length = 0; length <= 25; ++length) {
            QByteArray line;
            for (int i = 0; i < length; ++i)
                line += i % 3 == 2 ? QByteArray("\x8D\x48") : QByteArray(1, char('a' + i % 26)); // 工
            expected << line;
            bytes += line + end.bytes;
        }
        ImportFileReader reader(writeBytes(u("e.csv"), bytes));
        ASSERT_EQ(reader.Open(), QString()) << end.name;
        ImportFileReader::Line read;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(reader.Next(read)) << end.name << ", line " << i + 1;
            EXPECT_EQ(read.text, fb::fromCp932(expected.at(i))) << end.name << ", line " << i + 1;
            // byteLength is the line's bytes without its line end, so it matches the encoded
            // expectation in every case.
            EXPECT_EQ(read.byteLength, expected.at(i).size()) << end.name << ", line " << i + 1;
            EXPECT_EQ(reader.LineNumber(), i + 1) << end.name;
        }
        // The final line end does not produce an extra empty line.
        EXPECT_FALSE(reader.Next(read)) << end.name << ": a line after the last";
    }
}

TEST_F(WorksExchangeTest, TextsLongerThanTheirColumnsRefuseTheLineOnly)
{
    // 51 two-byte characters exceed the 100-byte name column. Only that line is refused, and the
    // short line after it is still stored.
    const QString longName = QString(51, QChar(0x3042)); // 102 bytes
    const QString path = writeLines(u("t.csv"), {u("35,0,") + longName + u(",所在地,2019/04/01,2019/06/30,1000"),
                                                 u("35,0,短い,所在地,2019/04/01,2019/06/30,1000")});
    const WorksImport::Result r = importKouji(path, true);
    ASSERT_TRUE(r.committed) << r.error.toStdString();
    EXPECT_EQ(r.successCount, 1);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.failures.at(0).startsWith(u("事業の名称が100バイトを超える："))) << r.failures.at(0).toStdString();
}

} // namespace
