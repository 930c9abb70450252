// The program's own CP932 conversion against ICU's "windows-31j", code by code: the program
// must read and write exactly what it did when it converted through ICU, on builds without it.

#include "fb/cp932.h"
#include "fb/error.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

QString codePoints(const QString &text)
{
    QStringList out;
    for (const QChar c : text)
        out << QStringLiteral("U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

// ICU as the reference. A converter that met an error is replaced: its error flag sticks.
class Oracle
{
public:
    bool valid() const { return QStringEncoder("windows-31j").isValid() && QStringDecoder("windows-31j").isValid(); }

    QByteArray encode(const QString &text, bool &ok)
    {
        if (!m_encoder)
            m_encoder = std::make_unique<QStringEncoder>("windows-31j", QStringConverter::Flag::Stateless);
        QByteArray out = m_encoder->encode(text);
        ok = !m_encoder->hasError();
        if (!ok)
            m_encoder.reset();
        return out;
    }

    QString decode(QByteArrayView bytes, bool &ok)
    {
        if (!m_decoder)
            m_decoder = std::make_unique<QStringDecoder>("windows-31j", QStringConverter::Flag::Stateless);
        QString out = m_decoder->decode(bytes);
        ok = !m_decoder->hasError();
        if (!ok)
            m_decoder.reset();
        return out;
    }

private:
    std::unique_ptr<QStringEncoder> m_encoder;
    std::unique_ptr<QStringDecoder> m_decoder;
};

// The program's encoding: empty with ok false where it refuses.
QByteArray ours(const QString &text, bool &ok)
{
    try {
        ok = true;
        return fb::toCp932(text);
    } catch (const fb::EncodingError &) {
        ok = false;
        return {};
    }
}

// Characters that Unix input methods give for what Windows writes as another one.
struct LookAlike {
    char16_t unix;
    char16_t windows;
};
constexpr LookAlike kLookAlikes[] = {
    {0x301C, 0xFF5E}, {0x2016, 0x2225}, {0x2212, 0xFF0D}, {0x00A2, 0xFFE0},
    {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x2014, 0x2015},
};

// Where we write and read as Windows does and ICU's "windows-31j" (an IBM table) does not:
// IBM swaps three control codes, and takes one private-use character as a look-alike.
constexpr char kSwappedControls[] = {0x1A, 0x1C, 0x7F};
constexpr char16_t kIcuPrivateLookAlike = 0xF86F;

bool isSwappedControl(int b)
{
    return std::find(std::begin(kSwappedControls), std::end(kSwappedControls), char(b)) != std::end(kSwappedControls);
}

bool isLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Whether the last byte starts a double-byte code, read from the start.
bool endsInLeadByte(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (isLead(static_cast<unsigned char>(bytes[i])) && i + 1 == bytes.size())
            return true;
        i += isLead(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
    }
    return false;
}

class Cp932Oracle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!oracle.valid())
            GTEST_SKIP() << "this Qt has no ICU codec \"windows-31j\" to compare with";
    }

    // Reads bytes both ways; a difference is recorded with the bytes that gave it.
    void compareDecoding(const QByteArray &bytes, QStringList &differences)
    {
        bool icuOk = false;
        QString icu = oracle.decode(bytes, icuOk);
        if (!icuOk) {
            // What a broken byte reads as leniently is ours to choose: U+FFFD shows on screen
            // where ICU's U+001A would not, and a lead byte cut off at the end is not dropped.
            icu.replace(QChar(0x1A), QChar::ReplacementCharacter);
            if (endsInLeadByte(bytes))
                icu += QChar::ReplacementCharacter;
        }
        const QString mine = fb::fromCp932(bytes);
        bool strictOk = true;
        try {
            fb::fromCp932Strict(bytes);
        } catch (const fb::EncodingError &) {
            strictOk = false;
        }
        if (icu != mine || icuOk != strictOk)
            differences << QStringLiteral("%1: ICU %2%3, ours %4%5")
                               .arg(hex(bytes), codePoints(icu), icuOk ? QString() : QStringLiteral(" (error)"),
                                    codePoints(mine), strictOk ? QString() : QStringLiteral(" (error)"));
        // The check without a text must agree with the strict reading.
        if (fb::isCp932(bytes) != strictOk)
            differences << QStringLiteral("%1: isCp932 %2, strict reading %3")
                               .arg(hex(bytes), fb::isCp932(bytes) ? QStringLiteral("valid") : QStringLiteral("invalid"),
                                    strictOk ? QStringLiteral("reads") : QStringLiteral("refuses"));
    }

    Oracle oracle;
};

std::string report(const QStringList &differences)
{
    return QStringLiteral("%1 differences, first ones:\n%2")
        .arg(differences.size())
        .arg(differences.mid(0, 60).join(QLatin1Char('\n')))
        .toStdString();
}

TEST_F(Cp932Oracle, EverySingleByteReadsAsIcuReadsIt)
{
    QStringList differences;
    for (int b = 0; b < 0x100; ++b)
        if (!isSwappedControl(b))
            compareDecoding(QByteArray(1, char(b)), differences);
    EXPECT_TRUE(differences.isEmpty()) << report(differences);
}

TEST_F(Cp932Oracle, EveryDoubleByteCodeReadsAsIcuReadsIt)
{
    // Every lead byte with every second byte, including those that are no trail byte, and the
    // lead byte at the end of the text; the NEC and IBM extensions and the user area among them.
    QStringList differences;
    int characters = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        compareDecoding(QByteArray(1, char(lead)) + 'A', differences);
        for (int trail = 0; trail < 0x100; ++trail) {
            if (isSwappedControl(trail))
                continue;
            const QByteArray bytes = QByteArray(1, char(lead)) + char(trail);
            compareDecoding(bytes, differences);
            bool ok = false;
            const QString text = oracle.decode(bytes, ok);
            characters += ok && text.size() == 1 && trail >= 0x40;
        }
    }
    EXPECT_TRUE(differences.isEmpty()) << report(differences);
    // The comparison covered the whole table, user area included (7,915 + 1,880 codes).
    EXPECT_GT(characters, 9000);
}

TEST_F(Cp932Oracle, EveryCharacterIsWrittenAsIcuWritesIt)
{
    QStringList differences;
    int written = 0;
    for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
        if (isSwappedControl(int(cp)) || cp == kIcuPrivateLookAlike)
            continue;
        const QString text = QString(QChar(char16_t(cp)));
        bool icuOk = false;
        const QByteArray icu = oracle.encode(text, icuOk);
        bool mineOk = false;
        const QByteArray mine = ours(text, mineOk);
        if (icuOk == mineOk && (!icuOk || icu == mine)) {
            written += icuOk;
            continue;
        }
        // Our look-alikes are taken as the character Windows writes for them.
        const auto *alike = std::find_if(std::begin(kLookAlikes), std::end(kLookAlikes),
                                         [&](const LookAlike &a) { return a.unix == cp; });
        if (alike != std::end(kLookAlikes) && mineOk) {
            bool ok = false;
            if (oracle.encode(QString(QChar(alike->windows)), ok) == mine && ok)
                continue;
        }
        differences << QStringLiteral("%1: ICU %2%3, ours %4%5")
                           .arg(codePoints(text), hex(icu), icuOk ? QString() : QStringLiteral(" (refused)"), hex(mine),
                                mineOk ? QString() : QStringLiteral(" (refused)"));
    }
    EXPECT_TRUE(differences.isEmpty()) << report(differences);
    EXPECT_GT(written, 9000);
}

TEST_F(Cp932Oracle, ControlCodesAreTheirOwnBytesAsOnWindows)
{
    for (const char b : kSwappedControls) {
        SCOPED_TRACE(int(b));
        const QString control = QString(QChar(char16_t(b)));
        EXPECT_EQ(fb::toCp932(control), QByteArray(1, b));
        EXPECT_EQ(fb::fromCp932Strict(QByteArray(1, b)), control);
        EXPECT_EQ(fb::fromCp932(QByteArray("\x81") + b), QString(QChar::ReplacementCharacter) + control);
        bool ok = false;
        EXPECT_NE(oracle.encode(control, ok), QByteArray(1, b)) << "ICU no longer swaps it: the exception can go";
    }
    EXPECT_THROW(fb::toCp932(QString(QChar(kIcuPrivateLookAlike))), fb::EncodingError);
}

TEST_F(Cp932Oracle, CharactersOutsideTheBasicPlaneAreRefusedLikeIcuRefusesThem)
{
    for (const char32_t cp : {U'\U0001F363', U'\U00020B9F', U'\U0002000B'}) {
        const QString text = QString::fromUcs4(&cp, 1);
        bool icuOk = true;
        oracle.encode(text, icuOk);
        EXPECT_FALSE(icuOk) << codePoints(text).toStdString();
        EXPECT_THROW(fb::toCp932(text), fb::EncodingError) << codePoints(text).toStdString();
    }
}

// What stored data depends on, named: a change here makes old files and databases read wrong.
struct Known {
    const char *name;
    const char *text;
    QByteArray bytes;
};

class Cp932Known : public ::testing::TestWithParam<Known>
{
};

TEST_P(Cp932Known, IsWrittenAndReadAsBefore)
{
    const Known &k = GetParam();
    EXPECT_EQ(hex(fb::toCp932(u(k.text))), hex(k.bytes));
    EXPECT_EQ(fb::fromCp932Strict(k.bytes), u(k.text));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Cp932Known,
    ::testing::Values(Known{"IBM_extension_taka", "髙", QByteArray("\xFB\xFC")},
                      Known{"circled_one", "①", QByteArray("\x87\x40")},
                      Known{"parenthesised_kabu", "㈱", QByteArray("\x87\x8A")},
                      Known{"fullwidth_tilde", "～", QByteArray("\x81\x60")},
                      Known{"roman_one_nec_row", "Ⅰ", QByteArray("\x87\x54")},
                      Known{"small_roman_one_ibm", "ⅰ", QByteArray("\xFA\x40")},
                      Known{"not_sign_jis_row", "￢", QByteArray("\x81\xCA")},
                      Known{"because_jis_row", "∵", QByteArray("\x81\xE6")},
                      Known{"nearly_equal_jis_row", "≒", QByteArray("\x81\xE0")},
                      Known{"halfwidth_katakana", "ｱｲｳﾞ", QByteArray("\xB1\xB2\xB3\xDE")},
                      Known{"ascii_backslash_and_tilde", "\\~", QByteArray("\x5C\x7E")},
                      Known{"kanji", "工事", QByteArray("\x8D\x48\x8E\x96")},
                      Known{"user_area_first", "\xEE\x80\x80", QByteArray("\xF0\x40")}),
    [](const ::testing::TestParamInfo<Known> &param) { return std::string(param.param.name); });

TEST(Cp932Copies, NecSelectedCopiesReadAsTheirCharacterAndAreWrittenAsTheIbmCode)
{
    // 0xED/0xEE repeat the IBM extensions; files written elsewhere may hold them.
    EXPECT_EQ(fb::fromCp932Strict(QByteArray("\xEE\xE0")), u("髙"));
    EXPECT_EQ(fb::fromCp932Strict(QByteArray("\xED\x40")), u("纊"));
    EXPECT_EQ(hex(fb::toCp932(u("纊"))), hex(QByteArray("\xFA\x5C")));
}

TEST(Cp932Copies, UnmappableCharactersAreRefusedNamingTheCharacter)
{
    for (const char *text : {"€", "😀", "丂", "♡"}) {
        SCOPED_TRACE(text);
        try {
            fb::toCp932(u("工") + u(text));
            ADD_FAILURE() << "not refused";
        } catch (const fb::EncodingError &e) {
            EXPECT_TRUE(e.message().contains(u(text))) << e.message().toStdString();
        }
    }
}

TEST(Cp932Copies, BrokenBytesAreReplacedWhenReadLeniently)
{
    EXPECT_EQ(fb::fromCp932(QByteArray("\x8D")), QString(QChar::ReplacementCharacter));
    EXPECT_EQ(fb::fromCp932(QByteArray("A\x8D")), u("A") + QChar::ReplacementCharacter);
    EXPECT_THROW(fb::fromCp932Strict(QByteArray("\x85\x40")), fb::EncodingError);
}

TEST(Cp932Copies, TheConverterPassesItsOwnCheck)
{
    EXPECT_EQ(fb::cp932Problem(), QString());
}

} // namespace
