// The number formats of the forms and the choice of printing fonts.

#include "print/printfonts.h"
#include "print/printformat.h"
#include "print/reportprintvariables.h"
#include "calendar/datevalue.h"

#include "printtestutil.h"
#include "testdb.h"

#include <QDate>
#include <QFile>

namespace {

// Amount groups thousands with commas and keeps a leading minus, while AmountOrBlank gives an
// empty string for zero. Plain prints the shortest decimal with no grouping and no exponent, so
// 10000000000.0 stays "10000000000". In a Pattern, "#,###" drops a zero entirely and leaves "()",
// whereas "#,##0" keeps the "0". ".##0" forces three decimals and prints no integer part below
// one, so 0.5 gives ".500".
TEST(PrintFormat, Numbers)
{
    struct Case {
        const char *name;
        QString actual;
        const char *expected;
    };
    // Each actual string is computed while the array is initialised, before any expectation runs.
    const Case cases[] = {
        {"Amount", PrintFormat::Amount(1234567), "1,234,567"},
        {"AmountZero", PrintFormat::Amount(0), "0"},
        {"AmountNegative", PrintFormat::Amount(-5000), "-5,000"},
        {"AmountElevenDigits", PrintFormat::Amount(99999999999.0), "99,999,999,999"},
        {"AmountOrBlankZero", PrintFormat::AmountOrBlank(0), ""},
        {"Plain", PrintFormat::Plain(23), "23"},
        {"PlainDecimal", PrintFormat::Plain(17.5), "17.5"},
        {"PlainRate", PrintFormat::Plain(0.02), "0.02"},
        {"PlainLong", PrintFormat::Plain(10000000000.0), "10000000000"},
        {"Fixed3", PrintFormat::Fixed3(8.61), "8.610"},
        {"ParenthesesGrouped", PrintFormat::Pattern(QStringLiteral("(#,###)"), 1234567), "(1,234,567)"},
        {"ParenthesesZeroKept", PrintFormat::Pattern(QStringLiteral("(#,##0)"), 0), "(0)"},
        {"ParenthesesZeroDropped", PrintFormat::Pattern(QStringLiteral("(#,###)"), 0), "()"},
        {"RateThreeDecimals", PrintFormat::Pattern(QStringLiteral("#,###.##0"), 55.8), "55.800"},
        {"RateGrouped", PrintFormat::Pattern(QStringLiteral("#,###.##0"), 1234.5), "1,234.500"},
        {"RateBelowOne", PrintFormat::Pattern(QStringLiteral("#,###.##0"), 0.5), ".500"},
    };
    // The case name is streamed into the failure message, so a mismatch points at its row of the
    // table.
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << c.name;
}

// The two dates straddle the era change of 2019-05-01. 30 April is year 31 of 平成 and 1 May is year
// 1 of 令和.
TEST(PrintFormat, DateParts)
{
    // calendar::toDateValue turns a QDate into the double that the PrintFormat date functions
    // take.
    const double heisei = calendar::toDateValue(QDate(2019, 4, 30));
    const double reiwa = calendar::toDateValue(QDate(2019, 5, 1));
    EXPECT_EQ(PrintFormat::EraYear(heisei), QStringLiteral("31"));
    EXPECT_EQ(PrintFormat::EraName(heisei), QStringLiteral("平成"));
    EXPECT_EQ(PrintFormat::EraYear(reiwa), QStringLiteral("1"));
    // EraNameYear joins the era name and the year with one half-width space.
    EXPECT_EQ(PrintFormat::EraNameYear(reiwa), QStringLiteral("令和 1"));
    EXPECT_EQ(PrintFormat::Month(reiwa), QStringLiteral("5"));
    EXPECT_EQ(PrintFormat::Day(reiwa), QStringLiteral("1"));
    // A date value of zero stands for no date, and each of these part formatters must then return
    // an empty string.
    for (const QString &part : {PrintFormat::EraYear(0), PrintFormat::EraNameYear(0), PrintFormat::Month(0), PrintFormat::Day(0)})
        EXPECT_EQ(part, QString()) << "no date prints nothing";
}

// UserMemo writes the date as yyyy/MM/dd, then a full-width space, then the designation. Either
// part is dropped when it is empty or zero, and the separator goes with it. A zero date and an
// empty designation give an empty string.
TEST(ReportPrintVariables, UserMemoAndCopyNames)
{
    const double date = calendar::toDateValue(QDate(2025, 6, 1));
    EXPECT_EQ(ReportPrintVariables::UserMemo(date, QStringLiteral("提出代行者")), QStringLiteral("2025/06/01　提出代行者"));
    EXPECT_EQ(ReportPrintVariables::UserMemo(date, QString()), QStringLiteral("2025/06/01"));
    EXPECT_EQ(ReportPrintVariables::UserMemo(0, QStringLiteral("事務代理者")), QStringLiteral("事務代理者"));
    EXPECT_EQ(ReportPrintVariables::UserMemo(0, QString()), QString());

    const PrintDocument::CopyNames three = ReportPrintVariables::CopyNames(true);
    // The copy names are copied into a QStringList to join them. With print_copyName on, four
    // names come back in the order 正 事業主控 正 副.
    EXPECT_EQ(QStringList(three.begin(), three.end()).join(QLatin1Char(' ')), QStringLiteral("正 事業主控 正 副"));
    // With copy names off, every entry is an empty string.
    for (const QString &name : ReportPrintVariables::CopyNames(false))
        EXPECT_EQ(name, QString());
    // The list holds 47 entries, from 北海道 to 沖縄. 沖縄 is stored without a suffix, which is the form
    // the command's --prefecture option accepts.
    EXPECT_EQ(ReportPrintVariables::Prefectures().size(), 47);
    EXPECT_EQ(ReportPrintVariables::Prefectures().first(), QStringLiteral("北海道"));
    EXPECT_EQ(ReportPrintVariables::Prefectures().last(), QStringLiteral("沖縄"));
}

// Resolve picks a family for a face from the families installed. An exact match is used with no
// notice, and the match ignores case but returns the canonical spelling. When only a substitute is
// present, it is used and the notice names what was wanted and what stands in. When nothing usable
// is present, the wanted family is still returned and the notice warns that Japanese text will not
// print correctly.
TEST(PrintFonts, FallBackWithANotice)
{
    using PrintFonts::Face;
    struct Case {
        const char *name;
        Face face;
        QStringList installed;
        const char *family;
        // The notice only has to contain this fragment, not equal it.
        const char *notice;  // part of the notice; "" when none is due
    };
    // In StandIn, IPAexMincho is chosen over the other serif family that is present.
    const Case cases[] = {
        {"Twin", Face::PMincho, {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho")}, "IPAPMincho", ""},
        {"TwinAnyCase", Face::Gothic, {QStringLiteral("ipagothic")}, "IPAGothic", ""},
        {"StandIn", Face::PMincho, {QStringLiteral("IPAexMincho"), QStringLiteral("Noto Serif CJK JP")}, "IPAexMincho",
         "IPAPMincho（ＭＳ Ｐ明朝 の代わり）が見つからないため、IPAexMincho で印刷します"},
        {"GothicStandIn", Face::PGothic, {QStringLiteral("Noto Sans CJK JP")}, "Noto Sans CJK JP", "IPAフォント（IPAPMincho・IPAGothic・IPAPGothic）をインストール"},
        {"Nothing", Face::Gothic, {QStringLiteral("DejaVu Sans")}, "IPAGothic", "日本語の文字が正しく印刷されません"},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE labels every failure inside this iteration with the case name.
        SCOPED_TRACE(c.name);
        const PrintFonts::Resolution r = PrintFonts::Resolve(c.face, c.installed);
        EXPECT_EQ(r.family, QLatin1String(c.family));
        // An empty fragment means the resolution must carry no notice at all.
        if (*c.notice)
            EXPECT_TRUE(r.notice.contains(QString::fromUtf8(c.notice))) << r.notice.toStdString();
        else
            EXPECT_EQ(r.notice, QString());
    }
}

} // namespace

namespace {

// LoadBundledFonts registers fonts from a folder only for the families that the installed list
// lacks. It returns the families it loaded in the order mincho, gothic, pgothic.
TEST(PrintFonts, BundledFontsAreAddedOnlyWhereTheSystemLacksThem)
{
    const QString folder = testsupport::binDir() + QStringLiteral("/fonts");
    // The fonts folder next to the binaries is filled by the build only when the IPA fonts were
    // found, so without them the test is skipped instead of failed.
    if (!QFile::exists(folder + QStringLiteral("/ipag.ttf")))
        GTEST_SKIP() << "the build found no IPA fonts to bundle (package fonts-ipafont)";
    // The licence file must sit beside the fonts whenever they are bundled.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/IPA_Font_License.txt"))) << "the fonts travel with their licence";
    const QString mincho = QStringLiteral("IPAPMincho");
    const QString gothic = QStringLiteral("IPAGothic");
    const QString pgothic = QStringLiteral("IPAPGothic");
    struct Case {
        const char *name;
        QString folder;
        QStringList installed;
        QStringList loaded;
    };
    // SystemHasAll lists gothic in lower case, so the installed check must ignore case. NoBundle
    // points at a folder that does not exist and expects an empty list and no error.
    const Case cases[] = {
        {"SystemHasNone", folder, {QStringLiteral("DejaVu Sans")}, {mincho, gothic, pgothic}},
        {"SystemHasAll", folder, {mincho, gothic.toLower(), pgothic}, {}},
        {"SystemHasGothicOnly", folder, {gothic}, {mincho, pgothic}},
        {"NoBundle", folder + QStringLiteral("/missing"), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared whole, so both the order and the exact set of loaded families
        // matter.
        EXPECT_EQ(PrintFonts::LoadBundledFonts(c.folder, c.installed), c.loaded);
    }
}

} // namespace
