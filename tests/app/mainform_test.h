/*
 * Declares a Qt Test case for the main window. The test framework runs each private slot as a
 * test, calling init before every one and cleanup after it. Each slot ending in _data fills a
 * table of rows, and the framework then runs the slot of the same name without the suffix once per
 * row.
 */
#pragma once

#include "testdb.h"

#include <QObject>

#include <memory>

// The main window as the program runs it: start-up objects, start-up check, buttons, settings.
class MainFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test function, so whatever it sets up is fresh for every test and every
    // data row.
    void init();
    void cleanup();

    void databaseCaptionNamesTheServerAndTheFile();
    void windowLayout();
    void captionsAndHints_data();
    void captionsAndHints();
    void firstStartCreatesDatabase_data();
    void firstStartCreatesDatabase();
    void formsFollowTheShownWindow();
    void creationErrorKeepsDialogOpen();
    void oldDatabaseIsMigrated();
    void failedMigrationEndsProgram();
    void newerDatabaseAllowsOnlySettingsHelpExit_data();
    void newerDatabaseAllowsOnlySettingsHelpExit();
    void idleFollowsDatabaseUsable();
    void unreadableDatabaseReachesErrorDisplay();
    void databaseHeldByAnotherProgram();
    void closingTheCreationDialogEndsTheProgram();
    void creationFailureNamesTheFolderAndSaysWhatToDo();
    void relativeDatabasePathIsTakenFromTheProgramFolder();
    void settingsSamePathChangesNothing();
    void settingsOtherPathAsksForRestart();
    void settingsRefusesABadPathAndKeepsARelativeOneAsTyped();
    void escapeClosesMainWindow();
    void positionKeptInFormIni();
    void companyButtonOpensCompanyEditor();
    void userButtonOpensConsultantEditor();
    void commencedWorksButtonOpensTheOneEditor();
    void editorPositionsKeptInFormIni_data();
    void editorPositionsKeptInFormIni();
    void editorsGoBeforeDataModule();
    void completedWorksEditorIsMadeForEachOpening();
    void printKaishiButtonOpensCommencementNotice();

private:
    // Held through unique_ptr, so resetting it or destroying the test object destroys the
    // TempFolder it owns.
    std::unique_ptr<testsupport::TempFolder> m_cwd;
    QString m_oldCwd;
};
