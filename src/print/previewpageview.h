#pragma once

#include "print/pagerenderer.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <list>
#include <map>
#include <vector>

class PrintDocument;

// The pages of a document one below the other, drawn only when they come into view and kept
// for a few pages, so that a report of a thousand sheets opens as fast as one of a single sheet.
class PreviewPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { FitPage, FitWidth, Fixed };

    PreviewPageView(const PrintDocument &document, QWidget *parent = nullptr);

    void setZoomMode(ZoomMode mode);
    // Scale against the paper's size on screen (1.0 = 100 %); sets ZoomMode::Fixed.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }

    int currentPage() const { return m_lastPage; }  // 0-based: the page shown
    void showPage(int page);

    // Pages drawn so far (for the tests: opening draws only what is seen).
    int renderedPages() const { return m_rendered; }

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static constexpr int Gap = 12;           // pixels between pages and around them
    static constexpr std::size_t KeptPages = 12;

    double pixelsPerMm() const;  // on screen, device independent
    int pageInView() const;      // the page at the top third of the view
    void relayout();
    const QImage &pageImage(int page);

    const PrintDocument &m_document;
    ZoomMode m_mode = ZoomMode::FitWidth;
    double m_zoom = 1.0;
    std::vector<int> m_tops;  // top of each page in the scrolled area
    int m_contentHeight = 0;
    int m_contentWidth = 0;
    int m_lastPage = 0;  // the page shown
    bool m_holdPage = false;  // scrolling by the program, not by the user
    PageRenderer m_renderer;
    std::map<int, QImage> m_images;
    std::list<int> m_recent;  // most recently used first
    int m_rendered = 0;
};
