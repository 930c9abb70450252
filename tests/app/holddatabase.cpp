// Holds a database open the way a second copy of the program does, so that a test can start
// the program on a file that is in use. Attaches to the file named on the command line, says
// "attached" on its own line, and keeps the file until its standard input is closed.
//   tesorin_holddb PATH

#include "fb/database.h"
#include "fb/error.h"
#include "fb/session.h"

#include <QCoreApplication>
#include <QTextStream>

#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (args.size() != 2) {
        out << "usage: tesorin_holddb PATH" << Qt::endl;
        return 2;
    }
    fb::Session session;
    fb::Database database(session);
    fb::ConnectParams params;
    params.database = args.at(1);
    params.password = qEnvironmentVariable("TESORIN_DB_PASSWORD", QStringLiteral("masterkey"));
    database.setParams(params);
    try {
        database.attach();
    } catch (const fb::Error &e) {
        out << "failed: " << e.message() << Qt::endl;
        return 1;
    }
    out << "attached" << Qt::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
