#pragma once

#include "testdb.h"

#include <QObject>

#include <memory>

// The automatic backup at close and the データの保守 window, as the program runs them.
class MaintenanceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closingLeavesABackupThatRestoresToTheClosingMoment();
    void backupSettingsAtClose_data();
    void backupSettingsAtClose();
    void failedBackupWarnsAndTheProgramStillCloses();
    void maintenanceBackupRestoreAndSwitch();
    void maintenanceCheckSaysTheDatabaseIsSound();
    void staffClosingOnTheServerTriesNothing();
    void aServerHeldDuringTheCloseBackupEndsItAndTheProgramCloses();

private:
    std::unique_ptr<testsupport::TempFolder> m_cwd;
    QString m_oldCwd;
};
