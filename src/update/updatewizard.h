#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TMainDM;
class TWebUpdate;

// The texts of the update wizard.
struct UpdateWizardTexts
{
    QString Welcome;
    QString StartButton;
    QString NextButton;
    QString ExitButton;
    QString RestartButton;
    QString CancelButton;
    QString FailedDownload;
    QString GetUpdateButton;
    QString NewVersionFound;
    QString NewVersion;
    QString NoNewVersionAvail;
    QString NewVersionAvail;
    QString CurrentVersion;
    QString NoFilesFound;
    QString NoUpdateOnServer;
    QString CannotConnect;
    QString WhatsNew;
    QString License;
    QString AcceptLicense;
    QString NotAcceptLicense;
    QString ComponentsAvail;
    QString DownloadingFiles;
    QString CurrentProgress;
    QString TotalProgress;
    QString UpdateComplete;
    QString RestartInfo;
    QString WhatsNewPopup;
    QString LicensePopup;
};

const UpdateWizardTexts &UpdateWizardJapanese();

// The update wizard: checks the server, shows what is new and the licence, lists the files,
// downloads and installs them. Cancel leaves at every step; nothing in the program folder
// changes unless every file arrived whole and matched its checksum. The wizard never starts a
// program: after an update, 続行 ends this one so that the next start uses the new files.
class TUpdateWizard : public QDialog
{
    Q_OBJECT

public:
    enum class Page { Welcome, Version, WhatsNew, License, Components, Download, Finish };

    TUpdateWizard(TWebUpdate &webUpdate, QWidget *parent = nullptr);

    Page CurrentPage() const;
    // True after an update was installed and the user chose 続行.
    bool RestartRequested() const { return m_restart; }

    void StartButtonClick();
    void NextButtonClick();
    void GetUpdateButtonClick();
    void RestartButtonClick();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's steps: the pages (welcome and version; what's new and licence; components,
    // download and finish), the buttons, the window's layout, the download's progress.
    void buildCheckPages(const UpdateWizardTexts &t);
    void buildTextPages(const UpdateWizardTexts &t);
    void buildDownloadPages(const UpdateWizardTexts &t);
    QHBoxLayout *buildButtons(const UpdateWizardTexts &t);
    void buildLayout(QHBoxLayout *buttons);
    void connectDownload();
    void showPage(Page page, const QList<QPushButton *> &buttons);
    void showFinish(const QString &title, const QString &text, bool installed);
    void showAfter(Page page);
    void onDownloadFinished(bool ok);
    void openInEditor(const QString &text, const QString &name);
    QWidget *textPage(const char *name, const QString &title, QPlainTextEdit **memo, const QString &popup,
                      QWidget *extra = nullptr);

    TWebUpdate &m_web;
    QStackedWidget *m_pages;
    QLabel *m_versionTitle;
    QLabel *m_versionText;
    QLabel *m_newVersionValue;
    QLabel *m_currentVersionValue;
    QWidget *m_versionRows;
    QPlainTextEdit *m_whatsNewMemo;
    QPlainTextEdit *m_licenseMemo;
    QRadioButton *m_acceptLicense;
    QRadioButton *m_notAcceptLicense;
    QLabel *m_componentsTitle;
    QTreeWidget *m_componentList;
    QLabel *m_currentFileLabel;
    QProgressBar *m_currentProgress;
    QProgressBar *m_totalProgress;
    QLabel *m_finishTitle;
    QLabel *m_finishText;
    QPushButton *m_startButton;
    QPushButton *m_nextButton;
    QPushButton *m_getUpdateButton;
    QPushButton *m_exitButton;
    QPushButton *m_restartButton;
    QPushButton *m_cancelButton;
    bool m_installed = false;
    bool m_restart = false;
};

// Runs the update wizard of the data module over `parent`. True when an update was installed
// and the user chose 続行: the caller then ends the program.
bool RunUpdateWizard(const TMainDM &dm, QWidget *parent);
