#include "testdb.h"

#include "data/dbsetup.h"
#include "data/maindm.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/tesorin-test-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

WorkingFolder::WorkingFolder()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_folder.path());
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(m_previous);
}

QString binDir()
{
    return QStringLiteral(TESORIN_TEST_BIN_DIR);
}

ProgramFolder::ProgramFolder()
{
    if (!QFile::link(binDir() + QStringLiteral("/sql"), m_folder.file(QStringLiteral("sql"))))
        throw std::runtime_error("cannot link the sql folder");
}

void ProgramFolder::copyScripts()
{
    const QString target = m_folder.file(QStringLiteral("sql"));
    QFile::remove(target);
    QDir().mkpath(target);
    const QDir source(binDir() + QStringLiteral("/sql"));
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), target + QLatin1Char('/') + name);
}

TestDb::TestDb(bool withSample)
{
    m_dm = std::make_unique<TMainDM>(m_program.exeDir());
    dbsetup::CreateDatabase(*m_dm, withSample);
    m_dm->ApplyDatabaseName();
    m_dm->SetConnected(true);
    if (!m_dm->ConnectionOpen())
        throw std::runtime_error(m_dm->LastConnectError().toStdString());
}

TestDb::~TestDb() = default;

QString TestDb::path() const
{
    return m_dm->DatabaseName();
}

void TestDb::reopen()
{
    m_dm.reset();
    m_dm = std::make_unique<TMainDM>(m_program.exeDir());
}

} // namespace testsupport
