// Helper process of the store tests: writes to the machine-wide store (the folder comes from
// FQ_REGISTRY_DIR, as the parent sets it).
//   registry_writer write <key> <prefix> <count>   writes <prefix>0 .. <prefix><count-1>, one write each
//   registry_writer set <key> <name> <text>        writes one text value
//   registry_writer crash <key> <name> <text>      starts writing one value and stops, holding the lock,
//                                                  with half of the temporary file written; prints
//                                                  "partial" and waits to be killed
#include "registry/RegistryStore.h"
#include "registry/RegistryTestHooks.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: registry_writer write|set|crash <key> <a> <b>\n");
        return 2;
    }
    registry::Store store = registry::Store::forHive(registry::Hive::LocalMachine);
    const QString& mode = args[1];
    try {
        if (mode == QLatin1String("write")) {
            const int count = args[4].toInt();
            for (int i = 0; i < count; ++i)
                store.setString(args[2], args[3] + QString::number(i), QString::number(i));
        } else if (mode == QLatin1String("set")) {
            store.setString(args[2], args[3], args[4]);
        } else if (mode == QLatin1String("crash")) {
            registry::testhooks::setWriteHook([](registry::testhooks::WriteStage stage, const QString&) {
                if (stage != registry::testhooks::WriteStage::TempPartlyWritten)
                    return;
                std::printf("partial\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            });
            store.setString(args[2], args[3], args[4]);
        } else {
            return 2;
        }
    } catch (const registry::StoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
