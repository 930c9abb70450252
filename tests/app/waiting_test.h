#pragma once

#include "testdb.h"

#include <QObject>

#include <memory>

// The program waiting for a database server that is slow to answer: the wait cursor, the line
// that says what it waits for, and nothing else running meanwhile.
class WaitingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aHeldCallShowsTheWaitingLineOnTheWindowInUseUntilItEnds();
    void aCallTheWatchEndsReachesTheCallerAsTheEnginesErrorAndTheNextCallWorks();

private:
    std::unique_ptr<testsupport::TempFolder> m_cwd;
    QString m_oldCwd;
};
