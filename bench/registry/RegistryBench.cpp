// What settings cost: a read from the parsed file, a read through ZephRegistry, a late-bound read,
// a locked, synced write into a file of 200 values, and the first read and a write of a file whose
// one key holds very many values.
#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "registry/RegistryStore.h"
#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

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

// A file of the user root whose key kKey holds count text values "Wert0" ... (written as the store
// writes it, but in one go).
void writeManyValues(const QString& path, int count)
{
    QJsonArray values;
    for (int i = 0; i < count; ++i)
        values.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Wert%1").arg(i)},
                                  {QStringLiteral("type"), QStringLiteral("REG_SZ")},
                                  {QStringLiteral("data"), QStringLiteral("Text %1").arg(i)}});
    QJsonObject key{{QStringLiteral("name"), QStringLiteral("Einstellungen")},
                    {QStringLiteral("values"), values},
                    {QStringLiteral("keys"), QJsonArray()}};
    for (const QString& name : QStringList{"7.3", "FQ", "zeph GmbH", "SOFTWARE"})
        key = QJsonObject{{QStringLiteral("name"), name},
                          {QStringLiteral("values"), QJsonArray()},
                          {QStringLiteral("keys"), QJsonArray{key}}};
    const QJsonObject root{{QStringLiteral("name"), QString()},
                           {QStringLiteral("values"), QJsonArray()},
                           {QStringLiteral("keys"), QJsonArray{key}}};
    const QJsonObject top{{QStringLiteral("format"), QStringLiteral("fq-registry")},
                          {QStringLiteral("version"), 1},
                          {QStringLiteral("hive"), QStringLiteral("HKEY_CURRENT_USER")},
                          {QStringLiteral("root"), root}};
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(top).toJson(QJsonDocument::Indented));
}

// The first read of a file whose key holds state.range(0) values, as a process that starts (or
// finds the file changed by another) makes it: the file's time is moved on before each read.
void StoreReadManyValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    registry::DirectoryOverride folders(dir.path() + QStringLiteral("/user"),
                                        dir.path() + QStringLiteral("/machine"));
    const QString path = registry::storeFilePath(registry::Hive::CurrentUser);
    QDir().mkpath(dir.path() + QStringLiteral("/user"));
    writeManyValues(path, count);
    auto store = registry::Store::forHive(registry::Hive::CurrentUser);
    const QString last = QStringLiteral("wert%1").arg(count - 1);
    struct timespec times[2] = {{1, 0}, {1, 0}};
    for (auto _ : state) {
        state.PauseTiming();
        ++times[0].tv_sec;
        ++times[1].tv_sec;
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.value(kKey, last));
    }
    state.counters["values"] = count;
}
BENCHMARK(StoreReadManyValues)->Arg(40000)->Unit(benchmark::kMillisecond);

// A locked write of one value into that file (read afresh under the lock, written whole).
void StoreWriteManyValues(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    registry::DirectoryOverride folders(dir.path() + QStringLiteral("/user"),
                                        dir.path() + QStringLiteral("/machine"));
    QDir().mkpath(dir.path() + QStringLiteral("/user"));
    writeManyValues(registry::storeFilePath(registry::Hive::CurrentUser), count);
    auto store = registry::Store::forHive(registry::Hive::CurrentUser);
    int i = 0;
    for (auto _ : state)
        store.setString(kKey, QStringLiteral("Wert%1").arg(count / 2), QString::number(++i));
    state.counters["values"] = count;
}
BENCHMARK(StoreWriteManyValues)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
