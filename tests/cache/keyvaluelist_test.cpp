/*
 * Pins how TKeyValueListImpl renders a block: a bracketed section heading, then one line per item
 * of key, tab and value ending in CR LF, with keys and values escaped in their Shift JIS byte
 * form. The tests cover key order and replacement, clearing, the failure on text with no Shift JIS
 * form, the byte walk of Escape and EscapeBytes, and the general number format of SetFloat. Each
 * parameterised case carries a name that serves both as the generated test name and, through
 * PrintTo, as the label in failure messages.
 */
#include "cache/keyvaluelistimpl.h"

#include "fb/error.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

namespace {

// Key and value are parted by one tab and every rendered line ends in CR LF; the expected texts
// below are built from these two.
const QString Tab = QStringLiteral("\t");
const QString CrLf = QStringLiteral("\r\n");

TEST(KeyValueList, RendersSectionAndItemsAsTabSeparatedLines)
{
    // The section name becomes the bracketed first line, the comma and space in the value force
    // quoting, and the whole number 1500000 is written without decimals or exponent.
    TKeyValueListImpl list(QStringLiteral("一括有期事業報告書"));
    list.SetValue(QStringLiteral("明細[1]/名称"), QStringLiteral("A工事, 2期"));
    list.SetFloat(QStringLiteral("合計/請負金額_計/通常"), 1500000);

    const QString expected = QStringLiteral("[一括有期事業報告書]") + CrLf
                             + QStringLiteral("明細[1]/名称") + Tab + QStringLiteral("\"A工事, 2期\"") + CrLf
                             + QStringLiteral("合計/請負金額_計/通常") + Tab + QStringLiteral("1500000") + CrLf;
    // GetText renders the block, and Text afterwards answers the same string, the rendering kept
    // from the last GetText that succeeded.
    EXPECT_EQ(list.GetText(), expected);
    EXPECT_EQ(list.Text(), expected);
}

TEST(KeyValueList, EmptySectionGivesNoHeadingAndEmptyListGivesEmptyText)
{
    // A default-built list has an empty section, so no heading is written, and with no items the
    // text is empty rather than a lone CR LF.
    TKeyValueListImpl list;
    EXPECT_EQ(list.GetText(), QString());
    list.SetValue(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(list.GetText(), QStringLiteral("k\tv\r\n"));
}

TEST(KeyValueList, SettingAKeyAgainKeepsItsFirstPositionAndTheLastValue)
{
    TKeyValueListImpl list;
    list.SetValue(QStringLiteral("a"), QStringLiteral("1"));
    list.SetValue(QStringLiteral("b"), QStringLiteral("2"));
    list.SetValue(QStringLiteral("a"), QStringLiteral("3"));
    // Keys match with letter case.
    list.SetValue(QStringLiteral("A"), QStringLiteral("4"));

    // There are three entries because the second set of a only replaced its value while A is a key
    // of its own; a key never set reads as an empty string.
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetValue(QStringLiteral("a")), QStringLiteral("3"));
    EXPECT_EQ(list.GetValue(QStringLiteral("A")), QStringLiteral("4"));
    EXPECT_EQ(list.GetValue(QStringLiteral("missing")), QString());
    EXPECT_EQ(list.GetText(), QStringLiteral("a\t3\r\nb\t2\r\nA\t4\r\n"));
}

TEST(KeyValueList, ClearValuesKeepsKeysAndOrderAndClearRemovesAll)
{
    TKeyValueListImpl list(QStringLiteral("S"));
    list.SetValue(QStringLiteral("x"), QStringLiteral("1"));
    list.SetValue(QStringLiteral("y"), QStringLiteral("2"));

    // ClearValues empties every value but keeps each key and its place, so each line still renders
    // with nothing after the tab.
    list.ClearValues();
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetValue(QStringLiteral("y")), QString());
    EXPECT_EQ(list.GetText(), QStringLiteral("[S]\r\nx\t\r\ny\t\r\n"));

    // A value set after ClearValues lands at the key's old place.
    list.SetValue(QStringLiteral("y"), QStringLiteral("5"));
    list.SetValue(QStringLiteral("x"), QStringLiteral("6"));
    EXPECT_EQ(list.GetText(), QStringLiteral("[S]\r\nx\t6\r\ny\t5\r\n"));

    // Clear drops the items but not the section, so only the heading line is left.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetText(), QStringLiteral("[S]\r\n"));
}

TEST(KeyValueList, UnmappableTextThrowsAndKeepsThePreviousBlock)
{
    TKeyValueListImpl list;
    list.SetValue(QStringLiteral("k"), QStringLiteral("v"));
    const QString before = list.GetText();
    // The emoji has no Shift JIS form, so rendering must fail rather than write a substitute.
    list.SetValue(QStringLiteral("k2"), QString::fromUtf8("\xF0\x9F\x98\x80")); // emoji
    EXPECT_THROW(list.GetText(), fb::EncodingError);
    // After the failed render, Text still answers the block from the GetText before the emoji was
    // added.
    EXPECT_EQ(list.Text(), before);
}

struct EscapeCase
{
    const char *name;
    // PrintTo is a friend function, not a data member, so the aggregate still takes name, input
    // and expected in that order.
    friend void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }
    QString input;
    QString expected;
};

class KeyValueEscape : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(KeyValueEscape, EscapesTheShiftJisFormOfText)
{
    const EscapeCase &c = GetParam();
    EXPECT_EQ(TKeyValueListImpl::Escape(c.input), c.expected);

    // The same through a rendered list, for key and value alike.
    TKeyValueListImpl list;
    list.SetValue(c.input, c.input);
    // SetValue stores the raw text and escaping happens at render, the same way for key and value.
    EXPECT_EQ(list.GetText(), c.expected + Tab + c.expected + CrLf);
}

// A hash doubles, and CR and LF become #CR and #LF. Text holding an ASCII space or comma is
// instead wrapped in quotes, with inner double quotes doubled and no hash or newline escaping
// inside. For example, a #b keeps its single hash once quoted, while x\ny# gives x#LFy##.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueEscape,
    ::testing::Values(
        EscapeCase{"plain", QStringLiteral("abc"), QStringLiteral("abc")},
        EscapeCase{"empty", QString(), QString()},
        EscapeCase{"hash", QStringLiteral("a#b"), QStringLiteral("a##b")},
        EscapeCase{"crlf", QStringLiteral("x\r\ny"), QStringLiteral("x#CR#LFy")},
        EscapeCase{"lf_only", QStringLiteral("x\ny#"), QStringLiteral("x#LFy##")},
        EscapeCase{"space_quotes_without_escaping", QStringLiteral("a #b"), QStringLiteral("\"a #b\"")},
        EscapeCase{"newline_inside_quotes_stays", QStringLiteral("a b\r\n"), QStringLiteral("\"a b\r\n\"")},
        EscapeCase{"comma", QStringLiteral("1,500"), QStringLiteral("\"1,500\"")},
        EscapeCase{"double_quote", QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        EscapeCase{"full_width_space_is_not_quoted", QStringLiteral("Ａ　Ｂ"), QStringLiteral("Ａ　Ｂ")},
        // Trail bytes 0x5C of ソ 表 能 stay single; the hash after them is still escaped.
        EscapeCase{"trail_byte_5c", QStringLiteral("ソ表能#"), QStringLiteral("ソ表能##")},
        EscapeCase{"double_byte_then_crlf", QStringLiteral("ソ\r\n表"), QStringLiteral("ソ#CR#LF表")},
        EscapeCase{"backslash", QStringLiteral("C:\\dir"), QStringLiteral("C:\\dir")},
        // Half-width katakana are single bytes (0xA1-0xDF), not lead bytes.
        EscapeCase{"half_width_kana", QStringLiteral("ｱ#ﾝ\n"), QStringLiteral("ｱ##ﾝ#LF")}),
    [](const ::testing::TestParamInfo<EscapeCase> &p) { return std::string(p.param.name); });

struct ByteCase
{
    const char *name;
    friend void PrintTo(const ByteCase &c, std::ostream *os) { *os << c.name; }
    QByteArray input;
    QByteArray expected;
};

class KeyValueEscapeBytes : public ::testing::TestWithParam<ByteCase>
{
};

// Byte sequences no valid text produces, to pin how the walk pairs a lead byte with the next.
TEST_P(KeyValueEscapeBytes, CopiesALeadByteWithWhateverFollows)
{
    // EscapeBytes takes bytes that are already encoded, so sequences no text would produce can be
    // fed in directly.
    const ByteCase &c = GetParam();
    EXPECT_EQ(TKeyValueListImpl::EscapeBytes(c.input), c.expected);
}

// The cases fix 0x81, 0x9F, 0xE0 and 0xFC as lead bytes and 0x80, 0xA0, 0xDF and 0xFD as single
// bytes. A lead byte is copied together with the next byte unchanged: in \x9F## the first hash is
// taken as the trail byte and only the second doubles, giving three. A lead byte at the end is
// copied alone. In the quoted case, the quote after 0x81 is still doubled.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueEscapeBytes,
    ::testing::Values(
        ByteCase{"lead81_lf", QByteArray("\x81\n"), QByteArray("\x81\n")},
        ByteCase{"lead9F_hash", QByteArray("\x9F##"), QByteArray("\x9F###")},
        ByteCase{"leadE0_cr", QByteArray("\xE0\r"), QByteArray("\xE0\r")},
        ByteCase{"leadFC_lf_lf", QByteArray("\xFC\n\n"), QByteArray("\xFC\n#LF")},
        ByteCase{"lead_at_end", QByteArray("a\x81"), QByteArray("a\x81")},
        ByteCase{"lead_pair_then_lead_at_end", QByteArray("\x83\x5C\x95"), QByteArray("\x83\x5C\x95")},
        ByteCase{"not_lead_80", QByteArray("\x80\n"), QByteArray("\x80#LF")},
        ByteCase{"not_lead_A0", QByteArray("\xA0#"), QByteArray("\xA0##")},
        ByteCase{"not_lead_DF", QByteArray("\xDF\r"), QByteArray("\xDF#CR")},
        ByteCase{"not_lead_FD", QByteArray("\xFD\n"), QByteArray("\xFD#LF")},
        ByteCase{"quoted_raw", QByteArray("\x81\" \n"), QByteArray("\"\x81\"\" \n\"")}),
    [](const ::testing::TestParamInfo<ByteCase> &p) { return std::string(p.param.name); });

struct FloatCase
{
    const char *name;
    friend void PrintTo(const FloatCase &c, std::ostream *os) { *os << c.name; }
    double value;
    QString expected;
};

class KeyValueSetFloat : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(KeyValueSetFloat, WritesTheGeneralNumberFormat)
{
    const FloatCase &c = GetParam();
    TKeyValueListImpl list;
    // The number is stored as its text, so GetValue reads back the formatted string.
    list.SetFloat(QStringLiteral("k"), c.value);
    EXPECT_EQ(list.GetValue(QStringLiteral("k")), c.expected);
}

// At most 15 significant digits are kept. 0.1 + 0.2, held as 0.30000000000000004, rounds to
// 0.300000000000000 and loses its trailing zeros, giving 0.3. Whole numbers up to 15 digits are
// written in full, past 32 bits too, while a sixteenth digit switches to exponent form with an
// uppercase E; 999999999999999.9 rounds up to 1E15. 1E-5 is still written in full, but 1.5E-6
// takes the exponent.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueSetFloat,
    ::testing::Values(
        FloatCase{"whole", 1500000, QStringLiteral("1500000")},
        FloatCase{"half", 0.5, QStringLiteral("0.5")},
        FloatCase{"zero", 0.0, QStringLiteral("0")},
        FloatCase{"negative", -2.25, QStringLiteral("-2.25")},
        FloatCase{"rounded_to_15_digits", 0.1 + 0.2, QStringLiteral("0.3")},
        FloatCase{"third", 1.0 / 3.0, QStringLiteral("0.333333333333333")},
        FloatCase{"max_amount", 2147483647.0, QStringLiteral("2147483647")},
        FloatCase{"beyond_32_bits", 4294967296.0, QStringLiteral("4294967296")},
        FloatCase{"fifteen_digits", 123456789012345.0, QStringLiteral("123456789012345")},
        FloatCase{"sixteen_digits", 1234567890123456.0, QStringLiteral("1.23456789012346E15")},
        FloatCase{"rounding_carries_exponent", 999999999999999.9, QStringLiteral("1E15")},
        FloatCase{"smallest_fixed", 0.00001, QStringLiteral("0.00001")},
        FloatCase{"tiny", 0.0000015, QStringLiteral("1.5E-6")},
        FloatCase{"nan", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("NAN")},
        FloatCase{"minus_inf", -std::numeric_limits<double>::infinity(), QStringLiteral("-INF")}),
    [](const ::testing::TestParamInfo<FloatCase> &p) { return std::string(p.param.name); });

} // namespace
