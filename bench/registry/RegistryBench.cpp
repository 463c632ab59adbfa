// What settings cost: a read from the parsed file, a read through ZephRegistry, a late-bound read,
// and a locked, synced write into a file of 200 values.
#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "registry/RegistryStore.h"
#include "registry/ZephRegistry.h"
#include "registry/ZephRegistryTools.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kKey = QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3\\Einstellungen");

struct Setup {
    QTemporaryDir dir;
    registry::DirectoryOverride folders{dir.path() + QStringLiteral("/user"),
                                        dir.path() + QStringLiteral("/machine")};
    Setup()
    {
        registerZephRegistryTools();
        auto store = registry::Store::forHive(registry::Hive::CurrentUser);
        for (int i = 0; i < 200; ++i)
            store.setString(kKey, QStringLiteral("Wert%1").arg(i), QString::number(i));
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

void StoreRead(benchmark::State& state)
{
    setup();
    auto store = registry::Store::forHive(registry::Hive::CurrentUser);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.value(kKey, QStringLiteral("Wert150")));
}
BENCHMARK(StoreRead);

void ZephRegistryRead(benchmark::State& state)
{
    setup();
    auto reg = com::CreateObjectAs<ZephRegistry>(QStringLiteral("ZephRegistryTools.ZephRegistry"));
    reg->setUserBaseKey(QStringLiteral("FQ\\7.3"));
    QString data;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            reg->UserGetKeyValue(QStringLiteral("Einstellungen"), QStringLiteral("Wert150"), data));
}
BENCHMARK(ZephRegistryRead);

void DispatchRead(benchmark::State& state)
{
    setup();
    auto reg = com::CreateObject(QStringLiteral("ZephRegistryTools.ZephRegistry"));
    com::Dispatch d(reg);
    d.put(QStringLiteral("UserBaseKey"), QStringLiteral("FQ\\7.3"));
    for (auto _ : state) {
        QVariantList args{QStringLiteral("Einstellungen"), QStringLiteral("Wert150"), QString()};
        benchmark::DoNotOptimize(d.call(int32_t(0x60030007u), args));
    }
}
BENCHMARK(DispatchRead);

void StoreWrite(benchmark::State& state)
{
    setup();
    auto store = registry::Store::forHive(registry::Hive::CurrentUser);
    int i = 0;
    for (auto _ : state)
        store.setString(kKey, QStringLiteral("Wert150"), QString::number(++i));
}
BENCHMARK(StoreWrite);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
