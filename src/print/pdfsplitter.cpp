/*
 * Parses a whole PDF held in memory into a map of objects, then writes chosen runs of its pages
 * back out as separate PDFs. The constructor checks the header version. readXref then finds the
 * single cross-reference table through startxref, parses every listed object with Tokenizer and
 * resolves stream lengths, and readPages walks the page tree into m_pages. Extract writes a fixed
 * catalog, page tree and info object as objects 1 to 3, then copies every object the chosen pages
 * reach, breadth first, renumbered from 4 through write's renumber callback. Every fault goes
 * through refuse, which throws instead of returning a partial result.
 */
#include "print/pdfsplitter.h"

#include "print/pdfoutput.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

// A parsed PDF value where only the members that match kind are filled; atoms, names and strings
// keep their source bytes so write can copy them unchanged.
struct PdfSplitter::Value
{
    enum class Kind { Atom, Name, String, Array, Dict, Ref };

    Kind kind = Kind::Atom;
    QByteArray raw;                                      // Atom, Name, String: as written
    std::vector<Value> items;                            // Array
    std::vector<std::pair<QByteArray, Value>> entries;   // Dict: keys with their slash
    // Object number of a Ref; write replaces it through the renumber callback and always writes
    // generation 0.
    int number = 0;                                      // Ref
    int generation = 0;

    // Linear search that returns the first entry with this key, so a duplicate key later in the
    // dictionary is never seen; null when absent. Keys compare with their leading slash, as in
    // get("/Root").
    const Value *get(const char *key) const
    {
        for (const auto &e : entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
    bool isName(const char *name) const { return kind == Kind::Name && raw == name; }
};

// One indirect object from the cross-reference table; for a stream, value is its dictionary, and
// the data bytes are located in the source by dataStart and dataLength rather than held here.
struct PdfSplitter::Object
{
    Value value;
    bool isStream = false;
    // Offset in the source of the first byte after the end of line that follows the stream
    // keyword.
    qsizetype dataStart = 0;
    qsizetype dataLength = 0;
};

namespace {

using Value = PdfSplitter::Value;

// Every parsing or extraction fault ends here; the exception carries the message out of the
// constructor or Extract.
[[noreturn]] void refuse(const QString &what)
{
    throw PrintOutputError(QStringLiteral("PDF を分けられません: %1").arg(what));
}

bool isWhite(char c)
{
    // The six PDF white-space characters, NUL included.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/'
        || c == '%';
}

bool isRegular(char c)
{
    return !isWhite(c) && !isDelimiter(c);
}

// Unsigned digits only, at most ten: "12" passes, "-1" and "1.0" fail. Ten digits can still exceed
// int, which integer() checks after converting.
bool isInteger(const QByteArray &t)
{
    if (t.isEmpty() || t.size() > 10)
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isNumber(const QByteArray &t)
{
    // An optional sign, digits and at most one point, with at least one digit: "-.5" and "3."
    // pass, while "+", "." and "1.2.3" fail.
    qsizetype i = t.startsWith('-') || t.startsWith('+') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Reads the objects of the file from a position; every fault is a refusal.
class Tokenizer
{
public:
    // Keeps a reference to data, so the array must outlive the tokenizer; a start outside the data
    // is refused at once.
    Tokenizer(const QByteArray &data, qsizetype pos)
        : m_d(data)
        , m_pos(pos)
    {
        if (pos < 0 || pos >= data.size())
            refuse(QStringLiteral("位置 %1 はファイルの外です。").arg(pos));
    }

    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }

    // A % comment is skipped up to but not including its end-of-line character, which the next
    // pass then skips as white space.
    void skipWhite()
    {
        while (m_pos < m_d.size()) {
            if (isWhite(m_d[m_pos])) {
                ++m_pos;
            } else if (m_d[m_pos] == '%') {
                while (m_pos < m_d.size() && m_d[m_pos] != '\n' && m_d[m_pos] != '\r')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    // A run of regular characters (a number or a keyword); empty at a delimiter.
    QByteArray word()
    {
        skipWhite();
        const qsizetype start = m_pos;
        while (m_pos < m_d.size() && isRegular(m_d[m_pos]))
            ++m_pos;
        return m_d.mid(start, m_pos - start);
    }

    void expectWord(const char *keyword)
    {
        const QByteArray w = word();
        if (w != keyword)
            refuse(QStringLiteral("位置 %1 に %2 がありません。").arg(m_pos).arg(QLatin1String(keyword)));
    }

    // Reads one word that must be an unsigned integer fitting an int; the position given in
    // messages is just past that word.
    int integer()
    {
        const QByteArray w = word();
        if (!isInteger(w))
            refuse(QStringLiteral("位置 %1 に整数がありません。").arg(m_pos));
        bool ok = false;
        const int n = w.toInt(&ok);
        if (!ok)
            refuse(QStringLiteral("位置 %1 の整数が大きすぎます。").arg(m_pos));
        return n;
    }

    // Parses one value at the current position and leaves the position just after it; nesting
    // deeper than 64 arrays or dictionaries is refused to bound the recursion.
    Value value(int depth = 0)
    {
        if (depth > 64)
            refuse(QStringLiteral("入れ子が深すぎます。"));
        skipWhite();
        if (m_pos >= m_d.size())
            refuse(QStringLiteral("ファイルが途中で終わっています。"));
        Value v;
        const char c = m_d[m_pos];
        // A name keeps its slash, so it compares directly with the keys in entries.
        if (c == '/') {
            const qsizetype start = m_pos++;
            while (m_pos < m_d.size() && isRegular(m_d[m_pos]))
                ++m_pos;
            v.kind = Value::Kind::Name;
            v.raw = m_d.mid(start, m_pos - start);
        } else if (c == '(') {
            v.kind = Value::Kind::String;
            v.raw = literalString();
        } else if (c == '<' && m_pos + 1 < m_d.size() && m_d[m_pos + 1] == '<') {
            m_pos += 2;
            v.kind = Value::Kind::Dict;
            for (;;) {
                skipWhite();
                // mid returns fewer than two bytes at the end of data, so an unclosed dictionary
                // falls through to value, which refuses at the end of the file.
                if (m_d.mid(m_pos, 2) == ">>") {
                    m_pos += 2;
                    break;
                }
                Value key = value(depth + 1);
                if (key.kind != Value::Kind::Name)
                    refuse(QStringLiteral("位置 %1: 辞書のキーが名前ではありません。").arg(m_pos));
                // Entries keep their order of appearance, and write reproduces that order.
                v.entries.emplace_back(key.raw, value(depth + 1));
            }
        } else if (c == '<') {
            // A hex string is checked for hex digits and white space only, and is kept with its
            // angle brackets.
            const qsizetype start = m_pos++;
            while (m_pos < m_d.size() && m_d[m_pos] != '>') {
                const char h = m_d[m_pos];
                if (!isWhite(h) && !((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
                    refuse(QStringLiteral("位置 %1: 16進の文字列が壊れています。").arg(m_pos));
                ++m_pos;
            }
            if (m_pos >= m_d.size())
                refuse(QStringLiteral("16進の文字列が閉じていません。"));
            ++m_pos;
            v.kind = Value::Kind::String;
            v.raw = m_d.mid(start, m_pos - start);
        } else if (c == '[') {
            ++m_pos;
            v.kind = Value::Kind::Array;
            for (;;) {
                skipWhite();
                // An unclosed array reaches the end of data, where the recursive value call
                // refuses.
                if (m_pos < m_d.size() && m_d[m_pos] == ']') {
                    ++m_pos;
                    break;
                }
                v.items.push_back(value(depth + 1));
            }
        } else if (isRegular(c)) {
            // For "5 0 R" the lookahead reads 0 and R and yields Ref 5, generation 0. For "[1 2
            // 3]" it reads 2 and then 3, which is not R, so the position goes back to just after 1
            // and 1 stays an atom.
            const QByteArray w = word();
            if (isInteger(w)) {
                // "N G R" is a reference; anything else leaves the number alone.
                const qsizetype after = m_pos;
                const QByteArray generation = word();
                if (isInteger(generation)) {
                    const QByteArray r = word();
                    if (r == "R") {
                        v.kind = Value::Kind::Ref;
                        v.number = w.toInt();
                        v.generation = generation.toInt();
                        return v;
                    }
                }
                m_pos = after;
            } else if (w != "true" && w != "false" && w != "null" && !isNumber(w)) {
                refuse(QStringLiteral("位置 %1: 知らない語 %2 があります。").arg(m_pos).arg(QString::fromLatin1(w.left(20))));
            }
            v.kind = Value::Kind::Atom;
            v.raw = w;
        } else {
            refuse(QStringLiteral("位置 %1 に値がありません。").arg(m_pos));
        }
        return v;
    }

private:
    // ( … ) with nested parentheses and backslash escapes, kept as written.
    QByteArray literalString()
    {
        // Returns the string with its parentheses. depth counts unescaped parentheses, and a
        // backslash skips the byte after it, so \) does not close the string.
        const qsizetype start = m_pos++;
        int depth = 1;
        while (m_pos < m_d.size() && depth > 0) {
            const char c = m_d[m_pos++];
            if (c == '\\')
                ++m_pos;
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
        // A backslash as the last byte steps past the end, and the size check refuses that along
        // with an unclosed string.
        if (depth > 0 || m_pos > m_d.size())
            refuse(QStringLiteral("文字列が閉じていません。"));
        return m_d.mid(start, m_pos - start);
    }

    const QByteArray &m_d;
    qsizetype m_pos;
};

// Serialises a value back to PDF syntax. Arrays put a space before each item and dictionaries a
// line per entry. References go through renumber, which in Extract may assign a new number and
// queue the object.
void write(QByteArray &out, const Value &v, const std::function<int(int)> &renumber)
{
    switch (v.kind) {
    case Value::Kind::Atom:
    case Value::Kind::Name:
    case Value::Kind::String:
        out += v.raw;
        break;
    case Value::Kind::Ref:
        out += QByteArray::number(renumber(v.number)) + " 0 R";
        break;
    case Value::Kind::Array:
        out += '[';
        for (const Value &item : v.items) {
            out += ' ';
            write(out, item, renumber);
        }
        out += " ]";
        break;
    case Value::Kind::Dict:
        out += "<<";
        for (const auto &e : v.entries) {
            out += '\n' + e.first + ' ';
            write(out, e.second, renumber);
        }
        out += "\n>>";
        break;
    }
}

// The title as a text string: UTF-16BE with its byte order mark, in hex.
QByteArray textString(const QString &text)
{
    // Each UTF-16 code unit becomes two bytes, high byte first, so "A" (0x0041) gives <FEFF0041>;
    // a surrogate pair passes through as two units.
    QByteArray bytes("\xFE\xFF", 2);
    for (QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

} // namespace

PdfSplitter::PdfSplitter(QByteArray pdf)
    : m_pdf(std::move(pdf))
{
    if (!m_pdf.startsWith("%PDF-"))
        refuse(QStringLiteral("PDF ではありません。"));
    // The version is the text between the header and the first newline, trimmed: "%PDF-1.4" gives
    // "1.4".
    const qsizetype eol = m_pdf.indexOf('\n');
    m_version = m_pdf.mid(5, eol - 5).trimmed();
    if (m_version.isEmpty() || !isNumber(m_version))
        refuse(QStringLiteral("PDF の版が読めません。"));
    // Every object is parsed before the catalog is looked up, and object() refuses a root that is
    // not in the table.
    readXref();
    const Value *root = m_trailer->get("/Root");
    if (!root || root->kind != Value::Kind::Ref)
        refuse(QStringLiteral("文書の目録がありません。"));
    const Value &catalog = object(root->number).value;
    if (catalog.kind != Value::Kind::Dict || !catalog.get("/Type") || !catalog.get("/Type")->isName("/Catalog"))
        refuse(QStringLiteral("文書の目録が読めません。"));
    // Only /Type and /Pages are allowed, because Extract writes a catalog with just these two
    // entries.
    for (const auto &e : catalog.entries)
        if (e.first != "/Type" && e.first != "/Pages")
            refuse(QStringLiteral("文書の目録に知らない項目 %1 があります。").arg(QString::fromLatin1(e.first)));
    const Value *pages = catalog.get("/Pages");
    if (!pages || pages->kind != Value::Kind::Ref)
        refuse(QStringLiteral("ページの木がありません。"));
    m_pagesRoot = pages->number;
    // Fills m_pages with the leaf pages in document order.
    readPages(m_pagesRoot, 0);
}

PdfSplitter::~PdfSplitter() = default;

void PdfSplitter::readXref()
{
    // The last startxref wins. It must lie within the final 1024 bytes with a %%EOF after it;
    // otherwise the file is taken as cut short.
    const qsizetype at = m_pdf.lastIndexOf("startxref");
    if (at < 0 || m_pdf.size() - at > 1024 || m_pdf.indexOf("%%EOF", at) < 0)
        refuse(QStringLiteral("ファイルの終わりがありません（途中で切れています）。"));
    // 9 is the length of "startxref", so this tokenizer starts on the offset number that follows
    // it.
    Tokenizer t(m_pdf, at + 9);
    const int xrefAt = t.integer();
    Tokenizer x(m_pdf, xrefAt);
    x.expectWord("xref");
    std::map<int, qsizetype> offsets;
    // Each subsection is a "first count" header followed by count entries of offset, generation
    // and n or f; the loop ends at the trailer keyword.
    for (;;) {
        x.skipWhite();
        if (m_pdf.mid(x.pos(), 7) == "trailer") {
            x.expectWord("trailer");
            break;
        }
        const int first = x.integer();
        const int count = x.integer();
        if (count < 0 || count > 10000000)
            refuse(QStringLiteral("相互参照表が壊れています。"));
        for (int i = 0; i < count; ++i) {
            const int offset = x.integer();
            x.integer();
            const QByteArray kind = x.word();
            // In-use entries record their offset, and a number listed twice keeps the later
            // offset; free entries are skipped.
            if (kind == "n")
                offsets[first + i] = offset;
            else if (kind != "f")
                refuse(QStringLiteral("相互参照表の %1 番が壊れています。").arg(first + i));
        }
    }
    m_trailer = std::make_shared<Value>(x.value());
    if (m_trailer->kind != Value::Kind::Dict)
        refuse(QStringLiteral("トレーラーが読めません。"));
    // /Prev or /XRefStm would mean objects defined in other tables, and encrypted strings and
    // streams could not be copied byte for byte, so all three are refused.
    if (m_trailer->get("/Prev") || m_trailer->get("/XRefStm") || m_trailer->get("/Encrypt"))
        refuse(QStringLiteral("追記されたか暗号化された PDF です。"));

    // Every object now, so that a damaged one is found before any file is written.
    for (const auto &[number, offset] : offsets) {
        Tokenizer o(m_pdf, offset);
        // The number before obj must match the table entry; the generation is read and ignored.
        if (o.integer() != number)
            refuse(QStringLiteral("相互参照表の %1 番の位置が違います。").arg(number));
        o.integer();
        o.expectWord("obj");
        auto object = std::make_shared<Object>();
        object->value = o.value();
        const qsizetype afterValue = o.pos();
        QByteArray keyword = o.word();
        if (keyword == "stream") {
            if (object->value.kind != Value::Kind::Dict)
                refuse(QStringLiteral("%1 番のストリームに辞書がありません。").arg(number));
            qsizetype start = o.pos();
            // The stream keyword must be followed by CRLF or LF, and the data begins after that
            // end of line.
            if (m_pdf.mid(start, 2) == "\r\n")
                start += 2;
            else if (m_pdf.mid(start, 1) == "\n")
                start += 1;
            else
                refuse(QStringLiteral("%1 番のストリームの始まりが壊れています。").arg(number));
            object->isStream = true;
            object->dataStart = start;
            keyword.clear();
        } else {
            // Anything other than stream must be endobj, so the position is rewound to just after
            // the value and the word is read again with that expectation.
            o.setPos(afterValue);
            o.expectWord("endobj");
        }
        m_objects[number] = object;
    }
    // The lengths, direct or as objects of their own, once every object is known.
    for (const auto &[number, object] : m_objects) {
        if (!object->isStream)
            continue;
        const Value *length = object->value.get("/Length");
        if (length && length->kind == Value::Kind::Ref) {
            const auto found = m_objects.find(length->number);
            length = found == m_objects.end() ? nullptr : &found->second->value;
        }
        // An indirect length that is missing, a length that is not an integer atom, and a length
        // longer than ten digits are all refused.
        if (!length || length->kind != Value::Kind::Atom || !isInteger(length->raw))
            refuse(QStringLiteral("%1 番のストリームの長さが読めません。").arg(number));
        object->dataLength = length->raw.toLongLong();
        const qsizetype end = object->dataStart + object->dataLength;
        if (end > m_pdf.size())
            refuse(QStringLiteral("%1 番のストリームがファイルの外まで続いています。").arg(number));
        // The data must end where endstream begins, with only white space or comments between; an
        // end at the last byte of the file is refused by the Tokenizer constructor.
        Tokenizer e(m_pdf, end);
        e.expectWord("endstream");
        e.expectWord("endobj");
    }
}

// Refuses an unknown number rather than returning null. The reference lives as long as the
// splitter, since m_objects holds each object by shared pointer.
const PdfSplitter::Object &PdfSplitter::object(int number) const
{
    const auto found = m_objects.find(number);
    if (found == m_objects.end())
        refuse(QStringLiteral("%1 番のオブジェクトがありません。").arg(number));
    return *found->second;
}

// Depth-first walk of the page tree from number, appending leaves to m_pages in order; the depth
// limit of 32 also stops a tree whose kids refer back to an ancestor.
void PdfSplitter::readPages(int number, int depth)
{
    if (depth > 32)
        refuse(QStringLiteral("ページの木が深すぎます。"));
    const Value &node = object(number).value;
    const Value *type = node.get("/Type");
    if (node.kind != Value::Kind::Dict || !type)
        refuse(QStringLiteral("%1 番はページではありません。").arg(number));
    if (type->isName("/Page")) {
        m_pages.push_back(number);
        return;
    }
    if (!type->isName("/Pages"))
        refuse(QStringLiteral("%1 番はページではありません。").arg(number));
    // What a page takes from the tree above it would be lost with the tree.
    for (const char *inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"})
        if (node.get(inherited))
            refuse(QStringLiteral("ページの木の %1 番がページに属性を渡しています。").arg(number));
    const Value *kids = node.get("/Kids");
    if (!kids || kids->kind != Value::Kind::Array)
        refuse(QStringLiteral("%1 番に子ページの一覧がありません。").arg(number));
    const std::size_t before = m_pages.size();
    for (const Value &kid : kids->items) {
        if (kid.kind != Value::Kind::Ref)
            refuse(QStringLiteral("%1 番の子ページが参照ではありません。").arg(number));
        readPages(kid.number, depth + 1);
    }
    // /Count must equal the number of leaves added under this node, written exactly as
    // QByteArray::number writes it: two leaves need "2", so "02" is refused.
    const Value *count = node.get("/Count");
    if (!count || count->raw != QByteArray::number(qulonglong(m_pages.size() - before)))
        refuse(QStringLiteral("%1 番のページ数が子ページと合いません。").arg(number));
}

// Renumbering is lazy. renumber gives each old object its new number on first reference and queues
// it, so the queue holds objects in the order of their new numbers, and begin can insist on 1, 2,
// 3, 4 and so on.
QByteArray PdfSplitter::Extract(int first, int count, const QString &title) const
{
    // first is 0-based. For example, first 2 and count 3 need at least 5 pages, and the message
    // shows the pages 1-based as 3 to 5.
    if (first < 0 || count < 1 || first + count > pageCount())
        refuse(QStringLiteral("ページ %1〜%2 はありません。").arg(first + 1).arg(first + count));
    constexpr int CatalogNumber = 1;
    constexpr int PagesNumber = 2;
    constexpr int InfoNumber = 3;
    std::map<int, int> numbers;  // old → new
    std::deque<int> queue;       // old numbers, in the order of their new ones
    // Numbers 1 to 3 are taken by the catalog, tree and info written below, so copied objects
    // start at 4.
    int next = InfoNumber + 1;
    const auto renumber = [&](int old) {
        const auto found = numbers.find(old);
        if (found != numbers.end())
            return found->second;
        object(old);  // refuses a reference to nothing
        numbers.emplace(old, next);
        queue.push_back(old);
        return next++;
    };
    QByteArray kids;
    // The chosen pages are numbered first, so with count 3 they become 4, 5 and 6 before any
    // object they reach.
    for (int i = first; i < first + count; ++i)
        kids += ' ' + QByteArray::number(renumber(m_pages[std::size_t(i)])) + " 0 R";

    QByteArray out = "%PDF-" + m_version + "\n%\xE2\xE3\xCF\xD3\n";
    // offsets[i] is the byte offset of new object i; entry 0 holds the place of the table's free
    // object 0.
    std::vector<qsizetype> offsets(1, 0);
    const auto begin = [&](int number) {
        // Objects must start in number order so that the xref table, written from offsets by
        // index, matches them.
        if (number != int(offsets.size()))
            refuse(QStringLiteral("オブジェクトの番号が順に並びません。"));
        offsets.push_back(out.size());
        out += QByteArray::number(number) + " 0 obj\n";
    };

    begin(CatalogNumber);
    out += "<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n";

    begin(PagesNumber);
    out += "<<\n/Type /Pages\n/Kids [" + kids + " ]\n/Count " + QByteArray::number(count);
    // /ProcSet is the only entry carried over from the old tree root, and its references are
    // renumbered like any others.
    if (const Value *procSet = object(m_pagesRoot).value.get("/ProcSet")) {
        out += "\n/ProcSet ";
        write(out, *procSet, renumber);
    }
    out += "\n>>\nendobj\n";

    begin(InfoNumber);
    out += "<<\n/Title " + textString(title);
    // The old document information is copied except its /Title, which the new title replaces.
    if (const Value *info = m_trailer->get("/Info")) {
        if (info->kind != Value::Kind::Ref || object(info->number).value.kind != Value::Kind::Dict)
            refuse(QStringLiteral("文書情報が読めません。"));
        for (const auto &e : object(info->number).value.entries) {
            if (e.first == "/Title")
                continue;
            out += '\n' + e.first + ' ';
            write(out, e.second, renumber);
        }
    }
    out += "\n>>\nendobj\n";

    const std::vector<int> wanted(m_pages.begin() + first, m_pages.begin() + first + count);
    // Breadth-first copy: writing an object may call renumber for new references, which lengthens
    // the queue until everything reachable has been written once.
    while (!queue.empty()) {
        const int old = queue.front();
        queue.pop_front();
        const Object &o = object(old);
        const Value *type = o.value.kind == Value::Kind::Dict ? o.value.get("/Type") : nullptr;
        const bool isPage = type && type->isName("/Page");
        // Another page (a link to it) or the tree would take the whole document along.
        if (isPage && std::find(wanted.begin(), wanted.end(), old) == wanted.end())
            refuse(QStringLiteral("%1 番が範囲の外のページを指しています。").arg(old));
        if (type && (type->isName("/Pages") || type->isName("/Catalog")))
            refuse(QStringLiteral("%1 番がページの木を指しています。").arg(old));
        begin(numbers.at(old));
        if (o.isStream) {
            Value dict = o.value;
            for (auto &e : dict.entries) {
                // The length is written as a direct integer, so a length held in an object of its
                // own is not referenced and not copied.
                if (e.first == "/Length") {
                    e.second = Value();
                    e.second.raw = QByteArray::number(o.dataLength);
                }
            }
            write(out, dict, renumber);
            out += "\nstream\n";
            out += QByteArrayView(m_pdf).sliced(o.dataStart, o.dataLength);
            out += "\nendstream\nendobj\n";
        } else if (isPage) {
            // The page hangs from the new tree.
            Value page = o.value;
            bool parent = false;
            for (auto &e : page.entries) {
                // /Parent becomes a prebuilt atom that write copies as it is; left as a reference,
                // it would be renumbered and queue the old tree, which the check above refuses.
                if (e.first == "/Parent") {
                    e.second = Value();
                    e.second.raw = "2 0 R";
                    parent = true;
                }
            }
            if (!parent)
                refuse(QStringLiteral("%1 番のページに親がありません。").arg(old));
            write(out, page, renumber);
            out += "\nendobj\n";
        } else {
            write(out, o.value, renumber);
            out += "\nendobj\n";
        }
    }

    const qsizetype xref = out.size();
    // Free entry 0 comes first, then one 20-byte line per object with its offset zero-padded to
    // ten digits.
    out += "xref\n0 " + QByteArray::number(qulonglong(offsets.size())) + "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets.size(); ++i)
        out += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    // /Size counts entry 0 too, so it equals the highest object number plus one.
    out += "trailer\n<<\n/Size " + QByteArray::number(qulonglong(offsets.size())) + "\n/Info 3 0 R\n/Root 1 0 R\n>>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
