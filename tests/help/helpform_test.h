#pragma once

#include "testdb.h"

#include <QObject>

#include <memory>

// The help window: its texts and pages, the support page and the update wizard.
class HelpFormTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void pages();
    void stepsNameTheMainWindowsCaptions();
    void closedByKeyboardOrButton_data();
    void closedByKeyboardOrButton();
    void firstPageAtEveryShowing();
    void versionIsTheBuildsVersion();
    void helpButtonDoesNotBlock();
    void supportLink_data();
    void supportLink();
    void updateCheckButtonRunsWizard();

private:
    std::unique_ptr<testsupport::WorkingFolder> m_cwd;
};
