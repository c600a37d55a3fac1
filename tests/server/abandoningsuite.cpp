// A suite that dies without cleaning up: starts a content server, prints its port, aborts.
#include "contentserver.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ContentServer server;
    if (!server.isRunning())
        return 1;
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    std::abort();
}
