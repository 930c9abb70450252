/*
 * Turns SQL with named :NAME markers into the engine's positional form, prepares it on the
 * transaction's connection, and moves parameter values and result rows through the engine's
 * message buffers. setSql records which positions each name occupies, and the setters fill one
 * Param per position. On execute or open, prepare builds the statement for the connection's
 * current generation, and inputMessage lays the Params out in a message whose layout is rebuilt
 * only when a value's type or text room changes. Rows land in m_row, which describeOutput sizes
 * and maps, and the as* readers decode it by column offset. When calls run aside, next fetches up
 * to 256 rows ahead into m_ahead and serves them before asking the engine again.
 */
#include "fb/query.h"

#include "fb/connection.h"
#include "fb/cp932.h"
#include "fb/engine.h"

#include <ibase.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using namespace Firebird;

namespace fb {
namespace {

// ISC_DATE counts days from 1858-11-17; our day 0 is 1899-12-30.
constexpr int kIscDateOfDayZero = 15018;
// ISC_TIME counts ten-thousandths of a second, so a day holds 864,000,000 ticks; half a day (0.5)
// becomes 432,000,000.
constexpr double kTicksPerDay = 86400.0 * 10000.0;

// A marker needs a letter or underscore right after the colon, so ':1' or ':=' is copied as
// written.
bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Letters, digits, '_' and '$' continue a name; the first other character ends it, so ':ROU_ID,'
// yields ROU_ID.
bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Copying the bytes lets a value be read at any offset in a message buffer without relying on T's
// alignment.
template <typename T>
T read(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Counterpart of read: stores v's bytes at p whatever p's alignment.
template <typename T>
void write(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

// Walks the text once, copying quoted strings and comments verbatim so that a colon inside them is
// not taken for a marker. Each marker becomes '?' and its upper-cased name is appended, so
// names[k] belongs to the k-th '?'. Example: "WHERE A = :id OR B = :Id" gives "WHERE A = ? OR B =
// ?" and names {ID, ID}.
QString toPositionalSql(const QString &sql, QStringList &names)
{
    QString out;
    out.reserve(sql.size());
    names.clear();
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Single and double quotes are scanned alike; a doubled quote stays inside the string, so
        // 'it''s :x' yields no marker.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (true) {
                if (i >= n)
                    throw Error(QStringLiteral("SQL文の引用符が閉じていません。"));
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) { // doubled quote inside
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += QStringView(sql).mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A line comment runs up to the newline, which is left for the next pass to copy; with
            // no newline it runs to the end of the text.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw Error(QStringLiteral("SQL文のコメントが閉じていません。"));
            out += QStringView(sql).mid(i, end + 2 - i);
            i = end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isIdentifierStart(sql.at(i + 1))) {
            // j stops at the first character that cannot continue a name; the colon itself is not
            // copied to out.
            qsizetype j = i + 1;
            while (j < n && isIdentifierPart(sql.at(j)))
                ++j;
            names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void Query::CloseCursor::operator()(IResultSet *cursor) const noexcept
{
    detail::endOrRelease(cursor, [](IResultSet *c, ThrowStatusWrapper *st) { c->close(st); });
}

void Query::FreeStatement::operator()(IStatement *statement) const noexcept
{
    // free() drops the engine's request too, so the tables it read are no longer pinned.
    detail::endOrRelease(statement, [](IStatement *s, ThrowStatusWrapper *st) { s->free(st); });
}

// The query keeps only the transaction's shared core, which is what lets it outlive the
// Transaction and Database objects; the check compares the database's connection with the one that
// core points to.
Query::Query(Database &database, Transaction &transaction)
    : m_transaction(transaction.m_core)
{
    if (&database.connection() != transaction.core().database)
        throw Error(QStringLiteral("トランザクションが別のデータベースのものです。"));
}

Query::~Query()
{
    release();
}

Query::Query(Query &&other) noexcept = default;
Query &Query::operator=(Query &&other) noexcept = default;

// release() comes first so no statement prepared for the old text survives. Each name maps to
// every position it occupies and m_params gets one null Param per position: names {ID, ID} give
// m_names[ID] = {0, 1} and two Params.
void Query::setSql(const QString &sql)
{
    release();
    m_sql = sql;
    QStringList names;
    const QString positional = toPositionalSql(sql, names);
    m_engineSql = toCp932(positional, QStringLiteral("SQL"));
    m_names.clear();
    for (int i = 0; i < names.size(); ++i)
        m_names[names.at(i)].append(i);
    m_params.assign(size_t(names.size()), Param{});
}

// Each name comes back once, sorted, however often it occurs in the SQL.
QStringList Query::parameterNames() const
{
    QStringList names = m_names.keys();
    names.sort();
    return names;
}

Query::Slot Query::slot(const QString &name) const
{
    // Positions sharing a name share one value: write the first, copy at execution. Names are
    // kept in upper case; most callers write them so, which spares a copy per value.
    auto it = m_names.constFind(name);
    if (it == m_names.constEnd())
        it = m_names.constFind(name.toUpper());
    if (it == m_names.constEnd())
        throw Error(QStringLiteral("SQL文にパラメータ :%1 がありません。").arg(name));
    // A slot always points at its name's first position; executeNow copies that value to the
    // others.
    return Slot{it->first()};
}

Query::Param &Query::param(const QString &name)
{
    return m_params.at(size_t(slot(name).index));
}

// A Slot kept from before the last setSql may index past the current parameters; the bounds check
// turns that into an Error.
Query::Param &Query::param(Slot slot)
{
    if (slot.index < 0 || size_t(slot.index) >= m_params.size())
        throw Error(QStringLiteral("SQL文のパラメータの指定が正しくありません。"));
    return m_params[size_t(slot.index)];
}

// Linear search over the names; the shown code calls it only to name a parameter in an encoding
// error. Returns an empty string for an index no name holds.
QString Query::nameOf(Slot slot) const
{
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        if (it->contains(slot.index))
            return it.key();
    return QString();
}

// Each setter resets the Param first so nothing of an earlier type lingers, such as text bytes
// under an int.
void Query::setIntParam(Param &p, qint64 value)
{
    p = Param{};
    p.type = Param::Type::Int;
    p.i = value;
}

void Query::setDoubleParam(Param &p, double value)
{
    p = Param{};
    p.type = Param::Type::Double;
    p.d = value;
}

// Day 0 is taken as null, matching how a null date column reads back as 0.
void Query::setDateParam(Param &p, double dayCount)
{
    p = Param{};
    if (dayCount == 0)
        return;
    p.type = Param::Type::Date;
    p.d = dayCount;
}

// Encoding is tried first with no name, so a value that encodes costs no name lookup; only on
// EncodingError is the name built and the encoding redone, letting the error that then escapes
// name the parameter. The Param is overwritten only after encoding succeeds, so a failing value
// leaves the earlier one in place.
template <typename NameFor>
void Query::setTextParam(Param &p, const QString &value, NameFor nameFor)
{
    QByteArray bytes;
    try {
        bytes = toCp932(value, QString());
    } catch (const EncodingError &) {
        bytes = toCp932(value, nameFor());
    }
    p = Param{};
    p.type = Param::Type::Text;
    p.text = std::move(bytes);
}

void Query::setNull(const QString &name)
{
    param(name) = Param{};
}

void Query::setInt(const QString &name, qint64 value)
{
    setIntParam(param(name), value);
}

void Query::setDouble(const QString &name, double value)
{
    setDoubleParam(param(name), value);
}

void Query::setDate(const QString &name, double dayCount)
{
    setDateParam(param(name), dayCount);
}

void Query::setText(const QString &name, const QString &value)
{
    // The error names the parameter upper-cased, as it is stored.
    setTextParam(param(name), value, [&] { return name.toUpper(); });
}

void Query::setInt(Slot slot, qint64 value)
{
    setIntParam(param(slot), value);
}

void Query::setDouble(Slot slot, double value)
{
    setDoubleParam(param(slot), value);
}

void Query::setDate(Slot slot, double dayCount)
{
    setDateParam(param(slot), dayCount);
}

void Query::setText(Slot slot, const QString &value)
{
    setTextParam(param(slot), value, [&] { return nameOf(slot); });
}

// Every position becomes null; the names and any prepared statement stay.
void Query::clearParameters()
{
    for (Param &p : m_params)
        p = Param{};
}

template <typename Work>
void Query::onConnection(Work work)
{
    // A query whose database is gone says so through liveDatabase() when it runs.
    Database::Connection *database = m_transaction ? m_transaction->database : nullptr;
    if (!database) {
        work();
        return;
    }
    database->guarded(work);
}

// The live database is asked for first, so a query whose database is gone fails here before
// anything is released. A statement is reused only while database.generation equals the one
// recorded when it was prepared; otherwise it is released and the text prepared anew.
void Query::prepare()
{
    Database::Connection &database = m_transaction->liveDatabase();
    IAttachment *attachment = database.handle();
    if (m_statement && m_preparedGeneration == database.generation)
        return;
    release();
    if (m_engineSql.isEmpty())
        throw Error(QStringLiteral("SQL文が設定されていません。"));
    ITransaction *tra = m_transaction->started();
    m_statement.reset(detail::call(
        [&](ThrowStatusWrapper *st) {
            // 3 is the SQL dialect; PREPARE_PREFETCH_METADATA asks for the descriptions that
            // describeOutput reads just after.
            return attachment->prepare(st, tra, unsigned(m_engineSql.size()), m_engineSql.constData(), 3,
                                       IStatement::PREPARE_PREFETCH_METADATA);
        },
        {}, m_sql));
    // The generation is recorded only once prepare has succeeded; a failed prepare leaves
    // m_statement empty, so the next call prepares again.
    m_preparedGeneration = database.generation;
    detail::call([&](ThrowStatusWrapper *st) { m_type = m_statement->getType(st); });
    describeOutput();
}

// Maps each output column's type, scale, length and offsets in the row message and sizes m_row to
// that message, so execute and fetch write straight into it. A column is named by its alias when
// it has one, else by its field, upper-cased: 'SELECT x AS Total' reads as TOTAL. Clearing the low
// bit of the type drops the nullable flag, so nullable and non-nullable columns match the same
// SQL_ constant.
void Query::describeOutput()
{
    m_columns.clear();
    m_columnIndex.clear();
    detail::call([&](ThrowStatusWrapper *st) {
        m_outMeta.reset(m_statement->getOutputMetadata(st));
        const unsigned count = m_outMeta->getCount(st);
        m_row.assign(m_outMeta->getMessageLength(st), 0);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            const char *alias = m_outMeta->getAlias(st, i);
            const char *field = m_outMeta->getField(st, i);
            c.name = QString::fromUtf8(alias && *alias ? alias : field).toUpper();
            c.type = m_outMeta->getType(st, i) & ~1u;
            c.scale = m_outMeta->getScale(st, i);
            c.length = m_outMeta->getLength(st, i);
            c.offset = m_outMeta->getOffset(st, i);
            c.nullOffset = m_outMeta->getNullOffset(st, i);
            // QHash::insert overwrites, so when two columns share a name, reading by that name
            // gives the later column.
            m_columnIndex.insert(c.name, int(m_columns.size()));
            m_columns.push_back(c);
        }
    });
}

IMessageMetadata *Query::inputMessage(std::vector<unsigned char> &buffer)
{
    return detail::call([&](ThrowStatusWrapper *st) -> IMessageMetadata * {
        if (!m_described) {
            m_described.reset(m_statement->getInputMetadata(st));
            // What the engine described does not change while the statement lives: the room a
            // text column offers is read once, not per execution.
            const unsigned described = m_described->getCount(st);
            m_describedTextLength.assign(described, 0);
            for (unsigned i = 0; i < described; ++i) {
                const unsigned type = m_described->getType(st, i) & ~1u;
                if (type == SQL_VARYING || type == SQL_TEXT)
                    m_describedTextLength[i] = m_described->getLength(st, i);
            }
        }
        // The engine's count includes any literal '?' in the SQL, which no name covers, so such
        // text fails here.
        const auto count = unsigned(m_describedTextLength.size());
        if (count != m_params.size())
            throw Error(QStringLiteral("パラメータの数が一致しません。"));

        // Each value goes in its own type and the engine converts it to the column's. A text
        // takes at least the length the engine described, so that a run of inserts keeps one
        // message layout instead of building a new one per row.
        std::vector<std::pair<int, unsigned>> shape(count);
        for (unsigned i = 0; i < count; ++i) {
            const Param &p = m_params[i];
            unsigned length = 0;
            if (p.type == Param::Type::Text)
                length = std::max({unsigned(p.text.size()), m_describedTextLength[i], 1u});
            shape[i] = {int(p.type), length};
        }
        // The builder starts from the engine's description, so a Null position keeps the described
        // type; every other type is set as the nullable form (+1) of one fixed engine type.
        if (!m_inMeta || shape != m_inShape) {
            const detail::Owned<IMetadataBuilder> builder(m_described->getBuilder(st));
            for (unsigned i = 0; i < count; ++i) {
                switch (m_params[i].type) {
                case Param::Type::Null:
                    break; // keep the described type, flagged null
                case Param::Type::Int:
                    builder->setType(st, i, SQL_INT64 + 1);
                    builder->setLength(st, i, sizeof(ISC_INT64));
                    builder->setScale(st, i, 0);
                    break;
                case Param::Type::Double:
                    builder->setType(st, i, SQL_DOUBLE + 1);
                    builder->setLength(st, i, sizeof(double));
                    builder->setScale(st, i, 0);
                    break;
                case Param::Type::Date:
                    builder->setType(st, i, SQL_TIMESTAMP + 1);
                    builder->setLength(st, i, sizeof(ISC_TIMESTAMP));
                    builder->setScale(st, i, 0);
                    break;
                case Param::Type::Text:
                    builder->setType(st, i, SQL_VARYING + 1);
                    builder->setLength(st, i, shape[i].second);
                    builder->setCharSet(st, i, 0); // CS_NONE: the bytes are already CP932
                    builder->setScale(st, i, 0);
                    break;
                }
            }
            m_inMeta.reset(builder->getMetadata(st));
            m_inShape = std::move(shape);
            // The layout's offsets, kept with it for the executions that reuse it.
            m_inLength = m_inMeta->getMessageLength(st);
            m_inOffsets.resize(count);
            for (unsigned i = 0; i < count; ++i)
                m_inOffsets[i] = {m_inMeta->getOffset(st, i), m_inMeta->getNullOffset(st, i)};
        }

        buffer.assign(m_inLength, 0);
        for (unsigned i = 0; i < count; ++i) {
            const Param &p = m_params[i];
            unsigned char *data = buffer.data() + m_inOffsets[i].first;
            // The null flag is -1 for a Null Param and 0 otherwise; it is written for every
            // position because the Null case writes no value.
            write<short>(buffer.data() + m_inOffsets[i].second, p.type == Param::Type::Null ? -1 : 0);
            switch (p.type) {
            case Param::Type::Null:
                break;
            case Param::Type::Int:
                write<ISC_INT64>(data, p.i);
                break;
            case Param::Type::Double:
                write<double>(data, p.d);
                break;
            // The whole part is the day, the fraction the time: 45000.25 becomes date 60018 and
            // time 216,000,000 (06:00). floor keeps negative counts right: -0.25 is day -1 at
            // 18:00.
            case Param::Type::Date: {
                const double whole = std::floor(p.d);
                ISC_TIMESTAMP ts;
                ts.timestamp_date = ISC_DATE(int(whole) + kIscDateOfDayZero);
                ts.timestamp_time = ISC_TIME(std::llround((p.d - whole) * kTicksPerDay));
                write<ISC_TIMESTAMP>(data, ts);
                break;
            }
            case Param::Type::Text:
                // A VARYING value is a two-byte length followed by the bytes; the layout's length
                // was made at least the text's size, so the copy fits.
                write<unsigned short>(data, static_cast<unsigned short>(p.text.size()));
                std::memcpy(data + 2, p.text.constData(), size_t(p.text.size()));
                break;
            }
        }
        return m_inMeta.get();
    }, {}, m_sql);
}

void Query::execute()
{
    onConnection([this] { executeNow(); });
}

// close() ends any earlier cursor and fetch-ahead state before prepare() makes sure the statement
// fits the current connection.
void Query::executeNow()
{
    close();
    prepare();
    // Positions that share a name take the value given for the first.
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        for (qsizetype k = 1; k < it->size(); ++k)
            m_params[size_t(it->at(k))] = m_params[size_t(it->first())];
    std::vector<unsigned char> in;
    IMessageMetadata *inMeta = inputMessage(in);
    ITransaction *tra = m_transaction->started();
    const bool hasOutput = !m_columns.empty();
    // Anything but a plain SELECT marks the transaction as having pending writes, whether or not
    // it changed a row.
    if (m_type != isc_info_sql_stmt_select)
        m_transaction->pendingWrites = true;
    // The output message is passed only when the statement has columns, so a RETURNING or
    // procedure output row lands in m_row.
    detail::call([&](ThrowStatusWrapper *st) {
        m_statement->execute(st, tra, inMeta, in.data(), hasOutput ? m_outMeta.get() : nullptr,
                             hasOutput ? m_row.data() : nullptr);
        m_rowsAffected = qint64(m_statement->getAffectedRecords(st));
    }, {}, m_sql);
    // With outputs the single row is current and eof() is false, so the readers work as after
    // open(); without outputs the query is at eof.
    m_hasRow = hasOutput;
    m_eof = !hasOutput;
}

void Query::open()
{
    onConnection([this] { openNow(); });
}

void Query::openNow()
{
    close();
    prepare();
    for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
        for (int pos : *it)
            m_params[size_t(pos)] = m_params[size_t(it->first())];
    // A statement that yields no cursor is run through execute() and then marked open, so open()
    // serves any statement.
    if (m_type != isc_info_sql_stmt_select && m_type != isc_info_sql_stmt_select_for_upd) {
        execute();
        m_open = true;
        return;
    }
    std::vector<unsigned char> in;
    IMessageMetadata *inMeta = inputMessage(in);
    ITransaction *tra = m_transaction->started();
    m_cursor.reset(detail::call([&](ThrowStatusWrapper *st) {
        return m_statement->openCursor(st, tra, inMeta, in.data(), m_outMeta.get(), 0);
    }, {}, m_sql));
    // The cursor remembers the transaction's generation; cursorIsStale reports it closed once that
    // generation moves on or the transaction's handle is gone.
    m_cursorGeneration = m_transaction->generation;
    if (m_type == isc_info_sql_stmt_select_for_upd)
        m_transaction->pendingWrites = true; // the rows it locks are held until the end
    m_open = true;
    m_eof = false;
    // Fetching the first row here is what makes eof() meaningful right after open.
    next();
}

bool Query::cursorIsStale() const
{
    return m_cursor && (m_cursorGeneration != m_transaction->generation || !m_transaction->handle);
}

void Query::next()
{
    // A row fetched ahead needs no call to the engine.
    if (m_open && !m_eof && m_aheadServed < m_aheadRows && m_cursor && !cursorIsStale()) {
        // Rows in m_ahead lie one message length apart, so row k starts at k * m_row.size(); it is
        // copied into m_row, where the readers look.
        const size_t length = m_row.size();
        std::copy_n(m_ahead.begin() + std::ptrdiff_t(m_aheadServed * length), length, m_row.begin());
        ++m_aheadServed;
        m_hasRow = true;
        return;
    }
    onConnection([this] { nextNow(); });
}

void Query::nextNow()
{
    if (!m_open || m_eof)
        return;
    if (!m_cursor || cursorIsStale()) {
        // A hard commit or rollback closed the cursor on the server.
        detail::letGo(m_cursor);
        m_eof = true;
        m_hasRow = false;
        return;
    }
    // A stored engine error is raised only after every row fetched before it was served, and it is
    // cleared so it is raised once.
    if (m_aheadError)
        std::rethrow_exception(std::exchange(m_aheadError, nullptr));
    // The cursor reported its end during the fetch-ahead, so no further fetch is sent.
    if (m_aheadEnd) {
        m_hasRow = false;
        m_eof = true;
        return;
    }
    const auto fetch = [&](unsigned char *into) {
        return detail::call([&](ThrowStatusWrapper *st) { return m_cursor->fetchNext(st, into); }, {}, m_sql)
               == IStatus::RESULT_OK;
    };
    // The current row is fetched straight into m_row.
    m_hasRow = fetch(m_row.data());
    m_eof = !m_hasRow;
    // From the second row on a caller reads a list: the rows after it come in the same call.
    // Not for a cursor that locks its rows, which must lock no row before the caller gets there.
    if (!m_hasRow || ++m_fetches < 2 || m_type != isc_info_sql_stmt_select || !detail::runningAside())
        return;
    // open's own fetch brings m_fetches to 1 and the next fetch to 2, so a query read for one row
    // never fetches ahead. Each time the batch runs dry, the following nextNow fetches another
    // one, restarting m_aheadServed at 0.
    constexpr size_t AheadRows = 256;
    const size_t length = m_row.size();
    m_ahead.resize(AheadRows * length);
    m_aheadRows = 0;
    m_aheadServed = 0;
    try {
        while (m_aheadRows < AheadRows) {
            // When the end comes before the batch is full, m_aheadRows counts only the rows
            // stored.
            if (!fetch(m_ahead.data() + m_aheadRows * length)) {
                m_aheadEnd = true;
                break;
            }
            ++m_aheadRows;
        }
    } catch (const Error &e) {
        // A connection that is gone is told now, as the call that found it; the engine's word
        // on a row waits until the caller comes to that row.
        if (e.kind() == Error::Kind::ConnectionLost)
            throw;
        m_aheadError = std::current_exception();
    }
}

// A stale cursor is only let go, as the server has already closed it; all fetch-ahead state is
// reset so a reopened cursor never serves rows of the previous one.
void Query::close() noexcept
{
    if (cursorIsStale())
        detail::letGo(m_cursor);
    m_cursor.reset();
    m_aheadRows = 0;
    m_aheadServed = 0;
    m_aheadEnd = false;
    m_aheadError = nullptr;
    m_fetches = 0;
    m_open = false;
    m_eof = true;
    m_hasRow = false;
}

// Ends everything prepare and inputMessage built, cursor first; the cached input layout, shapes
// and text room go with m_described, so the next statement's parameters are described afresh.
void Query::release() noexcept
{
    close();
    m_outMeta.reset();
    m_inMeta.reset();
    m_described.reset();
    m_inShape.clear();
    m_describedTextLength.clear();
    m_inOffsets.clear();
    m_inLength = 0;
    // A statement of a closed connection is only let go.
    if (m_statement && (!m_transaction->database || m_preparedGeneration != m_transaction->database->generation))
        detail::letGo(m_statement);
    m_statement.reset();
    m_columns.clear();
    m_columnIndex.clear();
}

// Prepares when needed, so it needs a live database even though nothing is run.
bool Query::isDdl()
{
    prepare();
    return m_type == isc_info_sql_stmt_ddl;
}

// Unlike the readers, works with no current row; names match in any case through upper-casing.
bool Query::hasField(const QString &name) const
{
    return m_columnIndex.contains(name.toUpper());
}

// An unknown name is checked before a missing row, so a misspelt column is reported as such even
// at eof.
const Query::Column &Query::column(const QString &name) const
{
    const auto it = m_columnIndex.constFind(name.toUpper());
    if (it == m_columnIndex.constEnd())
        throw Error(QStringLiteral("列 %1 がありません。").arg(name));
    if (!m_hasRow)
        throw Error(QStringLiteral("現在の行がありません（列 %1）。").arg(name));
    return m_columns[size_t(*it)];
}

// A nonzero null flag in the row message means SQL NULL.
bool Query::columnIsNull(const Column &c) const
{
    return read<short>(m_row.data() + c.nullOffset) != 0;
}

bool Query::isNull(const QString &name) const
{
    return columnIsNull(column(name));
}

// Integer types fall through to the scale step below; every other type returns from the switch.
// Text is parsed after trimming; dates become day counts from 1899-12-30 with the time as a
// fraction. Example: NUMERIC 1234 at scale -2 reads as 12.34.
double Query::numeric(const Column &c) const
{
    const unsigned char *p = m_row.data() + c.offset;
    qint64 whole = 0;
    switch (c.type) {
    case SQL_SHORT: whole = read<short>(p); break;
    case SQL_LONG: whole = read<ISC_LONG>(p); break;
    case SQL_INT64: whole = read<ISC_INT64>(p); break;
    case SQL_FLOAT: return read<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return read<double>(p);
    case SQL_BOOLEAN: return read<unsigned char>(p) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
        bool ok = false;
        const double v = asText(c.name).trimmed().toDouble(&ok);
        if (!ok)
            throw Error(QStringLiteral("列 %1 の値「%2」は数値ではありません。").arg(c.name, asText(c.name)));
        return v;
    }
    // ISC_DATE 60018 reads as day 45000.
    case SQL_TYPE_DATE: return double(read<ISC_DATE>(p)) - kIscDateOfDayZero;
    case SQL_TIMESTAMP: {
        const auto ts = read<ISC_TIMESTAMP>(p);
        return double(ts.timestamp_date) - kIscDateOfDayZero + double(ts.timestamp_time) / kTicksPerDay;
    }
    default:
        throw Error(QStringLiteral("列 %1 の型は数値として読めません。").arg(c.name));
    }
    // Scaled integers (NUMERIC): divide, so that 18.5 stored as 185 reads as the nearest double.
    if (c.scale < 0)
        return double(whole) / std::pow(10.0, -c.scale);
    return double(whole) * std::pow(10.0, c.scale);
}

// The range check is on the 64-bit value, so 3000000000 throws instead of wrapping to a negative
// int.
int Query::asInt(const QString &name) const
{
    const qint64 value = asInt64(name);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw Error(QStringLiteral("列 %1 の値 %2 は整数の範囲を超えています。").arg(name.toUpper()).arg(value));
    return int(value);
}

// An unscaled integer is returned as stored; text must parse as a whole number after trimming, so
// '12.5' throws. Everything else, scaled numbers, floats and dates included, is rounded to nearest
// with halves away from zero: NUMERIC 2.5 gives 3, and a timestamp at 45000.75 gives 45001.
qint64 Query::asInt64(const QString &name) const
{
    const Column &c = column(name);
    if (columnIsNull(c))
        return 0;
    const unsigned char *p = m_row.data() + c.offset;
    if (c.scale == 0) {
        switch (c.type) {
        case SQL_SHORT: return read<short>(p);
        case SQL_LONG: return read<ISC_LONG>(p);
        case SQL_INT64: return read<ISC_INT64>(p);
        default: break;
        }
    }
    if (c.type == SQL_TEXT || c.type == SQL_VARYING) {
        bool ok = false;
        const qint64 v = asText(name).trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("列 %1 の値「%2」は整数ではありません。").arg(c.name, asText(name)));
        return v;
    }
    return qint64(std::llround(numeric(c)));
}

double Query::asDouble(const QString &name) const
{
    const Column &c = column(name);
    return columnIsNull(c) ? 0.0 : numeric(c);
}

// Only DATE and TIMESTAMP columns pass; a TIMESTAMP keeps its time as the fraction.
double Query::asDate(const QString &name) const
{
    const Column &c = column(name);
    if (columnIsNull(c))
        return 0;
    if (c.type != SQL_TYPE_DATE && c.type != SQL_TIMESTAMP)
        throw Error(QStringLiteral("列 %1 は日付ではありません。").arg(c.name));
    return numeric(c);
}

QString Query::asText(const QString &name) const
{
    const Column &c = column(name);
    if (columnIsNull(c))
        return {};
    const unsigned char *p = m_row.data() + c.offset;
    switch (c.type) {
    case SQL_TEXT: {
        // A CHAR column always holds its full declared length in bytes.
        QString s = fromCp932(QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(c.length)));
        // CHAR pads with blanks
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    case SQL_VARYING: {
        // The first two bytes give the byte length of the VARYING value that follows.
        const auto len = read<unsigned short>(p);
        return fromCp932(QByteArrayView(reinterpret_cast<const char *>(p + 2), qsizetype(len)));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A scaled integer prints with exactly -scale decimals: 1234 at scale -2 prints 12.34.
        if (c.scale == 0)
            return QString::number(asInt64(name));
        return QString::number(numeric(c), 'f', -c.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Floating values print with up to 15 significant digits.
        return QString::number(numeric(c), 'g', 15);
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: {
        // Dates print as yyyy/MM/dd; floor drops a TIMESTAMP's time.
        const QDate d = QDate(1899, 12, 30).addDays(qint64(std::floor(numeric(c))));
        return d.toString(QStringLiteral("yyyy/MM/dd"));
    }
    case SQL_BOOLEAN:
        // Booleans read as the strings True and False.
        return read<unsigned char>(p) ? QStringLiteral("True") : QStringLiteral("False");
    default:
        throw Error(QStringLiteral("列 %1 の型は文字列として読めません。").arg(c.name));
    }
}

} // namespace fb
