// A small automation server for the tests of the bridge: started with "-Embedding", it publishes
// FqTest.Anwendung (keeps the server alive) and FqTest.Zaehler (by class identifier), and ends
// when the last FqTest.Anwendung is released.
//   --ohne-bus   ends at once with code 7, before it reaches the bus
//   --langsam    never reaches the bus
#include "TestClasses.h"

#include "automation/Automation.h"
#include "automation/Server.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace testserver {
int& liveObjects()
{
    static int n = 0;
    return n;
}
QStringList& journal()
{
    static QStringList entries;
    return entries;
}
} // namespace testserver

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--ohne-bus")))
        return 7;
    if (args.contains(QStringLiteral("--langsam"))) {
        for (;;)
            QThread::sleep(1);
    }
    if (args != QStringList{automation::embeddingArgument()}) {
        std::fprintf(stderr, "automation_testserver: nur mit -Embedding\n");
        return 3;
    }

    com::ClassTable::instance().registerClass<testserver::Anwendung>();
    com::ClassTable::instance().registerClass<testserver::Kind>();
    com::ClassTable::instance().registerClass<testserver::Zaehler>();

    automation::setServerMode(true);
    automation::Server server;
    server.allowClass(QStringLiteral("FqTest.Anwendung"), automation::ClassUse::Lifetime);
    server.allowClass(QStringLiteral("{0B6E3C2A-51D4-4F7B-9E0A-7C2D1F3A4B02}"));
    QObject::connect(&server, &automation::Server::lifetimeEnded, &app, &QCoreApplication::quit);
    if (!server.start()) {
        std::fprintf(stderr, "automation_testserver: %s\n", qPrintable(server.errorString()));
        return 2;
    }
    return app.exec();
}
