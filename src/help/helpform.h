#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class TMainDM;

// The help window: the order of work with the main window's buttons, the support page, the
// program's version and the update wizard. It does not block the main window.
class THelpForm : public QWidget
{
    Q_OBJECT

public:
    explicit THelpForm(TMainDM &dm, QWidget *parent = nullptr);

    QTabWidget *PageControl() const { return m_pageControl; }

    // Opens the support page ("[Help] SupportURL", else the manual beside the executable) in
    // the desktop's browser.
    void SupportLinkClick();
    // Runs the update wizard; after an installed update the program ends.
    void UpdateCheckButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMainDM &m_dm;
    QWidget *procedurePage();
    QWidget *versionPage();
    void fillVersion();

    QTabWidget *m_pageControl;
    QLabel *m_versionLabel = nullptr;
    QPushButton *m_updateCheckButton = nullptr;
};

extern THelpForm *HelpForm;
