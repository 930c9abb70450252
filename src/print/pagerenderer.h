#pragma once

#include "print/formtemplate.h"
#include "print/pagecontent.h"
#include "print/textlayout.h"

#include <QColor>

#include <map>
#include <utility>
#include <vector>

class QPainter;

// Draws a page: the form's fixed part in green, the data in black, in millimetres on whatever
// the painter paints (PDF, printer, preview image), at the resolution of its device. The fixed
// texts are set once per form and resolution and then only drawn.
class PageRenderer
{
public:
    static QColor OverlayColor();
    static QColor DataColor();

    // The painter's origin is the top-left corner of the sheet, one unit a device pixel.
    void draw(QPainter &painter, const FormTemplate &form, const PageContent &content);

private:
    const std::vector<LaidOutText> &overlay(const FormTemplate &form, QPaintDevice *device);

    std::map<std::pair<const FormTemplate *, int>, std::vector<LaidOutText>> m_overlays;
};
