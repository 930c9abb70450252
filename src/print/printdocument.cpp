/*
 * Keeps an ordered list of (form, page index) pairs and answers each page question by passing it
 * to the form that owns the page. Nothing is built or drawn until content or render is called.
 * Forms are shared pointers, so one form can supply pages at several positions.
 */
#include "print/printdocument.h"

#include "print/pagerenderer.h"

#include <QPageSize>

#include <stdexcept>

void PrintDocument::append(std::shared_ptr<const PrintForm> form)
{
    // Each page of the form becomes one entry holding the form and its 0-based index; a form of 0
    // pages adds nothing.
    const int count = form->pageCount();
    m_pages.reserve(m_pages.size() + std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_pages.push_back({form, i});
}

void PrintDocument::appendPage(std::shared_ptr<const PrintForm> form, int page)
{
    if (page < 0 || page >= form->pageCount())
        throw std::out_of_range("PrintDocument::appendPage: no such page");
    m_pages.push_back({std::move(form), page});
}

const FormTemplate &PrintDocument::pageTemplate(int page) const
{
    // at() throws std::out_of_range for a page outside 0 … pageCount() - 1, so pageLayout and
    // paperSize throw the same way.
    const Page &p = m_pages.at(std::size_t(page));
    return p.form->pageTemplate(p.index);
}

QPageLayout PrintDocument::pageLayout(int page) const
{
    return QPageLayout(QPageSize(QPageSize::A4), pageTemplate(page).orientation(), QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QSizeF PrintDocument::paperSize(int page) const
{
    return pageTemplate(page).paperSize();
}

void PrintDocument::setCopies(int copies)
{
    if (copies < 1 || copies >= MaxCopyNames)
        throw std::invalid_argument("PrintDocument::setCopies: 1 to 3 copies");
    m_copies = copies;
}

QString PrintDocument::copyName(int copy) const
{
    return copy >= 0 && copy < MaxCopyNames ? m_copyNames[std::size_t(copy)] : QString();
}

PageContent PrintDocument::content(int page, int copy) const
{
    const Page &p = m_pages.at(std::size_t(page));
    PageContent out;
    // The page's data is built anew on every call, so each content or render costs one build.
    p.form->buildPage(p.index, copyName(copy), out);
    return out;
}

void PrintDocument::render(QPainter &painter, PageRenderer &renderer, int page, int copy) const
{
    renderer.draw(painter, pageTemplate(page), content(page, copy));
}
