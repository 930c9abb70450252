#pragma once

#include "print/printform.h"

#include <QPageLayout>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class PageRenderer;
class QPainter;

// What is printed: the pages of one or more prepared forms in order (a report's sheets, then
// its summary page appended), and how many copies, each with the name its mark shows.
//
// Copy 0 is what the preview shows; printing and PDF output draw copies 1 … copies(), one after
// another (collated), each with its own name. Names are those of the variables CopyName0 …
// CopyName3; an empty name shows no mark.
class PrintDocument
{
public:
    static constexpr int MaxCopyNames = 4;
    using CopyNames = std::array<QString, MaxCopyNames>;

    // Every page of a prepared form.
    void append(std::shared_ptr<const PrintForm> form);
    // One prepared page of a form, after the pages already there.
    void appendPage(std::shared_ptr<const PrintForm> form, int page);

    int pageCount() const { return int(m_pages.size()); }
    const FormTemplate &pageTemplate(int page) const;
    // A4 in the page's orientation, without margins.
    QPageLayout pageLayout(int page) const;
    QSizeF paperSize(int page) const;  // millimetres

    // 1 … 3 copies; throws std::invalid_argument outside 1 … MaxCopyNames - 1.
    void setCopies(int copies);
    int copies() const { return m_copies; }
    void setCopyNames(const CopyNames &names) { m_copyNames = names; }
    QString copyName(int copy) const;

    PageContent content(int page, int copy) const;
    // Draws page `page` of copy `copy` with the painter's origin at the sheet's top-left corner.
    void render(QPainter &painter, PageRenderer &renderer, int page, int copy) const;

private:
    struct Page
    {
        std::shared_ptr<const PrintForm> form;
        int index;
    };
    std::vector<Page> m_pages;
    int m_copies = 1;
    CopyNames m_copyNames;
};
