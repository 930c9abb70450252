#pragma once

#include "data/dbmaintenance.h"
#include "data/maintenancejob.h"
#include "fb/database.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TMainDM;

// データの保守: backup, restore and check of the database in use, opened from 設定. A restore
// goes into a new file, never over the open database; afterwards the user may switch to it
// (SwitchTo() names the file, and the dialog ends with Accepted).
class TMaintenanceForm : public QDialog
{
    Q_OBJECT

public:
    // `database` is the database in use; `exeDir` the program's folder (scripts, settings).
    // Its backups, restores and checks are made within `session`.
    TMaintenanceForm(fb::Session &session, const fb::ConnectParams &database, const QString &exeDir,
                     QWidget *parent = nullptr);

    // The restored file the user chose to switch to; empty when none.
    const QString &SwitchTo() const { return m_switchTo; }
    // The program's session on the same database, let go of while the engine needs the file to
    // itself and taken again afterwards; none when the form works on another database.
    void SetProgramModule(TMainDM *dm) { m_programModule = dm; }

    void BackupButtonClick();
    void RestoreButtonClick();
    void CheckButtonClick();

    // Where a file dialog would ask; a test replaces it. `save` tells the save dialog.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &start, bool save)>;
    static FileChooser setFileChooser(FileChooser chooser);

    static QString BackupFilter();

private:
    // Runs `work` with a progress window whose 中止 cancels it; the window says `caption`.
    void runWithProgress(const QString &caption, const std::function<void(const dbmaintenance::ProgressFn &)> &work);
    void say(const QString &text);
    // Runs tesorin-cli on a database on a server, with the progress window. `targets` are the
    // files the child writes beside (what a killed child leaves of them is removed).
    maintenancejob::Outcome runChild(const QString &caption, const QStringList &arguments, const fb::ConnectParams &credentials,
                                     const QStringList &targets = {});
    // What to tell the user of a child that did not end well; empty when it did.
    static QString childFailure(const maintenancejob::Outcome &o, const QString &doing);

    fb::ConnectParams m_database;
    QString m_exeDir;
    TMainDM *m_programModule = nullptr;
    fb::Session &m_session;
    QLabel *m_autoLabel;
    QPushButton *m_backupButton;
    QPushButton *m_restoreButton;
    QPushButton *m_checkButton;
    QPushButton *m_closeButton;
    QPlainTextEdit *m_resultMemo;
    QString m_switchTo;
};
