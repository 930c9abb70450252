/*
 * Splits SQL script text into statements and runs them in order against one database and
 * transaction. splitScript scans the text once, skipping comments and quoted literals so that a
 * terminator inside them never splits a statement, counting lines, and acting on SET TERM itself.
 * run splits the whole script first, then hands each statement to runStatement, which handles the
 * client-side commands itself and sends everything else to a Query. SET NAMES only stores a
 * character set that a later CREATE DATABASE reads, so its place in the script matters.
 */
#include "fb/scriptrunner.h"

#include "fb/database.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "platform/stopsignals.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace fb {
namespace {

// The statement with comments removed and blanks folded, for recognising commands.
QString bare(const QString &text)
{
    // Each comment becomes one space, so words either side of it stay apart; quoted literals are
    // copied untouched, so comment marks inside them survive.
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            // Stops at a quote that is not doubled: in 'it''s' the pair '' is stepped over in one
            // move of 2, and the scan ends at the last quote.
            while (j < n && !(text.at(j) == c && !(j + 1 < n && text.at(j + 1) == c)))
                j += (text.at(j) == c) ? 2 : 1;
            // An unclosed literal is kept up to the end of the text; min stops the copy from
            // running past it.
            out += QStringView(text).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else {
            out += c;
            ++i;
        }
    }
    // Folds every run of blanks into one space and trims, so "SET   TERM\n^" compares like "SET
    // TERM ^".
    return out.simplified();
}

// Reads a quoted literal at pos ('...' with '' inside); returns the value and moves pos.
QString literal(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    if (pos >= text.size() || (text.at(pos) != QLatin1Char('\'') && text.at(pos) != QLatin1Char('"')))
        throw Error(QStringLiteral("引用符で囲まれた値が必要です。"));
    const QChar q = text.at(pos++);
    QString value;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c == q) {
            // A doubled quote gives one quote character, so 'a''b' yields a'b.
            if (pos < text.size() && text.at(pos) == q) {
                value += q;
                ++pos;
                continue;
            }
            return value;
        }
        value += c;
    }
    throw Error(QStringLiteral("引用符が閉じていません。"));
}

} // namespace

std::vector<ScriptStatement> splitScript(const QString &script)
{
    std::vector<ScriptStatement> out;
    QString terminator = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;
    int line = 1;
    int startLine = 1;
    bool content = false; // anything but blanks and comments since start
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);

    // A piece holding only blanks and comments is dropped, so ";;" yields no statements. "SET TERM
    // ^ ;" ends at ";", its bare text gives "^", and from then on "^" ends statements; it is not
    // returned as a statement.
    auto finish = [&](qsizetype end) {
        if (content) {
            ScriptStatement s{script.mid(start, end - start).trimmed(), startLine};
            const auto m = setTerm.match(bare(s.text));
            if (m.hasMatch())
                terminator = m.captured(1);
            else
                out.push_back(std::move(s));
        }
        content = false;
    };

    for (qsizetype i = 0; i < n;) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            continue;
        }
        // The scan stops before the newline, so the newline branch still counts the line.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw Error(QStringLiteral("%1行目のコメントが閉じていません。").arg(line));
            // Newlines inside a block comment still count, so later statements report the right
            // line.
            line += int(QStringView(script).mid(i, end - i).count(QLatin1Char('\n')));
            i = end + 2;
            continue;
        }
        // A statement starts at its first character outside comments, so comments before it are
        // left out, while comments after that point stay in its text.
        if (!content && !c.isSpace()) {
            content = true;
            start = i;
            startLine = line;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int quoteLine = line;
            qsizetype j = i + 1;
            while (true) {
                if (j >= n)
                    throw Error(QStringLiteral("%1行目の引用符が閉じていません。").arg(quoteLine));
                // Newlines inside a literal are counted too; an unclosed quote reports the line
                // where it opened.
                if (script.at(j) == QLatin1Char('\n'))
                    ++line;
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        // Reached only outside quotes and comments; a terminator of several characters is compared
        // at each position.
        if (QStringView(script).mid(i).startsWith(terminator)) {
            finish(i);
            i += terminator.size();
            continue;
        }
        ++i;
    }
    if (content) // a last statement without its terminator
        finish(n);
    return out;
}

ScriptRunner::ScriptRunner(Database &database, Transaction &transaction)
    : m_database(database)
    , m_transaction(transaction)
{
}

void ScriptRunner::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScriptFileError(QStringLiteral("%1 を開けません: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // hasError after a stateless decode flags any invalid byte sequence in the file.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        throw ScriptFileError(QStringLiteral("%1 はUTF-8のテキストではありません。").arg(path));
    // A leading byte order mark is dropped so that it is not part of the first statement.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_script = text;
    // Only the file name, not its directory, goes into error messages.
    m_source = QFileInfo(path).fileName();
}

void ScriptRunner::run()
{
    // The whole script is split before anything runs, so an unclosed quote or comment throws
    // before the first statement runs, and that message carries no script location.
    const std::vector<ScriptStatement> statements = splitScript(m_script);
    for (const ScriptStatement &s : statements) {
        // A stop is seen only between statements, not while one is running.
        platform::throwIfStopRequested();
        try {
            runStatement(s);
        } catch (const Error &e) {
            const QString where = m_source.isEmpty() ? QStringLiteral("スクリプト%1行目").arg(s.line)
                                                     : QStringLiteral("%1 の%2行目").arg(m_source).arg(s.line);
            // Keeps the kind and engine details of the error and only extends its message with the
            // place.
            throw Error(e.message() + QLatin1Char('\n') + where, e.kind(), e.engineMessage(), e.gdsCode(),
                        e.sqlState(), e.statement());
        }
    }
}

void ScriptRunner::runStatement(const ScriptStatement &statement)
{
    // Commands are matched on upper-cased bare text, so "commit -- done" matches "COMMIT".
    const QString command = bare(statement.text);
    const QString upper = command.toUpper();
    static const QRegularExpression dialect(QStringLiteral("^SET\\s+SQL\\s+DIALECT\\s+(\\d+)$"));
    static const QRegularExpression names(QStringLiteral("^SET\\s+NAMES\\s+(\\w+)$"));
    if (const auto m = dialect.match(upper); m.hasMatch()) {
        // Only dialect 3 is accepted; any other number throws.
        if (m.captured(1) != QLatin1String("3"))
            throw Error(QStringLiteral("SQLダイアレクト %1 には対応していません。").arg(m.captured(1)));
        return;
    }
    if (const auto m = names.match(upper); m.hasMatch()) {
        m_names = m.captured(1);
        return;
    }
    if (upper == QLatin1String("COMMIT") || upper == QLatin1String("COMMIT WORK")) {
        // A COMMIT or ROLLBACK with no active transaction does nothing.
        if (m_transaction.isActive())
            m_transaction.commit();
        return;
    }
    if (upper == QLatin1String("ROLLBACK") || upper == QLatin1String("ROLLBACK WORK")) {
        if (m_transaction.isActive())
            m_transaction.rollback();
        return;
    }
    if (upper.startsWith(QLatin1String("CREATE DATABASE ")) || upper.startsWith(QLatin1String("CREATE SCHEMA "))) {
        // Receives the bare text in its own case, so the file path keeps its case but loses any
        // comments inside the statement.
        createDatabase(command);
        return;
    }
    Query query(m_database, m_transaction);
    // The Query gets the statement exactly as written, comments included.
    query.setSql(statement.text);
    query.execute();
    if (query.isDdl())
        m_transaction.commit();
}

void ScriptRunner::createDatabase(const QString &statement)
{
    // CREATE DATABASE 'path' [USER 'u'] [PASSWORD 'p'] [PAGE_SIZE [=] n] [DEFAULT CHARACTER SET cs]
    qsizetype pos = statement.indexOf(QLatin1Char(' '), statement.indexOf(QLatin1Char(' ')) + 1);
    // pos starts after the second space, since the bare text has exactly one space after CREATE
    // and after DATABASE or SCHEMA.
    const QString path = literal(statement, pos);
    ConnectParams create = m_database.params();
    // Copy of the current settings, restored if the create fails.
    const ConnectParams keep = create;
    create.database = path;
    // Without a SET NAMES earlier in the script, the create uses the connection's own character
    // set.
    if (!m_names.isEmpty())
        create.charset = m_names;
    // Stays 0 when the statement gives no PAGE_SIZE, and is passed to create that way.
    int pageSize = 0;
    QString charset;
    // \G anchors each match at pos, so nothing between keywords may be skipped.
    static const QRegularExpression word(QStringLiteral("\\G\\s*([A-Za-z_]+)"));
    while (pos < statement.size()) {
        const auto m = word.match(statement, pos);
        if (!m.hasMatch())
            throw Error(QStringLiteral("CREATE DATABASE 文を解釈できません。"));
        const QString key = m.captured(1).toUpper();
        pos = m.capturedEnd();
        if (key == QLatin1String("USER")) {
            create.user = literal(statement, pos);
        } else if (key == QLatin1String("PASSWORD")) {
            create.password = literal(statement, pos);
        } else if (key == QLatin1String("PAGE_SIZE")) {
            static const QRegularExpression size(QStringLiteral("\\G\\s*=?\\s*(\\d+)"));
            const auto s = size.match(statement, pos);
            if (!s.hasMatch())
                throw Error(QStringLiteral("PAGE_SIZE の値がありません。"));
            pageSize = s.captured(1).toInt();
            pos = s.capturedEnd();
        } else if (key == QLatin1String("DEFAULT")) {
            static const QRegularExpression set(QStringLiteral("\\G\\s*CHARACTER\\s+SET\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
            const auto s = set.match(statement, pos);
            if (!s.hasMatch())
                throw Error(QStringLiteral("DEFAULT CHARACTER SET の値がありません。"));
            charset = s.captured(1).toUpper();
            pos = s.capturedEnd();
        } else {
            // Any keyword other than the four handled ones throws instead of being ignored.
            throw Error(QStringLiteral("CREATE DATABASE 文の %1 には対応していません。").arg(key));
        }
    }
    m_database.setParams(create);
    try {
        m_database.create(pageSize, charset);
    } catch (...) {
        // The failure still reaches the caller after the settings are restored.
        m_database.setParams(keep);
        throw;
    }
    // Later attachments use the program's own client settings again.
    ConnectParams after = keep;
    // Only the new path is carried over; user, password and the SET NAMES character set go back to
    // the values held before the create.
    after.database = path;
    m_database.setParams(after);
}

} // namespace fb
