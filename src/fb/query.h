#pragma once

#include "fb/database.h"
#include "fb/error.h"
#include "fb/handles.h"
#include "fb/transaction.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
class IAttachment;
}

namespace fb {

// A statement with named parameters (:ROU_ID; a name may occur several times) and a result
// read by column name. Opening or executing attaches the database and starts the transaction
// when needed. Text parameters and columns cross as CP932 bytes.
//
// Null columns read as 0, empty text or date 0. Dates are day counts with day 0 = 1899-12-30.
//
// Movable, not copyable; a moved-from Query may only be assigned to or destroyed. It may outlive
// its transaction and database objects: it then finds no more rows, refuses to run and only
// lets its engine objects go.
class Query
{
public:
    // Throws Error when the transaction belongs to another database.
    Query(Database &database, Transaction &transaction);
    ~Query();
    Query(Query &&other) noexcept;
    // Closes and frees this one's statement first.
    Query &operator=(Query &&other) noexcept;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Closes the query and forgets parameter values. Throws Error for an unterminated quote
    // or comment.
    void setSql(const QString &sql);
    const QString &sql() const { return m_sql; }
    QStringList parameterNames() const;

    // Each throws Error when the SQL has no parameter of that name. Text throws EncodingError
    // (naming the character and the parameter) when it has no CP932 form.
    void setNull(const QString &name);
    void setInt(const QString &name, qint64 value);
    void setDouble(const QString &name, double value);
    void setDate(const QString &name, double dayCount); // 0 = null
    void setText(const QString &name, const QString &value);
    void clearParameters();

    // A parameter found once by its name, for a statement run many times: setting it through
    // the handle spares the lookup per value. Valid until the next setSql. Throws as above.
    struct Slot {
        int index = -1;
    };
    Slot slot(const QString &name) const;
    void setInt(Slot slot, qint64 value);
    void setDouble(Slot slot, double value);
    void setDate(Slot slot, double dayCount); // 0 = null
    void setText(Slot slot, const QString &value);

    // Runs a statement that returns no cursor. With RETURNING or EXECUTE PROCEDURE outputs the
    // single output row can be read as if opened.
    void execute();
    // Opens the cursor positioned on the first row (eof() when there is none).
    void open();
    bool isOpen() const { return m_open; }
    bool eof() const { return m_eof; }
    void next();
    void close() noexcept;
    // Rows touched by the last execute().
    qint64 rowsAffected() const { return m_rowsAffected; }

    int fieldCount() const { return int(m_columns.size()); }
    QString fieldName(int index) const { return m_columns.at(size_t(index)).name; }
    bool hasField(const QString &name) const;

    // Throws Error for an unknown column, or when no row is current. asInt also throws for a
    // value outside the range of int rather than cut it.
    bool isNull(const QString &name) const;
    int asInt(const QString &name) const;
    qint64 asInt64(const QString &name) const;
    double asDouble(const QString &name) const;
    double asDate(const QString &name) const;
    QString asText(const QString &name) const;

    // Whether the engine described the statement as data definition (CREATE, ALTER, ...).
    bool isDdl();

private:
    struct Param {
        enum class Type { Null, Int, Double, Date, Text } type = Type::Null;
        qint64 i = 0;
        double d = 0;
        QByteArray text;
    };
    struct Column {
        QString name;
        unsigned type = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    // Close a cursor and free a statement; where the engine refuses (its connection or
    // transaction is gone) the interface is only released. Never throw.
    struct CloseCursor
    {
        void operator()(Firebird::IResultSet *cursor) const noexcept;
    };
    struct FreeStatement
    {
        void operator()(Firebird::IStatement *statement) const noexcept;
    };

    void prepare();
    void release() noexcept;
    // The engine calls of execute(), open() and next(), run so that a lost connection is let
    // go and told naming the server.
    template <typename Work>
    void onConnection(Work work);
    void executeNow();
    void openNow();
    void nextNow();
    Param &param(const QString &name);
    Param &param(Slot slot);
    QString nameOf(Slot slot) const;
    static void setIntParam(Param &p, qint64 value);
    static void setDoubleParam(Param &p, double value);
    static void setDateParam(Param &p, double dayCount);
    // nameFor is asked only when the text has no CP932 form, to name the parameter.
    template <typename NameFor>
    static void setTextParam(Param &p, const QString &value, NameFor nameFor);
    // Fills buffer with the parameters; the layout it returns stays owned by the query.
    Firebird::IMessageMetadata *inputMessage(std::vector<unsigned char> &buffer);
    void describeOutput();
    const Column &column(const QString &name) const;
    bool columnIsNull(const Column &c) const;
    double numeric(const Column &c) const;
    bool cursorIsStale() const;

    std::shared_ptr<Transaction::Core> m_transaction; // and through it the database
    // The engine's objects, declared in the order a move assignment must end them: the cursor,
    // the layouts, then the statement. The destructor ends them through release().
    std::unique_ptr<Firebird::IResultSet, CloseCursor> m_cursor;
    std::unique_ptr<Firebird::IMessageMetadata, detail::Release> m_outMeta;
    std::unique_ptr<Firebird::IMessageMetadata, detail::Release> m_described; // parameters as the engine describes them
    std::unique_ptr<Firebird::IMessageMetadata, detail::Release> m_inMeta;    // parameters as last sent
    std::unique_ptr<Firebird::IStatement, FreeStatement> m_statement;
    QString m_sql;
    QByteArray m_engineSql;
    QHash<QString, QList<int>> m_names; // parameter name -> positions
    std::vector<Param> m_params;
    unsigned m_preparedGeneration = 0;
    unsigned m_type = 0;
    std::vector<std::pair<int, unsigned>> m_inShape;    // type and length each, of m_inMeta
    std::vector<std::pair<unsigned, unsigned>> m_inOffsets; // value and null flag offsets, of m_inMeta
    unsigned m_inLength = 0;                                // message length of m_inMeta
    std::vector<unsigned> m_describedTextLength;            // of m_described: a text column's room, else 0
    std::vector<Column> m_columns;
    QHash<QString, int> m_columnIndex;
    std::vector<unsigned char> m_row;
    // Rows fetched ahead of the caller, one message after another, when the calls run aside
    // (each call then costs a hand-over between threads, more than a fetch); served in order,
    // then what ended the fetch: the cursor's end or the engine's error.
    std::vector<unsigned char> m_ahead;
    size_t m_aheadRows = 0;
    size_t m_aheadServed = 0;
    bool m_aheadEnd = false;
    std::exception_ptr m_aheadError;
    int m_fetches = 0; // since open
    unsigned m_cursorGeneration = 0;
    bool m_open = false;
    bool m_eof = true;
    bool m_hasRow = false;
    qint64 m_rowsAffected = 0;
};

// Replaces :NAME markers outside quotes and comments by '?', collecting names by position.
// Throws Error on an unterminated quote or comment.
QString toPositionalSql(const QString &sql, QStringList &names);

} // namespace fb
