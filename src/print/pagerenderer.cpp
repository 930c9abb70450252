/*
 * Draws a form page onto a painter, scaling millimetre positions to device pixels. The form's
 * rules and its fixed texts go down first in the overlay colour, then each data box, with its
 * optional frame, in black on top. The fixed texts are laid out once per form and device
 * resolution and kept in m_overlays. Data texts are laid out again on every call.
 */
#include "print/pagerenderer.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

// Dots and gaps of a dotted rule, millimetres, whatever the line width.
constexpr double DotLength = 0.35;
constexpr double DotGap = 0.55;

void drawText(QPainter &p, const LaidOutText &text)
{
    for (const LaidOutText::Run &run : text.runs)
        p.drawGlyphRun(run.origin, run.glyphs);
    for (const QRectF &line : text.underlines)
        p.fillRect(line, p.pen().color());
}

void drawRule(QPainter &p, const RuleLine &rule, const QColor &color, double pxPerMm)
{
    // FlatCap ends the line at its end points, adding nothing past them.
    QPen pen(color, rule.width * pxPerMm, Qt::SolidLine, Qt::FlatCap);
    // Qt measures dash patterns in pen widths, so dividing by the width keeps the dots fixed in
    // millimetres. At width 0.1 the pattern is 3.5 and 5.5 widths, that is 0.35 mm and 0.55 mm.
    if (rule.dotted)
        pen.setDashPattern({DotLength / rule.width, DotGap / rule.width});
    p.setPen(pen);
    p.drawLine(rule.from * pxPerMm, rule.to * pxPerMm);
}

void drawFrame(QPainter &p, const QRectF &box, const QColor &color, double pxPerMm)
{
    // Each edge is drawn as a 0.2 mm solid rule, whatever the box's style.
    const RuleLine edges[] = {{box.topLeft(), box.topRight()},
                              {box.topRight(), box.bottomRight()},
                              {box.bottomRight(), box.bottomLeft()},
                              {box.bottomLeft(), box.topLeft()}};
    for (const RuleLine &edge : edges)
        drawRule(p, {edge.from, edge.to, 0.2, false}, color, pxPerMm);
}

} // namespace

QColor PageRenderer::OverlayColor()
{
    return QColor(0, 136, 72);
}

QColor PageRenderer::DataColor()
{
    return QColor(0, 0, 0);
}

const std::vector<LaidOutText> &PageRenderer::overlay(const FormTemplate &form, QPaintDevice *device)
{
    // The key is the form's address and the device's horizontal DPI, so the same form drawn at
    // another resolution is laid out again.
    const auto key = std::make_pair(&form, device->logicalDpiX());
    auto it = m_overlays.find(key);
    if (it == m_overlays.end()) {
        std::vector<LaidOutText> texts;
        texts.reserve(form.texts().size());
        for (const TextBox &box : form.texts())
            texts.push_back(TextLayout::Layout(box, device));
        it = m_overlays.emplace(key, std::move(texts)).first;
    }
    return it->second;
}

void PageRenderer::draw(QPainter &p, const FormTemplate &form, const PageContent &content)
{
    QPaintDevice *device = p.device();
    // For example, the 1200 dpi PDF writer gives 1200 / MmPerInch pixels per millimetre.
    const double pxPerMm = device->logicalDpiX() / TextLayout::MmPerInch;
    // Restored however the drawing ends: the next document of a batch is drawn with the same
    // painter.
    struct Saved
    {
        QPainter &p;
        explicit Saved(QPainter &painter) : p(painter) { p.save(); }
        ~Saved() { p.restore(); }
    } saved(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const QColor green = OverlayColor();
    for (const RuleLine &rule : form.rules())
        drawRule(p, rule, green, pxPerMm);
    // drawRule left a wide and possibly dashed pen; the plain green pen also gives drawText the
    // colour of its underlines.
    p.setPen(green);
    for (const LaidOutText &text : overlay(form, device))
        drawText(p, text);

    const QColor black = DataColor();
    for (const TextBox &box : content.texts) {
        if (box.style.frame)
            drawFrame(p, box.box, box.style.frameGreen ? green : black, pxPerMm);
        // The pen is reset for every box because a frame may just have changed it.
        p.setPen(black);
        drawText(p, TextLayout::Layout(box, device));
    }
}
