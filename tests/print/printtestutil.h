#pragma once

#include "print/formtemplate.h"
#include "print/pagecontent.h"
#include "reports/houkokurow.h"

#include "printing.h"

#include <QProcess>
#include <QRectF>
#include <QStandardPaths>
#include <QString>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>


namespace printtest {

// Report rows from a pattern: W a work, M a combined row, S a subtotal, 1 a subtotal of the
// provisional measure (type 1); blanks are ignored.
inline std::vector<HoukokuRow> rowsFrom(const char *pattern)
{
    std::vector<HoukokuRow> rows;
    int work = 0;
    int group = 1;
    for (const char *p = pattern; *p; ++p) {
        HoukokuRow r;
        switch (*p) {
        case 'W':
        case 'M':
            r.KOUJI_ID = *p == 'W' ? ++work + 100 : HoukokuRow::MatomeId;
            r.KOUJI_NAME = QStringLiteral("工事%1").arg(rows.size());
            r.MATOME = *p == 'M' ? QStringLiteral("T") : QStringLiteral("F");
            r.UKEOI = 1000000;
            r.CHINGIN = 230000;
            r.ROUMURITSU = 23;
            break;
        case 'S':
        case '1':
            r.KOUJI_ID = HoukokuRow::ShoukeiId;
            r.KOUJI_NAME = QStringLiteral("業種番号：35\r\n（グループ%1）").arg(group++);
            r.CALC_TYPE = *p == '1' ? 1 : 0;
            break;
        default:
            continue;
        }
        rows.push_back(r);
    }
    return rows;
}

// The data boxes of a page with the field's name.
inline std::vector<const TextBox *> fieldsNamed(const PageContent &page, const QString &name)
{
    std::vector<const TextBox *> out;
    for (const TextBox &t : page.texts)
        if (t.field == name)
            out.push_back(&t);
    return out;
}

inline const TextBox *field(const PageContent &page, const QString &name)
{
    const auto found = fieldsNamed(page, name);
    return found.empty() ? nullptr : found.front();
}

inline QString fieldText(const PageContent &page, const QString &name)
{
    const TextBox *t = field(page, name);
    return t ? t->text : QString();
}

// A word of a PDF's text layer, in millimetres from the top-left corner of its page.
struct PdfWord
{
    int page;  // 0-based
    QRectF mm;
    QString text;
};

struct PdfText
{
    std::vector<QSizeF> pages;  // millimetres
    std::vector<PdfWord> words;

    std::vector<PdfWord> onPage(int page) const
    {
        std::vector<PdfWord> out;
        for (const PdfWord &w : words)
            if (w.page == page)
                out.push_back(w);
        return out;
    }
    // The words of a page whose centre lies in a box.
    std::vector<PdfWord> inBox(int page, const QRectF &box) const
    {
        std::vector<PdfWord> out;
        for (const PdfWord &w : words)
            if (w.page == page && box.contains(w.mm.center()))
                out.push_back(w);
        return out;
    }
    // The words in a box joined in reading order (line by line, left to right), no blanks.
    QString textIn(int page, const QRectF &box) const
    {
        std::vector<PdfWord> found = inBox(page, box);
        std::sort(found.begin(), found.end(), [](const PdfWord &a, const PdfWord &b) {
            if (std::abs(a.mm.top() - b.mm.top()) > 1.0)
                return a.mm.top() < b.mm.top();
            return a.mm.left() < b.mm.left();
        });
        QString text;
        for (const PdfWord &w : found)
            text += w.text;
        return text;
    }
};

// Reads a PDF back through poppler's pdftotext -bbox, as a user's copy or search would see it.
inline PdfText readPdf(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        ADD_FAILURE() << "pdftotext is not installed (package poppler-utils): the PDF cannot be read back";
        return {};
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(120000)) << "pdftotext did not finish";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const double mm = 25.4 / 72.0;
    PdfText out;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            out.pages.push_back(QSizeF(a.value(QLatin1String("width")).toDouble() * mm, a.value(QLatin1String("height")).toDouble() * mm));
        } else if (xml.name() == QLatin1String("word")) {
            const QRectF r(QPointF(a.value(QLatin1String("xMin")).toDouble() * mm, a.value(QLatin1String("yMin")).toDouble() * mm),
                           QPointF(a.value(QLatin1String("xMax")).toDouble() * mm, a.value(QLatin1String("yMax")).toDouble() * mm));
            out.words.push_back({int(out.pages.size()) - 1, r, xml.readElementText()});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

} // namespace printtest
