/*
 * Runs the works editors' SQL on T_KOUJI and M_INDUSTRY through fb::Query objects bound to the
 * shared database and main transaction. Reads go through loadRows or loadWorks: each opens a
 * query, turns every record into a WorkRow with readCompleted or readCommenced, and closes the
 * query. Writes bind a WorkRow with one of the static binders and run inside fb::runUnit;
 * postCompletion is the exception and calls updateRow directly on the caller's transaction. Key
 * reservation and the committed check each open a ScopedTransaction of their own in server-default
 * mode, apart from the main transaction's pending work. The ...As statements are derived from the
 * generator-keyed inserts by text replacement, so both forms keep one column list.
 */
#include "works/workstore.h"

#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"


namespace {

const QString kSelectIndustries = QStringLiteral(
    "select INDUST_ID, INDUST_CODE, INDUST_SUB, INDUST_SUMMARY, INDUST_SUMMARY_SUB from M_INDUSTRY "
    "order by INDUST_CODE asc, INDUST_SUB asc");
// The key comes from the generator inside the statement and returns through RETURNING, which is
// why insertRow reads KOUJI_ID from the executed query. BEGIN and END are quoted because both are
// SQL keywords; their parameters are named BEGIN_DATE and END_DATE instead.
const QString kInsertCompleted = QStringLiteral(
    "insert into T_KOUJI (KOUJI_ID, ROU_ID, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
    "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME, S_JIGYOU_BANGOU, "
    "S_KOUJI_NAME, S_KOUJI_ADDRESS, S_BEGIN, S_END, S_HACCHUSHA, S_UKEOI_GAKU, MIKANRYOU) "
    "values (gen_id(KOUJI_ID_GEN, 1), :ROU_ID, :INDUST_ID, :KOUJI_NAME, :KOUJI_ADDRESS, :BEGIN_DATE, :END_DATE, "
    ":UKEOI_GAKU, :UKEOI_INC, :UKEOI_DEC, :UKEOI, :ROUMURITSU, :CHINGIN, :KAITEI_ID, :MATOME, :S_JIGYOU_BANGOU, "
    ":S_KOUJI_NAME, :S_KOUJI_ADDRESS, :S_BEGIN, :S_END, :S_HACCHUSHA, :S_UKEOI_GAKU, :MIKANRYOU) "
    "returning KOUJI_ID");
// Swaps the generator call for a :KOUJI_ID parameter and drops RETURNING, since the caller already
// holds the key. replace and remove match exact text, so those two fragments of kInsertCompleted
// must keep this spelling and spacing.
const QString kInsertCompletedAs = QString(kInsertCompleted)
                                       .replace(QStringLiteral("gen_id(KOUJI_ID_GEN, 1)"), QStringLiteral(":KOUJI_ID"))
                                       .remove(QStringLiteral(" returning KOUJI_ID"));
const QString kNextKoujiId = QStringLiteral("select gen_id(kouji_id_gen, 1) as GEN_ID from rdb$database");
// gen_id with step N advances the generator by N and returns the last of the N values;
// reserveKoujiIds turns that into the first.
const QString kReserveKoujiIds =
    QStringLiteral("select gen_id(kouji_id_gen, cast(:N as integer)) as GEN_ID from rdb$database");
// count(*) has no alias here; workCommitted reads it by Firebird's default column name COUNT.
const QString kWorkCount = QStringLiteral("select count(*) from T_KOUJI where KOUJI_ID = :KOUJI_ID");
// Sets the completed-editor columns, MATOME and the S_ columns, but not P_BEGIN; its parameters
// are exactly those bindCompleted sets plus KOUJI_ID.
const QString kUpdateCompleted = QStringLiteral(
    "update T_KOUJI set ROU_ID = :ROU_ID, INDUST_ID = :INDUST_ID, KOUJI_NAME = :KOUJI_NAME, "
    "KOUJI_ADDRESS = :KOUJI_ADDRESS, \"BEGIN\" = :BEGIN_DATE, \"END\" = :END_DATE, UKEOI_GAKU = :UKEOI_GAKU, "
    "UKEOI_INC = :UKEOI_INC, UKEOI_DEC = :UKEOI_DEC, UKEOI = :UKEOI, ROUMURITSU = :ROUMURITSU, "
    "CHINGIN = :CHINGIN, KAITEI_ID = :KAITEI_ID, MATOME = :MATOME, S_JIGYOU_BANGOU = :S_JIGYOU_BANGOU, "
    "S_KOUJI_NAME = :S_KOUJI_NAME, S_KOUJI_ADDRESS = :S_KOUJI_ADDRESS, S_BEGIN = :S_BEGIN, S_END = :S_END, "
    "S_HACCHUSHA = :S_HACCHUSHA, S_UKEOI_GAKU = :S_UKEOI_GAKU, MIKANRYOU = :MIKANRYOU "
    "where KOUJI_ID = :KOUJI_ID");
// Only the commenced-editor columns are listed, so an insert through it writes none of the
// completed-work columns.
const QString kInsertCommenced = QStringLiteral(
    "insert into T_KOUJI (KOUJI_ID, ROU_ID, S_JIGYOU_BANGOU, S_KOUJI_NAME, S_KOUJI_ADDRESS, S_BEGIN, S_END, "
    "S_HACCHUSHA, S_UKEOI_GAKU, MIKANRYOU, P_BEGIN) "
    "values (gen_id(KOUJI_ID_GEN, 1), :ROU_ID, :S_JIGYOU_BANGOU, :S_KOUJI_NAME, :S_KOUJI_ADDRESS, :S_BEGIN, :S_END, "
    ":S_HACCHUSHA, :S_UKEOI_GAKU, :MIKANRYOU, :P_BEGIN) "
    "returning KOUJI_ID");
// Derived the same way as kInsertCompletedAs, with the same dependence on the exact text of the
// generator call and RETURNING clause.
const QString kInsertCommencedAs = QString(kInsertCommenced)
                                       .replace(QStringLiteral("gen_id(KOUJI_ID_GEN, 1)"), QStringLiteral(":KOUJI_ID"))
                                       .remove(QStringLiteral(" returning KOUJI_ID"));
const QString kUpdateCommenced = QStringLiteral(
    "update T_KOUJI set ROU_ID = :ROU_ID, S_JIGYOU_BANGOU = :S_JIGYOU_BANGOU, S_KOUJI_NAME = :S_KOUJI_NAME, "
    "S_KOUJI_ADDRESS = :S_KOUJI_ADDRESS, S_BEGIN = :S_BEGIN, S_END = :S_END, S_HACCHUSHA = :S_HACCHUSHA, "
    "S_UKEOI_GAKU = :S_UKEOI_GAKU, MIKANRYOU = :MIKANRYOU, P_BEGIN = :P_BEGIN "
    "where KOUJI_ID = :KOUJI_ID");
// A stored ROUMURITSU of 0 marks a wage-based work: it reads back as a null ratio with SANTEI 'T',
// the reverse of what bindCompletedColumns writes. The left join keeps works without an industry,
// with INDUST_CODE and INDUST_SUB null.
const QString kSelectWork = QStringLiteral(
    "select K.KOUJI_ID, K.ROU_ID, K.INDUST_ID, K.KOUJI_NAME, K.KOUJI_ADDRESS, K.\"BEGIN\", K.\"END\", "
    "K.UKEOI_GAKU, K.UKEOI_INC, K.UKEOI_DEC, K.UKEOI, "
    "CASE WHEN K.ROUMURITSU > 0 THEN K.ROUMURITSU ELSE NULL END AS ROUMURITSU, "
    "TRIM(CASE WHEN K.ROUMURITSU = 0 THEN 'T' ELSE 'F' END) AS SANTEI, "
    "K.CHINGIN, K.KAITEI_ID, K.MATOME, I.INDUST_CODE, I.INDUST_SUB, K.S_JIGYOU_BANGOU, K.S_KOUJI_NAME, "
    "K.S_KOUJI_ADDRESS, K.S_BEGIN, K.S_END, K.S_HACCHUSHA, K.S_UKEOI_GAKU, K.MIKANRYOU, K.P_BEGIN "
    "from T_KOUJI K left join M_INDUSTRY I on K.INDUST_ID = I.INDUST_ID "
    "where K.KOUJI_ID = :KOUJI_ID");
// Its parameters must match bindCompletedColumns exactly plus KOUJI_ID, since postCompletion binds
// with that function alone.
const QString kPostCompletion = QStringLiteral(
    "update T_KOUJI set ROU_ID = :ROU_ID, INDUST_ID = :INDUST_ID, KOUJI_NAME = :KOUJI_NAME, "
    "KOUJI_ADDRESS = :KOUJI_ADDRESS, \"BEGIN\" = :BEGIN_DATE, \"END\" = :END_DATE, UKEOI_GAKU = :UKEOI_GAKU, "
    "UKEOI_INC = :UKEOI_INC, UKEOI_DEC = :UKEOI_DEC, UKEOI = :UKEOI, ROUMURITSU = :ROUMURITSU, "
    "CHINGIN = :CHINGIN, KAITEI_ID = :KAITEI_ID, MIKANRYOU = :MIKANRYOU "
    "where KOUJI_ID = :KOUJI_ID");
const QString kDeleteWork = QStringLiteral("delete from T_KOUJI where KOUJI_ID = :KOUJI_ID");

// Null becomes nullopt, so an empty value stays distinct from a stored 0.
std::optional<int> optionalInt(const fb::Query &q, const QString &column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.asInt(column);
}

std::optional<QString> optionalText(const fb::Query &q, const QString &column)
{
    if (q.isNull(column))
        return std::nullopt;
    return q.asText(column);
}

// The write-side mirror of optionalInt: nullopt is stored as null.
void setInt(fb::Query &q, const QString &name, const std::optional<qint32> &value)
{
    if (value)
        q.setInt(name, *value);
    else
        q.setNull(name);
}

// An empty text is stored as null, as a box the user left empty.
void setText(fb::Query &q, const QString &name, const QString &value)
{
    if (value.isEmpty())
        q.setNull(name);
    else
        q.setText(name, value);
}

// Unlike the QString overload, a present but empty text is written as an empty string, not as
// null; only nullopt becomes null.
void setText(fb::Query &q, const QString &name, const std::optional<QString> &value)
{
    if (value)
        q.setText(name, *value);
    else
        q.setNull(name);
}

// Shown when an update finds no row with the key, for example after another session deleted it.
QString workGone()
{
    return QStringLiteral("工事データが見つかりません。他で削除された可能性があります。");
}

// The key, the number and the phase.
WorkRow readKeys(const fb::Query &q)
{
    WorkRow r;
    r.koujiId = q.asInt(QStringLiteral("KOUJI_ID"));
    r.rouId = q.asInt(QStringLiteral("ROU_ID"));
    r.mikanryou = q.asText(QStringLiteral("MIKANRYOU"));
    return r;
}

// The S_ columns.
void readCommencementColumns(const fb::Query &q, WorkRow &r)
{
    r.sJigyouBangou = optionalText(q, QStringLiteral("S_JIGYOU_BANGOU"));
    r.sKoujiName = optionalText(q, QStringLiteral("S_KOUJI_NAME"));
    r.sKoujiAddress = optionalText(q, QStringLiteral("S_KOUJI_ADDRESS"));
    r.sBegin = q.asDate(QStringLiteral("S_BEGIN"));
    r.sEnd = q.asDate(QStringLiteral("S_END"));
    r.sHacchusha = optionalText(q, QStringLiteral("S_HACCHUSHA"));
    r.sUkeoiGaku = optionalInt(q, QStringLiteral("S_UKEOI_GAKU"));
}

// For the commenced list: keys, S_ columns and P_BEGIN; the completed-work fields keep WorkRow's
// defaults.
WorkRow readCommenced(const fb::Query &q)
{
    WorkRow r = readKeys(q);
    readCommencementColumns(q, r);
    r.pBegin = q.asDate(QStringLiteral("P_BEGIN"));
    return r;
}

// Reads columns by name, so any query handed to it must yield all of these, including INDUST_CODE,
// INDUST_SUB and the derived ROUMURITSU and SANTEI, and the S_ columns.
WorkRow readCompleted(const fb::Query &q)
{
    WorkRow r = readKeys(q);
    r.industId = optionalInt(q, QStringLiteral("INDUST_ID"));
    r.koujiName = q.asText(QStringLiteral("KOUJI_NAME"));
    r.koujiAddress = q.asText(QStringLiteral("KOUJI_ADDRESS"));
    r.begin = q.asDate(QStringLiteral("BEGIN"));
    r.end = q.asDate(QStringLiteral("END"));
    r.ukeoiGaku = optionalInt(q, QStringLiteral("UKEOI_GAKU"));
    r.ukeoiInc = optionalInt(q, QStringLiteral("UKEOI_INC"));
    r.ukeoiDec = optionalInt(q, QStringLiteral("UKEOI_DEC"));
    r.ukeoi = optionalInt(q, QStringLiteral("UKEOI"));
    // The ratio stays unset when null, which with kSelectWork covers both a missing ratio and the
    // stored 0 of a wage-based work.
    if (!q.isNull(QStringLiteral("ROUMURITSU")))
        r.roumuRitsu = q.asDouble(QStringLiteral("ROUMURITSU"));
    // Only the exact text "T" sets santei; anything else, including null, leaves it false.
    r.santei = q.asText(QStringLiteral("SANTEI")) == QLatin1String("T");
    r.chingin = optionalInt(q, QStringLiteral("CHINGIN"));
    r.kaiteiId = optionalInt(q, QStringLiteral("KAITEI_ID"));
    r.matome = q.asText(QStringLiteral("MATOME"));
    r.industCode = optionalInt(q, QStringLiteral("INDUST_CODE"));
    r.industSub = optionalInt(q, QStringLiteral("INDUST_SUB"));
    readCommencementColumns(q, r);
    return r;
}

} // namespace

// Keeps references only, so the database and transaction must outlive the store.
WorkStore::WorkStore(fb::Database &database, fb::Transaction &transaction)
    : m_database(database)
    , m_transaction(transaction)
{
}

void WorkStore::discardPending()
{
    fb::discardPending(m_transaction);
}

QList<Industry> WorkStore::loadIndustries()
{
    QList<Industry> industries;
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectIndustries);
    for (q.open(); !q.eof(); q.next()) {
        Industry i;
        i.industId = q.asInt(QStringLiteral("INDUST_ID"));
        i.code = q.asInt(QStringLiteral("INDUST_CODE"));
        i.sub = q.asInt(QStringLiteral("INDUST_SUB")); // null reads as 0
        i.summary = q.asText(QStringLiteral("INDUST_SUMMARY"));
        i.summarySub = q.asText(QStringLiteral("INDUST_SUMMARY_SUB"));
        industries << i;
    }
    q.close();
    return industries;
}

// bind sets the parameters after setSql and before open; read is called once per record, so rows
// come back in the statement's order.
template<typename Bind>
QList<WorkRow> WorkStore::loadRows(const QString &sql, Bind bind, WorkRow (*read)(const fb::Query &))
{
    QList<WorkRow> rows;
    fb::Query q(m_database, m_transaction);
    q.setSql(sql);
    bind(q);
    for (q.open(); !q.eof(); q.next())
        rows << read(q);
    q.close();
    return rows;
}

QList<WorkRow> WorkStore::loadCompleted(const WorksExport::KoujiFilter &filter)
{
    // A list read sees what others have committed up to now.
    m_transaction.refresh();
    // The filter is bound through WorksExport, so the list SQL and its parameters live there;
    // readCompleted requires that SQL to return its columns.
    return loadRows(
        WorksExport::KoujiListSql(), [&](fb::Query &q) { WorksExport::BindKoujiList(q, filter); }, readCompleted);
}

// Shared by bindCompleted and postCompletion; MATOME and the S_ columns are left to the caller.
void WorkStore::bindCompletedColumns(fb::Query &q, const WorkRow &row)
{
    q.setInt(QStringLiteral("ROU_ID"), row.rouId);
    if (row.industId)
        q.setInt(QStringLiteral("INDUST_ID"), *row.industId);
    else
        q.setNull(QStringLiteral("INDUST_ID"));
    setText(q, QStringLiteral("KOUJI_NAME"), row.koujiName);
    setText(q, QStringLiteral("KOUJI_ADDRESS"), row.koujiAddress);
    q.setDate(QStringLiteral("BEGIN_DATE"), row.begin);
    q.setDate(QStringLiteral("END_DATE"), row.end);
    setInt(q, QStringLiteral("UKEOI_GAKU"), row.ukeoiGaku);
    setInt(q, QStringLiteral("UKEOI_INC"), row.ukeoiInc);
    setInt(q, QStringLiteral("UKEOI_DEC"), row.ukeoiDec);
    setInt(q, QStringLiteral("UKEOI"), row.ukeoi);
    // A wage-based work is stored with ratio 0; that is how it is told apart when read.
    if (row.santei)
        q.setDouble(QStringLiteral("ROUMURITSU"), 0.0);
    else if (row.roumuRitsu)
        q.setDouble(QStringLiteral("ROUMURITSU"), *row.roumuRitsu);
    else
        q.setNull(QStringLiteral("ROUMURITSU"));
    setInt(q, QStringLiteral("CHINGIN"), row.chingin);
    setInt(q, QStringLiteral("KAITEI_ID"), row.kaiteiId);
    setText(q, QStringLiteral("MIKANRYOU"), row.mikanryou);
}

// Together with bindCompletedColumns and bindCommencementColumns this sets every parameter of
// kInsertCompleted and kUpdateCompleted except KOUJI_ID.
void WorkStore::bindCompleted(fb::Query &q, const WorkRow &row)
{
    bindCompletedColumns(q, row);
    setText(q, QStringLiteral("MATOME"), row.matome);
    bindCommencementColumns(q, row);
}

void WorkStore::bindCommencementColumns(fb::Query &q, const WorkRow &row)
{
    setText(q, QStringLiteral("S_JIGYOU_BANGOU"), row.sJigyouBangou);
    setText(q, QStringLiteral("S_KOUJI_NAME"), row.sKoujiName);
    setText(q, QStringLiteral("S_KOUJI_ADDRESS"), row.sKoujiAddress);
    q.setDate(QStringLiteral("S_BEGIN"), row.sBegin);
    q.setDate(QStringLiteral("S_END"), row.sEnd);
    setText(q, QStringLiteral("S_HACCHUSHA"), row.sHacchusha);
    setInt(q, QStringLiteral("S_UKEOI_GAKU"), row.sUkeoiGaku);
}

// Covers every parameter of kInsertCommenced and kUpdateCommenced except KOUJI_ID.
void WorkStore::bindCommenced(fb::Query &q, const WorkRow &row)
{
    q.setInt(QStringLiteral("ROU_ID"), row.rouId);
    bindCommencementColumns(q, row);
    setText(q, QStringLiteral("MIKANRYOU"), row.mikanryou);
    q.setDate(QStringLiteral("P_BEGIN"), row.pBegin);
}

// The key is read from the RETURNING output inside the unit, while the executed query still holds
// it.
int WorkStore::insertRow(const QString &sql, Binder bind, const WorkRow &row)
{
    int koujiId = 0;
    fb::runUnit(m_transaction, [&] {
        fb::Query q(m_database, m_transaction);
        q.setSql(sql);
        bind(q, row);
        q.execute();
        koujiId = q.asInt(QStringLiteral("KOUJI_ID"));
    });
    return koujiId;
}

// Anything other than exactly one changed row is taken as the row being gone, and the throw is
// left to the enclosing unit or guard.
void WorkStore::updateRow(const QString &sql, Binder bind, const WorkRow &row)
{
    fb::Query q(m_database, m_transaction);
    q.setSql(sql);
    bind(q, row);
    q.setInt(QStringLiteral("KOUJI_ID"), row.koujiId);
    q.execute();
    if (q.rowsAffected() != 1)
        throw fb::Error(workGone());
}

int WorkStore::insertCompleted(const WorkRow &row)
{
    return insertRow(kInsertCompleted, bindCompleted, row);
}

// The generator step runs in its own transaction, and Firebird generator increments are not undone
// by rollback, so the key stays taken even if the later save fails.
int WorkStore::nextKoujiId()
{
    fb::ScopedTransaction t(m_database, fb::Transaction::Mode::ServerDefault);
    fb::Query q(m_database, *t);
    q.setSql(kNextKoujiId);
    q.open();
    return int(q.asInt64(QStringLiteral("GEN_ID")));
}

// Example: with the generator at 100 and count 3, gen_id returns 103 and the result is 103 - 3 + 1
// = 101, giving keys 101, 102 and 103. count must be at least 1 for the result to be a reserved
// key.
int WorkStore::reserveKoujiIds(int count)
{
    fb::ScopedTransaction t(m_database, fb::Transaction::Mode::ServerDefault);
    fb::Query q(m_database, *t);
    q.setSql(kReserveKoujiIds);
    q.setInt(QStringLiteral("N"), count);
    q.open();
    return int(q.asInt64(QStringLiteral("GEN_ID"))) - count + 1;
}

// KOUJI_ID is bound after bindCompleted; the statement has no RETURNING, so nothing is read back.
void WorkStore::insertCompletedAs(int koujiId, const WorkRow &row)
{
    fb::runUnit(m_transaction, [&] {
        fb::Query q(m_database, m_transaction);
        q.setSql(kInsertCompletedAs);
        bindCompleted(q, row);
        q.setInt(QStringLiteral("KOUJI_ID"), koujiId);
        q.execute();
    });
}

// A transaction of its own sees only committed rows, never what the main transaction holds
// pending, so a caller can tell whether an earlier insert under this key reached the database.
bool WorkStore::workCommitted(int koujiId)
{
    fb::ScopedTransaction t(m_database, fb::Transaction::Mode::ServerDefault);
    fb::Query q(m_database, *t);
    q.setSql(kWorkCount);
    q.setInt(QStringLiteral("KOUJI_ID"), koujiId);
    q.open();
    return q.asInt64(QStringLiteral("COUNT")) > 0;
}

void WorkStore::updateCompleted(const WorkRow &row)
{
    fb::runUnit(m_transaction, [&] { updateRow(kUpdateCompleted, bindCompleted, row); });
}

QList<WorkRow> WorkStore::loadCommenced(const WorksExport::MikanKoujiFilter &filter)
{
    // A list read sees what others have committed up to now.
    m_transaction.refresh();
    return loadRows(
        WorksExport::MikanKoujiListSql(), [&](fb::Query &q) { WorksExport::BindMikanKoujiList(q, filter); },
        readCommenced);
}

int WorkStore::insertCommenced(const WorkRow &row)
{
    return insertRow(kInsertCommenced, bindCommenced, row);
}

void WorkStore::insertCommencedAs(int koujiId, const WorkRow &row)
{
    fb::runUnit(m_transaction, [&] {
        fb::Query q(m_database, m_transaction);
        q.setSql(kInsertCommencedAs);
        bindCommenced(q, row);
        q.setInt(QStringLiteral("KOUJI_ID"), koujiId);
        q.execute();
    });
}

// The SQL is reset only when it differs, so a caller reusing one query for many lines keeps its
// statement and only rebinds the parameters.
void WorkStore::prepareCommencedInsert(fb::Query &q, const WorkRow &row)
{
    if (q.sql() != kInsertCommenced)
        q.setSql(kInsertCommenced);
    bindCommenced(q, row);
}

void WorkStore::updateCommenced(const WorkRow &row)
{
    fb::runUnit(m_transaction, [&] { updateRow(kUpdateCommenced, bindCommenced, row); });
}

// Goes through loadWorks with a single key, so both read a work the same way.
std::optional<WorkRow> WorkStore::loadWork(int koujiId)
{
    const QList<WorkRow> rows = loadWorks({koujiId});
    return rows.isEmpty() ? std::nullopt : std::optional<WorkRow>(rows.constFirst());
}

// One query is reopened per key with a new parameter. A key without a row adds nothing, so the
// result can be shorter than koujiIds and its positions need not match; a repeated key yields its
// row twice.
QList<WorkRow> WorkStore::loadWorks(const QList<int> &koujiIds)
{
    QList<WorkRow> rows;
    fb::Query q(m_database, m_transaction);
    q.setSql(kSelectWork);
    for (int id : koujiIds) {
        q.setInt(QStringLiteral("KOUJI_ID"), id);
        q.open();
        if (!q.eof()) {
            WorkRow row = readCompleted(q);
            row.pBegin = q.asDate(QStringLiteral("P_BEGIN"));
            rows << row;
        }
        q.close();
    }
    return rows;
}

// No runUnit here, so a failure leaves nothing committed or undone by this call; the caller's
// guard decides.
void WorkStore::postCompletion(const WorkRow &row)
{
    updateRow(kPostCompletion, bindCompletedColumns, row);
}

void WorkStore::deleteWork(int koujiId)
{
    deleteWorks({koujiId});
}

// A key whose row is already gone deletes nothing and raises no error, unlike updateRow; an empty
// list runs a unit with no statements.
void WorkStore::deleteWorks(const QList<int> &koujiIds)
{
    fb::runUnit(m_transaction, [&] {
        fb::Query q(m_database, m_transaction);
        q.setSql(kDeleteWork);
        for (int id : koujiIds) {
            q.setInt(QStringLiteral("KOUJI_ID"), id);
            q.execute();
        }
    });
}
