// A client for the tests of the bridge that holds objects until it is killed:
//   automation_testclient attach <bus name>   creates a FqTest.Anwendung and a child there
//   automation_testclient start <server>      starts the server and creates nothing
// It writes "bereit <bus name> <server process id>" to its standard output when it holds them.
#include "automation/Automation.h"
#include "automation/Client.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 3;
    try {
        automation::Client client;
        automation::Proxy anwendung;
        automation::Proxy kind;
        if (args.at(0) == QLatin1String("attach")) {
            client = automation::Client::attach(args.at(1));
            anwendung = client.createObject(QStringLiteral("FqTest.Anwendung"));
            kind = anwendung.getObject(QStringLiteral("Kind"));
        } else {
            client = automation::Client::start(args.at(1), {automation::embeddingArgument()});
        }
        std::printf("bereit %s %lld\n", qPrintable(client.busName()),
                    static_cast<long long>(client.processId()));
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    } catch (const com::ComError& e) {
        std::fprintf(stderr, "automation_testclient: %d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
}
