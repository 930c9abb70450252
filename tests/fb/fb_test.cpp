// The database layer against a real embedded database.

#include "fb/callobserver.h"
#include "fb/programlog.h"
#include "fb/cp932.h"
#include "fb/database.h"
#include "fb/engine.h"
#include "fb/query.h"
#include "fb/session.h"
#include "fb/transaction.h"

#include "testdb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <memory>
#include <thread>
#include <limits>
#include <vector>

using namespace fb;
using testsupport::TempFolder;

namespace {

// Source literals are UTF-8, so the Japanese text in these tests is decoded the same way on every
// build.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A bare database with one table of every kind of column the program uses.
class FbTest : public ::testing::Test
{
protected:
    // Each test gets a new database file in its own temporary folder, so no test sees another's
    // rows; the table is created in a ServerDefault transaction of its own and committed before
    // the test body runs, so tr, started later, finds it.
    void SetUp() override
    {
        ConnectParams p;
        p.database = folder.file(QStringLiteral("bare.fdb"));
        p.password = QStringLiteral("masterkey");
        db.setParams(p);
        db.create(4096, QStringLiteral("NONE"));
        Transaction ddl(db, Transaction::Mode::ServerDefault);
        Query q(db, ddl);
        q.setSql(QStringLiteral("create table T (ID int not null primary key, NAME varchar(100), "
                                "RATIO numeric(9,1), RATE double precision, D date, FLAG char(1), BIG bigint)"));
        q.execute();
        ddl.commit();
    }

    // Inserts through tr without committing; tests commit it themselves or let the row go with tr.
    // Errors from setText (an unmappable character) or execute (too long, duplicate key) propagate
    // to the caller, which several tests rely on.
    void insert(int id, const QString &name)
    {
        Query q(db, tr);
        q.setSql(QStringLiteral("insert into T (ID, NAME) values (:ID, :NAME)"));
        q.setInt(QStringLiteral("ID"), id);
        q.setText(QStringLiteral("NAME"), name);
        q.execute();
    }

    TempFolder folder;
    // Every database of this fixture uses the shared test session; declared before tr, so it is
    // built first and torn down last.
    Database db{testsupport::session()};
    // Not active at first: the scope test's first scope ends it, and a scope ends only a
    // transaction it started. The first statement run in it starts it.
    Transaction tr{db, Transaction::Mode::ConcurrencyNoWait};
};

TEST_F(FbTest, TextSurvivesTheRoundTripAsShiftJisBytes)
{
    // The text mixes characters of the NEC row (①, ㈱), the IBM extension 髙, the full-width tilde
    // and half-width katakana, so the round trip crosses several parts of the table.
    const QString text = u("①㈱髙～ｱｲｳ髙橋工務店");
    insert(1, text);
    Query q(db, tr);
    q.setSql(QStringLiteral("select NAME, octet_length(NAME) as BYTES from T where ID = 1"));
    q.open();
    EXPECT_EQ(q.asText(QStringLiteral("NAME")), text);
    // Stored as CP932: full-width characters two bytes, half-width katakana one.
    EXPECT_EQ(q.asInt(QStringLiteral("BYTES")), toCp932(text).size());
    // Two fixed codes pin the bytes themselves: a byte count alone would miss a character written
    // as another code of the same length.
    EXPECT_EQ(toCp932(u("①")), QByteArray("\x87\x40"));
    EXPECT_EQ(toCp932(u("髙")), QByteArray("\xFB\xFC"));
}

TEST_F(FbTest, UnmappableCharacterIsRefusedNamingCharacterAndField)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("insert into T (ID, NAME) values (1, :KOUJI_NAME)"));
    try {
        // setText converts at once, so the refusal comes out of setText before anything is
        // executed; the message must name both the character and the parameter.
        q.setText(QStringLiteral("KOUJI_NAME"), u("工事€"));
        FAIL() << "no error";
    } catch (const EncodingError &e) {
        EXPECT_TRUE(e.message().contains(u("€"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("KOUJI_NAME")));
    }
    // Nothing half-written reached the table.
    Query count(db, tr);
    count.setSql(QStringLiteral("select count(*) as N from T"));
    count.open();
    EXPECT_EQ(count.asInt(QStringLiteral("N")), 0);
}

TEST_F(FbTest, UnixLookAlikesAreTakenAsTheirWindowsCharacter)
{
    // WAVE DASH from an input method is the ～ of CP932, not an error.
    EXPECT_EQ(toCp932(QString(QChar(0x301C))), QByteArray("\x81\x60"));
    // Reading gives back the Windows character U+FF5E, not the WAVE DASH that was written, so for
    // look-alikes the round trip does not give back the same text.
    EXPECT_EQ(fromCp932(QByteArray("\x81\x60")), QString(QChar(0xFF5E)));
    // ｱ takes one byte, 髙 two and a one: 1 + 2 + 1 = 4.
    EXPECT_EQ(cp932Length(u("ｱ髙a")), 4);
}

TEST_F(FbTest, ColumnWidthCountsBytes)
{
    // NAME is varchar(100) and each 工 takes two CP932 bytes, so 50 fill the column exactly at 100
    // bytes and a 51st makes 102.
    const QString fifty(50, QChar(0x5DE5)); // 工
    insert(1, fifty);
    try {
        insert(2, fifty + QChar(0x5DE5));
        FAIL() << "51 full-width characters were accepted";
    } catch (const Error &e) {
        // The engine's string truncation code is what maps to TooLong, as ErrorKindTest below pins
        // down.
        EXPECT_EQ(e.kind(), Error::Kind::TooLong);
    }
}

TEST_F(FbTest, NamedParametersMayRepeatAndUnknownNamesThrow)
{
    insert(1, QStringLiteral("a"));
    insert(2, QStringLiteral("b"));
    Query q(db, tr);
    // The parameter scan skips the line comment and the quoted literal, and X used twice counts as
    // one parameter.
    q.setSql(QStringLiteral("select count(*) as N from T where ID = :X or ID = :X + 1 -- :NOT_A_PARAM\n"
                            "and NAME <> ':ALSO_NOT'"));
    EXPECT_EQ(q.parameterNames(), QStringList{QStringLiteral("X")});
    // Names match without regard to case: "x" sets X, and the one value fills both places, so ID =
    // 1 or ID = 2 counts both rows.
    q.setInt(QStringLiteral("x"), 1);
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("N")), 2);
    // A name the statement does not hold throws instead of being ignored.
    EXPECT_THROW(q.setInt(QStringLiteral("Y"), 1), Error);
}

TEST_F(FbTest, NullsReadAsZeroEmptyAndNoDate)
{
    insert(1, QString());
    Query q(db, tr);
    q.setSql(QStringLiteral("select * from T"));
    q.open();
    // Only ID and NAME were written, so every other column is NULL; the as-accessors read NULL as
    // the zero of their type and isNull is what tells it apart.
    EXPECT_TRUE(q.isNull(QStringLiteral("RATIO")));
    EXPECT_EQ(q.asInt(QStringLiteral("BIG")), 0);
    EXPECT_EQ(q.asDouble(QStringLiteral("RATE")), 0.0);
    // asDate gives a count of days, so a NULL date reads as 0.0.
    EXPECT_EQ(q.asDate(QStringLiteral("D")), 0.0);
    EXPECT_EQ(q.asText(QStringLiteral("FLAG")), QString());
    // An unknown column name throws, unlike a NULL, which reads quietly.
    EXPECT_THROW(q.asText(QStringLiteral("NO_SUCH")), Error);
}

TEST_F(FbTest, NumbersAndDatesReadExactly)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("insert into T (ID, RATIO, RATE, D, FLAG, BIG) values (1, :R, :RATE, :D, 'T', :BIG)"));
    // 18.5 fits numeric(9,1) exactly and both values are exact in binary, so the doubles can be
    // compared for equality.
    q.setDouble(QStringLiteral("R"), 18.5);
    q.setDouble(QStringLiteral("RATE"), 9.5);
    q.setDate(QStringLiteral("D"), 41548); // 2013-10-01
    // The value lies above the range of int, so reading it back through asInt64 shows that nothing
    // on the way cut it to 32 bits.
    q.setInt(QStringLiteral("BIG"), 5000000000LL);
    q.execute();
    Query r(db, tr);
    // DTEXT lets the engine, not the program, turn the stored day count back into text, so the
    // date is checked in both directions.
    r.setSql(QStringLiteral("select RATIO, RATE, D, FLAG, BIG, cast(D as varchar(10)) as DTEXT from T"));
    r.open();
    EXPECT_EQ(r.asDouble(QStringLiteral("RATIO")), 18.5);
    // asText of a numeric(9,1) gives the scaled value with its one decimal.
    EXPECT_EQ(r.asText(QStringLiteral("RATIO")), QStringLiteral("18.5"));
    EXPECT_EQ(r.asDouble(QStringLiteral("RATE")), 9.5);
    EXPECT_EQ(r.asDate(QStringLiteral("D")), 41548.0);
    EXPECT_EQ(r.asText(QStringLiteral("DTEXT")), QStringLiteral("2013-10-01"));
    EXPECT_EQ(r.asText(QStringLiteral("FLAG")), QStringLiteral("T"));
    EXPECT_EQ(r.asInt64(QStringLiteral("BIG")), 5000000000LL);
}

TEST_F(FbTest, CommitRetainingKeepsAnOpenQueryUsable)
{
    for (int i = 1; i <= 3; ++i)
        insert(i, QString::number(i));
    // The three rows are committed so the cursor below sees them; opening the query on tr
    // afterwards starts the transaction again.
    tr.commit();
    Query q(db, tr);
    q.setSql(QStringLiteral("select ID from T order by ID"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("ID")), 1);
    insert(4, QStringLiteral("4"));
    // commitRetaining commits row 4 but keeps the transaction and its cursor, so next() still
    // reads row 2.
    tr.commitRetaining();
    q.next();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asInt(QStringLiteral("ID")), 2);
    // A hard commit ends the cursor: reading on finds no more rows instead of failing.
    tr.commit();
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(FbTest, TransactionRollsBackWhenItEndsImplicitly)
{
    {
        // scoped ends without a commit, so its insert of row 1 is rolled back when it goes out of
        // scope.
        Transaction scoped(db, Transaction::Mode::ConcurrencyNoWait);
        Query q(db, scoped);
        q.setSql(QStringLiteral("insert into T (ID) values (1)"));
        q.execute();
    }
    insert(2, QString());
    db.detach(); // uncommitted row 2 is discarded as well
    db.attach();
    Query q(db, tr);
    q.setSql(QStringLiteral("select count(*) as N from T"));
    q.open();
    // Neither row counts: row 1 was rolled back at the end of scoped, row 2 was dropped with the
    // detach.
    EXPECT_EQ(q.asInt(QStringLiteral("N")), 0);
}

TEST_F(FbTest, GuardCommitsItsUnitOrRollsItBackKeepingTheTransaction)
{
    const auto count = [this] {
        Query q(db, tr);
        q.setSql(QStringLiteral("select count(*) as N from T"));
        q.open();
        return q.asInt(QStringLiteral("N"));
    };
    {
        // A guard marks a unit inside tr: its commit keeps the unit's work and leaves tr running,
        // and a second commit of the same unit throws.
        TransactionGuard unit(tr);
        insert(1, QStringLiteral("kept"));
        unit.commit();
        EXPECT_THROW(unit.commit(), Error);
    }
    {
        TransactionGuard unit(tr);
        insert(2, QStringLiteral("dropped"));
        // end of scope without a commit: the unit's row goes, the transaction stays
    }
    EXPECT_TRUE(tr.isActive());
    EXPECT_EQ(count(), 1);
    try {
        TransactionGuard unit(tr);
        insert(3, QStringLiteral("dropped"));
        // The duplicate key throws out of insert, so unit.commit() is never reached and the guard,
        // on leaving the scope, drops row 3 along with the failed insert.
        insert(1, QStringLiteral("duplicate key"));
        unit.commit();
        FAIL() << "the duplicate key was accepted";
    } catch (const Error &) {
    }
    // Still only row 1: row 3 went with its unit although tr stayed active.
    EXPECT_EQ(count(), 1);
    {
        TransactionGuard unit(tr);
        insert(4, QStringLiteral("kept"));
        // commitAndEnd commits the unit and ends tr as well, which isActive then shows.
        unit.commitAndEnd();
    }
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(count(), 2);
}

TEST_F(FbTest, ScopeEndsOnlyATransactionItStarted)
{
    {
        // tr is not active here, so the scope starts it and therefore its commit also ends it.
        TransactionScope scope(tr);
        insert(1, QStringLiteral("kept"));
        scope.commit();
    }
    EXPECT_FALSE(tr.isActive());
    {
        TransactionScope scope(tr);
        insert(2, QStringLiteral("dropped"));
        // end of scope without a commit: rolled back and ended
    }
    EXPECT_FALSE(tr.isActive());

    // A transaction already running is neither committed nor rolled back by the scope.
    tr.start();
    insert(3, QStringLiteral("pending"));
    {
        // tr is already running, so this scope's commit neither commits nor ends it; rows 3 and 4
        // stay pending.
        TransactionScope scope(tr);
        insert(4, QStringLiteral("pending"));
        scope.commit();
    }
    {
        // An empty scope over a running transaction leaves it running, not rolled back.
        TransactionScope scope(tr);
    }
    EXPECT_TRUE(tr.isActive());
    // The rollback drops rows 3 and 4, which no scope committed; only row 1, committed by the
    // first scope, is left.
    tr.rollback();

    Query q(db, tr);
    q.setSql(QStringLiteral("select count(*) as N, max(ID) as ID from T"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("N")), 1);
    EXPECT_EQ(q.asInt(QStringLiteral("ID")), 1);
}

TEST_F(FbTest, MovedObjectsKeepTheirConnectionTransactionAndCursor)
{
    for (int i = 1; i <= 3; ++i)
        insert(i, QString::number(i));

    // An open cursor survives moving its query, its transaction and its database.
    Query q(db, tr);
    q.setSql(QStringLiteral("select ID from T order by ID"));
    q.open();
    // Moving the database and the transaction out from under an open query must leave its cursor
    // working, and the query itself is moved into the vector too.
    Database movedDb(std::move(db));
    Transaction movedTr(std::move(tr));
    std::vector<Query> queries;
    queries.push_back(std::move(q));
    // A reference into the vector; it stays valid since nothing more is pushed.
    Query &moved = queries.front();
    EXPECT_EQ(moved.asInt(QStringLiteral("ID")), 1);
    moved.next();
    EXPECT_EQ(moved.asInt(QStringLiteral("ID")), 2);
    EXPECT_TRUE(movedDb.isAttached());
    EXPECT_TRUE(movedTr.isActive());

    // A moved-from database or transaction refuses work rather than crash.
    EXPECT_FALSE(db.isAttached());
    EXPECT_THROW(db.attach(), Error);
    EXPECT_FALSE(tr.isActive());
    EXPECT_THROW(tr.start(), Error);

    // Assigning a query ends its own cursor and statement first.
    Query other(movedDb, movedTr);
    other.setSql(QStringLiteral("select count(*) as N from T"));
    other.open();
    // Move assignment replaces moved's open cursor with other's, so N comes from the count
    // statement.
    moved = std::move(other);
    EXPECT_EQ(moved.asInt(QStringLiteral("N")), 3);

    // Assigning a transaction rolls the old one back; assigning a database detaches it.
    Transaction second(movedDb, Transaction::Mode::ConcurrencyNoWait);
    // The three inserts were never committed, so rolling back the old transaction on assignment
    // brings the count to 0.
    movedTr = std::move(second);
    Query count(movedDb, movedTr);
    count.setSql(QStringLiteral("select count(*) as N from T"));
    count.open();
    EXPECT_EQ(count.asInt(QStringLiteral("N")), 0);
    count.close();
    // Assigning a fresh, unattached Database lets go of the old connection; movedTr, which used
    // it, is then inactive and cannot start.
    movedDb = Database(testsupport::session());
    EXPECT_FALSE(movedDb.isAttached());
    EXPECT_FALSE(movedTr.isActive());
    EXPECT_THROW(movedTr.start(), Error); // its database is gone

    // A query left behind by its transaction and database reads no more and refuses to run.
    moved.next();
    EXPECT_TRUE(moved.eof());
    EXPECT_THROW(moved.open(), Error);
}

TEST_F(FbTest, AsIntRefusesAValueOutsideTheRangeOfInt)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("insert into T (ID, BIG) values (:ID, :BIG)"));
    // The int limits, one step past each, and five billion; the ID is the index, so reading in ID
    // order gives them back in this order.
    const qint64 values[] = {2147483647LL, -2147483648LL, 2147483648LL, -2147483649LL, 5000000000LL};
    for (int i = 0; i < int(std::size(values)); ++i) {
        q.setInt(QStringLiteral("ID"), i);
        q.setInt(QStringLiteral("BIG"), values[i]);
        q.execute();
    }
    Query r(db, tr);
    r.setSql(QStringLiteral("select BIG from T order by ID"));
    r.open();
    for (const qint64 value : values) {
        SCOPED_TRACE(value);
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.asInt64(QStringLiteral("BIG")), value);
        // asInt must succeed exactly for the first two values and throw for the other three, while
        // asInt64 reads all five.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            EXPECT_EQ(r.asInt(QStringLiteral("BIG")), value);
        else
            EXPECT_THROW(r.asInt(QStringLiteral("BIG")), Error);
        r.next();
    }
}

TEST_F(FbTest, OnePreparedInsertTakesValuesOfEveryShape)
{
    Query q(db, tr);
    q.setSql(QStringLiteral("insert into T (ID, NAME, RATIO, D) values (:ID, :NAME, :RATIO, :D)"));
    // One row of inputs and whether execute must refuse it; the same prepared insert is reused for
    // every row.
    struct Row {
        int id;
        QString name; // null when isNull
        // Tells setNull from setText for NAME; the check then expects isNull to match.
        bool nameNull;
        // 0 stands for NULL: it is bound with setNull and reads back as 0.
        double ratio;
        double date;
        bool refused;
    };
    // 50 × 工 is 100 CP932 bytes, exactly the column width.
    const QString longest(50, QChar(0x5DE5));
    // Row 2 follows row 1 with NULLs, and row 4 follows a refused row: each row's setters must
    // replace what the row before bound, and a refused execute must leave nothing behind for the
    // next.
    const Row rows[] = {
        {1, QStringLiteral("a"), false, 18.5, 41548, false},
        {2, longest, false, 0, 0, false},                 // the full width, then nulls
        {3, longest + QStringLiteral("x"), false, 1, 1, true}, // one byte too many
        {4, QString(), true, 9.5, 41549, false},
        {5, QStringLiteral("bb"), false, 2, 2, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        q.setInt(QStringLiteral("ID"), r.id);
        if (r.nameNull)
            q.setNull(QStringLiteral("NAME"));
        else
            q.setText(QStringLiteral("NAME"), r.name);
        if (r.ratio == 0)
            q.setNull(QStringLiteral("RATIO"));
        else
            q.setDouble(QStringLiteral("RATIO"), r.ratio);
        q.setDate(QStringLiteral("D"), r.date);
        if (r.refused)
            EXPECT_THROW(q.execute(), Error);
        else
            EXPECT_NO_THROW(q.execute());
    }
    Query check(db, tr);
    check.setSql(QStringLiteral("select ID, NAME, RATIO, D from T order by ID"));
    check.open();
    // Refused rows are skipped: rows 1, 2, 4 and 5 are stored, in ID order.
    for (const Row &r : rows) {
        if (r.refused)
            continue;
        ASSERT_FALSE(check.eof());
        EXPECT_EQ(check.asInt(QStringLiteral("ID")), r.id);
        // A NULL NAME reads as an empty text, which compares equal to the null QString of row 4.
        EXPECT_EQ(check.asText(QStringLiteral("NAME")), r.name);
        EXPECT_EQ(check.isNull(QStringLiteral("NAME")), r.nameNull);
        EXPECT_EQ(check.asDouble(QStringLiteral("RATIO")), r.ratio);
        EXPECT_EQ(check.asDate(QStringLiteral("D")), r.date);
        check.next();
    }
    EXPECT_TRUE(check.eof());
}

TEST_F(FbTest, PreparedQueryIsPreparedAgainAfterAReconnect)
{
    insert(1, QStringLiteral("a"));
    tr.commit();
    Query q(db, tr);
    q.setSql(QStringLiteral("select NAME from T where ID = :ID"));
    q.setInt(QStringLiteral("ID"), 1);
    q.open();
    EXPECT_EQ(q.asText(QStringLiteral("NAME")), QStringLiteral("a"));
    // Three rounds, so a statement prepared again after one reconnect is itself dropped and
    // prepared once more.
    for (int round = 0; round < 3; ++round) {
        db.detach(); // the statement and its cursor belong to the old connection
        db.attach();
        // open on the same Query after the reattach must prepare the statement on the new
        // connection; the ID bound before the loop is still used.
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.asText(QStringLiteral("NAME")), QStringLiteral("a"));
    }
}

TEST_F(FbTest, SecondWriterUnderNoWaitFailsAtOnce)
{
    insert(1, QStringLiteral("a"));
    // Row 1 is committed so both transactions see it; the first update then holds it in tr,
    // uncommitted.
    tr.commit();
    Query first(db, tr);
    first.setSql(QStringLiteral("update T set NAME = 'b' where ID = 1"));
    first.execute();

    // A second no-wait transaction on the same connection: its update meets the held row and must
    // fail at once with Conflict instead of blocking.
    Transaction other(db, Transaction::Mode::ConcurrencyNoWait);
    Query second(db, other);
    second.setSql(QStringLiteral("update T set NAME = 'c' where ID = 1"));
    try {
        second.execute();
        FAIL() << "the second writer was not refused";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::Conflict);
        EXPECT_TRUE(e.message().contains(u("他の処理"))) << e.message().toStdString();
    }
}

TEST_F(FbTest, AnotherProcessIsToldTheFileIsInUse)
{
    tr.start(); // this process holds the file
    QProcess cli;
    // The command-line tool from the build's bin folder is pointed at the same file; it must exit
    // nonzero with the in-use message on standard error.
    cli.start(testsupport::binDir() + QStringLiteral("/tesorin-cli"),
              {QStringLiteral("--db"), db.params().database, QStringLiteral("version")});
    // Waits at most 60 seconds, so a hang fails this assertion instead of stopping the run.
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_NE(cli.exitCode(), 0);
    EXPECT_TRUE(err.contains(u("他のプログラムで使用中"))) << err.toStdString();
}

// What the user reads of a failed statement never holds its SQL; the statement is kept on the
// error and written to the program's log instead.
struct StatementCase
{
    const char *name;
    const char *sql;
    bool bindName; // sets :NAME before running
};

// Parameterised over FbTest, so each statement runs against the same fresh table.
class FailedStatementTest : public FbTest, public ::testing::WithParamInterface<StatementCase>
{
};

TEST_P(FailedStatementTest, SqlGoesToTheLogNotToTheMessage)
{
    const StatementCase &c = GetParam();
    // The log falls back to the user's data folder here (no application object): keep it in ours.
    TempFolder data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Row 1 makes the insert case fail on a duplicate key and gives the cast case a NAME that is
    // no integer.
    insert(1, QStringLiteral("ONE"));
    Query q(db, tr);
    q.setSql(QString::fromUtf8(c.sql));
    if (c.bindName)
        q.setText(QStringLiteral("NAME"), QStringLiteral("TWO"));
    try {
        // open runs all three; the case names tell whether the error comes at prepare, execute or
        // fetch.
        q.open();
        FAIL() << "the statement ran";
    } catch (const Error &e) {
        EXPECT_FALSE(e.message().isEmpty());
        // The statements' keywords are searched for, in any case, as the sign that SQL text leaked
        // into the message.
        EXPECT_FALSE(e.message().contains(QStringLiteral("SELECT"), Qt::CaseInsensitive)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("INSERT"), Qt::CaseInsensitive)) << e.message().toStdString();
        // The statement is kept on the error exactly as it was given.
        EXPECT_EQ(e.statement(), QString::fromUtf8(c.sql));
    }
    QFile log(ProgramLog::FilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << ProgramLog::FilePath().toStdString();
    EXPECT_TRUE(log.readAll().contains(c.sql)) << "the statement is not in the log";
    qunsetenv("XDG_DATA_HOME");
}

// The three cases fail at different stages: an unknown table at prepare, the duplicate of row 1 at
// execute, and the cast of ONE only once a row is fetched.
INSTANTIATE_TEST_SUITE_P(
    Statements, FailedStatementTest,
    ::testing::Values(StatementCase{"unknown_table_at_prepare", "select ID from NO_SUCH_TABLE", false},
                      StatementCase{"duplicate_key_at_execute", "insert into T (ID, NAME) values (1, :NAME)", true},
                      StatementCase{"bad_conversion_at_fetch", "select cast(NAME as integer) from T", false}),
    [](const ::testing::TestParamInfo<StatementCase> &p) { return std::string(p.param.name); });

TEST_F(FbTest, APasswordInAFailedStatementReachesNeitherTheLogNorTheError)
{
    TempFolder data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Quoted, and as UTF-8 bytes in hexadecimal (what the staff accounts write); without a user
    // name each statement fails at once, with the password in its text.
    const struct {
        const char *sql;
        const char *secret;
        const char *logged;
    } cases[] = {
        {"create user password 'Geheim''42'", "Geheim", "create user password '***'"},
        {"create user password _UTF8 x'4765686569d0bc3432'", "4765686569", "create user password _UTF8 x'***'"},
    };
    for (const auto &c : cases) {
        Query q(db, tr);
        q.setSql(QString::fromLatin1(c.sql));
        try {
            q.execute();
            ADD_FAILURE() << c.sql << ": the statement ran";
        } catch (const Error &e) {
            EXPECT_FALSE(e.statement().contains(QLatin1String(c.secret))) << e.statement().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String(c.secret))) << e.message().toStdString();
        }
    }
    QFile log(ProgramLog::FilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << ProgramLog::FilePath().toStdString();
    const QByteArray text = log.readAll();
    for (const auto &c : cases) {
        // Finding the masked statement also shows that the failure was logged at all.
        EXPECT_TRUE(text.contains(c.logged)) << text.constData();
        EXPECT_FALSE(text.contains(c.secret)) << c.sql;
    }
    qunsetenv("XDG_DATA_HOME");
}

// Status vectors as the engine gives them; the kind follows from the codes alone.
struct StatusCase
{
    const char *name;
    // The engine's raw array: pairs of an argument type and a value, closed by isc_arg_end;
    // strings go in as pointers cast to intptr_t.
    std::vector<intptr_t> status;
    Error::Kind kind;
    // gtest prints a parameter through PrintTo; printing the name keeps failure output readable.
    friend void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }
};

class ErrorKindTest : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(ErrorKindTest, FollowsTheEngineCodes)
{
    const StatusCase &c = GetParam();
    // A status object from the engine's master interface is filled with the vector, and
    // detail::raise turns it into an Error.
    Firebird::IStatus *status = detail::master()->getStatus();
    status->setErrors(c.status.data());
    try {
        detail::raise(status);
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
        // gdsCode is the first code of the vector, the value after the leading isc_arg_gds.
        EXPECT_EQ(e.gdsCode(), c.status[1]);
    }
    status->dispose();
}

// The string arguments point at these literals, which live for the whole run, so the vectors can
// hold their addresses.
const char *const kFile = "/data/t.fdb";
const intptr_t kLock = reinterpret_cast<intptr_t>("lock");
const intptr_t kOpen = reinterpret_cast<intptr_t>("open");
const intptr_t kPath = reinterpret_cast<intptr_t>(kFile);

// Two different causes give InUse (another engine's isc_already_opened, or EAGAIN from the system
// on the lock), and a missing file and a wrong format both give FileAccess; under the same
// arithmetic code, truncation is TooLong while an out-of-range number stays General.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorKindTest,
    ::testing::Values(
        StatusCase{"held_by_another_engine",
                   {isc_arg_gds, isc_io_error, isc_arg_string, kLock, isc_arg_string, kPath, isc_arg_gds,
                    isc_already_opened, isc_arg_end},
                   Error::Kind::InUse},
        StatusCase{"lock_refused_by_the_system",
                   {isc_arg_gds, isc_io_error, isc_arg_string, kLock, isc_arg_string, kPath, isc_arg_unix, EAGAIN,
                    isc_arg_end},
                   Error::Kind::InUse},
        StatusCase{"missing_file",
                   {isc_arg_gds, isc_io_error, isc_arg_string, kOpen, isc_arg_string, kPath, isc_arg_gds,
                    isc_io_open_err, isc_arg_unix, ENOENT, isc_arg_end},
                   Error::Kind::FileAccess},
        StatusCase{"not_a_database", {isc_arg_gds, isc_bad_db_format, isc_arg_string, kPath, isc_arg_end},
                   Error::Kind::FileAccess},
        StatusCase{"string_truncation",
                   {isc_arg_gds, isc_arith_except, isc_arg_gds, isc_string_truncation, isc_arg_end},
                   Error::Kind::TooLong},
        // The first line speaks of truncation too, but a number out of range is no long text.
        StatusCase{"numeric_out_of_range",
                   {isc_arg_gds, isc_arith_except, isc_arg_gds, isc_numeric_out_of_range, isc_arg_end},
                   Error::Kind::General},
        StatusCase{"update_conflict",
                   {isc_arg_gds, isc_lock_conflict, isc_arg_gds, isc_concurrent_transaction, isc_arg_number, 12,
                    isc_arg_end},
                   Error::Kind::Conflict},
        StatusCase{"transliteration", {isc_arg_gds, isc_transliteration_failed, isc_arg_end},
                   Error::Kind::Encoding},
        StatusCase{"login", {isc_arg_gds, isc_login, isc_arg_end}, Error::Kind::Login}),
    [](const ::testing::TestParamInfo<StatusCase> &p) { return std::string(p.param.name); });

TEST(FbFiles, BadPathsGiveClearErrorsAndLeaveNothingBehind)
{
    TempFolder folder;
    QFile text(folder.file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x': a file that exists and is no database, and whose size afterwards shows it
    // was not overwritten.
    text.write(QByteArray(8192, 'x'));
    text.close();

    struct Case {
        const char *name;
        QString path;
        bool create;
        Error::Kind kind;
    };
    // Attaching a non-database or a missing file, and creating in a missing folder or over an
    // existing file, must all give FileAccess.
    const Case cases[] = {
        {"not a database", text.fileName(), false, Error::Kind::FileAccess},
        {"missing file", folder.file(QStringLiteral("none.fdb")), false, Error::Kind::FileAccess},
        {"missing folder", folder.file(QStringLiteral("no/such/dir/a.fdb")), true, Error::Kind::FileAccess},
        {"existing file", text.fileName(), true, Error::Kind::FileAccess},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Database per case, so no case starts with the connection of another.
        Database db{testsupport::session()};
        ConnectParams p;
        p.database = c.path;
        db.setParams(p);
        try {
            if (c.create)
                db.create(4096, QStringLiteral("NONE"));
            else
                db.attach();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(db.isAttached());
    }
    // The size shows that create did not overwrite or cut the existing file, and the exists check
    // that a failed attach did not create one.
    EXPECT_EQ(QFileInfo(text.fileName()).size(), 8192);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("none.fdb"))));
}

TEST(FbFiles, PathsWithQuotesAndJapaneseWork)
{
    TempFolder folder;
    // One name beyond ASCII and one with a single quote.
    for (const QString &name : {u("工事データ①.fdb"), QStringLiteral("o'brien.fdb")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.file(name);
        {
            Database db{testsupport::session()};
            ConnectParams p;
            p.database = path;
            db.setParams(p);
            db.create(4096, QStringLiteral("NONE"));
        }
        EXPECT_TRUE(QFile::exists(path));
        Database again{testsupport::session()};
        ConnectParams p;
        p.database = path;
        again.setParams(p);
        again.attach();
        EXPECT_TRUE(again.isAttached());
    }
}

// Each session is the program's use of the engine on its own: one that ended refuses to
// attach, another made meanwhile goes on as if nothing happened.
TEST(FbSession, AnEndedSessionRefusesToAttachWhileAnotherStillWorks)
{
    TempFolder folder;
    ConnectParams p;
    p.database = folder.file(QStringLiteral("s.fdb"));
    {
        Database db{testsupport::session()};
        db.setParams(p);
        db.create(4096, QStringLiteral("NONE"));
    }
    // Two sessions of the test's own, apart from testsupport::session().
    Session ending;
    Session going;
    Database first(ending);
    Database second(going);
    first.setParams(p);
    second.setParams(p);
    first.attach();
    // first is detached before its session ends; after the end, a new attach through it must be
    // refused.
    first.detach();
    ending.end();
    EXPECT_THROW(first.attach(), Error);
    EXPECT_FALSE(first.isAttached());
    second.attach();
    Transaction t(second, Transaction::Mode::ConcurrencyNoWait);
    Query q(second, t);
    q.setSql(QStringLiteral("select 1 as ONE from RDB$DATABASE"));
    q.open();
    EXPECT_EQ(q.asInt(QStringLiteral("ONE")), 1);
    ending.end(); // a second end does nothing more
}

} // namespace

namespace {

// An observer of the calls made within a session that has every outermost call run aside, as
// the program's window does, and notes where it was told what.
struct AsideObserver : CallObserver
{
    // Registers itself on the session at construction and unregisters in the destructor, so the
    // session must outlive the observer.
    explicit AsideObserver(Session &observed)
        : session(observed)
    {
        session.setCallObserver(this);
    }
    ~AsideObserver() override { session.setCallObserver(nullptr); }
    // Called only for outermost calls; records the thread the start was told on.
    void callStarted() override { ++started; startedOn = std::this_thread::get_id(); }
    void callEnded() override { ++ended; }
    // True asks the session to run each outermost call on a thread of its own instead of the
    // caller's.
    bool waitsAside() override { return true; }
    // Each report is recorded before onWaiting runs, so the hook sees the new size.
    void stillWaiting(int seconds, const QString &server) override
    {
        told.push_back({seconds, server, std::this_thread::get_id()});
        if (onWaiting)
            onWaiting();
    }
    struct Told
    {
        int seconds;
        QString server;
        std::thread::id thread;
    };
    Session &session;
    int started = 0;
    int ended = 0;
    std::thread::id startedOn;
    std::vector<Told> told;
    // Optional hook after each report; the test uses it to let a waiting call finish.
    std::function<void()> onWaiting;
};

TEST(CallsAside, RunOnTheirOwnThreadWithNestedCallsInlineAndTheWaiterToldEverySecond)
{
    Session session;
    AsideObserver observer(session);
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id outer;
    std::thread::id nested;
    // observed returns what the lambda returns; a unique_ptr shows that a result which can only be
    // moved comes back from the other thread.
    const auto moved = detail::observed(session, QString(), [&] {
        outer = std::this_thread::get_id();
        // A call within a call runs inline on the same thread and is not told to the observer.
        detail::observed(session, QString(), [&] { nested = std::this_thread::get_id(); });
        return std::make_unique<int>(42);
    });
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, 42);
    EXPECT_NE(outer, here);
    EXPECT_EQ(nested, outer) << "a nested call went to another thread";
    EXPECT_EQ(observer.started, 1) << "a nested call was told as a call of its own";
    EXPECT_EQ(observer.ended, 1);
    EXPECT_EQ(observer.startedOn, here);
    // No waiting report for a call that returns at once.
    EXPECT_TRUE(observer.told.empty());

    // The call ends only once the waiter has been told: it is told while the call runs.
    std::promise<void> toldOnce;
    // The first report releases the call, so it gets exactly one report.
    observer.onWaiting = [&] {
        if (observer.told.size() == 1)
            toldOnce.set_value();
    };
    // The path is reduced to its server part, host and port, for the report.
    detail::observed(session, QStringLiteral("127.0.0.1/3051:/data/office.fdb"), [&] { toldOnce.get_future().wait(); });
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0].seconds, 1);
    EXPECT_EQ(observer.told[0].server, QStringLiteral("127.0.0.1/3051"));
    // Reports come on the caller's thread, which waits, not on the thread that runs the call.
    EXPECT_EQ(observer.told[0].thread, here);
    EXPECT_EQ(observer.ended, 2);
}

// Tells, as its thread ends, that the thread ended.
struct ThreadEnd
{
    // Set from inside a call; thread_local below gives each thread its own ThreadEnd, destroyed
    // when that thread exits.
    std::atomic<bool> *ended = nullptr;
    ~ThreadEnd()
    {
        if (ended)
            ended->store(true);
    }
};
// Each thread has its own copy, so setting it inside a call marks only the thread that ran the
// call.
thread_local ThreadEnd t_threadEnd;

// Two sessions in one process (the program and a second one in a test, or two tools in one
// runner): each tells its own observer of its own calls, runs them aside on its own thread,
// and ending one joins its thread while the other goes on.
TEST(CallsAside, TwoSessionsKeepTheirOwnObserverAndThread)
{
    TempFolder folder;
    Session first;
    Session second;
    Session unobserved;
    AsideObserver mine(first);
    AsideObserver theirs(second);
    const std::thread::id here = std::this_thread::get_id();
    std::atomic<bool> firstThreadEnded{false};
    std::thread::id firstThread;
    std::thread::id secondThread;

    // Points the first session's thread aside at the flag, so first.end() can later be checked to
    // have joined that thread.
    detail::observed(first, QString(), [&] {
        firstThread = std::this_thread::get_id();
        t_threadEnd.ended = &firstThreadEnded;
    });
    EXPECT_EQ(mine.started, 1);
    EXPECT_EQ(theirs.started, 0) << "a call of one session was told to the other's observer";
    detail::observed(second, QString(), [&] { secondThread = std::this_thread::get_id(); });
    EXPECT_EQ(mine.started, 1);
    EXPECT_EQ(theirs.started, 1);
    EXPECT_NE(firstThread, here);
    EXPECT_NE(secondThread, here);
    EXPECT_NE(firstThread, secondThread) << "two sessions share a thread aside";

    std::thread::id unobservedOn;
    // A session without an observer runs its calls on the caller's thread.
    detail::observed(unobserved, QString(), [&] { unobservedOn = std::this_thread::get_id(); });
    EXPECT_EQ(unobservedOn, here) << "a session without an observer ran a call aside";
    EXPECT_EQ(mine.started + theirs.started, 2);

    // Real calls to the engine find the observer through the database's session.
    const int beforeRealCalls = mine.started;
    {
        // create, start, prepare, open and fetch all reach the observer through this database's
        // session; each call started has ended once the block closes.
        Database db(first);
        ConnectParams p;
        p.database = folder.file(QStringLiteral("first.fdb"));
        db.setParams(p);
        db.create(4096, QStringLiteral("NONE"));
        Transaction t(db, Transaction::Mode::ConcurrencyNoWait);
        Query q(db, t);
        q.setSql(QStringLiteral("select 1 as ONE from RDB$DATABASE"));
        q.open();
        EXPECT_EQ(q.asInt(QStringLiteral("ONE")), 1);
    }
    EXPECT_GT(mine.started, beforeRealCalls);
    EXPECT_EQ(mine.ended, mine.started);
    EXPECT_EQ(theirs.started, 1);

    // end joins the first session's thread aside, whose ThreadEnd then sets the flag; the flag is
    // atomic since it is written on that thread and read here.
    first.end();
    EXPECT_TRUE(firstThreadEnded.load()) << "the ended session's thread aside was not joined";
    std::thread::id secondAgain;
    detail::observed(second, QString(), [&] { secondAgain = std::this_thread::get_id(); });
    EXPECT_EQ(secondAgain, secondThread) << "the other session's thread aside did not go on";
    EXPECT_EQ(theirs.started, 2);
}

TEST_F(FbTest, WorkRunAsideGivesTheSameResultsAndTheSameErrorsAsWorkRunHere)
{
    // Each step once here and once aside, on databases of their own; what they give, or what
    // they throw, must be the same.
    auto steps = [](Database &d) {
        QStringList seen;
        Transaction t(d, Transaction::Mode::ConcurrencyNoWait);
        Query q(d, t);
        q.setSql(QStringLiteral("insert into T (ID, NAME) values (:ID, :NAME)"));
        q.setInt(QStringLiteral("ID"), 1);
        q.setText(QStringLiteral("NAME"), u("工事"));
        q.execute();
        t.commit();
        // Records either ran or every field of the Error joined with |, so here and aside must
        // match in kind, code, SQL state, message and statement.
        const auto attempt = [&](const QString &sql) {
            try {
                Query bad(d, t);
                bad.setSql(sql);
                bad.open();
                seen << QStringLiteral("ran");
            } catch (const Error &e) {
                seen << QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(int(e.kind()))
                            .arg(e.gdsCode())
                            .arg(e.sqlState(), e.message(), e.statement());
            }
        };
        attempt(QStringLiteral("select ID from NO_SUCH_TABLE"));
        attempt(QStringLiteral("insert into T (ID) values (1)"));
        attempt(QStringLiteral("select cast(NAME as integer) from T"));
        // A list longer than the rows fetched ahead of the caller, with a row the engine
        // refuses in the middle: every row before it, then the refusal.
        Query add(d, t);
        add.setSql(QStringLiteral("insert into T (ID, NAME) values (:ID, :NAME)"));
        // IDs 10 to 609, 600 rows; only ID 409 gets a name that is no integer.
        for (int id = 10; id < 610; ++id) {
            add.setInt(QStringLiteral("ID"), id);
            add.setText(QStringLiteral("NAME"), id == 409 ? QStringLiteral("X") : QString::number(id));
            add.execute();
        }
        t.commit();
        Query list(d, t);
        // Casting X fails when that row is fetched: the 399 rows of IDs 10 to 408 come first,
        // summing (10 + 408) × 399 / 2 = 83391.
        list.setSql(QStringLiteral("select cast(NAME as integer) as N from T where ID >= 10 order by ID"));
        int listed = 0;
        qint64 sum = 0;
        try {
            list.open();
            while (!list.eof()) {
                ++listed;
                sum += list.asInt64(QStringLiteral("N"));
                list.next();
            }
            seen << QStringLiteral("read all %1").arg(listed);
        } catch (const Error &e) {
            seen << QStringLiteral("stopped after %1 (%2): %3").arg(listed).arg(sum).arg(int(e.kind()));
        }
        // A commit ends a list being read: no row fetched ahead comes after it.
        Query ids(d, t);
        ids.setSql(QStringLiteral("select ID from T order by ID"));
        // The table holds IDs 1 and 10 to 609, and open already stands on the first row, so two
        // next() calls reach ID 11.
        ids.open();
        ids.next();
        ids.next();
        const int before = ids.asInt(QStringLiteral("ID"));
        t.commit();
        int after = 0;
        for (ids.next(); !ids.eof(); ids.next())
            ++after;
        seen << QStringLiteral("at %1, %2 after the commit").arg(before).arg(after);
        // A connection let go is attached again by the next call.
        d.detach();
        // Uses t after the detach: the next call attaches again and the row written as 工事 reads
        // back.
        Query read(d, t);
        read.setSql(QStringLiteral("select ID, NAME from T"));
        read.open();
        seen << QStringLiteral("%1 %2").arg(read.asInt(QStringLiteral("ID"))).arg(read.asText(QStringLiteral("NAME")));
        return seen;
    };
    TempFolder data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path())); // the failed statements' log
    // The first run is on db in this thread; the second on a database of its own with the same
    // table, with every call run aside.
    const QStringList here = steps(db);
    Database other(testsupport::session());
    ConnectParams p = db.params();
    p.database = folder.file(QStringLiteral("other.fdb"));
    other.setParams(p);
    other.create(4096, QStringLiteral("NONE"));
    {
        Transaction ddl(other, Transaction::Mode::ServerDefault);
        Query q(other, ddl);
        q.setSql(QStringLiteral("create table T (ID int not null primary key, NAME varchar(100), "
                                "RATIO numeric(9,1), RATE double precision, D date, FLAG char(1), BIG bigint)"));
        q.execute();
        ddl.commit();
    }
    // The observer goes on the shared test session, so the second run, like everything on that
    // session until the observer goes, runs aside.
    AsideObserver observer(testsupport::session());
    const QStringList aside = steps(other);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_GT(observer.started, 5);
    EXPECT_EQ(observer.started, observer.ended);
    // Six entries: three failures, the list, the commit check and the reread.
    ASSERT_EQ(here.size(), 6);
    EXPECT_EQ(aside, here);
    // The list entry: 399 rows before the refusal, the sum worked out above, and kind General.
    EXPECT_EQ(here.at(3), QStringLiteral("stopped after 399 (%1): %2").arg((10 + 408) * 399 / 2).arg(int(Error::Kind::General)))
        << here.at(3).toStdString();
    EXPECT_EQ(here.last(), u("1 工事"));
}

TEST(Cp932, LengthCountsEachCharacterOnItsOwn)
{
    // An unmappable character counts two bytes and does not spoil the count after it.
    EXPECT_EQ(fb::cp932Length(QString::fromUtf8("€abc€工")), 2 + 3 + 2 + 2);
    EXPECT_EQ(fb::cp932Length(QString()), 0);
}

TEST(Cp932, AFailureDoesNotSpoilLaterConversions)
{
    // Repeated, so an error state kept from one failed conversion would spoil the successful calls
    // that follow it.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_THROW(fb::toCp932(QString::fromUtf8("工€")), fb::EncodingError);
        EXPECT_EQ(fb::toCp932(QString::fromUtf8("工")), QByteArray("\x8D\x48"));
        EXPECT_THROW(fb::fromCp932Strict(QByteArray("\x8D")), fb::EncodingError);
        EXPECT_EQ(fb::fromCp932Strict(QByteArray("\x8D\x48")), QString::fromUtf8("工"));
        EXPECT_EQ(fb::cp932Length(QString::fromUtf8("€工")), 4);
    }
}

} // namespace
