#include "testdb.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/session.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testsupport {

fb::Session &session()
{
    // Never destroyed: its watch thread must not meet the static destructors.
    static fb::Session *s = new fb::Session;
    return *s;
}

AnswerTimeScope::AnswerTimeScope(std::chrono::milliseconds time)
{
    session().setAnswerTime(time);
}

AnswerTimeScope::~AnswerTimeScope()
{
    session().setAnswerTime(std::chrono::seconds(fb::Database::AnswerSeconds));
}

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

// A copy rather than a link: links are shortcuts on some systems, and a test may change a script.
ProgramFolder::ProgramFolder()
{
    copyScripts();
}

void ProgramFolder::copyScripts()
{
    const QString target = m_folder.file(QStringLiteral("sql"));
    QDir(target).removeRecursively();
    if (!QDir().mkpath(target))
        throw std::runtime_error("cannot create the sql folder");
    const QDir source(binDir() + QStringLiteral("/sql"));
    const QStringList names = source.entryList(QDir::Files);
    if (names.isEmpty())
        throw std::runtime_error("no scripts in the build's sql folder");
    for (const QString &name : names)
        if (!QFile::copy(source.filePath(name), target + QLatin1Char('/') + name))
            throw std::runtime_error("cannot copy the scripts");
}

TestDb::TestDb(bool withSample)
{
    m_dm = std::make_unique<TMainDM>(testsupport::session(), m_program.exeDir());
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
    m_dm = std::make_unique<TMainDM>(testsupport::session(), m_program.exeDir());
}

void addWorks(const QString &db, int count)
{
    ProgramFolder program;
    TMainDM dm(testsupport::session(), program.exeDir(), db);
    if (!dm.ConnectionOpen())
        throw std::runtime_error("cannot open the database: " + dm.LastConnectError().toStdString());
    addWorks(dm, count);
}

void addWorks(TMainDM &dm, int count)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QStringLiteral(
        "insert into T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
        "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) values (:ID, 1, 'F', 5, "
        ":NAME, :ADDRESS, '2019-04-01', '2019-10-31', 10000000, 0, 0, 10000000, 23, 2300000, 2018, 'F')"));
    for (int i = 0; i < count; ++i) {
        q.setInt(QStringLiteral("ID"), 100000 + i);
        q.setText(QStringLiteral("NAME"), QStringLiteral("検査用工事第%1号（東京都世田谷区用賀の共同住宅）").arg(i));
        q.setText(QStringLiteral("ADDRESS"), QStringLiteral("東京都世田谷区用賀%1丁目%2番").arg(i % 9 + 1).arg(i % 40 + 1));
        q.execute();
    }
    dm.CommitIfActive();
}

} // namespace testsupport
