/*
 * Turns a line-based text description of a printed form into a FormTemplate: its paper
 * orientation, ruled lines, fixed texts, named fields and a grid of lines (top, pitch, count).
 * FormParser walks a file's lines in parseBlock, keeping a State of font, alignment and pen that
 * later text, field and rule items take as they are added. An include recurses through parseFile
 * with a fresh State and an added offset, and a repeat parses the same lines again at shifted
 * offsets. Any mistake throws FormTemplateError naming the file and line. load reads forms from
 * the Qt resources, and shared keeps each loaded form, behind a mutex, for callers on several
 * threads.
 */
#include "print/formtemplate.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>

namespace {

// A4 in millimetres; paperSize() swaps the two for landscape.
constexpr double A4Short = 210.0;
constexpr double A4Long = 297.0;
constexpr int MaxRepeat = 100;

// The words of a line split at ASCII blanks only: the texts of the forms hold ideographic
// spaces that belong to them.
QStringList words(const QString &line, int maxWords, QString *rest)
{
    QStringList out;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        if (i >= n)
            break;
        // With `rest` given, words stop once maxWords are taken and the remainder, from its first
        // non-blank character, goes to *rest. For "text 1 2 3 4 Total  due" with maxWords 5 that
        // gives five words and rest "Total  due". Without `rest`, maxWords is ignored.
        if (rest && out.size() == maxWords) {
            *rest = line.mid(i);
            return out;
        }
        int j = i;
        while (j < n && line[j] != QLatin1Char(' ') && line[j] != QLatin1Char('\t'))
            ++j;
        out << line.mid(i, j - i);
        i = j;
    }
    return out;
}

QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // "\n" gives a line break and "\s" a space, which lets a text begin or end with a blank
        // that trimming would otherwise remove. Any other escaped character is taken as it is, so
        // "\\" gives "\". A backslash at the very end is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar c = text[++i];
            if (c == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (c == QLatin1Char('s'))
                out += QLatin1Char(' ');
            else
                out += c;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Reads form files into a FormTemplate; the settings of a file (font, alignment, pen) apply to
// the items after them and end with the file.
class FormParser
{
public:
    // Holds references only: the form and the source must outlive the parser.
    FormParser(FormTemplate &form, const FormTemplate::Source &source)
        : m_form(form)
        , m_source(source)
    {
    }

    // An included file starts from the default settings; its items move by `shift`.
    void parseFile(const QString &name, const QString &text, int depth, QPointF shift, bool inRepeat)
    {
        // The top file has depth 0, so at most eight levels of include are allowed. This also ends
        // an include that names itself.
        if (depth > 8)
            throw FormTemplateError(QStringLiteral("%1: include が深すぎます").arg(name).toStdString());
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Each file gets a fresh State, so no setting passes into or out of an include.
        State state;
        std::size_t i = 0;
        parseBlock(name, lines, i, state, shift, depth, inRepeat, false);
    }

private:
    // Defaults: a 0.1 pen, solid, and TextStyle's own defaults.
    struct State
    {
        TextStyle style;
        double penWidth = 0.1;
        bool dotted = false;
    };

    [[noreturn]] void fail(const QString &file, std::size_t line, const QString &what) const
    {
        // `line` is a zero-based index, while messages count from 1.
        throw FormTemplateError(QStringLiteral("%1:%2: %3").arg(file).arg(line + 1).arg(what).toStdString());
    }

    double number(const QString &file, std::size_t line, const QString &word) const
    {
        bool ok = false;
        const double v = word.toDouble(&ok);
        if (!ok)
            fail(file, line, QStringLiteral("数ではありません: %1").arg(word));
        return v;
    }

    void checkOnPaper(const QString &file, std::size_t line, QPointF p) const
    {
        const QSizeF paper = m_form.paperSize();
        // The 0.001 margin lets a point that lands on an edge through rounding still pass.
        if (p.x() < -0.001 || p.y() < -0.001 || p.x() > paper.width() + 0.001 || p.y() > paper.height() + 0.001)
            fail(file, line, QStringLiteral("用紙の外です: %1, %2").arg(p.x()).arg(p.y()));
    }

    void addRule(const QString &file, std::size_t line, const State &s, QPointF a, QPointF b)
    {
        checkOnPaper(file, line, a);
        checkOnPaper(file, line, b);
        m_form.m_rules.push_back({a, b, s.penWidth, s.dotted});
    }

    // Reads lines from i until the end of the text or, inside a repeat, its "end".
    void parseBlock(const QString &file, const QStringList &lines, std::size_t &i, State &s, QPointF shift, int depth,
                    bool inRepeat, bool endsWithEnd)
    {
        // `i` is a reference so that a repeat's body reports back the line of its "end".
        for (; i < std::size_t(lines.size()); ++i) {
            QString raw = lines[int(i)];
            if (raw.endsWith(QLatin1Char('\r')))
                raw.chop(1);
            const QString trimmed = raw.trimmed();
            // Only whole lines starting with '#' are comments.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            // The trimmed line is not empty, so it has at least one word.
            const QStringList head = words(trimmed, 1, nullptr);
            const QString op = head.first();
            // Returns with `i` on the "end" line. The repeat loop stores that position, and its
            // own ++i moves past it.
            if (op == QLatin1String("end")) {
                if (!endsWithEnd)
                    fail(file, i, QStringLiteral("repeat のない end です"));
                return;
            }
            // Handled before the general split so that the text after the four numbers may hold
            // blanks.
            if (op == QLatin1String("text")) {
                QString rest;
                const QStringList w = words(trimmed, 5, &rest);
                if (w.size() != 5 || rest.isEmpty())
                    fail(file, i, QStringLiteral("text X Y W H 文字 と書いてください"));
                TextBox t;
                t.box = box(file, i, w, 1, shift);
                t.style = s.style;
                t.text = unescape(rest);
                m_form.m_texts.push_back(t);
                continue;
            }
            // Every other instruction is split into all of its words.
            const QStringList w = words(trimmed, 0, nullptr);
            auto expect = [&](int count, const char *usage) {
                if (w.size() != count)
                    fail(file, i, QStringLiteral("%1 と書いてください").arg(QLatin1String(usage)));
            };
            if (op == QLatin1String("paper")) {
                expect(3, "paper A4 landscape|portrait");
                if (w[1] != QLatin1String("A4"))
                    fail(file, i, QStringLiteral("用紙は A4 だけです"));
                if (w[2] == QLatin1String("landscape"))
                    m_form.m_orientation = QPageLayout::Landscape;
                else if (w[2] == QLatin1String("portrait"))
                    m_form.m_orientation = QPageLayout::Portrait;
                else
                    fail(file, i, QStringLiteral("向きは landscape か portrait です"));
            } else if (op == QLatin1String("include")) {
                if (w.size() != 2 && w.size() != 4)
                    fail(file, i, QStringLiteral("include NAME [DX DY] と書いてください"));
                const QPointF offset = w.size() == 4 ? QPointF(number(file, i, w[2]), number(file, i, w[3])) : QPointF();
                // The offset adds to the current shift. inRepeat is passed down, so a field in a
                // file included inside a repeat is still rejected.
                parseFile(w[1], m_source(w[1]), depth + 1, shift + offset, inRepeat);
            } else if (op == QLatin1String("font")) {
                if (w.size() < 3)
                    fail(file, i, QStringLiteral("font pmincho|gothic|pgothic SIZE [bold] [underline] と書いてください"));
                if (w[1] == QLatin1String("pmincho"))
                    s.style.face = PrintFonts::Face::PMincho;
                else if (w[1] == QLatin1String("gothic"))
                    s.style.face = PrintFonts::Face::Gothic;
                else if (w[1] == QLatin1String("pgothic"))
                    s.style.face = PrintFonts::Face::PGothic;
                else
                    fail(file, i, QStringLiteral("書体は pmincho, gothic, pgothic です: %1").arg(w[1]));
                s.style.size = number(file, i, w[2]);
                // Each font line resets bold and underline, so they never carry over from an
                // earlier font.
                s.style.bold = false;
                s.style.underline = false;
                for (int k = 3; k < w.size(); ++k) {
                    if (w[k] == QLatin1String("bold"))
                        s.style.bold = true;
                    else if (w[k] == QLatin1String("underline"))
                        s.style.underline = true;
                    else
                        fail(file, i, QStringLiteral("bold か underline です: %1").arg(w[k]));
                }
            } else if (op == QLatin1String("align")) {
                expect(3, "align left|center|right top|middle|bottom");
                static const QMap<QString, Qt::Alignment> h{{QStringLiteral("left"), Qt::AlignLeft},
                                                            {QStringLiteral("center"), Qt::AlignHCenter},
                                                            {QStringLiteral("right"), Qt::AlignRight}};
                static const QMap<QString, Qt::Alignment> v{{QStringLiteral("top"), Qt::AlignTop},
                                                            {QStringLiteral("middle"), Qt::AlignVCenter},
                                                            {QStringLiteral("bottom"), Qt::AlignBottom}};
                if (!h.contains(w[1]) || !v.contains(w[2]))
                    fail(file, i, QStringLiteral("align left|center|right top|middle|bottom と書いてください"));
                s.style.align = h.value(w[1]) | v.value(w[2]);
            } else if (op == QLatin1String("wrap")) {
                expect(2, "wrap on|off");
                // Any word other than "on" turns wrapping off.
                s.style.wrap = w[1] == QLatin1String("on");
            } else if (op == QLatin1String("spacing")) {
                expect(2, "spacing MM");
                s.style.spacing = number(file, i, w[1]);
            } else if (op == QLatin1String("leading")) {
                expect(2, "leading PT");
                s.style.leading = number(file, i, w[1]);
            } else if (op == QLatin1String("gap")) {
                expect(3, "gap X Y");
                s.style.gapX = number(file, i, w[1]);
                s.style.gapY = number(file, i, w[2]);
            } else if (op == QLatin1String("pen")) {
                if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != QLatin1String("dotted")))
                    fail(file, i, QStringLiteral("pen MM [dotted] と書いてください"));
                s.penWidth = number(file, i, w[1]);
                s.dotted = w.size() == 3;
            } else if (op == QLatin1String("hline")) {
                expect(4, "hline X1 X2 Y");
                // For example, "hline 10 200 50" under a shift of (5, 0) gives a rule from (15,
                // 50) to (205, 50).
                const double y = number(file, i, w[3]) + shift.y();
                addRule(file, i, s, {number(file, i, w[1]) + shift.x(), y}, {number(file, i, w[2]) + shift.x(), y});
            } else if (op == QLatin1String("vline")) {
                expect(4, "vline X Y1 Y2");
                const double x = number(file, i, w[1]) + shift.x();
                addRule(file, i, s, {x, number(file, i, w[2]) + shift.y()}, {x, number(file, i, w[3]) + shift.y()});
            } else if (op == QLatin1String("box")) {
                expect(5, "box X Y W H");
                // Each of the four edges is added as its own rule, and each one is checked against
                // the paper.
                const QRectF r = box(file, i, w, 1, shift);
                addRule(file, i, s, r.topLeft(), r.topRight());
                addRule(file, i, s, r.bottomLeft(), r.bottomRight());
                addRule(file, i, s, r.topLeft(), r.bottomLeft());
                addRule(file, i, s, r.topRight(), r.bottomRight());
            } else if (op == QLatin1String("repeat")) {
                if (w.size() != 3 && w.size() != 4)
                    fail(file, i, QStringLiteral("repeat N DY [DX] と書いてください"));
                const double count = number(file, i, w[1]);
                // The count must be a whole number from 1 to MaxRepeat, so "2.5" and "0" fail.
                if (count < 1 || count > MaxRepeat || count != int(count))
                    fail(file, i, QStringLiteral("repeat の回数は 1 から %1 です").arg(MaxRepeat));
                // The step is (DX, DY), with DX written last and 0 when left out.
                const QPointF step(w.size() == 4 ? number(file, i, w[3]) : 0, number(file, i, w[2]));
                const std::size_t start = i + 1;
                std::size_t endLine = start;
                // Each pass parses the body again from `start`, with its own copy of the State, so
                // settings made inside it do not outlast the pass. Pass k is shifted by k times
                // the step: "repeat 3 8" places the body at y offsets 0, 8 and 16.
                for (int k = 0; k < int(count); ++k) {
                    std::size_t j = start;
                    State copy = s;
                    parseBlock(file, lines, j, copy, shift + step * k, depth, true, true);
                    // Reaching the end of the text means the body had no "end".
                    if (j >= std::size_t(lines.size()))
                        fail(file, i, QStringLiteral("repeat に end がありません"));
                    endLine = j;
                }
                // `i` is left on the "end" line, and the loop's ++i resumes after it.
                i = endLine;
            } else if (op == QLatin1String("lines")) {
                expect(4, "lines TOP PITCH COUNT");
                m_form.m_linesTop = number(file, i, w[1]);
                m_form.m_linePitch = number(file, i, w[2]);
                // These values are neither shifted nor checked against the paper, and the count
                // drops any fraction.
                m_form.m_lineCount = int(number(file, i, w[3]));
            } else if (op == QLatin1String("field")) {
                if (w.size() < 6 || w.size() > 8 || (w.size() >= 7 && w[6] != QLatin1String("frame"))
                    || (w.size() == 8 && w[7] != QLatin1String("green")))
                    fail(file, i, QStringLiteral("field NAME X Y W H [frame [green]] と書いてください"));
                // A field inside a repeat would be added once per pass under the same name.
                if (inRepeat)
                    fail(file, i, QStringLiteral("field は repeat の中に置けません"));
                // Names are checked across all files, included ones too, since they share
                // m_fields.
                if (m_form.m_fields.contains(w[1]))
                    fail(file, i, QStringLiteral("field %1 が二つあります").arg(w[1]));
                TextBox t;
                t.box = QRectF(number(file, i, w[2]), number(file, i, w[3]), number(file, i, w[4]), number(file, i, w[5]));
                // A field whose name starts with "line." keeps its coordinates as written: they
                // are not shifted and not checked against the paper.
                if (!w[1].startsWith(QLatin1String("line."))) {
                    t.box.translate(shift);
                    checkOnPaper(file, i, t.box.topLeft());
                    checkOnPaper(file, i, t.box.bottomRight());
                }
                t.style = s.style;
                // "frame" and "green" are the optional seventh and eighth words.
                t.style.frame = w.size() >= 7;
                t.style.frameGreen = w.size() == 8;
                t.field = w[1];
                m_form.m_fields.insert(w[1], t);
            } else {
                fail(file, i, QStringLiteral("知らない指示です: %1").arg(op));
            }
        }
    }

    QRectF box(const QString &file, std::size_t line, const QStringList &w, int from, QPointF shift) const
    {
        // Only the position takes the shift; width and height stay as written.
        const QRectF r(number(file, line, w[from]) + shift.x(), number(file, line, w[from + 1]) + shift.y(),
                       number(file, line, w[from + 2]), number(file, line, w[from + 3]));
        if (r.width() <= 0 || r.height() <= 0)
            fail(file, line, QStringLiteral("幅と高さは正の数です"));
        checkOnPaper(file, line, r.topLeft());
        checkOnPaper(file, line, r.bottomRight());
        return r;
    }

    FormTemplate &m_form;
    const FormTemplate::Source &m_source;
};

namespace {

QString readResource(const QString &name)
{
    // Form names are looked up under the resource folder :/forms/.
    QFile file(QStringLiteral(":/forms/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw FormTemplateError(QStringLiteral("帳票の定義 %1 が読めません").arg(name).toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Included names are resolved through `source`, which returns a file's text or throws.
FormTemplate FormTemplate::parse(const QString &name, const QString &text, const Source &source)
{
    FormTemplate form;
    form.m_name = name;
    FormParser parser(form, source);
    parser.parseFile(name, text, 0, {}, false);
    return form;
}

FormTemplate FormTemplate::load(const QString &name)
{
    // readResource also serves as the source, so included files come from the resources too.
    return parse(name, readResource(name), readResource);
}

const FormTemplate &FormTemplate::shared(const QString &name)
{
    // Documents are drawn on several threads; a form once read is never dropped.
    static std::mutex guard;
    // Entries are never removed, so the returned reference stays valid. The lock is held while a
    // form loads, so other callers wait for it. If a load throws, nothing is stored and the next
    // call tries again.
    static std::map<QString, std::unique_ptr<FormTemplate>> cache;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(name, std::make_unique<FormTemplate>(load(name))).first;
    return *it->second;
}

QSizeF FormTemplate::paperSize() const
{
    // Landscape is 297 wide and 210 high; portrait is the other way round.
    return m_orientation == QPageLayout::Landscape ? QSizeF(A4Long, A4Short) : QSizeF(A4Short, A4Long);
}

const TextBox &FormTemplate::field(const QString &name) const
{
    // Asking for a field the form lacks throws rather than returning an empty box.
    const auto it = m_fields.constFind(name);
    if (it == m_fields.constEnd())
        throw FormTemplateError(QStringLiteral("%1: field %2 がありません").arg(m_name, name).toStdString());
    return *it;
}
