// Splitting and running SQL scripts.

#include "fb/database.h"
#include "fb/query.h"
#include "fb/scriptrunner.h"
#include "fb/transaction.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace fb;

namespace {

// Semicolons inside single quotes, double quotes, doubled quotes, line comments and block comments
// stay inside their statements. SET TERM swaps the terminator, so the procedure body's own
// semicolon doesn't split it. Each statement is returned without its terminator.
TEST(SplitScript, TerminatorsInsideQuotesAndCommentsDoNotSplit)
{
    const QString script = QStringLiteral(
        "-- heading; not a statement\n"
        "insert into T values ('a;b', \"X;Y\");\n"
        "/* block; comment\n spanning lines */ update T set A = 'it''s; fine';\n"
        "\n"
        "SET TERM ^ ;\n"
        "create procedure P as begin exit; end^\n"
        "SET TERM ; ^\n"
        "commit;\n"
        "select 1 from rdb$database");
    const auto s = splitScript(script);
    // The comment line and both SET TERM lines yield no statement of their own, leaving five.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].text, QStringLiteral("insert into T values ('a;b', \"X;Y\")"));
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].text, QStringLiteral("update T set A = 'it''s; fine'"));
    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[2].text, QStringLiteral("create procedure P as begin exit; end"));
    EXPECT_EQ(s[2].line, 7);
    EXPECT_EQ(s[3].text, QStringLiteral("commit"));
    EXPECT_EQ(s[4].text, QStringLiteral("select 1 from rdb$database")); // no final terminator
}

TEST(SplitScript, UnterminatedQuoteNamesItsLine)
{
    try {
        splitScript(QStringLiteral("select 1 from rdb$database;\n\ninsert into T values ('open;\n"));
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("3"))) << e.message().toStdString();
    }
}

class RunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ConnectParams p;
        p.password = QStringLiteral("masterkey");
        db.setParams(p);
    }

    // Counts through a fresh transaction rather than the fixture's tr, so what tr still holds
    // pending doesn't enter into it.
    int count(const QString &table)
    {
        Transaction t(db, Transaction::Mode::ServerDefault);
        Query q(db, t);
        q.setSql(QStringLiteral("select count(*) as N from ") + table);
        q.open();
        return q.asInt(QStringLiteral("N"));
    }

    // Members are built in declaration order, and tr needs db while runner needs both, so this
    // order must stay.
    testsupport::TempFolder folder;
    Database db{testsupport::session()};
    Transaction tr{db, Transaction::Mode::ConcurrencyNoWait};
    ScriptRunner runner{db, tr};
};

TEST_F(RunnerTest, CreatesTheDatabaseCommitsDdlAndStopsAtTheFirstFailure)
{
    const QString path = folder.file(QStringLiteral("it's here.fdb"));
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    runner.setScript(QStringLiteral("SET SQL DIALECT 3;\nSET NAMES NONE;\n"
                                    "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 4096 "
                                    "DEFAULT CHARACTER SET NONE;\nCOMMIT;\n")
                         .arg(quoted));
    runner.run();
    ASSERT_TRUE(QFile::exists(path));
    // db starts unattached; running CREATE DATABASE leaves it attached.
    ASSERT_TRUE(db.isAttached());

    runner.setScript(QStringLiteral("create table A (ID int);\n"          // 1: committed at once
                                    "insert into A values (1);\n"          // 2: pending, no COMMIT
                                    "insert into A values ('x');\n"        // 3: fails
                                    "create table B (ID int);\n"));        // 4: never runs
    try {
        runner.run();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("3行目"))) << e.message().toStdString();
    }
    tr.rollback(); // the caller ends what the script left pending
    // The table exists because its DDL was committed at once, but the rollback dropped the pending
    // row, so the count is 0. Table B was never created, so counting it throws.
    EXPECT_EQ(count(QStringLiteral("A")), 0);
    EXPECT_THROW(count(QStringLiteral("B")), Error);
}

TEST_F(RunnerTest, MissingOrForeignScriptFilesAreFileErrors)
{
    EXPECT_THROW(runner.loadFile(folder.file(QStringLiteral("none.sql"))), ScriptFileError);
    QFile sjis(folder.file(QStringLiteral("sjis.sql")));
    ASSERT_TRUE(sjis.open(QIODevice::WriteOnly));
    sjis.write("insert into T values ('\x8D\x48\x8E\x96');\n"); // 工事 in Shift-JIS, not UTF-8
    sjis.close();
    // Bytes that don't decode as UTF-8 are rejected with the same error type as a missing file.
    EXPECT_THROW(runner.loadFile(sjis.fileName()), ScriptFileError);
}

} // namespace
