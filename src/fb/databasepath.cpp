/*
 * Splits a database path into host, port, file and the prefix written before the file, and derives
 * from those parts the server name used in messages, the port to ask at and the service manager's
 * name. parseDatabasePath tries the inet schemes first and hands those to parseInet, then a
 * bracketed IPv6 host, then the "host[/port]:file" form. A path that fits none of these comes back
 * with only file set, as a file of the embedded engine. The DatabasePath methods read only the
 * fields the parser filled.
 */
#include "fb/databasepath.h"

namespace fb {
namespace {

bool startsWithScheme(const QString &path, qsizetype *schemeLength)
{
    for (const char *scheme : {"inet://", "inet4://", "inet6://"}) {
        const QLatin1String s(scheme);
        if (path.startsWith(s, Qt::CaseInsensitive)) {
            *schemeLength = s.size();
            return true;
        }
    }
    return false;
}

// "inet://host[:port]/file", "inet://[v6][:port]/file"; the scheme already known.
DatabasePath parseInet(const QString &path, qsizetype schemeLength)
{
    DatabasePath d;
    const QString rest = path.mid(schemeLength);
    qsizetype pos = 0;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            d.file = path;
            return d;
        }
        d.host = rest.mid(1, close - 1);
        pos = close + 1;
    } else {
        while (pos < rest.size() && rest.at(pos) != QLatin1Char(':') && rest.at(pos) != QLatin1Char('/'))
            ++pos;
        d.host = rest.left(pos);
    }
    // Continuing the example, the port is "3050", taken up to the slash, and pos moves to that
    // slash; with no slash the port runs to the end and the file is empty.
    if (pos < rest.size() && rest.at(pos) == QLatin1Char(':')) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'), pos);
        d.port = rest.mid(pos + 1, (slash < 0 ? rest.size() : slash) - pos - 1);
        pos = slash < 0 ? rest.size() : slash;
    }
    if (pos < rest.size())
        ++pos; // the slash before the file
    d.file = rest.mid(pos);
    d.prefix = path.left(schemeLength + pos);
    if (d.host.isEmpty()) {
        // "inet:///file": no host, the engine's own loopback
        d.host = QStringLiteral("localhost");
    }
    return d;
}

} // namespace

DatabasePath parseDatabasePath(const QString &path)
{
    DatabasePath d;
    qsizetype schemeLength = 0;
    if (startsWithScheme(path, &schemeLength))
        return parseInet(path, schemeLength);
    if (path.startsWith(QLatin1Char('['))) {
        // "[v6]:file" or "[v6]/port:file"
        const qsizetype close = path.indexOf(QLatin1Char(']'));
        const qsizetype colon = close < 0 ? -1 : path.indexOf(QLatin1Char(':'), close);
        const QString between = colon < 0 ? QString() : path.mid(close + 1, colon - close - 1);
        // The text between "]" and the colon must be empty or "/port", and the brackets must hold
        // at least one character. Example "[::1]/3050:/db" gives host "::1", port "3050", file
        // "/db" and prefix "[::1]/3050:".
        if (close > 1 && colon > close && (between.isEmpty() || between.startsWith(QLatin1Char('/')))) {
            d.host = path.mid(1, close - 1);
            d.port = between.mid(1);
            d.file = path.mid(colon + 1);
            d.prefix = path.left(colon + 1);
            return d;
        }
        d.file = path;
        return d;
    }
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    // A single letter before the colon is a drive; a path that starts as a path is a file.
    if (colon <= 1 || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || path.startsWith(QLatin1Char('.'))) {
        d.file = path;
        return d;
    }
    const QString hostPart = path.left(colon);
    if (hostPart.contains(QLatin1Char('\\'))) {
        d.file = path;
        return d;
    }
    // Example "srv/3051:/db" gives host "srv", port "3051", file "/db" and prefix "srv/3051:".
    const qsizetype slash = hostPart.indexOf(QLatin1Char('/'));
    d.host = slash < 0 ? hostPart : hostPart.left(slash);
    d.port = slash < 0 ? QString() : hostPart.mid(slash + 1);
    d.file = path.mid(colon + 1);
    d.prefix = path.left(colon + 1);
    if (d.host.isEmpty()) {
        d = DatabasePath{};
        d.file = path;
    }
    return d;
}

QString DatabasePath::server() const
{
    if (host.isEmpty())
        return {};
    // An IPv6 host contains colons, so it is bracketed: host "::1" with port "3050" becomes
    // "[::1]/3050".
    const QString name = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return port.isEmpty() ? name : name + QLatin1Char('/') + port;
}

QString DatabasePath::portOrDefault() const
{
    return port.isEmpty() ? QStringLiteral("3050") : port;
}

QString DatabasePath::serviceManager() const
{
    return prefix + QStringLiteral("service_mgr");
}

} // namespace fb
