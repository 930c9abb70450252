#pragma once

#include "data/autobackup.h"

#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TMainDM;
class UpdateCheck;

// The main window: a fixed menu of buttons from which every other window is opened. When it
// is first shown it checks the database (create, migrate, or refuse one that is too new).
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(TMainDM &dm, QWidget *parent = nullptr);

    // The six buttons whose windows work on the database.
    QList<QPushButton *> WorkButtons() const;
    // Whether their windows may open: the database passed the start-up check and is connected.
    bool WorkAllowed() const;

    // The database in words, for the title and the line at the foot of the window: the server
    // and the file there, or a file on this PC.
    static QString DatabaseCaption(const QString &databasePath);
    // Names the data module's database in the title and the foot line.
    void ShowDatabaseName();

    // Start-up check, run when the window is first shown.
    void FormShow();
    // Keeps the work buttons' enabled state equal to WorkAllowed().
    void ApplicationEventsIdle();
    // The deferred update check, queued by FormShow so it starts from the event loop after the
    // start-up dialogs. It runs off the GUI thread; the prompt comes when it is over, and
    // UpdateCheckDone() follows the prompt (or the silence).
    void UpdateCheckMessage();

    void CompanyButtonClick();
    void UserButtonClick();
    void MikanKoujiButtonClick();
    void KanryouKoujiButtonClick();
    void PrintKaishiButtonClick();
    void PrintHoukokuButtonClick();
    void SettingButtonClick();
    void Help_ButtonClick();
    void CloseButtonClick();
    // What makes sure the other auto-created forms exist before one of them is used; the
    // program creates them once its window is on the screen (ApplicationObjects).
    void SetFormsEnsurer(std::function<void()> ensure) { m_ensureForms = std::move(ensure); }

    // The automatic backup of a normal close ("[Backup]" of Tesorin.ini), run when the window
    // closes on a usable database. A failure is a warning; the program ends all the same.
    void BackupAtClose();
    // The close's backup of a database on a server, made by a child tesorin-cli. Returns the
    // failure for the user (empty when made, or cancelled); throws fb::Error when the folder
    // cannot be made.
    QString BackupOnServerAtClose(const autobackup::Settings &settings, const dbmaintenance::ProgressFn &progress);

signals:
    // The window was closed: the program ends.
    void Closed();
    // The start-up check has queued the update check.
    void UpdateCheckPosted();
    // The update check is over and its prompt, if any, answered.
    void UpdateCheckDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption, const QString &hint,
                           void (TMainForm::*handler)());
    // Closes the window once control is back in the event loop (safe inside the show event).
    void closeLater();
    void updateCheckFinished(bool newer, const QString &newVersion);

    TMainDM &m_dm;
    QPushButton *m_companyButton;
    QPushButton *m_userButton;
    QPushButton *m_mikanKoujiButton;
    QPushButton *m_kanryouKoujiButton;
    QPushButton *m_printKaishiButton;
    QPushButton *m_printHoukokuButton;
    QPushButton *m_settingButton;
    QPushButton *m_helpButton;
    QPushButton *m_closeButton;
    QLabel *m_databaseLabel;
    void ensureForms() const;

    bool m_shown = false;
    UpdateCheck *m_updateCheck;
    std::function<void()> m_ensureForms;
};

extern TMainForm *MainForm;
