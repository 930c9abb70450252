// The one rule for a database path: which engine serves it, where, and the file it names.

#include "fb/databasepath.h"
#include "fb/database.h"
#include "fb/service.h"

#include <gtest/gtest.h>

namespace {

// One path and the parts it must parse into; every field is compared as text, so an empty string
// means the part is absent, and the server and manager columns show how host and port are put back
// together for messages and for the service manager.
struct PathCase
{
    const char *name;
    const char *path;
    const char *host;    // "" for a file of the embedded engine
    const char *port;
    const char *file;
    const char *server;  // as messages name it
    const char *manager; // the service manager's name
};

// Each form the parser must tell apart. A drive letter before the colon keeps a path local;
// "host/port:" splits the port off the host; brackets around an IPv6 host are dropped from host
// but kept in server and manager, while an unclosed bracket leaves the whole path a file; the inet
// forms keep their prefix, in its own case, in the manager name.
const PathCase kCases[] = {
    {"absolute file", "/data/TESORINDB.FDB", "", "", "/data/TESORINDB.FDB", "", "service_mgr"},
    {"relative file", "data/MY.FDB", "", "", "data/MY.FDB", "", "service_mgr"},
    {"file with a colon further on", "/data/a:b.fdb", "", "", "/data/a:b.fdb", "", "service_mgr"},
    {"Windows drive letter", "C:\\Tesorin\\TESORINDB.FDB", "", "", "C:\\Tesorin\\TESORINDB.FDB", "", "service_mgr"},
    {"Windows drive with slashes", "D:/db/A.FDB", "", "", "D:/db/A.FDB", "", "service_mgr"},
    {"host and path", "server:/srv/db/A.FDB", "server", "", "/srv/db/A.FDB", "server", "server:service_mgr"},
    {"host and Windows path", "office-pc:C:\\db\\A.FDB", "office-pc", "", "C:\\db\\A.FDB", "office-pc", "office-pc:service_mgr"},
    {"host, port and path", "127.0.0.1/3051:/srv/A.FDB", "127.0.0.1", "3051", "/srv/A.FDB", "127.0.0.1/3051",
     "127.0.0.1/3051:service_mgr"},
    {"host and alias", "server:tesorin", "server", "", "tesorin", "server", "server:service_mgr"},
    {"inet with port", "inet://db.example:3051//srv/A.FDB", "db.example", "3051", "/srv/A.FDB", "db.example/3051",
     "inet://db.example:3051/service_mgr"},
    {"inet without port", "inet://server/C:\\db\\A.FDB", "server", "", "C:\\db\\A.FDB", "server", "inet://server/service_mgr"},
    {"inet in capitals", "INET://server//srv/A.FDB", "server", "", "/srv/A.FDB", "server", "INET://server/service_mgr"},
    {"IPv6 in brackets", "[::1]:/srv/A.FDB", "::1", "", "/srv/A.FDB", "[::1]", "[::1]:service_mgr"},
    {"IPv6 with port", "[::1]/3050:/srv/A.FDB", "::1", "3050", "/srv/A.FDB", "[::1]/3050", "[::1]/3050:service_mgr"},
    {"IPv6 through inet", "inet://[fe80::1]:3051//srv/A.FDB", "fe80::1", "3051", "/srv/A.FDB", "[fe80::1]/3051",
     "inet://[fe80::1]:3051/service_mgr"},
    {"unclosed bracket is a file", "[::1/srv/A.FDB", "", "", "[::1/srv/A.FDB", "", "service_mgr"},
    {"empty", "", "", "", "", "", "service_mgr"},
};

TEST(DatabasePath, OneRuleForEveryFormOfPath)
{
    // All cases share one test body, so SCOPED_TRACE names the case that failed.
    for (const PathCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromUtf8(c.path);
        // Parsed once; the same path then goes through the older free functions below, which must
        // agree field by field with this result.
        const fb::DatabasePath d = fb::parseDatabasePath(path);
        EXPECT_EQ(d.host.toStdString(), c.host);
        EXPECT_EQ(d.port.toStdString(), c.port);
        EXPECT_EQ(d.file.toStdString(), c.file);
        EXPECT_EQ(d.server().toStdString(), c.server);
        EXPECT_EQ(d.serviceManager().toStdString(), c.manager);
        // The older names follow the same rule.
        EXPECT_EQ(fb::isRemote(path), *c.host != '\0');
        EXPECT_EQ(fb::serverOf(path).toStdString(), c.server);
        EXPECT_EQ(fb::Service::fileOnEngine(path).toStdString(), c.file);
        EXPECT_EQ(fb::Service::managerName(path).toStdString(), c.manager);
    }
}

} // namespace
