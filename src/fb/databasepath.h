#pragma once

#include <QString>

namespace fb {

// Where a database path points, by the one rule of the program:
//   - a file of the embedded engine: "/data/A.FDB", "A.FDB", "C:\data\A.FDB" (a drive letter is
//     not a host);
//   - a file on a server: "host:/path", "host/port:/path", "inet://host[:port]/path",
//     and an IPv6 address in brackets: "[::1]:/path", "[::1]/3050:/path",
//     "inet://[::1]:3050/path".
struct DatabasePath
{
    QString host;   // empty for a file of the embedded engine; an IPv6 address without brackets
    QString port;   // as written (a number or a service name); empty for the engine's own
    QString file;   // the file as the engine that serves it sees it
    QString prefix; // what stands before the file as written ("host/port:", "inet://host/"); empty for a file

    bool isRemote() const { return !host.isEmpty(); }
    // The server as messages name it: "host" or "host/port", an IPv6 address in brackets.
    QString server() const;
    // The port to ask at: the one written, else the engine's own (3050).
    QString portOrDefault() const;
    // The name of the service manager that serves the file: "service_mgr" for the embedded
    // engine, else the server's, written as the path writes it ("host/port:service_mgr").
    QString serviceManager() const;
};

DatabasePath parseDatabasePath(const QString &path);

} // namespace fb
