/*
 * Shows a document's pages stacked vertically in a scroll area and renders each page to an image
 * only when it is painted. relayout derives the zoom from the mode, computes the top of each page
 * and the scroll ranges, and drops cached images. paintEvent draws the visible pages through
 * pageImage, which keeps the most recently used ones. Scrolling reports the page at the top third
 * of the view through currentPageChanged, while m_holdPage keeps scrolls made by the code itself
 * from reporting a page.
 */
#include "print/previewpageview.h"

#include "print/printdocument.h"
#include "print/textlayout.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

PreviewPageView::PreviewPageView(const PrintDocument &document, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("PreviewPageView"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    relayout();
}

double PreviewPageView::pixelsPerMm() const
{
    // Zoom times the screen's logical pixels per millimetre.
    return m_zoom * logicalDpiX() / TextLayout::MmPerInch;
}

void PreviewPageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout();
}

void PreviewPageView::setZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    relayout();
}

void PreviewPageView::relayout()
{
    // The page in view stays in view (a resize has already changed what currentPage() sees).
    const int keep = std::max(0, m_lastPage);
    // Only the first landscape page and the first portrait page are measured, one per orientation,
    // not every page.
    if (m_mode != ZoomMode::Fixed && m_document.pageCount() > 0) {
        // Fit the widest page (the landscape sheets) to the view.
        double widest = 0;
        double tallest = 0;
        for (const QPageLayout::Orientation o : {QPageLayout::Landscape, QPageLayout::Portrait}) {
            for (int page = 0; page < m_document.pageCount(); ++page) {
                if (m_document.pageTemplate(page).orientation() == o) {
                    widest = std::max(widest, m_document.paperSize(page).width());
                    tallest = std::max(tallest, m_document.paperSize(page).height());
                    break;
                }
            }
        }
        const double unit = logicalDpiX() / TextLayout::MmPerInch;
        // Example: a viewport 800 px wide and a widest page of 1000 px at 100 % give byWidth =
        // (800 - 24) / 1000 = 0.776; FitPage takes the height ratio instead when that is smaller.
        const double byWidth = (viewport()->width() - 2.0 * Gap) / (widest * unit);
        const double byHeight = (viewport()->height() - 2.0 * Gap) / (tallest * unit);
        m_zoom = std::clamp(m_mode == ZoomMode::FitWidth ? byWidth : std::min(byWidth, byHeight), 0.1, 8.0);
    }
    const double px = pixelsPerMm();
    m_tops.assign(std::size_t(m_document.pageCount()), 0);
    int y = Gap;
    int width = 0;
    for (int page = 0; page < m_document.pageCount(); ++page) {
        const QSizeF size = m_document.paperSize(page) * px;
        m_tops[std::size_t(page)] = y;
        y += int(std::ceil(size.height())) + Gap;
        width = std::max(width, int(std::ceil(size.width())));
    }
    m_contentHeight = y;
    // The range changes below may move the scroll bar, and that move must not count as a page
    // change.
    m_holdPage = true;
    m_contentWidth = width + 2 * Gap;
    m_images.clear();
    m_recent.clear();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    m_holdPage = false;
    // Reset so that showPage emits currentPageChanged for the kept page; with no pages it receives
    // -1 and returns without scrolling.
    m_lastPage = -1;
    showPage(std::min(keep, m_document.pageCount() - 1));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

int PreviewPageView::pageInView() const
{
    if (m_tops.empty())
        return -1;
    // Example: tops 12, 1100 and 2188, scroll value 1000 and a 600 px view give y = 1200;
    // upper_bound finds index 2, so page 1 is in view.
    const int y = verticalScrollBar()->value() + viewport()->height() / 3;
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return std::max(0, int(it - m_tops.begin()) - 1);
}

void PreviewPageView::showPage(int page)
{
    if (page < 0 || page >= int(m_tops.size()))
        return;
    m_holdPage = true;
    // The scroll bar clamps the value to its range, so the page's top sits Gap below the view's
    // top where the range allows.
    verticalScrollBar()->setValue(m_tops[std::size_t(page)] - Gap);
    m_holdPage = false;
    // At the end of the document the last pages cannot scroll to the top; they still count
    // as the page shown.
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

const QImage &PreviewPageView::pageImage(int page)
{
    // Moves the page to the front of the use list, then evicts from the back until at most
    // KeptPages remain before drawing a new page. The returned reference lasts until a later call
    // evicts that page.
    m_recent.remove(page);
    m_recent.push_front(page);
    auto it = m_images.find(page);
    if (it != m_images.end())
        return it->second;
    while (m_recent.size() > KeptPages) {
        m_images.erase(m_recent.back());
        m_recent.pop_back();
    }
    // Drawn at the screen's own pixels, so text is as sharp as the screen allows.
    const double ratio = devicePixelRatioF();
    // Physical pixels per inch: device-independent pixels per mm times the device pixel ratio,
    // converted to inches.
    const int dpi = std::max(1, int(std::lround(pixelsPerMm() * ratio * TextLayout::MmPerInch)));
    const QSizeF mm = m_document.paperSize(page);
    QImage image(QSize(int(std::ceil(mm.width() * dpi / TextLayout::MmPerInch)), int(std::ceil(mm.height() * dpi / TextLayout::MmPerInch))),
                 QImage::Format_RGB32);
    // 0.0254 metres per inch.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m_document.render(painter, m_renderer, page, 0);
    }
    // With the ratio set, the image paints at its device-independent size.
    image.setDevicePixelRatio(ratio);
    ++m_rendered;
    return m_images.emplace(page, std::move(image)).first->second;
}

void PreviewPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int left = horizontalScrollBar()->value();
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), top);
    // The page whose top is the last at or above the top of the view is the first one that can be
    // visible.
    int page = std::max(0, int(first - m_tops.begin()) - 1);
    const double px = pixelsPerMm();
    const int width = std::max(m_contentWidth, viewport()->width());
    for (; page < int(m_tops.size()) && m_tops[std::size_t(page)] < bottom; ++page) {
        const QSizeF size = m_document.paperSize(page) * px;
        const QRect target(int((width - size.width()) / 2) - left, m_tops[std::size_t(page)] - top,
                           int(std::ceil(size.width())), int(std::ceil(size.height())));
        // Pages outside the exposed area are skipped so that they are not rendered.
        if (!target.intersects(event->rect()))
            continue;
        // A translucent shadow offset by 3 px, drawn first so the page covers all of it but the
        // edge.
        painter.fillRect(target.translated(3, 3), QColor(0, 0, 0, 60));
        painter.drawImage(target, pageImage(page));
    }
}

void PreviewPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A fit mode depends on the viewport size, and the cached images depend on the zoom.
    relayout();
}

void PreviewPageView::scrollContentsBy(int, int)
{
    // The whole viewport is repainted from the scroll bar values, so dx and dy are not needed.
    viewport()->update();
    if (!m_holdPage && pageInView() != m_lastPage) {
        m_lastPage = pageInView();
        emit currentPageChanged(m_lastPage);
    }
}
