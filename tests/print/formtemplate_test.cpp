// The form files: how they are read, and whether the delivered forms keep their texts inside
// their boxes and clear of each other.

#include "print/formtemplate.h"
#include "print/pagerenderer.h"
#include "print/houkokupagination.h"

#include "layoutcheck.h"
#include "printtestutil.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Every include in the parsed text resolves to the same `included` text, whatever file name it
// asks for. Errors carry the name "test.form", so the fault messages below can be matched with
// their line prefix.
FormTemplate parse(const QString &text, const QString &included = {})
{
    return FormTemplate::parse(QStringLiteral("test.form"), text, [&](const QString &) { return included; });
}

TEST(FormTemplate, ReadsItemsSettingsRepeatsAndIncludes)
{
    const FormTemplate form = parse(QStringLiteral("paper A4 landscape\n"
                                                   "# a comment\n"
                                                   "font gothic 12 bold\n"
                                                   "align right bottom\n"
                                                   "text 10 20 30 5 事　業  の\\n名称\n"
                                                   "pen 0.3 dotted\n"
                                                   "repeat 3 12.6\n"
                                                   "hline 10 20 62.2\n"
                                                   "end\n"
                                                   "box 1 2 3 4\n"
                                                   "lines 62.2 12.6 5\n"
                                                   "include part.form 5 100\n"
                                                   "field line.X 1 2 3 4\n"
                                                   "field G 1 2 3 4 frame green\n"),
                                    QStringLiteral("text 1 1 10 5 部品\nfield P 1 1 10 5 frame\n"));
    EXPECT_EQ(form.orientation(), QPageLayout::Landscape);
    // A4 in landscape gives the size width first: 297 by 210 mm.
    EXPECT_EQ(form.paperSize(), QSizeF(297, 210));
    ASSERT_EQ(form.texts().size(), 2u);
    const TextBox &t = form.texts()[0];
    // The escaped `\n` in the source becomes a real line break. Runs of spaces and the ideographic
    // space are kept as written.
    EXPECT_EQ(t.text, QStringLiteral("事　業  の\n名称"));
    EXPECT_EQ(t.box, QRectF(10, 20, 30, 5));
    EXPECT_EQ(t.style.face, PrintFonts::Face::Gothic);
    EXPECT_TRUE(t.style.bold);
    EXPECT_EQ(t.style.align, Qt::AlignRight | Qt::AlignBottom);
    // The included text written at (1, 1) lands at (1 + 5, 1 + 100) = (6, 101).
    EXPECT_EQ(form.texts()[1].box, QRectF(6, 101, 10, 5));
    EXPECT_EQ(form.texts()[1].style.face, PrintFonts::Face::PMincho) << "an included file starts from the defaults";

    // The three copies of the repeated `hline` come first among the rules.
    ASSERT_EQ(form.rules().size(), 7u);
    // `hline X1 X2 Y` runs from (10, 62.2). The third copy is two pitches lower: 62.2 + 2 × 12.6 =
    // 87.4.
    EXPECT_EQ(form.rules()[2].from, QPointF(10, 62.2 + 2 * 12.6));
    // The dotted 0.3 mm pen set before the repeat holds inside it.
    EXPECT_TRUE(form.rules()[2].dotted);
    EXPECT_EQ(form.rules()[2].width, 0.3);
    EXPECT_EQ(form.lineCount(), 5);
    // A bare `frame` frames a field without the green colour. `frame green` sets both flags, and a
    // field with neither keyword has no frame.
    EXPECT_TRUE(form.field(QStringLiteral("P")).style.frame);
    EXPECT_FALSE(form.field(QStringLiteral("P")).style.frameGreen);
    EXPECT_TRUE(form.field(QStringLiteral("G")).style.frame);
    EXPECT_TRUE(form.field(QStringLiteral("G")).style.frameGreen);
    EXPECT_FALSE(form.field(QStringLiteral("line.X")).style.frame);
    // Included fields get the include offset too.
    EXPECT_EQ(form.field(QStringLiteral("P")).box, QRectF(6, 101, 10, 5));
    // A `line.` field keeps the box as written. It is not moved to any data line here; the
    // delivered-form test below does that move itself.
    EXPECT_EQ(form.field(QStringLiteral("line.X")).box, QRectF(1, 2, 3, 4));
    // Asking for a name no `field` declared throws rather than returning an empty box.
    EXPECT_THROW(form.field(QStringLiteral("Y")), FormTemplateError);
}

// Each fault must name the file and the 1-based line where it was found. A missing `end` is
// reported at its `repeat`, not at the end of the text.
TEST(FormTemplate, FaultsNameTheirLine)
{
    struct Case {
        const char *name;
        const char *text;
        const char *says;
    };
    // In `OutsideThePaper`, A4 portrait is 210 mm wide, so a rule running to x = 220 leaves the
    // paper.
    const Case cases[] = {
        {"UnknownInstruction", "paper A4 portrait\ncircle 1 2 3", "test.form:2: 知らない指示です: circle"},
        {"NotANumber", "text 1 2 x 4 abc", "test.form:1: 数ではありません: x"},
        {"TextWithoutText", "text 1 2 3 4", "test.form:1: text X Y W H 文字"},
        {"OutsideThePaper", "paper A4 portrait\nhline 10 220 5", "test.form:2: 用紙の外です"},
        {"RepeatWithoutEnd", "repeat 2 5\nhline 1 2 3", "test.form:1: repeat に end がありません"},
        {"EndWithoutRepeat", "end", "test.form:1: repeat のない end です"},
        {"FieldInARepeat", "repeat 2 5\nfield A 1 1 1 1\nend", "test.form:2: field は repeat の中に置けません"},
        {"FieldTwice", "field A 1 1 1 1\nfield A 2 2 2 2", "test.form:2: field A が二つあります"},
        {"UnknownFace", "font courier 9", "test.form:1: 書体は pmincho, gothic, pgothic です"},
        {"EmptyBox", "text 1 1 0 5 a", "test.form:1: 幅と高さは正の数です"},
        {"FrameOfAnotherColour", "field A 1 1 1 1 frame blue", "test.form:1: field NAME X Y W H [frame [green]]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parse(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no error";
        } catch (const FormTemplateError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.says))) << e.what();
        }
    }
}

TEST(LayoutCheck, FindsWhatWouldSpoilAForm)
{
    // Five situations are set up. Text 2 (x 20–60, y 11–16) overlaps text 1 (x 10–50, y 10–15).
    // Text 3 is too long for its 25 mm box. The rule at y = 52.5 runs through text 4's band of y
    // 50–55. Field F (x 30–40) sits inside the blank brackets of text 5.
    const FormTemplate form = parse(QStringLiteral("paper A4 portrait\n"
                                                   "font pmincho 10\n"
                                                   "text 10 10 40 5 事業の名称\n"
                                                   "text 20 11 40 5 重なる文字\n"
                                                   "text 10 30 25 5 枠に収まらない長い文字\n"
                                                   "text 10 50 40 5 線の上\n"
                                                   "hline 5 60 52.5\n"
                                                   "text 10 70 40 5 郵便番号（　　　　　）\n"
                                                   "field F 30 70 10 5\n"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Text is measured on a 1200 dpi PDF device.
    writer.setResolution(1200);
    PageContent content;
    content.add(form.field(QStringLiteral("F")), QStringLiteral("154"));
    const QStringList faults = layoutcheck::faults(form, content, &writer);
    const QString all = faults.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("\"事業の名称\" overlaps \"重なる文字\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("枠に収まらない長い文字\": fits only at"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("crosses \"線の上\""))) << all.toStdString();
    // Exactly three faults are allowed. The filled field F inside the bracket pair must not count
    // as a fourth.
    EXPECT_EQ(faults.size(), 3) << "a value between the blanks of a bracket pair is in place: " << all.toStdString();
}

// The delivered forms, empty, as they are printed.
class DeliveredForm : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DeliveredForm, TextsStayInsideTheirBoxesAndClearOfEachOther)
{
    const FormTemplate &form = FormTemplate::shared(QLatin1String(GetParam()));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    // The empty content checks only the form's own fixed texts and rules.
    const QStringList faults = layoutcheck::faults(form, {}, &writer);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    // Every field lies on the paper, the data lines included.
    const QRectF paper(QPointF(0, 0), form.paperSize());
    for (const QString &name : form.fieldNames()) {
        QRectF box = form.field(name).box;
        // `line.` boxes are stored relative to a data line's top. Moving them by linesTop + (count
        // − 1) × pitch puts them on the last and lowest line. If that line is on the paper, the
        // lines above it lie within the paper's height too.
        if (name.startsWith(QLatin1String("line.")))
            box.translate(0, form.linesTop() + (form.lineCount() - 1) * form.linePitch());
        EXPECT_TRUE(paper.contains(box)) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DeliveredForm,
                         ::testing::Values("houkoku1.form", "houkoku2.form", "soukatsu1.form", "soukatsu2.form"),
                         [](const ::testing::TestParamInfo<const char *> &p) {
                             // The test is named after the file name up to its first dot, so
                             // "houkoku1.form" becomes "houkoku1".
                             return QString::fromLatin1(p.param).section(QLatin1Char('.'), 0, 0).toStdString();
                         });

// The report's title is underlined from its first character to its last, the closing
// bracket included, as it is drawn.
TEST(DeliveredForms, ReportTitleIsUnderlinedToItsEnd)
{
    const FormTemplate &form = FormTemplate::shared(QStringLiteral("houkoku1.form"));
    const auto title = std::find_if(form.texts().begin(), form.texts().end(),
                                    [](const TextBox &t) { return t.text == QStringLiteral("一括有期事業報告書（建設の事業）"); });
    ASSERT_NE(title, form.texts().end());
    ASSERT_TRUE(title->style.underline);

    // A4 landscape is drawn at 8 px a millimetre, giving 2376 × 1680 pixels. 8000 dots per metre
    // gives the same density to the logical dpi that the text layout reads.
    QImage image(QSize(297 * 8, 210 * 8), QImage::Format_RGB32);  // 8 pixels a millimetre
    image.setDotsPerMeterX(8000);
    image.setDotsPerMeterY(8000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PageRenderer().draw(painter, form, {});
    }
    const double pxPerMm = image.logicalDpiX() / TextLayout::MmPerInch;
    // The ink rect is in millimetres, as it is scaled by pxPerMm below.
    const QRectF ink = TextLayout::Layout(*title, &image).inkRect();
    const QRect box(title->box.left() * pxPerMm, title->box.top() * pxPerMm, title->box.width() * pxPerMm, title->box.height() * pxPerMm);
    // The longest run of coloured pixels in a row of the box's lower part.
    int longest = 0;
    // Only the rows from the ink's vertical middle down to the box bottom are scanned, where the
    // underline runs beneath the glyphs. `run` restarts at each white pixel and at each new row.
    // `longest` keeps the best run over all rows.
    for (int y = int(ink.center().y() * pxPerMm); y < box.bottom(); ++y) {
        int run = 0;
        for (int x = box.left(); x < box.right(); ++x) {
            run = image.pixel(x, y) == qRgb(255, 255, 255) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
    }
    // Allowing 3% below the ink width absorbs rounding between the layout's millimetres and whole
    // pixels.
    EXPECT_GE(longest, int(ink.width() * pxPerMm * 0.97)) << "underline " << longest << " px under a title of " << ink.width() * pxPerMm << " px";
}

// The summary's fixed texts, the industry numbers included, are set in Mincho; only the data
// the program fills in is Gothic.
TEST(DeliveredForms, SummaryOverlayIsMincho)
{
    // Every text the summary forms carry themselves must be PMincho.
    for (const char *name : {"soukatsu1.form", "soukatsu2.form"}) {
        for (const TextBox &t : FormTemplate::shared(QLatin1String(name)).texts())
            EXPECT_EQ(t.style.face, PrintFonts::Face::PMincho) << name << " " << t.text.toStdString();
    }
}

TEST(DeliveredForms, LinesAgreeWithThePaginationAndTheSummary)
{
    // Each report form's data-line count must match the per-sheet counts the pagination uses.
    EXPECT_EQ(FormTemplate::shared(QStringLiteral("houkoku1.form")).lineCount(), HoukokuPagination::FirstSheetLines);
    EXPECT_EQ(FormTemplate::shared(QStringLiteral("houkoku2.form")).lineCount(), HoukokuPagination::NextSheetLines);
    // Nine industries of three (four) periods and the older periods.
    EXPECT_EQ(FormTemplate::shared(QStringLiteral("soukatsu1.form")).lineCount(), 9 * 3 + 1);
    EXPECT_EQ(FormTemplate::shared(QStringLiteral("soukatsu2.form")).lineCount(), 9 * 4 + 1);
}

} // namespace
