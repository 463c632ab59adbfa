// Lookups in the code catalogues: 100,000 lookups by code and by id on the full catalogues of the
// template project (each iteration is one lookup, so the time shown is the time per lookup), and
// the 2006 section catalogue cut to 50 codes and grown to 5,000 codes, to show that a lookup costs
// the same whatever the size. Every figure has a "Bare" twin: the same lookup as a prepared SQLite
// statement with a bound value on the same file.

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "codes/KuerzelTabs.h"
#include "core/data/DE.h"
#include "jetsql/JetSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Fixed for every benchmark here, so the library does not pick a count of its own. The keys are
// walked round and round: a catalogue of 5,000 codes is passed through 20 times, one of 50 codes
// 2,000 times.
constexpr int kLookups = 100000;

// A copy of the template whose 2006 section catalogue has `codes2006` codes (0: as it ships).
struct Project {
    QString path;
    ado::ConnectionPtr conn;
    // Open catalogue recordsets by their RecordsetName; project() hands this table to the
    // catalogue classes as their source.
    QHash<QString, ado::RecordsetPtr> recordsets;
};

QString templatePath()
{
    // FQ_PROGRAM_DIR has to be a string literal set at build time, since QStringLiteral takes
    // nothing else.
    return QDir(QStringLiteral(FQ_PROGRAM_DIR)).filePath(QStringLiteral("ZephFq2000.fq7"));
}

// Brings the rows with Version = 3 to the wanted number by deleting from the top of the id range
// or by adding made-up codes; when the number already fits, the loop adds nothing. It has to run
// before the recordsets are opened, so that they read the resized catalogue.
void resize2006(ado::Connection& c, int codes2006)
{
    ado::RecordsetPtr n = c.execute(QStringLiteral("SELECT COUNT(*) FROM Kuerzel WHERE Version = 3"));
    const int have = n->value(0).toInt();
    if (codes2006 < have) {
        // The cut goes by id, not by count: for 50 codes it deletes ids above 31050. That leaves
        // exactly 50 only if the shipped ids run from 31001 without gaps.
        c.execute(QStringLiteral("DELETE FROM Kuerzel WHERE Version = 3 AND ID > %1").arg(31000 + codes2006));
        return;
    }
    // One transaction around all inserts, so that growing to 5,000 codes does not pay for a commit
    // per row.
    c.beginTrans();
    // The running number goes into both id and code, which keeps the new rows distinct from each
    // other: i = 700 gives id 40700 and code ZZ00700-A-B.
    for (int i = have; i < codes2006; ++i)
        c.execute(QStringLiteral("INSERT INTO Kuerzel (ID, Version, Kuerzel, Langtext, Steuer, Bewertbar, "
                                 "NumZusatz1, NumZusatz2) VALUES (?, 3, ?, 'Zusatzkürzel', 0, -1, 0, 0)"),
                  {40000 + i, QStringLiteral("ZZ%1-A-B").arg(i, 5, 10, QLatin1Char('0'))});
    c.commitTrans();
}

std::shared_ptr<Project> openProject(int codes2006)
{
    auto p = std::make_shared<Project>();
    // Process id and size in the name keep parallel runs and the differently sized copies apart.
    // main() builds the same names again to delete the files, so both places must change together.
    p->path = QDir(QDir::tempPath())
                  .filePath(QStringLiteral("fq_bench_codes_%1_%2.fq7")
                                .arg(QCoreApplication::applicationPid())
                                .arg(codes2006));
    // QFile::copy does not overwrite, so a file left under this name would make the copy fail.
    QFile::remove(p->path);
    if (!QFile::copy(templatePath(), p->path))
        throw std::runtime_error("cannot copy the template project");
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // project that cannot be resized.
    QFile::setPermissions(p->path, QFile::ReadOwner | QFile::WriteOwner);
    p->conn = ado::Connection::create();
    p->conn->open(p->path);
    if (codes2006 > 0)
        resize2006(*p->conn, codes2006);
    // Each catalogue class benchmarked below needs its name in this list; for a name that is not
    // in it the binding in project() returns a null recordset.
    for (const QString& name : {KuerzelTab::RecordsetName, KuerzelTab01::RecordsetName,
                                KuerzelTab06::RecordsetName, KuerzelSchachtTab::RecordsetName,
                                KuerzelSchacht01Tab::RecordsetName, KuerzelSchacht06Tab::RecordsetName}) {
        auto rs = ado::Recordset::create();
        rs->open(DE::commandByRecordsetName(name)->statement(), p->conn);
        p->recordsets.insert(name, rs);
    }
    return p;
}

// The projects, opened once; the catalogues are bound to the one a benchmark asks for.
std::shared_ptr<Project> project(int codes2006)
{
    static std::map<int, std::shared_ptr<Project>> projects;
    // The entry is created empty on first use and filled below. If opening throws, it stays empty
    // and the next call tries again.
    auto& p = projects[codes2006];
    if (!p)
        p = openProject(codes2006);
    // Binding is repeated on every call, also for a project already open, because the previous
    // benchmark may have bound another size. The lambda holds a plain pointer, which stays valid
    // because the static map keeps the project alive.
    InitKuerzelTabs([pp = p.get()](const QString& name) { return pp->recordsets.value(name); });
    return p;
}

// Codes and ids of a catalogue recordset, in its order.
struct Keys {
    QStringList codes;
    std::vector<int32_t> ids;
};

Keys keysOf(const ado::RecordsetPtr& rs)
{
    Keys k;
    // This moves the catalogue's own recordset and leaves it at its end.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        k.codes << rs->value(QStringLiteral("Kuerzel")).toString();
        k.ids.push_back(rs->value(QStringLiteral("ID")).toInt());
    }
    return k;
}

// Each lookup must give the key's partner as the catalogue holds it.
template <class Tab, class ByCode> void byCode(benchmark::State& state, int codes2006, ByCode lookup)
{
    // Has to come before Tab::Recordset() and the Tab object, since it binds the catalogues to the
    // project of this size.
    auto p = project(codes2006);
    const Keys keys = keysOf(Tab::Recordset());
    Tab tab;
    size_t i = 0;
    int64_t right = 0;
    for (auto _ : state) {
        // Adds 1 for a right answer. Codes must be unique in the catalogue: two rows sharing a
        // code would expect two ids from the same lookup, and the check after the loop would fail.
        right += lookup(tab, keys.codes[int(i)]) == keys.ids[i];
        // Wraps to the first key after the last one, so the catalogue must hold at least one row.
        i = (i + 1) % keys.ids.size();
    }
    // Checked once after the timed loop, so that only a comparison and an addition are timed with
    // each lookup.
    if (right != int64_t(state.iterations()))
        state.SkipWithError("a lookup by code gave another id");
    // The number of rows really read, which shows whether the resizing gave the size asked for.
    state.counters["codes"] = double(keys.ids.size());
}

template <class Tab, class ById> void byId(benchmark::State& state, int codes2006, ById lookup)
{
    auto p = project(codes2006);
    const Keys keys = keysOf(Tab::Recordset());
    Tab tab;
    size_t i = 0;
    int64_t right = 0;
    for (auto _ : state) {
        // The mirror of byCode: the id goes in and the code text is compared, so a string
        // comparison is part of the time.
        right += lookup(tab, keys.ids[i]) == keys.codes[int(i)];
        i = (i + 1) % keys.ids.size();
    }
    if (right != int64_t(state.iterations()))
        state.SkipWithError("a lookup by id gave another code");
    state.counters["codes"] = double(keys.ids.size());
}

// ---- The full catalogues of the template ------------------------------------------------------

void KuerzelTab_Id(benchmark::State& s)
{
    // Size 0 leaves the catalogue as the template ships it; the same holds for the other
    // benchmarks of this section.
    byCode<KuerzelTab>(s, 0, [](const KuerzelTab& t, const QString& c) { return t.Id(c); });
}
void KuerzelTab_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelTab>(s, 0, [](const KuerzelTab& t, int32_t id) { return t.GetKuerzel(id); });
}
void KuerzelTab01_GetKuerzelId(benchmark::State& s)
{
    byCode<KuerzelTab01>(s, 0, [](const KuerzelTab01& t, const QString& c) { return t.GetKuerzelId(c); });
}
void KuerzelTab01_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelTab01>(s, 0, [](const KuerzelTab01& t, int32_t id) { return t.GetKuerzel(id); });
}
void KuerzelTab06_IdA(benchmark::State& s)
{
    byCode<KuerzelTab06>(s, 0, [](const KuerzelTab06& t, const QString& c) { return t.IdA(c); });
}
void KuerzelTab06_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelTab06>(s, 0, [](const KuerzelTab06& t, int32_t id) { return t.GetKuerzel(id); });
}
void KuerzelSchachtTab_Id(benchmark::State& s)
{
    byCode<KuerzelSchachtTab>(s, 0, [](const KuerzelSchachtTab& t, const QString& c) { return t.Id(c); });
}
void KuerzelSchachtTab_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelSchachtTab>(s, 0, [](const KuerzelSchachtTab& t, int32_t id) { return t.GetKuerzel(id); });
}
void KuerzelSchacht01Tab_Id(benchmark::State& s)
{
    byCode<KuerzelSchacht01Tab>(s, 0, [](const KuerzelSchacht01Tab& t, const QString& c) { return t.Id(c); });
}
void KuerzelSchacht01Tab_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelSchacht01Tab>(s, 0,
                              [](const KuerzelSchacht01Tab& t, int32_t id) { return t.GetKuerzel(id); });
}
void KuerzelSchacht06Tab_IdA(benchmark::State& s)
{
    byCode<KuerzelSchacht06Tab>(s, 0,
                                [](const KuerzelSchacht06Tab& t, const QString& c) { return t.IdA(c); });
}
void KuerzelSchacht06Tab_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelSchacht06Tab>(s, 0,
                              [](const KuerzelSchacht06Tab& t, int32_t id) { return t.GetKuerzel(id); });
}

BENCHMARK(KuerzelTab_Id)->Iterations(kLookups);
BENCHMARK(KuerzelTab_GetKuerzel)->Iterations(kLookups);
BENCHMARK(KuerzelTab01_GetKuerzelId)->Iterations(kLookups);
BENCHMARK(KuerzelTab01_GetKuerzel)->Iterations(kLookups);
BENCHMARK(KuerzelTab06_IdA)->Iterations(kLookups);
BENCHMARK(KuerzelTab06_GetKuerzel)->Iterations(kLookups);
BENCHMARK(KuerzelSchachtTab_Id)->Iterations(kLookups);
BENCHMARK(KuerzelSchachtTab_GetKuerzel)->Iterations(kLookups);
BENCHMARK(KuerzelSchacht01Tab_Id)->Iterations(kLookups);
BENCHMARK(KuerzelSchacht01Tab_GetKuerzel)->Iterations(kLookups);
BENCHMARK(KuerzelSchacht06Tab_IdA)->Iterations(kLookups);
BENCHMARK(KuerzelSchacht06Tab_GetKuerzel)->Iterations(kLookups);

// ---- The 2006 section catalogue at 50 and 5,000 codes ----------------------------------------------

void KuerzelTab06_Size_GetKuerzelId(benchmark::State& s)
{
    // Uses GetKuerzelId with two null strings as further arguments, whereas the full-catalogue run
    // calls IdA; compare the figures for 50 and 5,000 with each other rather than with that one.
    byCode<KuerzelTab06>(s, int(s.range(0)), [](const KuerzelTab06& t, const QString& c) {
        return t.GetKuerzelId(c, QString(), QString());
    });
}
void KuerzelTab06_Size_GetKuerzel(benchmark::State& s)
{
    byId<KuerzelTab06>(s, int(s.range(0)),
                       [](const KuerzelTab06& t, int32_t id) { return t.GetKuerzel(id); });
}
// Each Arg makes a run of its own, and s.range(0) hands its value on as the catalogue size.
BENCHMARK(KuerzelTab06_Size_GetKuerzelId)->Arg(50)->Arg(5000)->Iterations(kLookups);
BENCHMARK(KuerzelTab06_Size_GetKuerzel)->Arg(50)->Arg(5000)->Iterations(kLookups);

// ---- Bare twins: a prepared statement with a bound value ------------------------------------------

void bareLookup(benchmark::State& state, int codes2006, bool byCodeText)
{
    auto p = project(codes2006);
    // The keys come from the bound catalogue, so the bare statement is asked for the same keys in
    // the same order.
    const Keys keys = keysOf(KuerzelTab06::Recordset());
    // A second, read-only connection to the project file, beside the one the recordsets use.
    sqlite3* db = nullptr;
    // as the program opens its connection: without a lock around every call
    sqlite3_open_v2(QFile::encodeName(p->path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    jetsql::registerFunctions(db);
    sqlite3_stmt* st = nullptr;
    const char* sql = byCodeText ? "SELECT ID FROM Kuerzel WHERE Version = 3 AND Kuerzel = ?1"
                                 : "SELECT Kuerzel FROM Kuerzel WHERE Version = 3 AND ID = ?1";
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); // one read transaction: no lock per lookup
    // Converted before the loop to keep the conversion out of the time. The byte arrays must also
    // stay unchanged while bound, because SQLITE_STATIC makes SQLite use the memory without
    // copying it.
    std::vector<QByteArray> codes;
    for (const QString& c : keys.codes)
        codes.push_back(c.toUtf8());
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        if (byCodeText)
            sqlite3_bind_text(st, 1, codes[i].constData(), int(codes[i].size()), SQLITE_STATIC);
        else
            sqlite3_bind_int(st, 1, keys.ids[i]);
        // A lookup counts only if a row comes back and holds the key's partner. The text is
        // compared before the reset, which ends the life of the column pointer.
        if (sqlite3_step(st) == SQLITE_ROW)
            found += byCodeText
                         ? sqlite3_column_int(st, 0) == keys.ids[i]
                         : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) ==
                               keys.codes[int(i)];
        // A statement that has been stepped refuses new values until it is reset.
        sqlite3_reset(st);
        i = (i + 1) % keys.ids.size();
    }
    // Finalized before the commit and the close, so that no statement is left on the connection.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    // Also reached when a row was found but held another partner.
    if (found != int64_t(state.iterations()))
        state.SkipWithError("a key was not found");
}

void KuerzelTab06_Bare_ByCode(benchmark::State& s)
{
    bareLookup(s, int(s.range(0)), true);
}
void KuerzelTab06_Bare_ById(benchmark::State& s)
{
    bareLookup(s, int(s.range(0)), false);
}
// Size 0 is the counterpart of the full-catalogue runs of KuerzelTab06; 50 and 5,000 go with the
// Size runs.
BENCHMARK(KuerzelTab06_Bare_ByCode)->Arg(0)->Arg(50)->Arg(5000)->Iterations(kLookups);
BENCHMARK(KuerzelTab06_Bare_ById)->Arg(0)->Arg(50)->Arg(5000)->Iterations(kLookups);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must list every size used above, or its copy stays in the temporary folder. For a size that
    // a benchmark filter left out there is no file, and the removal does nothing.
    for (int n : {0, 50, 5000})
        QFile::remove(QDir(QDir::tempPath())
                          .filePath(QStringLiteral("fq_bench_codes_%1_%2.fq7")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(n)));
    return 0;
}
