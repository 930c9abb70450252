// Line splitting, field reading and the two import records, without a database.
#include "calendar/datevalue.h"
#include "works/exchangefields.h"
#include "works/koujiimportrow.h"
#include "cache/koujilookups.h"
#include "works/koujidetail.h"
#include "works/mikankoujidetail.h"
#include "works/splitimportline.h"

#include "printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include <QRandomGenerator>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

double day(int y, int m, int d)
{
    return calendar::toDateValue(QDate(y, m, d));
}

struct SplitCase
{
    const char *line;
    QStringList fields;
};

// Each case is fed to SplitImportLine on its own, and the field list must match exactly. A null
// QString() marks an empty field, and an empty list means the line gives no fields at all.
TEST(SplitImportLine, CommaListWithQuotesAndBlankSeparators)
{
    // An unquoted ASCII blank separates fields as a comma does, so "a b,c" gives three fields.
    // Blanks around fields are dropped, so a blank after the last comma adds nothing, while a bare
    // trailing comma adds an empty field. Inside quotes a doubled quote becomes one quote and an
    // unclosed quote runs to the end of the line. Text right after a closing quote starts a new
    // field: "\"ab\"cd,e" gives ab, cd, e. A quote inside an unquoted field is kept as it is.
    const SplitCase cases[] = {
        {"a b,c", {u("a"), u("b"), u("c")}},
        {"a,c,,d", {u("a"), u("c"), QString(), u("d")}},
        {"a,", {u("a"), QString()}},
        {"a, ", {u("a")}}, // a blank after the last comma: no empty field
        {"\"x y\",z", {u("x y"), u("z")}},
        {"\"say \"\"hi\"\"\"", {u("say \"hi\"")}},
        {"\"\"\"\"", {u("\"")}},
        {"\"open", {u("open")}},
        {"\"ab\"cd,e", {u("ab"), u("cd"), u("e")}},
        {"  \t a  ,  b  ", {u("a"), u("b")}},
        {"a\"b,c", {u("a\"b"), u("c")}},
        {"", {}},
        {"   ", {}},
        {",", {QString(), QString()}},
        {"工事　A,\"所在地、二丁目\"", {u("工事　A"), u("所在地、二丁目")}}, // the ideographic space is no blank
        {"工事 A,b", {u("工事"), u("A"), u("b")}},
    };
    // The line is streamed into the failure message so the failing row can be identified.
    for (const SplitCase &c : cases)
        EXPECT_EQ(SplitImportLine(u(c.line)), c.fields) << c.line;
}

// This is a round-trip check: whatever ExchangeFields::JoinLine writes for a field list must split
// back into the same list. The alphabet holds blank, comma, quote, tab and CR, the characters that
// force quoting, mixed with plain text.
TEST(SplitImportLine, ReadsBackWhatTheWriterJoinsForRandomFields)
{
    const QString alphabet = u("a1 ,\"\t/工事\r-");
    // A fixed seed keeps all 3000 rounds the same on every run, so a failure can be reproduced.
    QRandomGenerator rng(20240401);
    for (int round = 0; round < 3000; ++round) {
        QStringList fields;
        // Lists have 1 to 13 fields of 0 to 7 characters each, so empty fields and a list holding
        // one empty field are both produced. The writer must join these so that they do not split
        // back to an empty list.
        const int count = rng.bounded(1, 14);
        for (int f = 0; f < count; ++f) {
            QString field;
            const int len = rng.bounded(0, 8);
            for (int i = 0; i < len; ++i)
                field += alphabet.at(rng.bounded(alphabet.size()));
            fields << field;
        }
        // ASSERT ends the test at the first mismatching round, and the message shows the joined
        // line.
        ASSERT_EQ(SplitImportLine(ExchangeFields::JoinLine(fields)), fields) << ExchangeFields::JoinLine(fields).toStdString();
    }
}

// Random lines check invariants rather than exact output. The same two record objects are reused
// across all 20000 rounds, so a refused line must also wipe values left by an earlier accepted
// one.
TEST(SplitImportLine, RandomLinesNeverBreakTheParsers)
{
    const QString alphabet = u("0123456789/,\" .-\tT1工");
    QRandomGenerator rng(7);
    TKoujiDetail kouji;
    TMikanKoujiDetail mikan;
    for (int round = 0; round < 20000; ++round) {
        QString line;
        const int len = rng.bounded(0, 90);
        for (int i = 0; i < len; ++i)
            line += alphabet.at(rng.bounded(alphabet.size()));
        const QStringList fields = SplitImportLine(line);
        // No field can be longer than its line, because quote removal only ever shortens text.
        for (const QString &f : fields)
            ASSERT_LE(f.size(), line.size());
        // A refused line leaves the record cleared: industry code 0 and MATOME "F".
        if (!kouji.Parse(line)) {
            ASSERT_EQ(kouji.INDUST_CODE, 0);
            ASSERT_EQ(kouji.MATOME, u("F"));
        } else {
            // An accepted line always has at least seven fields and never a negative contract
            // amount or ratio, matching the refusal rules tested in UsableAndRefusedLines.
            ASSERT_GE(fields.size(), 7);
            ASSERT_GE(kouji.UKEOI_GAKU, 0);
            ASSERT_GE(kouji.ROUMURITSU, 0.0);
        }
        // An accepted unfinished-work line always has a start date, and a refused one has its name
        // cleared.
        if (mikan.Parse(line))
            ASSERT_NE(mikan.S_BEGIN, 0.0);
        else
            ASSERT_EQ(mikan.S_KOUJI_NAME, QString());
    }
}

// The readers return an empty std::optional on failure. WholeNumber takes only decimal digits with
// an optional sign and surrounding blanks, within qint32: 2147483647 is read and 2147483648 is
// refused. Date wants a four-digit year, slashes and no time, and rejects impossible days: the
// 29th of February reads in 2020 but not in 2019.
TEST(ExchangeFields, NumbersDatesAndRatios)
{
    EXPECT_EQ(ExchangeFields::WholeNumber(u("1000000")), 1000000);
    EXPECT_EQ(ExchangeFields::WholeNumber(u(" -12 ")), -12);
    EXPECT_EQ(ExchangeFields::WholeNumber(u("2147483647")), 2147483647);
    EXPECT_FALSE(ExchangeFields::WholeNumber(u("2147483648")));
    EXPECT_FALSE(ExchangeFields::WholeNumber(u("1,000")));
    EXPECT_FALSE(ExchangeFields::WholeNumber(u("0x10")));
    EXPECT_FALSE(ExchangeFields::WholeNumber(u("")));

    EXPECT_EQ(ExchangeFields::Date(u("2019/04/01")), day(2019, 4, 1));
    EXPECT_EQ(ExchangeFields::Date(u("2020/2/29")), day(2020, 2, 29));
    EXPECT_FALSE(ExchangeFields::Date(u("2019/02/29")));
    EXPECT_FALSE(ExchangeFields::Date(u("19/04/01")));
    EXPECT_FALSE(ExchangeFields::Date(u("2019-04-01")));
    EXPECT_FALSE(ExchangeFields::Date(u("2019/04/01 10:00")));
    EXPECT_FALSE(ExchangeFields::Date(u("")));

    // FormatDate turns 0, the no-date value, into an empty string. FormatRatio drops a zero
    // fraction, so 23.0 prints "23", but keeps "17.5".
    EXPECT_EQ(ExchangeFields::FormatDate(day(2019, 4, 1)), u("2019/04/01"));
    EXPECT_EQ(ExchangeFields::FormatDate(0), QString());
    EXPECT_EQ(ExchangeFields::FormatRatio(23.0), u("23"));
    EXPECT_EQ(ExchangeFields::FormatRatio(17.5), u("17.5"));
    EXPECT_EQ(ExchangeFields::FormatRatio(0.0), u("0"));
    // Decimal refuses inf and nan text, and trims blanks around a number before reading it.
    EXPECT_FALSE(ExchangeFields::Decimal(u("inf")));
    EXPECT_FALSE(ExchangeFields::Decimal(u("nan")));
    EXPECT_EQ(ExchangeFields::Decimal(u(" 17.5 ")), 17.5);
}

// Whole numbers and ratios are read by hand; Qt's own reading is the reference.
TEST(ExchangeFields, NumbersReadAsQtReadsThem)
{
    // The texts cover signs, leading zeros, both qint32 limits and one past each, fullwidth
    // digits, embedded blanks, decimals that round awkwardly in binary, 15 to 17 significant
    // digits, exponents, overflow (1e400), and empty or blank text.
    const char *const texts[] = {"0", "7", "+5", "-0", "007", "-2147483648", "-2147483649", "2147483647", "2147483648",
                                 "99999999999999999999", "-", "+", "--1", "1-", "1 2", "１２", "23.0", "17.5", "0.1",
                                 "0.3", "2.675", "123456789012345", "1234567890123456", "12345678.9012345", ".5",
                                 "5.", "1.2.3", "1e2", "1E-1", "-0.5", "+0.5", "4.35", "0.0000001", "999999999999999.",
                                 "1.7976931348623157e308", "1e400", "", " ", "12a"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        const QString trimmed = t.trimmed();
        bool ok = false;
        const int whole = trimmed.toInt(&ok, 10);
        // WholeNumber must agree with QString::toInt on the trimmed text whenever that text is
        // only ASCII digits and signs, and must refuse everything else. Fullwidth "１２", "1 2" and
        // "-2147483649" are therefore all refused.
        const bool plainDigits = !trimmed.isEmpty()
            && std::all_of(trimmed.begin(), trimmed.end(),
                           [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('+'); });
        const std::optional<qint32> read = ExchangeFields::WholeNumber(t);
        if (ok && plainDigits) {
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, whole);
        } else {
            EXPECT_FALSE(read.has_value());
        }
        const double ratio = trimmed.toDouble(&ok);
        const bool decimalChars = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
            return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral(".-+eE").contains(c);
        });
        const std::optional<double> decimal = ExchangeFields::Decimal(t);
        if (ok && decimalChars && std::isfinite(ratio) && !trimmed.isEmpty()) {
            ASSERT_TRUE(decimal.has_value());
            EXPECT_EQ(*decimal, ratio); // bit for bit
        } else {
            EXPECT_FALSE(decimal.has_value());
        }
    }
}

// An empty quoted field gives an empty field. A doubled quote opening the content becomes a
// leading quote. Blanks around unquoted values are trimmed.
TEST(SplitImportLine, QuotedFieldsWithAndWithoutDoubledQuotes)
{
    struct Case {
        const char *name;
        const char *line;
        QStringList fields;
    };
    const Case cases[] = {
        {"plain quoted", "\"a\",\"b\"", {u("a"), u("b")}},
        {"empty quoted", "\"\",\"b\"", {QString(), u("b")}},
        {"doubled quote inside", "\"名称 \"\"A\"\"\",x", {u("名称 \"A\""), u("x")}},
        {"doubled quote first", "\"\"\"a\",b", {u("\"a"), u("b")}},
        {"unclosed", "\"abc", {u("abc")}},
        {"trailing comma", "\"a\",", {u("a"), QString()}},
        {"unquoted with blanks", " 1 , 2 ", {u("1"), u("2")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList got = SplitImportLine(QString::fromUtf8(c.line));
        // The sizes are compared first, and on a mismatch the whole split is shown joined with
        // '|'. The per-index loop then names the first field that differs.
        ASSERT_EQ(got.size(), c.fields.size()) << got.join(QLatin1Char('|')).toStdString();
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.fields[i]) << i;
    }
}

// In this fully quoted 13-field line, the name's doubled quotes collapse to single quotes, the
// amounts and ratio land in their typed members, and the last field "1" becomes MATOME "T".
TEST(KoujiDetailParse, ReadsAllThirteenFields)
{
    TKoujiDetail d;
    ASSERT_TRUE(d.Parse(u("\"36\",\"2\",\"名称 \"\"A\"\"\",\"所在地\",\"2019/04/01\",\"2019/06/30\",\"1000000\","
                          "\"200000\",\"50000\",\"1150000\",\"17.5\",\"201250\",\"1\"")));
    EXPECT_EQ(d.INDUST_CODE, 36);
    EXPECT_EQ(d.INDUST_SUB, 2);
    EXPECT_EQ(d.KOUJI_NAME, u("名称 \"A\""));
    EXPECT_EQ(d.KOUJI_ADDRESS, u("所在地"));
    EXPECT_EQ(d.BEGIN, day(2019, 4, 1));
    EXPECT_EQ(d.END, day(2019, 6, 30));
    EXPECT_EQ(d.UKEOI_GAKU, 1000000);
    EXPECT_EQ(d.UKEOI_INC, 200000);
    EXPECT_EQ(d.UKEOI_DEC, 50000);
    EXPECT_EQ(d.UKEOI, 1150000);
    EXPECT_DOUBLE_EQ(d.ROUMURITSU, 17.5);
    EXPECT_EQ(d.CHINGIN, 201250);
    EXPECT_EQ(d.MATOME, u("T"));
}

// usable is the value Parse is expected to return for the line.
struct ParseCase
{
    const char *what;
    const char *line;
    bool usable;
};

TEST(KoujiDetailParse, UsableAndRefusedLines)
{
    // Seven fields is the minimum. Industry, sub-number, both dates and a non-negative contract
    // amount must all read. Later amounts that are not numbers read as 0, but negative ones refuse
    // the line. The ratio must be a non-negative number, though blank text reads as 0. An unquoted
    // blank in the name splits it in two, which pushes the dates out of place.
    const ParseCase cases[] = {
        {"seven fields", "35,0,工事,所在地,2019/04/01,2019/06/30,1000000", true},
        {"six fields", "35,0,工事,所在地,2019/04/01,2019/06/30", false},
        {"empty line", "", false},
        {"header line", "業種,枝番,名称,所在地,自,至,請負代金の額", false},
        {"industry not a number", "x,0,工事,所在地,2019/04/01,2019/06/30,1000000", false},
        {"sub-number empty", "35,\"\",工事,所在地,2019/04/01,2019/06/30,1000000", false},
        {"start not a date", "35,0,工事,所在地,2019/13/01,2019/06/30,1000000", false},
        {"end empty", "35,0,工事,所在地,2019/04/01,\"\",1000000", false},
        {"negative price", "35,0,工事,所在地,2019/04/01,2019/06/30,-1", false},
        {"price not a number", "35,0,工事,所在地,2019/04/01,2019/06/30,1e6", false},
        {"added amount text reads 0", "35,0,工事,所在地,2019/04/01,2019/06/30,1,abc", true},
        {"negative added amount", "35,0,工事,所在地,2019/04/01,2019/06/30,1,-5", false},
        {"negative wage total", "35,0,工事,所在地,2019/04/01,2019/06/30,1,0,0,1,23,-1", false},
        {"ratio text", "35,0,工事,所在地,2019/04/01,2019/06/30,1,0,0,1,abc,0", false},
        {"negative ratio", "35,0,工事,所在地,2019/04/01,2019/06/30,1,0,0,1,-2,0", false},
        {"blank ratio reads 0", "35,0,工事,所在地,2019/04/01,2019/06/30,1,0,0,1,\"  \",0", true},
        {"unquoted name with a blank shifts the fields", "35,0,工事 A,所在地,2019/04/01,2019/06/30,1000000", false},
    };
    for (const ParseCase &c : cases) {
        TKoujiDetail d;
        // The stale name shows that Parse clears the record first, so a refused line keeps nothing
        // from before.
        d.KOUJI_NAME = u("stale");
        EXPECT_EQ(d.Parse(u(c.line)), c.usable) << c.what;
        if (!c.usable) {
            EXPECT_EQ(d.KOUJI_NAME, QString()) << c.what;
            EXPECT_EQ(d.MATOME, u("F")) << c.what;
        }
    }
    // MATOME is read from the trimmed last field: " T " gives "T", and "yes" gives "F". Blank
    // amount, ratio and wage fields still let the line through.
    TKoujiDetail d;
    ASSERT_TRUE(d.Parse(u("35,0,工事,所在地,2019/04/01,2019/06/30,1,abc,,,,,\" T \"")));
    EXPECT_EQ(d.UKEOI_INC, 0);
    EXPECT_EQ(d.MATOME, u("T"));
    ASSERT_TRUE(d.Parse(u("35,0,工事,所在地,2019/04/01,2019/06/30,1,,,,,,yes")));
    EXPECT_EQ(d.MATOME, u("F"));
}

// The sixth field, the notice month, is read as a date. Unreadable text such as "来月" gives 0
// (none) without refusing the line. The amount may be negative.
TEST(MikanKoujiDetailParse, NoticeMonthAndAmountRules)
{
    TMikanKoujiDetail d;
    ASSERT_TRUE(d.Parse(u("\"25-001\",\"名称\",\"所在地\",\"2025/09/01\",\"2026/02/27\",\"来月\",\"-500\",\"発注者\"")));
    EXPECT_EQ(d.S_JIGYOU_BANGOU, u("25-001"));
    EXPECT_EQ(d.S_BEGIN, day(2025, 9, 1));
    EXPECT_EQ(d.S_END, day(2026, 2, 27));
    EXPECT_EQ(d.P_BEGIN, 0.0); // unreadable notice month: none
    EXPECT_EQ(d.S_UKEOI_GAKU, -500);
    EXPECT_EQ(d.S_HACCHUSHA, u("発注者"));

    // Six fields are enough, and the missing amount and S_HACCHUSHA fall back to 0 and empty.
    ASSERT_TRUE(d.Parse(u("1,名称,所在地,2025/09/01,2026/02/27,2025/10/01")));
    EXPECT_EQ(d.P_BEGIN, day(2025, 10, 1));
    EXPECT_EQ(d.S_UKEOI_GAKU, 0);
    EXPECT_EQ(d.S_HACCHUSHA, QString());

    // Each refused line must clear S_KOUJI_NAME, even though d still holds the record parsed just
    // before.
    const ParseCase refused[] = {
        {"four fields", "1,名称,所在地,2025/09/01", false},
        {"planned end empty (as exported without one)", "\"1\",\"名称\",\"所在地\",\"2025/09/01\",\"\",\"\",\"0\",\"\"", false},
        {"amount present but not a number", "1,名称,所在地,2025/09/01,2026/02/27,,abc", false},
    };
    for (const ParseCase &c : refused) {
        EXPECT_FALSE(d.Parse(u(c.line))) << c.what;
        EXPECT_EQ(d.S_KOUJI_NAME, QString()) << c.what;
    }
}

// Master data as a table: industry 35-0 is key 5, one revision from 2018-04-01 to 2024-03-31
// with the ratio 23 for key 5 only; industry 36-1 (key 7) has no ratio in it.
class TableLookups : public KoujiLookups
{
public:
    int FindKaiteiID(double date) const override
    {
        // A start date inside the span, both ends included, gets revision 2018. -1 means no
        // revision.
        return day(2018, 4, 1) <= date && date <= day(2024, 3, 31) ? 2018 : -1;
    }
    double FindRoumuhiRitsu(int kaiteiID, int industID) const override
    {
        // -1.0 is the no-ratio answer, which FillFrom must treat as missing.
        return kaiteiID == 2018 && industID == 5 ? 23.0 : -1.0;
    }
    // Only the two industries named above resolve. Any other pair, such as 35-1 or 39-0, gets -1.
    int FindIndustID(int code, int sub) const override
    {
        if (code == 35 && sub == 0)
            return 5;
        if (code == 36 && sub == 1)
            return 7;
        return -1;
    }
};

// reason is the exact text FillFrom must return. The expected UKEOI, ROUMURITSU and CHINGIN are
// checked only when reason is empty.
struct FillCase
{
    const char *what;
    const char *line;
    bool recalc;
    const char *reason; // empty: the row is filled
    qint32 ukeoi;
    double ritsu;
    qint32 chingin;
};

TEST(KoujiImportRowFill, FillingRulesUnderTheRecalculationOption)
{
    // With recalc, UKEOI is recomputed as UKEOI_GAKU + INC - DEC and the wage comes from the
    // master ratio: 1000000 at 23 gives 230000. Without recalc, the file's UKEOI is kept, and the
    // master ratio is stored only if the file's wage equals the wage that ratio gives; at 230001
    // the ratio becomes 0 and the file's wage is kept. A file ratio of 0 marks a wage-based row,
    // which keeps its wage and needs no master ratio. A recomputed sum outside 0 to 2147483647 is
    // refused, for example 100 - 101 = -1.
    const FillCase cases[] = {
        // The file's ratio only tells wage-based from not: the master's 23 is stored.
        {"file ratio ignored, recalc", "35,0,a,b,2019/04/01,2019/06/30,1000000,0,0,5,99,1,", true, "", 1000000, 23.0, 230000},
        {"file ratio ignored, same wage", "35,0,a,b,2019/04/01,2019/06/30,1000000,0,0,1000000,99,230000,", false, "", 1000000, 23.0, 230000},
        {"wage differs by one yen", "35,0,a,b,2019/04/01,2019/06/30,1000000,0,0,1000000,23,230001,", false, "", 1000000, 0.0, 230001},
        {"wage-based file keeps its wage, recalc", "35,0,a,b,2019/04/01,2019/06/30,1000000,200000,50000,7,0,12345,", true, "", 1150000, 0.0, 12345},
        {"wage-based file keeps its amount, no recalc", "35,0,a,b,2019/04/01,2019/06/30,1000000,200000,50000,7,0,12345,", false, "", 7, 0.0, 12345},
        {"deduction beyond the rest", "35,0,a,b,2019/04/01,2019/06/30,100,0,101,0,0,0,", true, "再計算後の請負金額が0～2,147,483,647円とならない", 0, 0.0, 0},
        {"deduction beyond the rest, no recalc", "35,0,a,b,2019/04/01,2019/06/30,100,0,101,0,0,0,", false, "", 0, 0.0, 0},
        {"last day of the revision", "35,0,a,b,2024/03/31,2024/06/30,1000,0,0,1000,23,230,", true, "", 1000, 23.0, 230},
        {"day after the revision", "35,0,a,b,2024/04/01,2024/06/30,1000,0,0,1000,23,230,", true, "事業の期間（自）が不正", 0, 0.0, 0},
        {"industry checked before the period", "39,0,a,b,2006/04/01,2006/06/30,1000,0,0,1000,23,230,", true, "業種番号が不正", 0, 0.0, 0},
        {"sub-number is part of the industry", "35,1,a,b,2019/04/01,2019/06/30,1000,0,0,1000,23,230,", true, "業種番号が不正", 0, 0.0, 0},
        {"no ratio for the industry", "36,1,a,b,2019/04/01,2019/06/30,1000,0,0,1000,23,230,", true, "事業の期間（自）/業種番号が不正", 0, 0.0, 0},
        {"no ratio needed when wage-based", "36,1,a,b,2019/04/01,2019/06/30,1000,0,0,1000,0,230,", true, "", 1000, 0.0, 230},
        {"amount range checked before the ratio", "36,1,a,b,2019/04/01,2019/06/30,2147483647,1,0,0,23,0,", true, "再計算後の請負金額が0～2,147,483,647円とならない", 0, 0.0, 0},
    };
    const TableLookups lookups;
    for (const FillCase &c : cases) {
        TKoujiDetail d;
        ASSERT_TRUE(d.Parse(u(c.line))) << c.what;
        KoujiImportRow row;
        // 3 is passed as the ROU_ID that a filled row must carry. An empty return means the row
        // was filled.
        const QString reason = row.FillFrom(d, 3, lookups, c.recalc);
        EXPECT_EQ(reason, u(c.reason)) << c.what;
        if (!reason.isEmpty())
            continue;
        EXPECT_EQ(row.ROU_ID, 3) << c.what;
        // Every filled row gets MIKANRYOU "F" and the revision ID found for its start date.
        EXPECT_EQ(row.MIKANRYOU, u("F")) << c.what;
        EXPECT_EQ(row.KAITEI_ID, 2018) << c.what;
        EXPECT_EQ(row.UKEOI, c.ukeoi) << c.what;
        EXPECT_EQ(row.ROUMURITSU, c.ritsu) << c.what;
        EXPECT_EQ(row.CHINGIN, c.chingin) << c.what;
    }
}

} // namespace
