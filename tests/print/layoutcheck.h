#pragma once

// Whether what a page prints stays in its boxes and clear of everything else: every text
// inside its box and on the paper, no two texts on top of each other, no rule through a text.
// Texts are measured word by word (split at blanks), so a bracket pair with a value between
// its blanks is fine.

#include "print/formtemplate.h"
#include "print/pagecontent.h"
#include "print/pdfoutput.h"
#include "print/printdocument.h"
#include "print/textlayout.h"

#include "printtestutil.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <vector>

namespace layoutcheck {

struct Ink
{
    QRectF rect;
    int box;  // index of the text box it belongs to
    QString word;
};

inline bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}

inline std::vector<Ink> inkOf(const TextBox &box, const LaidOutText &laid, int index, QPaintDevice *device)
{
    std::vector<Ink> out;
    QFont font = PrintFonts::Font(box.style.face, laid.size);
    font.setBold(box.style.bold);
    const QFontMetricsF fm(font, device);
    const double pxPerMm = device->logicalDpiX() / TextLayout::MmPerInch;
    for (std::size_t l = 0; l < laid.lineTexts.size(); ++l) {
        const QString &text = laid.lineTexts[l];
        const QRectF &line = laid.lineRects[l];
        auto xAt = [&](int i) { return line.left() + fm.horizontalAdvance(text.left(i)) / pxPerMm + i * box.style.spacing; };
        // Spaced characters (digit boxes) stand each in its own box.
        const bool eachAlone = box.style.spacing > 0;
        int i = 0;
        while (i < text.size()) {
            while (i < text.size() && isBlank(text[i]))
                ++i;
            const int start = i;
            while (i < text.size() && !isBlank(text[i]) && !(eachAlone && i > start))
                ++i;
            if (i > start) {
                const double left = xAt(start);
                const double right = xAt(i) - (i > start ? box.style.spacing : 0);
                out.push_back({QRectF(left, line.top(), right - left, line.height()), index, text.mid(start, i - start)});
            }
        }
    }
    return out;
}

// The faults of a page, one line each; empty when all is well. `strict` asks the form's own
// texts to fit at their set size (data may go down a size).
inline QStringList faults(const FormTemplate &form, const PageContent &content, QPaintDevice *device)
{
    QStringList out;
    std::vector<TextBox> boxes = form.texts();
    const std::size_t overlayCount = boxes.size();
    boxes.insert(boxes.end(), content.texts.begin(), content.texts.end());
    std::vector<RuleLine> rules = form.rules();
    for (const TextBox &t : content.texts) {
        if (!t.style.frame)
            continue;
        const QRectF b = t.box;
        rules.push_back({b.topLeft(), b.topRight(), 0.2, false});
        rules.push_back({b.bottomLeft(), b.bottomRight(), 0.2, false});
        rules.push_back({b.topLeft(), b.bottomLeft(), 0.2, false});
        rules.push_back({b.topRight(), b.bottomRight(), 0.2, false});
    }

    const QRectF paper(QPointF(0, 0), form.paperSize());
    std::vector<Ink> ink;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TextBox &box = boxes[i];
        const QString what = QStringLiteral("%1 \"%2\"").arg(box.field.isEmpty() ? QStringLiteral("text") : box.field,
                                                             QString(box.text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        const LaidOutText laid = TextLayout::Layout(box, device);
        if (!laid.fits)
            out << QStringLiteral("%1: does not fit its box").arg(what);
        else if (i < overlayCount && laid.size != box.style.size)
            out << QStringLiteral("%1: fits only at %2 pt").arg(what).arg(laid.size);
        const QRectF inner = laid.inkRect();
        if (!box.box.adjusted(-0.05, -0.05, 0.05, 0.05).contains(inner) || !paper.contains(inner))
            out << QStringLiteral("%1: outside its box").arg(what);
        for (const Ink &k : inkOf(box, laid, int(i), device))
            ink.push_back(k);
    }
    // Touching is allowed; a tenth of a millimetre of overlap is not.
    for (std::size_t a = 0; a < ink.size(); ++a) {
        for (std::size_t b = a + 1; b < ink.size(); ++b) {
            if (ink[a].box == ink[b].box)
                continue;
            const QRectF both = ink[a].rect.intersected(ink[b].rect);
            if (both.width() > 0.1 && both.height() > 0.1)
                out << QStringLiteral("\"%1\" overlaps \"%2\" at %3,%4").arg(ink[a].word, ink[b].word).arg(both.left()).arg(both.top());
        }
    }
    for (const RuleLine &r : rules) {
        const QRectF line = QRectF(r.from, r.to).normalized().adjusted(-r.width / 2, -r.width / 2, r.width / 2, r.width / 2);
        for (const Ink &k : ink) {
            // The font's height holds some air above and below the characters.
            const QRectF glyphs = k.rect.adjusted(0.05, k.rect.height() * 0.12, -0.05, -k.rect.height() * 0.08);
            if (line.intersects(glyphs))
                out << QStringLiteral("rule %1,%2-%3,%4 crosses \"%5\"")
                           .arg(r.from.x()).arg(r.from.y()).arg(r.to.x()).arg(r.to.y()).arg(k.word);
        }
    }
    return out;
}

// Every word of a form's printed pages, as a PDF reader finds it, at least `clearance`
// millimetres inside the rules and frames around it: none touches or nearly touches one. The
// form is written to a PDF with `copyName` as the first copy's mark and read back; the faults
// are listed page by page, one line per word and rule.
inline std::vector<QStringList> clearanceFaults(std::shared_ptr<const PrintForm> form, const QString &copyName,
                                                double clearance = 0.3)
{
    PrintDocument document;
    document.append(form);
    PrintDocument::CopyNames names;
    names[1] = copyName;
    document.setCopyNames(names);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("filled.pdf"));
    PdfOutput::Write(document, path, QStringLiteral("clearance"));
    const printtest::PdfText text = printtest::readPdf(path);
    std::vector<QStringList> out(std::size_t(form->pageCount()));
    if (int(text.pages.size()) != form->pageCount()) {
        out.front() << QStringLiteral("the PDF has %1 pages").arg(text.pages.size());
        return out;
    }
    for (int page = 0; page < form->pageCount(); ++page) {
        std::vector<RuleLine> rules = form->pageTemplate(page).rules();
        PageContent content;
        form->buildPage(page, copyName, content);
        for (const TextBox &t : content.texts) {
            if (!t.style.frame)
                continue;
            const QRectF b = t.box;
            rules.push_back({b.topLeft(), b.topRight()});
            rules.push_back({b.bottomLeft(), b.bottomRight()});
            rules.push_back({b.topLeft(), b.bottomLeft()});
            rules.push_back({b.topRight(), b.bottomRight()});
        }
        // Exactly the clearance is enough; a hundredth is left for rounding.
        const double reach = clearance - 0.01;
        for (const printtest::PdfWord &w : text.onPage(page)) {
            const QRectF near = w.mm.adjusted(-reach, -reach, reach, reach);
            for (const RuleLine &r : rules) {
                const QRectF line = QRectF(r.from, r.to).normalized();
                const bool crosses = line.height() < 0.01
                                         ? line.top() > near.top() && line.top() < near.bottom() && line.left() < w.mm.right()
                                               && line.right() > w.mm.left()
                                         : line.left() > near.left() && line.left() < near.right() && line.top() < w.mm.bottom()
                                               && line.bottom() > w.mm.top();
                if (crosses)
                    out[std::size_t(page)] << QStringLiteral("\"%1\" %2,%3-%4,%5 within %6 mm of the rule %7,%8-%9,%10")
                                                  .arg(w.text)
                                                  .arg(w.mm.left(), 0, 'f', 2)
                                                  .arg(w.mm.top(), 0, 'f', 2)
                                                  .arg(w.mm.right(), 0, 'f', 2)
                                                  .arg(w.mm.bottom(), 0, 'f', 2)
                                                  .arg(clearance)
                                                  .arg(r.from.x())
                                                  .arg(r.from.y())
                                                  .arg(r.to.x())
                                                  .arg(r.to.y());
            }
        }
    }
    return out;
}

} // namespace layoutcheck
