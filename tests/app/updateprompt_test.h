#pragma once

#include "testdb.h"

#include <QObject>

#include <memory>

// The update check the main window runs once it is shown, and its prompt.
class UpdatePromptTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quietStartUp_data();
    void quietStartUp();
    void newerVersionPrompts_data();
    void newerVersionPrompts();

private:
    std::unique_ptr<testsupport::WorkingFolder> m_cwd;
};
