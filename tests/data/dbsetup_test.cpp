// Creating the database from the delivered scripts and migrating old ones.

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/query.h"
#include "fb/scriptrunner.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QFile>

using testsupport::ProgramFolder;

namespace {

// Converts a UTF-8 literal to QString, so the tests can write non-ASCII text directly in the
// source.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// An empty database (no table at all: version 0), or one brought up to `version` through the
// chain, in a program folder of its own.
struct OldDatabase
{
    // The order of steps matters: the creation script runs first, and only then does
    // ApplyDatabaseName and SetConnected attach to the new file. After that, migration scripts 0
    // up to version-1 run in turn, so OldDatabase(7) runs steps 0 to 6 and the database reports
    // version 7. The tests that rename or rewrite a file under SqlDir() pass copyScripts.
    explicit OldDatabase(int version, bool copyScripts = false)
    {
        if (copyScripts)
            program.copyScripts();
        dm = std::make_unique<TMainDM>(testsupport::session(), program.exeDir());
        // creationScript yields the few statements that create the file
        // (CreationScriptQuotesThePath shows CREATE DATABASE as the third of four), not the
        // delivered schema, so no table exists before the loop.
        dm->GenScript().setScript(dbsetup::creationScript(dm->DatabaseName(), QStringLiteral("SYSDBA"),
                                                          QStringLiteral("masterkey")));
        dm->GenScript().run();
        dm->ApplyDatabaseName();
        dm->SetConnected(true);
        for (int n = 0; n < version; ++n) {
            dm->GenScript().loadFile(dm->SqlDir() + QLatin1Char('/') + dbsetup::MigrationScriptName(n));
            dm->GenScript().run();
        }
        // Ends any transaction the scripts left open, so that Migrate and the checks that follow
        // start without it.
        dm->RollbackIfActive();
    }

    // Runs Migrate, collecting every message it reports through the callback. The success flag is
    // compared with expectOk, and the messages, joined with " | ", are printed when it differs.
    // Returns the names of the steps Migrate reports as run, in order. The messages are handed
    // back only when a list is given.
    QStringList migrate(bool expectOk, QStringList *messages = nullptr)
    {
        QStringList ran;
        QStringList said;
        EXPECT_EQ(dbsetup::Migrate(*dm, [&](const QString &m) { said << m; }, &ran), expectOk) << said.join(u(" | ")).toStdString();
        if (messages)
            *messages = said;
        return ran;
    }

    ProgramFolder program;
    std::unique_ptr<TMainDM> dm;
};

// Names of the migration scripts that move from version `from` to `to`; e.g. steps(7, 10) gives
// the names for 7, 8 and 9, the three steps run from version 7.
QStringList steps(int from, int to)
{
    QStringList names;
    for (int n = from; n < to; ++n)
        names << dbsetup::MigrationScriptName(n);
    return names;
}

// Every row of every query of a file, as text.
QStringList results(TMainDM &dm, const QString &file)
{
    // Each statement of the file is opened as a query in the module's current transaction. A "--
    // line N" marker goes before its rows, so a mismatch can be traced to its statement. Each row
    // becomes "FIELD=value" pairs joined by '|'.
    QFile f(file);
    // A file that cannot be opened fails the test here rather than silently comparing nothing.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QStringList out;
    for (const fb::ScriptStatement &s : fb::splitScript(QString::fromUtf8(f.readAll()))) {
        fb::Query q(dm.IBDatabase(), dm.IBTransaction());
        q.setSql(s.text);
        q.open();
        out << QStringLiteral("-- line %1").arg(s.line);
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.fieldName(i) + QLatin1Char('=') + q.asText(q.fieldName(i));
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Both paths are fixed when the tests are compiled, from the test source folder.
// schema_compare.sql is queried on two databases and its answers are compared. Every data row of
// sample_rules.sql must end in BAD=0.
const QString kCompare = QStringLiteral(TESORIN_TEST_SOURCE_DIR "/schema_compare.sql");
const QString kSampleRules = QStringLiteral(TESORIN_TEST_SOURCE_DIR "/sample_rules.sql");

// The apostrophe in the path is doubled ('o''neil'), as an SQL string literal needs, and the
// non-ASCII folder name passes through unchanged.
TEST(CreateDatabase, CreationScriptQuotesThePath)
{
    const QString script = dbsetup::creationScript(u("/home/o'neil/工事.fdb"), QStringLiteral("SYSDBA"), QStringLiteral("pw"));
    const auto statements = fb::splitScript(script);
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[2].text, u("CREATE DATABASE '/home/o''neil/工事.fdb' USER 'SYSDBA' PASSWORD 'pw' "
                                    "PAGE_SIZE 4096 DEFAULT CHARACTER SET NONE"));
}

// CheckCreationPlace throws fb::Error with a message that names the existing file or the missing
// folder. An empty expected message means it must not throw. A path with a host prefix is accepted
// without looking at the local disk.
TEST(CreateDatabase, PlaceIsCheckedInPlainWords)
{
    testsupport::TempFolder folder;
    // Creates an empty OLD.FDB, so that the "file exists" case has a real file to find.
    QFile existing(folder.file(QStringLiteral("OLD.FDB")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    struct Case {
        const char *name;
        QString path;
        QString said; // empty: the place is fine
    };
    const Case cases[] = {
        {"new file in an existing folder", folder.file(QStringLiteral("NEW.FDB")), QString()},
        {"file exists", folder.file(QStringLiteral("OLD.FDB")), u("同じ名前のファイルが既にあります: ") + folder.file(QStringLiteral("OLD.FDB"))},
        {"folder missing", folder.file(QStringLiteral("other/NEW.FDB")), u("データベースを作るフォルダがありません: ") + folder.file(QStringLiteral("other"))},
        {"server path", QStringLiteral("dbhost:/srv/NEW.FDB"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString said;
        try {
            dbsetup::CheckCreationPlace(c.path);
        } catch (const fb::Error &e) {
            said = e.message();
        }
        EXPECT_EQ(said, c.said);
    }
}

// With create_DB.sql renamed away, CreateDatabase throws ScriptFileError. It must leave no
// database file and no attached connection behind; otherwise the second call, made after the
// script is back, could not create the file again.
TEST(CreateDatabase, FailedScriptLeavesNoHalfBuiltFileSoTheNextAttemptWorks)
{
    ProgramFolder program;
    program.copyScripts();
    const QString script = program.file(QStringLiteral("sql/create_DB.sql"));
    ASSERT_TRUE(QFile::rename(script, script + QStringLiteral(".away")));
    TMainDM dm(testsupport::session(), program.exeDir());
    EXPECT_THROW(dbsetup::CreateDatabase(dm, false), fb::ScriptFileError);
    EXPECT_FALSE(QFile::exists(dm.DatabasePath()));
    EXPECT_FALSE(dm.IBDatabase().isAttached());

    ASSERT_TRUE(QFile::rename(script + QStringLiteral(".away"), script));
    dbsetup::CreateDatabase(dm, false);
    // After creating, the module still has to take up the name and connect before GetDBVersion can
    // read the new file.
    dm.ApplyDatabaseName();
    dm.SetConnected(true);
    EXPECT_EQ(dm.GetDBVersion(), 10);
}

// The 9 rows of M_INDUSTRY are expected with or without the sample. Company and work rows are
// expected only when the sample is loaded.
TEST(CreateDatabase, WithAndWithoutSample)
{
    for (bool sample : {false, true}) {
        SCOPED_TRACE(sample);
        testsupport::TestDb db(sample);
        EXPECT_EQ(db.dm().GetDBVersion(), 10);
        fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
        q.setSql(QStringLiteral("select (select count(*) from M_COMPANY) as C, (select count(*) from T_KOUJI) as K, "
                                "(select count(*) from M_INDUSTRY) as I from RDB$DATABASE"));
        q.open();
        EXPECT_EQ(q.asInt(QStringLiteral("C")) > 0, sample);
        EXPECT_EQ(q.asInt(QStringLiteral("K")) > 0, sample);
        EXPECT_EQ(q.asInt(QStringLiteral("I")), 9);
    }
}

TEST(CreateDatabase, SampleOfficeKeepsItsRules)
{
    testsupport::TestDb db(true);
    const QStringList rows = results(db.dm(), kSampleRules);
    // Rows beginning with "--" are the statement markers that results() adds, not data.
    for (const QString &row : rows) {
        if (!row.startsWith(QLatin1String("--"))) {
            EXPECT_TRUE(row.endsWith(QLatin1String("|BAD=0"))) << row.toStdString();
        }
    }
    // The sample's names came through the runner as Shift-JIS, not as UTF-8 bytes.
    fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
    // Finding exactly one company by this name shows the stored text matches the name as typed.
    q.setSql(QStringLiteral("select count(*) as N from M_COMPANY where COMP_NAME containing :NAME"));
    q.setText(QStringLiteral("NAME"), u("髙橋"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("N")), 1);
}

// An empty database migrated through all ten steps must answer schema_compare.sql row for row the
// same as a freshly created one. More than 100 rows are required, so an empty or near-empty
// comparison cannot pass.
TEST(Migrate, WholeChainGivesWhatTheCreationScriptGives)
{
    OldDatabase old(0);
    EXPECT_EQ(old.dm->GetDBVersion(), 0);
    EXPECT_EQ(old.migrate(true), steps(0, 10));
    EXPECT_EQ(old.dm->GetDBVersion(), 10);

    testsupport::TestDb fresh;
    const QStringList expected = results(fresh.dm(), kCompare);
    const QStringList actual = results(*old.dm, kCompare);
    EXPECT_GT(expected.size(), 100);
    // The loop runs to the longer of the two lists. The ASSERT_LT checks stop at the first length
    // mismatch instead of indexing past the end of the shorter list.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        ASSERT_LT(i, expected.size());
        ASSERT_LT(i, actual.size());
        ASSERT_EQ(actual[i], expected[i]) << "row " << i;
    }
}

// From version 7, exactly steps 7, 8 and 9 run, with a single success message. A second call at
// version 10 runs nothing.
TEST(Migrate, FromSevenRunsTheLastThreeInOrder)
{
    OldDatabase old(7);
    EXPECT_EQ(old.dm->GetDBVersion(), 7);
    QStringList messages;
    EXPECT_EQ(old.migrate(true, &messages), steps(7, 10));
    EXPECT_EQ(messages, QStringList{u("データベースが更新されました。")});
    EXPECT_EQ(old.dm->GetDBVersion(), 10);
    // Nothing to do at the current version; a newer one is left alone.
    EXPECT_EQ(old.migrate(true), QStringList());
}

// With mig8to9.sql moved aside, step 7 still runs and is kept: the version becomes 8 and only that
// step is returned. Two messages follow, the open failure and then the overall failure. Restoring
// the file and migrating again resumes at step 8, not 7.
TEST(Migrate, MissingStepStopsAndTheNextStartResumes)
{
    OldDatabase old(7, /*copyScripts=*/true);
    const QString missing = old.dm->SqlDir() + QStringLiteral("/mig8to9.sql");
    const QString aside = missing + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(missing, aside));
    QStringList messages;
    EXPECT_EQ(old.migrate(false, &messages), steps(7, 8));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(u("Open失敗:\n"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], u("データベースの更新に失敗しました。"));
    EXPECT_EQ(old.dm->GetDBVersion(), 8);

    ASSERT_TRUE(QFile::rename(aside, missing));
    EXPECT_EQ(old.migrate(true), steps(8, 10));
}

// The rewritten step commits row A, then fails on its fourth line (NO_SUCH_TABLE). Row B and the
// version update, which come after the last commit, are dropped, so the version stays 9.
TEST(Migrate, FailingStatementKeepsWhatWasCommittedAndDropsTheRest)
{
    OldDatabase old(9, /*copyScripts=*/true);
    QFile broken(old.dm->SqlDir() + QStringLiteral("/mig9to10.sql"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("insert into M_RESOURCE (ID, DATA) values ('A', 'committed');\n"
                 "commit;\n"
                 "insert into M_RESOURCE (ID, DATA) values ('B', 'pending');\n"
                 "insert into NO_SUCH_TABLE values (1);\n"
                 "update M_RESOURCE set DATA = '10' where ID = 'VERSION';\n"
                 "commit;\n");
    broken.close();
    QStringList messages;
    // The failed step is not reported as run, so the list is empty.
    EXPECT_EQ(old.migrate(false, &messages), QStringList());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(u("更新エラー:\n "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(u("mig9to10.sql の4行目"))) << messages[0].toStdString();
    EXPECT_EQ(old.dm->GetDBVersion(), 9);
    fb::Query q(old.dm->IBDatabase(), old.dm->IBTransaction());
    q.setSql(QStringLiteral("select (select count(*) from M_RESOURCE where ID = 'A') as A, "
                            "(select count(*) from M_RESOURCE where ID = 'B') as B from RDB$DATABASE"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("A")), 1);
    EXPECT_EQ(q.asInt(QStringLiteral("B")), 0);
}

// Rows entered at version 1 must survive the remaining nine steps. Columns that appear in later
// steps read back as 'F' or 0 for old rows.
TEST(Migrate, RowsOfADatabaseInUseSurviveTheChain)
{
    OldDatabase old(1);
    fb::ScriptRunner &script = old.dm->GenScript();
    script.setScript(u("insert into M_COMPANY (COMP_ID, COMP_CODE, COMP_NAME) values (gen_id(COMP_ID_GEN, 1), 7, '旧データ建設');\n"
                       "insert into M_ROUHO values (gen_id(ROU_ID_GEN, 1), 1, 1, '13101000001', '000');\n"
                       "insert into T_KOUJI values (gen_id(KOUJI_ID_GEN, 1), 1, 5, '旧工事', '東京都', '2010-05-06', "
                       "'2010-11-30', 1000000, 0, 0, 1000000, 21, 210000, 2009);\n"
                       "commit;\n"));
    // The script commits, so the rows are stored before Migrate runs.
    script.run();
    EXPECT_EQ(old.migrate(true), steps(1, 10));

    fb::Query q(old.dm->IBDatabase(), old.dm->IBTransaction());
    q.setSql(QStringLiteral("select R.MERIT_USE, R.MERIT_RATE, K.MIKANRYOU, K.MATOME, K.KOUJI_NAME, K.UKEOI, "
                            "K.ROUMURITSU, K.KAITEI_ID, C.COMP_NAME, gen_id(KOUJI_ID_GEN, 0) as LAST_KEY "
                            "from T_KOUJI K join M_ROUHO R on R.ROU_ID = K.ROU_ID join M_COMPANY C on C.COMP_ID = R.COMP_ID"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asText(QStringLiteral("MERIT_USE")), QStringLiteral("F"));
    EXPECT_EQ(q.asDouble(QStringLiteral("MERIT_RATE")), 0.0);
    EXPECT_EQ(q.asText(QStringLiteral("MIKANRYOU")), QStringLiteral("F"));
    EXPECT_EQ(q.asText(QStringLiteral("MATOME")), QStringLiteral("F"));
    EXPECT_EQ(q.asText(QStringLiteral("KOUJI_NAME")), u("旧工事"));
    EXPECT_EQ(q.asText(QStringLiteral("COMP_NAME")), u("旧データ建設"));
    EXPECT_EQ(q.asInt(QStringLiteral("UKEOI")), 1000000);
    EXPECT_EQ(q.asDouble(QStringLiteral("ROUMURITSU")), 21.0);
    EXPECT_EQ(q.asInt(QStringLiteral("KAITEI_ID")), 2009);
    // gen_id with increment 0 reads the generator without moving it. A value of 1 shows the chain
    // consumed no work keys beyond the one inserted.
    EXPECT_EQ(q.asInt(QStringLiteral("LAST_KEY")), 1);
    q.next();
    EXPECT_TRUE(q.eof());
}

// KOUJI_NAME must take 50 copies of U+5DE5. The 51st copy must be refused with Kind::TooLong, not
// cut short or stored.
TEST(CreateDatabase, WorkNameHoldsFiftyFullWidthCharacters)
{
    testsupport::TestDb db;
    fb::Query q(db.dm().IBDatabase(), db.dm().IBTransaction());
    q.setSql(QStringLiteral("insert into T_KOUJI (KOUJI_ID, MIKANRYOU, KOUJI_NAME) values (:ID, 'F', :NAME)"));
    const QString fifty(50, QChar(0x5DE5)); // 工
    q.setInt(QStringLiteral("ID"), 1);
    q.setText(QStringLiteral("NAME"), fifty);
    q.execute();
    q.setInt(QStringLiteral("ID"), 2);
    q.setText(QStringLiteral("NAME"), fifty + QChar(0x5DE5));
    try {
        q.execute();
        FAIL() << "51 full-width characters were stored";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.kind(), fb::Error::Kind::TooLong) << e.message().toStdString();
    }
}

} // namespace
