#include "works/importfilereader.h"

#include "fb/cp932.h"
#include "fb/error.h"
#include "platform/stopsignals.h"
#include "works/exchangefileerror.h"

#include <QStringDecoder>

#include <cstring>

namespace {

constexpr qsizetype ChunkSize = 64 * 1024;

QString encodingRefusal(const QString &cause)
{
    return QStringLiteral("ファイルの文字コードがShift-JIS（CP932）ではないため読み込めません。\n%1").arg(cause);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes); // the result decodes only when converted
    Q_UNUSED(text);
    return !decoder.hasError();
}

bool hasNonAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// In text known to be valid UTF-8, a byte 0xE0 or above starts a sequence of three or more.
bool hasUtf8ThreeByteLead(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0xE0)
            return true;
    return false;
}

// The first CR or LF in [from, to), else to. Eight bytes at a time while none is among them:
// a line is long and has one end.
const char *lineEnd(const char *from, const char *to)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    constexpr quint64 crs = ones * '\r';
    constexpr quint64 lfs = ones * '\n';
    while (to - from >= 8) {
        quint64 word;
        std::memcpy(&word, from, sizeof word);
        const quint64 cr = word ^ crs; // a zero byte where a CR is
        const quint64 lf = word ^ lfs;
        if ((((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs)
            break;
        from += 8;
    }
    while (from < to && *from != '\r' && *from != '\n')
        ++from;
    return from;
}

} // namespace

ImportFileReader::ImportFileReader(const QString &path)
    : m_path(path)
    , m_file(path)
{
}

QString ImportFileReader::CannotReadMessage()
{
    return QStringLiteral("ファイル名が不正です");
}

QString ImportFileReader::Open()
{
    if (m_path.isEmpty() || !m_file.open(QIODevice::ReadOnly))
        return CannotReadMessage();
    // Multi-byte text that is valid UTF-8 throughout is UTF-8: Shift-JIS kana and most kanji
    // are never valid UTF-8, while UTF-8 Japanese often decodes as (wrong) Shift-JIS. Japanese
    // in UTF-8 always has three-byte sequences; two half-width kana in Shift-JIS (ﾃｽ) can look
    // like a two-byte one, so that alone is no evidence.
    bool allUtf8 = true;
    bool anyMultiByte = false;
    bool anyUtf8ThreeBytes = false;
    try {
        QByteArray bytes;
        qint64 length = 0;
        bool tooLong = false;
        bool first = true;
        while (nextBytes(bytes, length, tooLong)) {
            platform::throwIfStopRequested();
            if (first) {
                first = false;
                if (bytes.startsWith("\xEF\xBB\xBF"))
                    return encodingRefusal(QStringLiteral("UTF-8（BOM付き）で書かれています。"));
                if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
                    return encodingRefusal(QStringLiteral("UTF-16で書かれています。"));
            }
            if (bytes.contains('\0'))
                return encodingRefusal(QStringLiteral("%1行目にNUL文字があります（テキストファイルではありません）。").arg(m_lineNumber));
            if (tooLong)
                continue; // listed as a failure on import; its cut end may split a character
            if (!fb::isCp932(bytes)) {
                if (hasNonAscii(bytes) && isValidUtf8(bytes))
                    return encodingRefusal(QStringLiteral("UTF-8で書かれています。"));
                return encodingRefusal(QStringLiteral("%1行目にShift-JISとして読めないバイトがあります。").arg(m_lineNumber));
            }
            if (hasNonAscii(bytes)) {
                anyMultiByte = true;
                if (allUtf8 && !isValidUtf8(bytes))
                    allUtf8 = false;
                if (allUtf8 && hasUtf8ThreeByteLead(bytes))
                    anyUtf8ThreeBytes = true;
            }
        }
    } catch (const ExchangeFileError &) {
        return CannotReadMessage();
    }
    if (anyMultiByte && allUtf8 && anyUtf8ThreeBytes)
        return encodingRefusal(QStringLiteral("UTF-8で書かれています。"));
    rewind();
    return QString();
}

void ImportFileReader::rewind()
{
    m_file.seek(0);
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
    m_skipLf = false;
    m_lineNumber = 0;
}

bool ImportFileReader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + ChunkSize);
    const qint64 got = m_file.read(m_buffer.data() + had, ChunkSize);
    if (got < 0) {
        m_buffer.resize(had);
        throw ExchangeFileError(QStringLiteral("ファイルを読み込めません: %1").arg(m_file.errorString()));
    }
    m_buffer.resize(had + got);
    if (got == 0)
        m_eof = true;
    return got > 0;
}

bool ImportFileReader::nextBytes(QByteArray &bytes, qint64 &length, bool &tooLong)
{
    bytes.resize(0); // keeps the room of the last line for the next
    length = 0;
    tooLong = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill()) {
            if (length == 0)
                return false;
            ++m_lineNumber;
            return true; // last line without a line end
        }
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buffer.at(m_pos) == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        const qsizetype end = lineEnd(data + m_pos, data + size) - data;
        const qsizetype take = end - m_pos;
        const qsizetype room = MaxLineBytes - bytes.size();
        if (take > room)
            tooLong = true;
        if (room > 0)
            bytes.append(data + m_pos, qMin(take, room));
        length += take;
        m_pos = end;
        if (end < size) {
            m_skipLf = data[end] == '\r';
            ++m_pos;
            ++m_lineNumber;
            return true;
        }
    }
}

bool ImportFileReader::Next(Line &line)
{
    QByteArray &bytes = m_lineBytes;
    if (!nextBytes(bytes, line.byteLength, line.tooLong))
        return false;
    if (line.tooLong) {
        line.text = fb::fromCp932(bytes);
        return true;
    }
    try {
        line.text = fb::fromCp932Strict(bytes);
    } catch (const fb::Error &) {
        throw ExchangeFileError(encodingRefusal(QStringLiteral("%1行目にShift-JISとして読めないバイトがあります。").arg(m_lineNumber)));
    }
    return true;
}
