#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// Cuts a PDF as PdfOutput writes it (a classic xref table, one trailer, no object streams, no
// encryption) into files of consecutive pages, each complete on its own: a catalog, a page tree
// of its pages only, every object they reach renumbered from 1, and the document's /Info with
// a title of its own. Several documents drawn into one PDF share the fonts embedded once; the
// split files keep them. Anything it does not understand is refused (PrintOutputError) rather
// than copied into a file that looks whole and is not.
class PdfSplitter
{
public:
    // Reads every object of the file. Throws PrintOutputError.
    explicit PdfSplitter(QByteArray pdf);
    ~PdfSplitter();
    PdfSplitter(const PdfSplitter &) = delete;
    PdfSplitter &operator=(const PdfSplitter &) = delete;

    int pageCount() const { return int(m_pages.size()); }

    // Pages first … first + count - 1 as a PDF of their own, titled `title`. Throws
    // PrintOutputError.
    QByteArray Extract(int first, int count, const QString &title) const;

    struct Value;
    struct Object;

private:
    void readXref();
    void readPages(int number, int depth);
    const Object &object(int number) const;

    QByteArray m_pdf;
    QByteArray m_version;                          // "1.4"
    std::map<int, std::shared_ptr<Object>> m_objects;
    std::shared_ptr<Value> m_trailer;
    int m_pagesRoot = 0;
    std::vector<int> m_pages;  // object numbers, in order
};
