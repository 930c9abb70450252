#pragma once

#include "company/companystore.h"
#include "print/reportdocument.h"
#include "reports/reportall.h"
#include "reports/reportdata.h"
#include "reports/reportparty.h"
#include "reports/reportprintinfo.h"

#include <QDialog>
#include <QList>

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMainDM;
class TNoxDateEdit;

// 印刷情報の設定: the annual declaration of one labour insurance number. The user chooses the
// company, the number and the fiscal year in which the works ended, the filing details and the
// options, and previews the report sheets with their summary table, from where they are
// printed; the same figures go to the clipboard as text (Ctrl+Shift+C), and the reports of
// every number of the office into a folder as PDF. Reads only: closing rolls back whatever the
// main transaction holds.
class TPrintTesorinForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintTesorinForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TPrintTesorinForm() override;

    // The preview needs a fiscal year from 2000 to 2099, whatever else is chosen.
    static bool PreviewEnabledFor(int fiscalYear);

    // The selection as the handlers left it.
    int CompId() const { return m_compId; }
    int RouId() const { return m_rouId; }
    bool MeritUse() const { return m_meritUse; }
    // The year box as a number, 0 when it is not one.
    int FiscalYear() const;
    // What the sheets print beside the rows, as the boxes hold it now.
    ReportPrintInfo PrintInfo() const;
    ReportRequest Request() const;
    // The chosen company and number, empty ones when none is chosen.
    ReportParty SelectedParty() const;

    void FormShow();
    void CompanyComboBoxChange();
    void RouhoComboBoxChange();
    void YearEditChange();
    void TeishutsuDateEditExit();
    void PreviewActionUpdate();
    void PreviewActionExecute();
    void ClipboardCopyActionExecute();
    void Close_ButtonClick();
    // For developers: the working tables of the report in three grids.
    void Debug_ButtonClick();

    // The preview up to the point where the documents are drawn: the question about an
    // unsupported year, the build, the no-records message or the 元請実績なし row, the notice
    // about industry 31 and the contribution rate of 2013. Nothing when the preview stops.
    std::optional<ReportData> PrepareReport();

    // The reports of every number into folder through writer, with a progress window that can
    // be cancelled between numbers, summary.csv, and a closing summary. The question about an
    // unsupported year and the 2013 contribution rate are asked once before. Returns the
    // results, empty when the user stopped before the first number.
    std::vector<ReportAll::Result> RunPdfIkkatsu(const QString &folder, const ReportAll::DocumentWriter &writer);

    // The report sheets with the summary page appended, in the copies asked for: the
    // preview's document. Nothing when the preview stops before.
    std::optional<ReportDocument> PrepareDocument();

    // PDF一括出力: asks for a folder and writes the report of every number into it.
    void PdfIkkatsuActionExecute();

    // The results of the last prepared report: its sheets and the general contribution.
    int ReportSheetCount() const { return m_sheetCount; }
    const IppanKyoshutsukinResult &IppanResult() const { return m_ippan; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMainDM &m_dm;
    // The constructor's steps, in the order the tab order needs.
    void buildFields();
    QGroupBox *buildUserGroup();
    void buildChecks();
    // Returns the PDF button, which only the layout places.
    QPushButton *buildActionsAndButtons();
    void buildLayout(QGroupBox *userGroup, QPushButton *pdfIkkatsuButton);
    void connectFields();
    void FormClose();
    // Takes what is typed into the date boxes; false when a box refuses its text.
    bool acceptDates();
    // Asks before a fiscal year this version does not cover; false when the user says no.
    bool confirmYear(int fiscalYear);

    QComboBox *m_companyBox;
    QComboBox *m_rouhoBox;
    QLineEdit *m_yearEdit;
    QLabel *m_warekiLabel;
    TNoxDateEdit *m_teishutsuDate;
    QComboBox *m_chiikiBox;
    TNoxDateEdit *m_sakuseiDate;
    QComboBox *m_userMemoBox;
    QLineEdit *m_userEdit;
    QLineEdit *m_userTelEdit;
    QCheckBox *m_motoukeCheck;
    QCheckBox *m_hukushaCheck;
    QCheckBox *m_matomeCheck;
    QAction *m_previewAction;
    QAction *m_clipboardAction;
    QAction *m_pdfIkkatsuAction;
    QPushButton *m_previewButton;
    QPushButton *m_closeButton;

    QList<CompanyStore::CompanyRow> m_companies;
    CompanyStore::RouhoRows m_rouhoSlots{};
    // Slot index of each entry of the number list.
    QList<int> m_rouhoEntries;
    int m_compId = 0;
    int m_rouId = 0;
    bool m_meritUse = false;
    int m_sheetCount = 0;
    IppanKyoshutsukinResult m_ippan;
};

// The program's instance, made at start-up; cleared when it goes.
extern TPrintTesorinForm *PrintTesorinForm;
