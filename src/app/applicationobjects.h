#pragma once

#include <QString>

#include <memory>

class TMainDM;
class TMainForm;
class WaitCursor;

// The objects the program creates at start-up, in their fixed order, each kept until the end.
// The forms are children of the main window; on destruction they go first and the data module
// last, so that nothing outlives the connection it is bound to.
class ApplicationObjects
{
public:
    // `exeDir` is the folder of the executable (configuration, default database, sql/).
    explicit ApplicationObjects(const QString &exeDir);
    ~ApplicationObjects();
    ApplicationObjects(const ApplicationObjects &) = delete;
    ApplicationObjects &operator=(const ApplicationObjects &) = delete;

    TMainForm &mainForm() { return *m_mainForm; }
    TMainDM &dataModule() { return *m_dataModule; }

private:
    std::unique_ptr<WaitCursor> m_waitCursor;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TMainDM> m_dataModule;
};
