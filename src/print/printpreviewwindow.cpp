/*
 * Builds the preview dialog: a toolbar with actions, a page box and a zoom box, above a
 * PreviewPageView and a hidden red label for errors. Navigation and zoom only tell the view what
 * to show. The view reports its page back through currentPageChanged, and updatePageControls
 * mirrors that into the page box. Printing and PDF saving ask through replaceable chooser
 * functions, pass the document to PrinterOutput or PdfOutput, and show any PrintOutputError in the
 * label, as they do font notices while the window lives.
 */
#include "print/printpreviewwindow.h"

#include "print/pdfoutput.h"
#include "print/previewpageview.h"
#include "print/printdocument.h"
#include "print/printeroutput.h"
#include "print/printfonts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr double Zooms[] = {0.5, 0.75, 1.0, 1.5, 2.0, 3.0};
constexpr double ZoomStep = 1.25;

} // namespace

PrintPreviewWindow::PrintPreviewWindow(const PrintDocument &document, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_title(title)
    , m_fontNotices([this](const QString &notice) { showError(notice); })
{
    setObjectName(QStringLiteral("PrintPreviewWindow"));
    setWindowTitle(QStringLiteral("印刷プレビュー - %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    m_view = new PreviewPageView(document, this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // Each action gets an object name, an icon from the style and a triggered connection to slot,
    // which may be a member function or a lambda.
    auto addAction = [&](const QString &name, const QString &text, QStyle::StandardPixmap icon, auto slot) {
        QAction *action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction(QStringLiteral("PrintAction"), QStringLiteral("印刷"), QStyle::SP_DialogYesButton, &PrintPreviewWindow::printDocument);
    addAction(QStringLiteral("SavePdfAction"), QStringLiteral("PDF 保存"), QStyle::SP_DialogSaveButton, &PrintPreviewWindow::saveAsPdf);
    bar->addSeparator();
    addAction(QStringLiteral("FirstPageAction"), QStringLiteral("先頭"), QStyle::SP_MediaSkipBackward, [this] { m_view->showPage(0); });
    addAction(QStringLiteral("PrevPageAction"), QStringLiteral("前"), QStyle::SP_ArrowBack,
              [this] { m_view->showPage(m_view->currentPage() - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageSpinBox"));
    // At least 1, so an empty document still gives the spin box a valid range.
    m_pageBox->setRange(1, std::max(1, document.pageCount()));
    // Without keyboard tracking, valueChanged fires only when typing is finished, so typing 12
    // does not jump to page 1 first.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral(" / %1 ").arg(document.pageCount()), bar);
    m_pageCount->setObjectName(QStringLiteral("PageCountLabel"));
    bar->addWidget(m_pageCount);
    addAction(QStringLiteral("NextPageAction"), QStringLiteral("次"), QStyle::SP_ArrowForward,
              [this] { m_view->showPage(m_view->currentPage() + 1); });
    addAction(QStringLiteral("LastPageAction"), QStringLiteral("最後"), QStyle::SP_MediaSkipForward,
              [this] { m_view->showPage(m_document.pageCount() - 1); });
    bar->addSeparator();

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomComboBox"));
    m_zoomBox->addItem(QStringLiteral("ページ全体"));
    m_zoomBox->addItem(QStringLiteral("幅に合わせる"));
    // Fixed zooms carry their factor as item data. The two fit entries at indices 0 and 1 carry
    // none, and the activated handler tells them apart by index.
    for (const double z : Zooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    m_zoomBox->setCurrentIndex(1);
    bar->addWidget(m_zoomBox);
    // Each step divides or multiplies the view's zoom by 1.25: from 1.0, out goes to 0.8 and in
    // goes to 1.25.
    addAction(QStringLiteral("ZoomOutAction"), QStringLiteral("縮小"), QStyle::SP_ArrowDown,
              [this] { m_view->setZoom(m_view->zoom() / ZoomStep); });
    addAction(QStringLiteral("ZoomInAction"), QStringLiteral("拡大"), QStyle::SP_ArrowUp,
              [this] { m_view->setZoom(m_view->zoom() * ZoomStep); });
    bar->addSeparator();
    addAction(QStringLiteral("CloseAction"), QStringLiteral("閉じる"), QStyle::SP_DialogCloseButton, &QDialog::accept);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("NoticeLabel"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #b00000; padding: 2px 6px;"));
    m_notice->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_notice);
    layout->addWidget(m_view, 1);

    // Page box values are 1-based; the view's pages are 0-based.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { m_view->showPage(page - 1); });
    connect(m_view, &PreviewPageView::currentPageChanged, this, &PrintPreviewWindow::updatePageControls);
    // activated fires only on the user's choice, not on the setCurrentIndex above, so the initial
    // entry is not passed to the view.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            m_view->setZoomMode(PreviewPageView::ZoomMode::FitPage);
        else if (index == 1)
            m_view->setZoomMode(PreviewPageView::ZoomMode::FitWidth);
        else
            m_view->setZoom(m_zoomBox->itemData(index).toDouble());
    });

    m_choosePrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // The range the user enters reaches the printer's fromPage and toPage, which Print reads.
        dialog.setMinMax(1, m_document.pageCount());
        return dialog.exec() == QDialog::Accepted;
    };
    m_chooseFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("PDF に保存"), suggested, QStringLiteral("PDF (*.pdf)"));
    };

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.85);
    updatePageControls(0);
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

void PrintPreviewWindow::updatePageControls(int page)
{
    // Signals are blocked so that setting the box does not call showPage back and start a loop.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page + 1);
}

void PrintPreviewWindow::showError(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
}

void PrintPreviewWindow::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    if (!m_choosePrinter(printer))
        return;
    try {
        PrinterOutput::Print(m_document, printer, m_title);
    } catch (const PrintOutputError &e) {
        showError(e.text);
    }
}

void PrintPreviewWindow::saveAsPdf()
{
    const QString path = m_chooseFile(QDir::home().filePath(m_title + QStringLiteral(".pdf")));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    try {
        PdfOutput::Write(m_document, path, m_title);
    } catch (const PrintOutputError &e) {
        showError(e.text);
    }
}
