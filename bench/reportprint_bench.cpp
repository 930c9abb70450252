// Cost of printing a report of 1,000 sheets to PDF next to the plain drawing of the same
// strings and rules at the same places with QPainter on QPdfWriter, without any layout logic;
// and the peak memory of 1,000 sheets next to that of 100 (each measured in a process of its
// own). Prints both figures; exits 1 when printing costs 1.3 plain drawings or more, or when
// 1,000 sheets take 1.5 times the memory of 100 or more.
//
//   reportprint_bench              both measurements
//   reportprint_bench --memory N   (internal) print N sheets and report the peak memory

#include "print/pdfoutput.h"
#include "print/pagerenderer.h"
#include "print/reportdocument.h"
#include "print/textlayout.h"
#include "platform/system.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "calendar/datevalue.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Sheets = 1000;
constexpr int SmallSheets = 100;
constexpr int Rounds = 3;
constexpr double TimeLimit = 1.3;
constexpr double MemoryLimit = 1.5;

// A report of one number: the first sheet's group of five works, then groups of 27 works that
// fill three continuation sheets each, the last with its 計 line; every line filled with dates
// and amounts; and a full summary page. `sheets` - 1 is a multiple of 3.
ReportData reportOfSheets(int sheets)
{
    ReportData data;
    data.FiscalYear = 2024;
    data.status = ReportData::Status::Built;
    const int works = 5 + 9 * (sheets - 1);
    int inGroup = 0;
    int groupSize = 5;
    for (int i = 0; i < works; ++i) {
        HoukokuRow r;
        r.KOUJI_ID = i + 1;
        r.KOUJI_NAME = QStringLiteral("桜丘三丁目共同住宅新築工事（第%1期）").arg(i);
        r.KOUJI_ADDRESS = QStringLiteral("東京都世田谷区桜丘三丁目%1番").arg(i % 40 + 1);
        r.BEGIN = calendar::toDateValue(QDate(2024, 4, 1).addDays(i % 200));
        r.END = calendar::toDateValue(QDate(2024, 11, 1).addDays(i % 100));
        r.UKEOI_GAKU = 10000000 + i * 1000;
        r.UKEOI_INC = i % 7 == 0 ? 150000 : 0;
        r.UKEOI_DEC = i % 11 == 0 ? 80000 : 0;
        r.UKEOI = *r.UKEOI_GAKU + double(*r.UKEOI_INC - *r.UKEOI_DEC);
        r.ROUMURITSU = i % 10 == 0 ? 0 : 23;
        r.CHINGIN = std::floor(*r.UKEOI * 0.23);
        r.MATOME = QStringLiteral("F");
        data.BasicHoukoku.push_back(r);
        if (++inGroup == groupSize) {
            HoukokuRow s;
            s.KOUJI_ID = HoukokuRow::ShoukeiId;
            s.KOUJI_NAME = QStringLiteral("業種番号：35\r\n（令和6年4月1日以降のもの）");
            s.UKEOI_GAKU = 412345678;
            s.UKEOI_INC = 1200000;
            s.UKEOI_DEC = 300000;
            s.UKEOI = 413245678;
            s.CHINGIN = 95046505;
            s.CALC_TYPE = 0;
            data.BasicHoukoku.push_back(s);
            inGroup = 0;
            groupSize = 27;
        }
    }
    for (int i = 0; i < 37; ++i) {
        SoukatsuRow line;
        line.INDUST_CODE = 35;
        line.KAITEI_ID = 2024;
        line.KAISHI_JIKI = QStringLiteral("令和6年4月1日\n以降のもの");
        line.UKEOI = 123456789;
        line.ROUMUHIRITSU = 23;
        line.CHINGIN = 28395;
        line.ROURITSU = 9.5;
        line.SUM_HOKENRYOU = 269752;
        data.FormatedSoukatsu.push_back(line);
    }
    data.Ippan = {1050615, 0.02, 21012};
    return data;
}

ReportParticulars particulars()
{
    ReportParticulars p;
    p.COMP_NAME = QStringLiteral("株式会社髙橋工務店");
    p.COMP_ADDRESS = QStringLiteral("東京都世田谷区桜新町二丁目14番8号");
    p.COMP_ZIP = QStringLiteral("154-0015");
    p.COMP_TEL = QStringLiteral("03-3428-5561");
    p.DAIHYOU_NAME = QStringLiteral("髙橋　健一");
    p.DAIHYOU_TITLE = QStringLiteral("代表取締役");
    p.ROU_KIKANNUM = QStringLiteral("13101512345");
    p.ROU_EDANUM = QStringLiteral("000");
    return p;
}

ReportPrintVariables variables()
{
    ReportPrintVariables v;
    v.print_date = calendar::toDateValue(QDate(2025, 6, 9));
    v.IsPrintDate = true;
    v.print_user_memo = QStringLiteral("2025/06/01　提出代行者");
    v.print_user = QStringLiteral("社労士　花子");
    v.print_user_tel = QStringLiteral("03-1111-2222");
    v.print_chiiki = QStringLiteral("東京");
    return v;
}

// What the plain drawing draws: each line of text at its baseline, each rule.
struct PlainText
{
    QFont font;
    QPointF at;  // baseline, device pixels
    QString text;
    bool data;
};

struct PlainPage
{
    QPageLayout layout;
    std::vector<PlainText> texts;
    std::vector<RuleLine> rules;
};

void place(const TextBox &box, bool data, QPaintDevice *device, std::vector<PlainText> &out)
{
    const LaidOutText laid = TextLayout::Layout(box, device);
    QFont font = PrintFonts::Font(box.style.face, laid.size);
    font.setBold(box.style.bold);
    font.setUnderline(box.style.underline);
    const QFontMetricsF fm(font, device);
    const double px = device->logicalDpiX() / TextLayout::MmPerInch;
    for (std::size_t i = 0; i < laid.lineTexts.size(); ++i) {
        const QPointF origin(laid.lineRects[i].left() * px, laid.lineRects[i].top() * px + fm.ascent());
        if (box.style.spacing == 0) {
            out.push_back({font, origin, laid.lineTexts[i], data});
            continue;
        }
        // Spaced digits: each at its own place.
        double x = origin.x();
        for (const QChar c : laid.lineTexts[i]) {
            out.push_back({font, QPointF(x, origin.y()), QString(c), data});
            x += fm.horizontalAdvance(c) + box.style.spacing * px;
        }
    }
}

std::vector<PlainPage> plainPages(const PrintDocument &doc, QPaintDevice *device)
{
    std::vector<PlainPage> pages;
    for (int page = 0; page < doc.pageCount(); ++page) {
        PlainPage p;
        p.layout = doc.pageLayout(page);
        const FormTemplate &form = doc.pageTemplate(page);
        for (const TextBox &box : form.texts())
            place(box, false, device, p.texts);
        for (const TextBox &box : doc.content(page, 1).texts)
            place(box, true, device, p.texts);
        p.rules = form.rules();
        pages.push_back(std::move(p));
    }
    return pages;
}

void drawPlain(const std::vector<PlainPage> &pages, QIODevice &out)
{
    QPdfWriter writer(&out);
    writer.setResolution(PdfOutput::Resolution);
    writer.setPageLayout(pages.front().layout);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    const double px = PdfOutput::Resolution / TextLayout::MmPerInch;
    bool first = true;
    for (const PlainPage &page : pages) {
        if (!first) {
            writer.setPageLayout(page.layout);
            writer.newPage();
        }
        first = false;
        for (const RuleLine &r : page.rules) {
            painter.setPen(QPen(PageRenderer::OverlayColor(), r.width * px));
            painter.drawLine(r.from * px, r.to * px);
        }
        for (const PlainText &t : page.texts) {
            painter.setPen(t.data ? PageRenderer::DataColor() : PageRenderer::OverlayColor());
            painter.setFont(t.font);
            painter.drawText(t.at, t.text);
        }
    }
}

double bestOf(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// In a process of its own: print `sheets` sheets to a file and tell the peak memory.
int printAndMeasure(int sheets)
{
    QTemporaryDir dir;
    const ReportDocument doc = ReportDocument::Build(reportOfSheets(sheets), particulars(), variables());
    PdfOutput::Write(doc.document, dir.filePath(QStringLiteral("report.pdf")), doc.title());
    std::printf("%ld\n", platform::peakMemoryKilobytes());
    return 0;
}

long childPeak(int sheets)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::number(sheets)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--memory"))
        return printAndMeasure(args[2].toInt());

    QTemporaryDir dir;
    const ReportData data = reportOfSheets(Sheets);
    std::vector<PlainPage> plain;
    {
        const ReportDocument doc = ReportDocument::Build(data, particulars(), variables());
        QBuffer probe;
        probe.open(QIODevice::WriteOnly);
        QPdfWriter device(&probe);
        device.setResolution(PdfOutput::Resolution);
        plain = plainPages(doc.document, &device);
    }
    std::size_t strings = 0;
    for (const PlainPage &p : plain)
        strings += p.texts.size();

    std::vector<double> ours;
    std::vector<double> plains;
    int pages = 0;
    // Alternate the two so that caches warm both alike; the first round is a warm-up.
    for (int round = 0; round <= Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        {
            QFile out(dir.filePath(QStringLiteral("plain.pdf")));
            out.open(QIODevice::WriteOnly);
            drawPlain(plain, out);
        }
        const double plainMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        {
            const ReportDocument doc = ReportDocument::Build(data, particulars(), variables());
            PdfOutput::Write(doc.document, dir.filePath(QStringLiteral("report.pdf")), doc.title());
            pages = doc.document.pageCount();
        }
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        if (round > 0) {
            plains.push_back(plainMs);
            ours.push_back(oursMs);
        }
    }
    const double ratio = bestOf(ours) / bestOf(plains);
    std::printf("sheets: %d, pages: %d, strings drawn: %zu\n", Sheets, pages, strings);
    std::printf("plain QPainter on QPdfWriter: %.0f ms, report to PDF: %.0f ms, ratio %.2f (limit %.1f)\n", bestOf(plains),
                bestOf(ours), ratio, TimeLimit);

    const long small = childPeak(SmallSheets);
    const long large = childPeak(Sheets);
    const double memoryRatio = small > 0 && large > 0 ? double(large) / double(small) : 99;
    std::printf("peak memory: %d sheets %.1f MB, %d sheets %.1f MB, ratio %.2f (limit %.1f)\n", SmallSheets, small / 1024.0, Sheets,
                large / 1024.0, memoryRatio, MemoryLimit);
    return ratio < TimeLimit && memoryRatio < MemoryLimit ? 0 : 1;
}
