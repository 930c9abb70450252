// A private Firebird server for test programs that cannot start one themselves (the Windows
// build under Wine): started here, named on standard output as environment settings, stopped
// when standard input ends.

#include "fbserver.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <iostream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        testsupport::PrivateFbServer server;
        std::cout << "TESORIN_TEST_FB_PORT=" << server.port() << '\n'
                  << "TESORIN_TEST_FB_PASSWORD=" << server.password().toStdString() << '\n'
                  << "TESORIN_TEST_FB_DATA=" << server.dataDir().toStdString() << '\n'
                  << "READY" << std::endl;
        char buffer[256];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
        server.stop();
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "fbserver_run: " << e.what() << std::endl;
        return 1;
    }
}
