// Several documents drawn as one PDF and cut into their files: each file reads as the same
// document written alone, a document failing while drawn leaves no file, and a damaged PDF is
// refused rather than cut into files that look whole.

#include "print/houkokuform.h"
#include "print/pdfoutput.h"
#include "print/pdfsplitter.h"
#include "print/printdocument.h"
#include "print/soukatsuform.h"

#include "printtestutil.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// What a poppler tool prints about a file; fails the test when it cannot run or complains.
QString tool(const QString &program, const QStringList &args)
{
    // A missing tool is reported once and yields an empty string, so the comparisons that follow
    // fail on empty output rather than crashing.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is not installed (package poppler-utils)";
        return {};
    }
    QProcess p;
    p.start(program, args);
    // Two minutes (120000 ms) at most per run.
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString() << " did not finish";
    // The streamed message is built only when the check fails. When the exit code is 0, standard
    // error is therefore still unread here, and the next line sees all of it.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    const QByteArray complaints = p.readAllStandardError();
    EXPECT_TRUE(complaints.isEmpty()) << program.toStdString() << ": " << complaints.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A field of pdfinfo's listing ("Pages", "Title").
QString infoField(const QString &info, const QString &name)
{
    // pdfinfo prints lines such as "Pages:          2". Cutting at the name plus its colon and
    // trimming leaves "2".
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(name + QLatin1Char(':')))
            return line.mid(name.size() + 1).trimmed();
    // A missing field gives a text like "(no Title)". It differs from any expected value, and the
    // failure message shows which field was absent.
    return QStringLiteral("(no %1)").arg(name);
}

// The lines of a tool's output without those that change with the time of writing or the
// file's size.
QString withoutDates(const QString &text)
{
    // The pattern is compiled once and matches anywhere in a line, so each line that mentions a
    // date or the file size is dropped whole.
    static const QRegularExpression changing(QStringLiteral("CreationDate|ModDate|File size"));
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.contains(changing))
            kept << line;
    return kept.join(QLatin1Char('\n'));
}

// Whether a file was cut from a shared PDF: the cut writes the title in hex where Qt writes it
// as a literal string.
bool wasCut(const QString &path)
{
    // A file that cannot be opened counts as not cut. In PDF, a hex string beginning with FEFF
    // holds UTF-16BE text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("/Title <FEFF");
}

// The summary page of fiscal year 2018 (A4 portrait), with a few industries.
ReportData summaryData()
{
    ReportData data;
    data.FiscalYear = 2018;
    data.status = ReportData::Status::Built;
    // Three industries with codes 31 to 33. UKEOI runs 1000000, 2000000, 3000000 and CHINGIN 230,
    // 460, 690.
    for (int i = 0; i < 3; ++i) {
        SoukatsuRow r;
        r.INDUST_ID = i + 1;
        r.INDUST_CODE = 31 + i;
        r.KAITEI_ID = 2018;
        r.ROUMUHIRITSU = 23;
        r.ROURITSU = 9.5;
        r.UKEOI = 1000000 * (i + 1);
        r.CHINGIN = 230 * (i + 1);
        r.KAISHI_JIKI = QStringLiteral("平成30年4月1日\n以降のもの");
        data.FormatedSoukatsu.push_back(r);
    }
    data.Ippan = {12345, 0.02, 246};
    return data;
}

// Only the company name differs between the documents; every other field is the same for each.
ReportParticulars particulars(const QString &name)
{
    ReportParticulars p;
    p.COMP_NAME = name;
    p.COMP_ADDRESS = QStringLiteral("東京都千代田区霞が関1-2-2");
    p.DAIHYOU_NAME = QStringLiteral("山田太郎");
    p.ROU_KIKANNUM = QStringLiteral("13101512345");
    p.ROU_EDANUM = QStringLiteral("000");
    return p;
}

// A report whose drawing fails on one page, as a form that cannot be filled would.
class FailingForm : public PrintForm
{
public:
    // Wraps another form and passes everything through to it except one page's drawing.
    FailingForm(std::shared_ptr<const PrintForm> form, int failingPage)
        : m_form(std::move(form))
        , m_failingPage(failingPage)
    {
    }
    // The page count is the wrapped form's, so a failing page at or past that count is never drawn
    // and never throws.
    int pageCount() const override { return m_form->pageCount(); }
    const FormTemplate &pageTemplate(int page) const override { return m_form->pageTemplate(page); }
    void buildPage(int page, const QString &copyName, PageContent &out) const override
    {
        // Throws before anything is added to `out` for this page.
        if (page == m_failingPage)
            throw PrintOutputError(QStringLiteral("この頁は描けません。"));
        m_form->buildPage(page, copyName, out);
    }

private:
    std::shared_ptr<const PrintForm> m_form;
    int m_failingPage;
};

// The documents the batch tests write, all built fresh for each test.
struct Documents
{
    // Declared before the documents so it is initialised before the constructor body passes it to
    // the summary forms.
    ReportData summary = summaryData();
    PrintDocument one;    // one landscape sheet and the portrait summary
    PrintDocument fails;  // three sheets, the second one failing
    PrintDocument three;  // three sheets and the summary, in three copies: 12 pages

    Documents()
    {
        one.append(std::make_shared<HoukokuForm>(printtest::rowsFrom("WWS"), particulars(QStringLiteral("一号建設")),
                                                 ReportPrintVariables{}));
        one.append(std::make_shared<SoukatsuForm>(summary, 1, particulars(QStringLiteral("一号建設")), ReportPrintVariables{}));

        const auto long_ = std::make_shared<HoukokuForm>(printtest::rowsFrom("WWWWW WWWWWWWWW WWWWWWWS"),
                                                         particulars(QStringLiteral("二号建設")), ReportPrintVariables{});
        // Index 1 is the second sheet of the three, so drawing starts and then fails partway
        // through this document.
        fails.append(std::make_shared<FailingForm>(long_, 1));

        const auto threeSheets = std::make_shared<HoukokuForm>(printtest::rowsFrom("WWWWW WWWWWWWWW WWWWWWWS"),
                                                               particulars(QStringLiteral("三号工業")), ReportPrintVariables{});
        three.append(threeSheets);
        three.append(std::make_shared<SoukatsuForm>(summary, 3, particulars(QStringLiteral("三号工業")), ReportPrintVariables{}));
        three.setCopies(3);
        // Entries 1 to 3 name the three copies. Entry 0 stays empty, as CopyNames is indexed from
        // 1 like in clearanceFaults.
        three.setCopyNames({QString(), QStringLiteral("事業主控"), QStringLiteral("正"), QStringLiteral("副")});
    }
};

TEST(PdfBatch, EachFileReadsAsTheDocumentWrittenAloneAndAFailedOneLeavesItsOldFile)
{
    Documents docs;
    ASSERT_EQ(docs.one.pageCount(), 2);
    // Four pages per copy (three sheets and the summary) times three copies gives 12.
    ASSERT_EQ(docs.three.pageCount() * docs.three.copies(), 12);
    QTemporaryDir dir;
    const auto path = [&](const char *name) { return dir.filePath(QLatin1String(name)); };
    {
        // Leaves known bytes where the failing part will be written, so the test can check that
        // they survive its failure.
        QFile old(path("fails.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the file of last year");
    }
    const std::vector<PdfOutput::Part> parts{
        {&docs.one, path("one.pdf"), QStringLiteral("一号建設 報告書")},
        {&docs.fails, path("fails.pdf"), QStringLiteral("二号建設 報告書")},
        {&docs.three, path("three.pdf"), QStringLiteral("三号工業 報告書 (写)")},
    };
    // One entry per part in the order given, null for each part that was written.
    const std::vector<std::exception_ptr> failures = PdfOutput::WriteEach(parts);
    ASSERT_EQ(failures.size(), parts.size());
    EXPECT_FALSE(failures[0]);
    EXPECT_FALSE(failures[2]);
    ASSERT_TRUE(failures[1]);
    // Rethrown to read the message. Any other exception type escapes the catch and fails the test
    // as uncaught.
    try {
        std::rethrow_exception(failures[1]);
    } catch (const PrintOutputError &e) {
        EXPECT_EQ(e.text, QStringLiteral("この頁は描けません。"));
    }
    {
        QFile old(path("fails.pdf"));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the file of last year"));
    }

    // What pdfinfo must show for each part that succeeded. `index` points into `parts`, so the
    // failing part at index 1 is skipped.
    struct Written
    {
        const char *name;
        int index;
        int pages;
        QStringList sizes;  // pdfinfo's page sizes, in order
    };
    const QString landscape = QStringLiteral("842 x 595 pts (A4)");
    const QString portrait = QStringLiteral("595 x 842 pts (A4)");
    QStringList threeSizes;
    // Each copy repeats three landscape sheets and then the portrait summary: 4 × 3 = 12 sizes.
    for (int copy = 0; copy < 3; ++copy)
        threeSizes << landscape << landscape << landscape << portrait;
    const Written written[] = {{"one", 0, 2, {landscape, portrait}}, {"three", 2, 12, threeSizes}};
    for (const Written &w : written) {
        SCOPED_TRACE(w.name);
        const QString alone = dir.filePath(QStringLiteral("alone_%1.pdf").arg(QLatin1String(w.name)));
        const QString split = parts[std::size_t(w.index)].path;
        // The same document and title written on its own, as the reference for every comparison
        // below.
        PdfOutput::Write(*parts[std::size_t(w.index)].document, alone, parts[std::size_t(w.index)].title);
        // Cut from the shared PDF, not written alone after a refusal.
        EXPECT_TRUE(wasCut(split));

        // With -bbox, pdftotext lists each word with its box as markup, and "-" sends the listing
        // to standard output.
        const QString splitText = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), split, QStringLiteral("-")});
        // Without this, two empty listings would compare equal and hide a file with no text.
        EXPECT_TRUE(splitText.contains(QStringLiteral("word"))) << "no text read back";
        EXPECT_EQ(withoutDates(splitText),
                  withoutDates(tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), alone, QStringLiteral("-")})));

        // The -f/-l page range makes pdfinfo print a size line for each page from 1 to N.
        const QStringList pageArgs{QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(w.pages)};
        const QString info = tool(QStringLiteral("pdfinfo"), pageArgs + QStringList{split});
        EXPECT_EQ(withoutDates(info), withoutDates(tool(QStringLiteral("pdfinfo"), pageArgs + QStringList{alone})));
        EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QString::number(w.pages));
        EXPECT_EQ(infoField(info, QStringLiteral("Title")), parts[std::size_t(w.index)].title);
        EXPECT_EQ(infoField(info, QStringLiteral("Creator")), QStringLiteral("Tesorin"));
        // Captures the text after "size:", such as "842 x 595 pts (A4)", in page order.
        static const QRegularExpression sizeLine(QStringLiteral("Page +\\d+ size: +(.*)"));
        QStringList sizes;
        for (auto m = sizeLine.globalMatch(info); m.hasNext();)
            sizes << m.next().captured(1);
        EXPECT_EQ(sizes, w.sizes);

        // The fonts embedded, with their text mapped back to Unicode, as alone (the object
        // numbers aside); Qt names a subset without a tag, so poppler does not call it one.
        const auto fonts = [](const QString &listing) {
            // mid(2) skips pdffonts' heading and dash lines. With a two-word type such as "CID
            // TrueType", fields 0 to 6 run from the name to the uni column, which drops the object
            // numbers, and fields 4 and 6 are the emb and uni columns. The names are sorted so
            // that listing order does not matter.
            QStringList names;
            for (const QString &line : listing.split(QLatin1Char('\n')).mid(2))
                if (!line.trimmed().isEmpty())
                    names << line.simplified().section(QLatin1Char(' '), 0, 6);
            names.sort();
            return names;
        };
        const QStringList splitFonts = fonts(tool(QStringLiteral("pdffonts"), {split}));
        EXPECT_FALSE(splitFonts.isEmpty());
        EXPECT_EQ(splitFonts, fonts(tool(QStringLiteral("pdffonts"), {alone})));
        for (const QString &font : splitFonts) {
            EXPECT_EQ(font.section(QLatin1Char(' '), 4, 4), QStringLiteral("yes")) << font.toStdString() << " (emb)";
            EXPECT_EQ(font.section(QLatin1Char(' '), 6, 6), QStringLiteral("yes")) << font.toStdString() << " (uni)";
        }
        // Subsets, not the fonts whole (several MB each).
        EXPECT_LT(QFileInfo(split).size(), 1024 * 1024);
    }
}

TEST(PdfBatch, APartTheCutRefusesIsWrittenAlone)
{
    Documents docs;
    QTemporaryDir dir;
    const std::vector<PdfOutput::Part> parts{
        {&docs.one, dir.filePath(QStringLiteral("one.pdf")), QStringLiteral("一号建設 報告書")},
        {&docs.three, dir.filePath(QStringLiteral("three.pdf")), QStringLiteral("三号工業 報告書")},
    };
    const QString alone = dir.filePath(QStringLiteral("alone.pdf"));
    // DrawTogether draws every part into one shared PDF and records each part's drawing failure
    // here.
    std::vector<std::exception_ptr> drawn(parts.size());
    const PdfOutput::SharedPdf shared = PdfOutput::DrawTogether(parts, drawn);
    ASSERT_FALSE(drawn[0] || drawn[1]);
    // Each part drawn without failure has a page range in the shared PDF.
    ASSERT_TRUE(shared.ranges[0] && shared.ranges[1]);

    struct Case
    {
        const char *name;
        std::function<void(PdfOutput::SharedPdf &)> damage;
        bool cut[2];  // which parts are still cut rather than written alone
    };
    // Cutting a third off the shared bytes makes both parts fall back to being written alone.
    // Stretching only part 1's range past the pages leaves part 0 still cut.
    const Case cases[] = {
        {"whole", [](PdfOutput::SharedPdf &) {}, {true, true}},
        {"the shared PDF cut short", [](PdfOutput::SharedPdf &s) { s.bytes.chop(s.bytes.size() / 3); }, {false, false}},
        {"a range past its pages", [](PdfOutput::SharedPdf &s) { s.ranges[1]->count += 5; }, {true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so the cases do not build on one another.
        PdfOutput::SharedPdf damaged = shared;
        c.damage(damaged);
        // Removed so that wasCut reads only what this case wrote.
        for (const PdfOutput::Part &part : parts)
            QFile::remove(part.path);
        std::vector<std::exception_ptr> failures(parts.size());
        // A refused cut is written alone instead, so no part reports a failure in any case.
        PdfOutput::WriteCut(parts, damaged, failures);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(failures[i]);
            EXPECT_EQ(wasCut(parts[i].path), c.cut[i]);
            // `alone` is overwritten for each part. Cut or not, the text must read the same.
            PdfOutput::Write(*parts[i].document, alone, parts[i].title);
            EXPECT_EQ(withoutDates(tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), parts[i].path, QStringLiteral("-")})),
                      withoutDates(tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), alone, QStringLiteral("-")})));
        }
    }
}

// A document as PdfOutput writes it, to damage.
QByteArray twoDocuments()
{
    // Built only for its summary data.
    Documents docs;
    PrintDocument both;
    both.append(std::make_shared<HoukokuForm>(printtest::rowsFrom("WWS"), particulars(QStringLiteral("一号建設")),
                                              ReportPrintVariables{}));
    both.append(std::make_shared<SoukatsuForm>(docs.summary, 1, particulars(QStringLiteral("一号建設")), ReportPrintVariables{}));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Parentheses and a backslash are the characters a PDF literal string must escape, so the
    // title tests that escaping.
    PdfOutput::Write(both, buffer, QStringLiteral("(題)\\名"));
    return buffer.data();
}

TEST(PdfSplitter, CutsEveryRangeIntoAWholeFile)
{
    const QByteArray pdf = twoDocuments();
    const PdfSplitter splitter(pdf);
    // One landscape sheet and one portrait summary.
    ASSERT_EQ(splitter.pageCount(), 2);
    QTemporaryDir dir;
    struct Range
    {
        int first;
        int count;
    };
    // The first page alone, the second alone, and both.
    for (const Range r : {Range{0, 1}, Range{1, 1}, Range{0, 2}}) {
        // Labels each range by first × 10 + count: {1,1} shows as 11 and {0,2} as 2.
        SCOPED_TRACE(r.first * 10 + r.count);
        // The escaping characters again; the cut writes the title in hex, and pdfinfo must decode
        // it back to this text.
        const QString title = QStringLiteral("会社(1) \\ 報告書");
        const QByteArray cut = splitter.Extract(r.first, r.count, title);
        // Read back by this splitter and by poppler.
        EXPECT_EQ(PdfSplitter(cut).pageCount(), r.count);
        const QString path = dir.filePath(QStringLiteral("cut.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cut);
        file.close();
        const QString info = tool(QStringLiteral("pdfinfo"), {path});
        EXPECT_EQ(infoField(info, QStringLiteral("Pages")), QString::number(r.count));
        EXPECT_EQ(infoField(info, QStringLiteral("Title")), title);
        // The cut keeps the Producer that Qt wrote into the shared PDF.
        EXPECT_TRUE(infoField(info, QStringLiteral("Producer")).startsWith(QStringLiteral("Qt "))) << info.toStdString();
    }
    // Pages 1 and 2 of a two-page PDF run past its end, and a negative first page is refused too.
    EXPECT_THROW(splitter.Extract(1, 2, QString()), PrintOutputError);
    EXPECT_THROW(splitter.Extract(-1, 1, QString()), PrintOutputError);
}

TEST(PdfSplitter, RefusesADamagedFile)
{
    const QByteArray pdf = twoDocuments();
    ASSERT_NO_THROW(PdfSplitter{pdf});
    // The +1 moves past the newline to the "x". A missing table gives -1 + 1 = 0, which the
    // assertion below rejects.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
    ASSERT_GT(xref, 0);
    // The xref line of object 2 (the catalog), the 3rd entry after "xref\n0 N\n".
    const qsizetype entries = pdf.indexOf('\n', pdf.indexOf('\n', xref) + 1) + 1;
    // The entries start after the "xref" line and the "0 N" line. Each xref entry is exactly 20
    // bytes, so entry 2 begins 40 bytes in.
    const qsizetype catalogEntry = entries + 2 * 20;
    const auto replaced = [&](qsizetype at, const QByteArray &with) { return QByteArray(pdf).replace(at, with.size(), with); };
    const qsizetype firstLength = pdf.indexOf("/Length ");
    // Ten characters skip "startxref" and its newline and land on the first digit of the offset.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n") + 10;
    // The entry's ten-digit offset plus 3, padded back to ten digits so the table keeps its fixed
    // width: 0000000015 becomes 0000000018.
    const QByteArray movedBy3 = QByteArray::number(pdf.mid(catalogEntry, 10).toLongLong() + 3).rightJustified(10, '0');

    struct Case
    {
        const char *name;
        QByteArray damaged;
    };
    const Case cases[] = {
        {"truncated in the middle", pdf.left(pdf.size() / 2)},
        {"truncated before %%EOF", pdf.left(pdf.size() - 8)},
        {"truncated in the xref table", pdf.left(xref + 60)},
        {"an xref offset moved by 3", replaced(catalogEntry, movedBy3)},
        {"an xref offset past the end", replaced(catalogEntry, "9999999999")},
        {"startxref pointing elsewhere", replaced(startxref, "0")},
        {"not a PDF", QByteArray("GIF89a") + pdf.mid(6)},
        {"an object cut short", QByteArray(pdf).remove(firstLength - 40, 20)},
        {"a stream longer than written", QByteArray(pdf).replace("stream\n", "stream\n\n\n\n")},
        {"an unknown keyword", QByteArray(pdf).replace("/Type /Catalog", "/Type Catalog!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A replacement that found nothing to change would leave an undamaged file, and that case
        // would prove nothing.
        ASSERT_NE(c.damaged, pdf);
        try {
            const PdfSplitter splitter(c.damaged);
            // What was not refused on reading may not give a file either.
            splitter.Extract(0, splitter.pageCount(), QString());
            // Reached only if neither the reading nor the cut threw.
            ADD_FAILURE() << "cut a damaged PDF";
        } catch (const PrintOutputError &e) {
            // Each refusal must carry the splitter's own message prefix, not some other error.
            EXPECT_TRUE(e.text.startsWith(QStringLiteral("PDF を分けられません: "))) << e.text.toStdString();
        }
    }
}

} // namespace
