#pragma once

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

class TMainDM;
namespace fb {
class Session;
}

namespace testsupport {

// The database session of the test program, as main() of the program makes one: made at first
// use, never ended (the process's end lets go of the engine).
fb::Session &session();

// How long a server may leave the watch's question unanswered in session(), for the scope's
// life; the usual time again after it.
class AnswerTimeScope
{
public:
    explicit AnswerTimeScope(std::chrono::milliseconds time);
    ~AnswerTimeScope();
    AnswerTimeScope(const AnswerTimeScope &) = delete;
    AnswerTimeScope &operator=(const AnswerTimeScope &) = delete;
};

// A temporary folder that lives as long as the object.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A temporary folder made the working folder for the object's lifetime (FORM.INI, logs).
class WorkingFolder
{
public:
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    QString path() const { return m_folder.path(); }

private:
    TempFolder m_folder;
    QString m_previous;
};

// The folder of the built executables, where sql/ sits.
QString binDir();

// A program folder of its own: the delivered sql/ copied in, no configuration, no database.
// A TMainDM made on exeDir() behaves as on a first start.
class ProgramFolder
{
public:
    ProgramFolder();
    QString exeDir() const { return m_folder.path(); }
    QString file(const QString &name) const { return m_folder.file(name); }
    // A program folder holds a copy of the delivered scripts, which a test may change or remove;
    // this copies them afresh.
    void copyScripts();

private:
    TempFolder m_folder;
};

// A fresh database built from the real scripts, opened through a data module, as the program
// has it after the creation dialog.
class TestDb
{
public:
    explicit TestDb(bool withSample = false);
    ~TestDb();

    TMainDM &dm() { return *m_dm; }
    QString path() const;
    QString exeDir() const { return m_program.exeDir(); }
    // Closes and reopens the data module (for example after another process wrote).
    void reopen();

private:
    ProgramFolder m_program;
    std::unique_ptr<TMainDM> m_dm;
};

// Adds `count` works (keys from 100000) to number 1 of the database at `db`, enough to spread
// over many data pages and make a backup or check take a while. Throws std::runtime_error.
void addWorks(const QString &db, int count);
// The same through an open data module (a database on a server, with its credentials).
void addWorks(TMainDM &dm, int count);

} // namespace testsupport
