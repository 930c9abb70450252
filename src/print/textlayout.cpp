#include "print/textlayout.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>

namespace TextLayout {

namespace {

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

Attempt attempt(const TextBox &b, const QStringList &paragraphs, double size, QPaintDevice *device, double pxPerMm)
{
    const TextStyle &s = b.style;
    QFont font = PrintFonts::Font(s.face, size);
    font.setBold(s.bold);
    font.setUnderline(s.underline);
    const QFontMetricsF fm(font, device);
    const double fontHeight = fm.ascent() + fm.descent();
    const double pitch = fontHeight + s.leading * device->logicalDpiY() / PointsPerInch;
    const double innerWidth = (b.box.width() - 2 * s.gapX) * pxPerMm;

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
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(s.wrap ? innerWidth : 1e7);
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            SetLine set{line.glyphRuns(), line.naturalTextWidth(), paragraph.mid(line.textStart(), line.textLength())};
            if (s.spacing != 0)
                spread(set, s.spacing * pxPerMm);
            lines.push_back(std::move(set));
        }
    }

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
