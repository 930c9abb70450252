#pragma once

#include "print/printfonts.h"

#include <QHash>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

// How a text box sets its text. Lengths in millimetres, sizes in points.
struct TextStyle
{
    PrintFonts::Face face = PrintFonts::Face::PMincho;
    double size = 9;
    bool bold = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    double spacing = 0;  // extra space after each character (digit boxes)
    double leading = 0;  // extra space between lines, points; may be negative
    double gapX = 0;     // inner margin left and right
    double gapY = 0;     // inner margin top and bottom
    bool frame = false;  // a frame around the box (the copy mark)
    bool frameGreen = false;  // the frame in the form's green rather than with the data in black
};

// A text in a box on the page. Text breaks at "\n" (and "\r\n").
struct TextBox
{
    QRectF box;
    TextStyle style;
    QString text;
    QString field;  // the field's name for data, empty for the form's own texts
};

// A straight line; a frame is four of them.
struct RuleLine
{
    QPointF from;
    QPointF to;
    double width = 0.1;
    bool dotted = false;
};

struct FormTemplateError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The fixed part of a printed form (its "overlay": the texts and rules of the government
// form, printed in green) and the boxes its data go into, read from a form file. Positions
// are millimetres from the top-left corner of the sheet.
//
// A form file is read line by line (see forms/README.txt for the format). Fields named
// "line.NAME" are placed relative to the top of a data line; the others on the sheet.
class FormTemplate
{
public:
    // Reads a form file from the resources (":/forms/NAME"). Throws FormTemplateError naming
    // the file and line of a fault.
    static FormTemplate load(const QString &name);
    // Reads form text; includes are looked up with `source`.
    using Source = std::function<QString(const QString &name)>;
    static FormTemplate parse(const QString &name, const QString &text, const Source &source);

    // The cached form of a resource, read once per run (forms are constant).
    static const FormTemplate &shared(const QString &name);

    const QString &name() const { return m_name; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QSizeF paperSize() const;  // millimetres, as oriented

    const std::vector<TextBox> &texts() const { return m_texts; }
    const std::vector<RuleLine> &rules() const { return m_rules; }

    // The data lines: top of the first, distance between tops, lines on the sheet.
    double linesTop() const { return m_linesTop; }
    double linePitch() const { return m_linePitch; }
    int lineCount() const { return m_lineCount; }

    bool hasField(const QString &name) const { return m_fields.contains(name); }
    // The empty box of a field; throws FormTemplateError for an unknown name.
    const TextBox &field(const QString &name) const;
    QStringList fieldNames() const { return m_fields.keys(); }

private:
    friend class FormParser;
    QString m_name;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    std::vector<TextBox> m_texts;
    std::vector<RuleLine> m_rules;
    QHash<QString, TextBox> m_fields;
    double m_linesTop = 0;
    double m_linePitch = 0;
    int m_lineCount = 0;
};
