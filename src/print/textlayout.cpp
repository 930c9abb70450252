#include "print/textlayout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace TextLayout {

namespace {

// A face at a size for one resolution: the font, its glyph table and its height in pixels.
struct SizedFont
{
    QFont font;
    QRawFont raw;
    double ascent = 0;
    double descent = 0;
    double underlinePos = 0;  // below the baseline
    double lineWidth = 0;
};

// Forms use a handful of faces and sizes; each is looked up once per resolution.
const SizedFont &sizedFont(const TextStyle &s, double size, QPaintDevice *device)
{
    using Key = std::tuple<int, int, bool, bool, int>;
    thread_local std::map<Key, SizedFont> cache;
    const Key key{int(s.face), int(std::lround(size * 100)), s.bold, s.underline, device->logicalDpiY()};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    SizedFont f;
    f.font = PrintFonts::Font(s.face, size);
    f.font.setBold(s.bold);
    f.font.setUnderline(s.underline);
    const QFontMetricsF fm(f.font, device);
    f.ascent = fm.ascent();
    f.descent = fm.descent();
    f.underlinePos = fm.underlinePos();
    f.lineWidth = std::max(1.0, fm.lineWidth());
    f.raw = QRawFont::fromFont(QFont(f.font, device));
    f.raw.setPixelSize(size * device->logicalDpiY() / PointsPerInch);
    return cache.emplace(key, std::move(f)).first->second;
}

struct Attempt
{
    LaidOutText result;
    double widest = 0;  // px
    double height = 0;  // px
};

struct SetLine
{
    QList<QGlyphRun> runs;
    double width = 0;  // px
    QString text;
};

// Characters that need more than one glyph each from the font's table: marks that combine,
// variation selectors, characters beyond the basic plane, right-to-left text.
bool needsShaping(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark() || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F) || c.direction() == QChar::DirR
            || c.direction() == QChar::DirAL)
            return true;
    }
    return false;
}

// Lines of one glyph per character straight from the font's table, spaced by `spacing`
// pixels: the text of the forms' boxes (figures, dates, names in one line). Empty when a
// character needs shaping or another font; Qt's full layout sets those.
std::optional<std::vector<SetLine>> setPlain(const QStringList &paragraphs, const SizedFont &f, double spacing)
{
    if (!f.raw.isValid())
        return std::nullopt;
    std::vector<SetLine> lines;
    for (const QString &paragraph : paragraphs) {
        if (needsShaping(paragraph))
            return std::nullopt;
        SetLine line;
        line.text = paragraph;
        if (!paragraph.isEmpty()) {
            const QList<quint32> glyphs = f.raw.glyphIndexesForString(paragraph);
            if (glyphs.size() != paragraph.size() || glyphs.contains(0u))
                return std::nullopt;
            const QList<QPointF> advances = f.raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
            QList<QPointF> positions;
            positions.reserve(glyphs.size());
            double x = 0;
            for (const QPointF &advance : advances) {
                positions.append(QPointF(x, f.ascent));
                x += advance.x() + spacing;
            }
            line.width = x - spacing;
            QGlyphRun run;
            run.setRawFont(f.raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            line.runs.append(run);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Spreads the glyphs of a line by `spacing` pixels each, in visual order. Only when every
// character has one glyph (digits, kana, kanji); otherwise the line is left as shaped.
void spread(SetLine &line, double spacing)
{
    std::vector<std::pair<double, std::pair<int, int>>> order;  // x, (run, glyph)
    for (int r = 0; r < line.runs.size(); ++r) {
        const QList<QPointF> positions = line.runs[r].positions();
        for (int g = 0; g < positions.size(); ++g)
            order.push_back({positions[g].x(), {r, g}});
    }
    if (order.size() != std::size_t(line.text.toUcs4().size()) || order.size() < 2)
        return;
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<QList<QPointF>> positions;
    for (const QGlyphRun &run : std::as_const(line.runs))
        positions.push_back(run.positions());
    for (std::size_t k = 0; k < order.size(); ++k)
        positions[std::size_t(order[k].second.first)][order[k].second.second].rx() += double(k) * spacing;
    for (int r = 0; r < line.runs.size(); ++r)
        line.runs[r].setPositions(positions[std::size_t(r)]);
    line.width += double(order.size() - 1) * spacing;
}

// Qt's full layout: shaping, fallback fonts and line breaking.
std::vector<SetLine> setShaped(const TextBox &b, const QStringList &paragraphs, const SizedFont &f, QPaintDevice *device,
                               double innerWidth, double pxPerMm)
{
    const TextStyle &s = b.style;
    QTextOption option;
    option.setWrapMode(s.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    if (!s.wrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    std::vector<SetLine> lines;
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines.push_back({});
            continue;
        }
        QTextLayout layout(paragraph, f.font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(s.wrap ? innerWidth : 1e7);
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            SetLine set{line.glyphRuns(), line.naturalTextWidth(), paragraph.mid(line.textStart(), line.textLength())};
            // The glyph runs' own underline stops where Qt splits the runs (a title lost its
            // line after 建設): the line is drawn once under the whole text instead.
            for (QGlyphRun &run : set.runs)
                run.setUnderline(false);
            if (s.spacing != 0)
                spread(set, s.spacing * pxPerMm);
            lines.push_back(std::move(set));
        }
    }
    return lines;
}

Attempt attempt(const TextBox &b, const QStringList &paragraphs, double size, QPaintDevice *device, double pxPerMm)
{
    const TextStyle &s = b.style;
    const SizedFont &f = sizedFont(s, size, device);
    const double fontHeight = f.ascent + f.descent;
    const double pitch = fontHeight + s.leading * device->logicalDpiY() / PointsPerInch;
    const double innerWidth = (b.box.width() - 2 * s.gapX) * pxPerMm;

    std::optional<std::vector<SetLine>> plain;
    if (!s.wrap && !s.bold && !s.underline)
        plain = setPlain(paragraphs, f, s.spacing * pxPerMm);
    std::vector<SetLine> lines = plain ? std::move(*plain) : setShaped(b, paragraphs, f, device, innerWidth, pxPerMm);

    Attempt a;
    a.result.size = size;
    const double total = lines.empty() ? 0 : double(lines.size() - 1) * pitch + fontHeight;
    a.height = total;
    const QRectF inner = b.box.adjusted(s.gapX, s.gapY, -s.gapX, -s.gapY);
    const double innerLeft = inner.left() * pxPerMm;
    const double innerTop = inner.top() * pxPerMm;
    const double innerHeight = inner.height() * pxPerMm;
    double y = innerTop;
    if (s.align & Qt::AlignVCenter)
        y += (innerHeight - total) / 2;
    else if (s.align & Qt::AlignBottom)
        y += innerHeight - total;
    for (SetLine &line : lines) {
        a.widest = std::max(a.widest, line.width);
        double x = innerLeft;
        if (s.align & Qt::AlignRight)
            x += innerWidth - line.width;
        else if (s.align & Qt::AlignHCenter)
            x += (innerWidth - line.width) / 2;
        for (const QGlyphRun &run : std::as_const(line.runs))
            a.result.runs.push_back({QPointF(x, y), run});
        a.result.lineRects.push_back(QRectF(x / pxPerMm, y / pxPerMm, line.width / pxPerMm, fontHeight / pxPerMm));
        if (s.underline && line.width > 0)
            a.result.underlines.push_back(QRectF(x, y + f.ascent + f.underlinePos, line.width, f.lineWidth));
        a.result.lineTexts.push_back(line.text);
        y += pitch;
    }
    const double slack = 0.01 * pxPerMm;
    a.result.fits = a.widest <= innerWidth + slack && total <= innerHeight + slack;
    return a;
}

} // namespace

LaidOutText Layout(const TextBox &box, QPaintDevice *device)
{
    const double pxPerMm = device->logicalDpiX() / MmPerInch;
    QString text = box.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    double size = box.style.size;
    for (;;) {
        Attempt a = attempt(box, paragraphs, size, device, pxPerMm);
        if (a.result.fits || size <= MinimumSize)
            return std::move(a.result);
        size = std::max(MinimumSize, size - 0.5);
    }
}

} // namespace TextLayout

QRectF LaidOutText::inkRect() const
{
    QRectF r;
    for (const QRectF &line : lineRects)
        r = r.united(line);
    return r;
}
