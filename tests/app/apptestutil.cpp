/*
 * Test helpers: MessageScript records every message box and answers it, makeDatabase builds a test
 * database at a chosen structure version, and count returns a table's row count read on the main
 * transaction.
 */
#include "apptestutil.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "testdb.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace apptest {

MessageScript::MessageScript()
    : m_scope([this](const messages::Box &box) {
        m_boxes << box;
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes})
            if (box.buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    })
{
}

QStringList MessageScript::texts() const
{
    QStringList result;
    for (const messages::Box &b : m_boxes)
        result << b.text;
    return result;
}

void makeDatabase(const QString &exeDir, int version)
{
    TMainDM dm(testsupport::session(), exeDir);
    const fb::ConnectParams p = dm.ConnectionParams();
    // Below the required version the database is built from the creation script and the first
    // `version` migration scripts in order.
    if (version >= TMainDM::RequiredDBVersion) {
        dbsetup::CreateDatabase(dm, false);
    } else {
        dm.GenScript().setScript(dbsetup::creationScript(dm.DatabaseName(), p.user, p.password));
        dm.GenScript().run();
        for (int n = 0; n < version; ++n) {
            dm.GenScript().loadFile(dm.SqlDir() + QLatin1Char('/') + dbsetup::MigrationScriptName(n));
            dm.GenScript().run();
        }
    }
    dm.ApplyDatabaseName();
    dm.SetConnected(true);
    // Above the required version the structure stays at the required one; only the VERSION entry
    // in M_RESOURCE is raised.
    if (version > TMainDM::RequiredDBVersion) {
        fb::Query q(dm.IBDatabase(), dm.IBTransaction());
        q.setSql(QStringLiteral("update M_RESOURCE set DATA = :V where ID = 'VERSION'"));
        q.setText(QStringLiteral("V"), QString::number(version));
        q.execute();
    }
    // Commits first so that GetDBVersion reads the stored number; the final rollback ends that
    // read.
    dm.CommitIfActive();
    if (dm.GetDBVersion() != version)
        throw std::runtime_error("the test database has the wrong version");
    dm.RollbackIfActive();
}

qint64 count(TMainDM &dm, const QString &table)
{
    fb::Query q(dm.IBDatabase(), dm.IBTransaction());
    q.setSql(QStringLiteral("select count(*) as N from ") + table);
    q.open();
    const qint64 n = q.asInt64(QStringLiteral("N"));
    q.close();
    return n;
}

} // namespace apptest
