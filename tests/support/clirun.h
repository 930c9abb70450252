#pragma once

#include "testdb.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// One run of tesorin-cli on a database, as a script sees it.
struct CliRun
{
    int exitCode;
    QByteArray out;
    QString err;
};

inline CliRun runCli(const QString &db, const QStringList &args)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/tesorin-cli"), QStringList{QStringLiteral("--db"), db} + args);
    EXPECT_TRUE(p.waitForFinished(120000)) << "tesorin-cli did not finish";
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace testsupport
