#pragma once

#include <QDialog>

#include "print/printfonts.h"

#include <functional>
#include <memory>

class PreviewPageView;
class PrintDocument;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;

// The print preview: the document as it will be printed (copy 0, the preview's mark), with
// zoom, page navigation, printing and saving as PDF. Pages are drawn as they come into view;
// nothing can be edited. Shown modally by the print dialogs.
class PrintPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // `document` must outlive the window. `title` names the print job and the PDF.
    PrintPreviewWindow(const PrintDocument &document, const QString &title, QWidget *parent = nullptr);
    ~PrintPreviewWindow() override;

    // Where the window asks for a printer and a file name; replaceable for tests. A printer
    // chooser returns false when the user cancels; a file chooser returns an empty name.
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    using FileChooser = std::function<QString(const QString &suggested)>;
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    PreviewPageView *pageView() const { return m_view; }

    void printDocument();
    void saveAsPdf();

private:
    void showError(const QString &text);
    void updatePageControls(int page);

    const PrintDocument &m_document;
    QString m_title;
    PreviewPageView *m_view = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QLabel *m_notice = nullptr;
    PrinterChooser m_choosePrinter;
    FileChooser m_chooseFile;
    // A face that has to fall back is told here, once, over the pages.
    PrintFonts::NoticeScope m_fontNotices;
};
