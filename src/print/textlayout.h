#pragma once

#include "print/formtemplate.h"

#include <QGlyphRun>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;

// A text box set for one paint device: its lines as glyph runs in device pixels, and where the
// lines sit on the sheet in millimetres.
//
// The box's size is kept when the text fits. Otherwise the size goes down in half points until
// it does (a long amount, an address of many narrow lines): a value is never cut and never
// crosses its box.
struct LaidOutText
{
    struct Run
    {
        QPointF origin;  // device pixels, top-left of the line
        QGlyphRun glyphs;
    };
    std::vector<Run> runs;
    std::vector<QRectF> underlines; // device pixels: the line under each line of an underlined text
    std::vector<QRectF> lineRects;  // millimetres: each line's advance by the font's height
    std::vector<QString> lineTexts;
    double size = 0;                // points actually used
    bool fits = true;               // false only when even the smallest size overflows

    QRectF inkRect() const;         // union of lineRects
};

namespace TextLayout {

inline constexpr double MinimumSize = 4.0;
inline constexpr double PointsPerInch = 72.0;
inline constexpr double MmPerInch = 25.4;

// Lays out text at the resolution of device (its logical dots per inch).
LaidOutText Layout(const TextBox &box, QPaintDevice *device);

} // namespace TextLayout
