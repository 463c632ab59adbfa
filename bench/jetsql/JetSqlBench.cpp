// The collation UNOCASE against SQLite's own NOCASE (ASCII only) and BINARY: single comparisons,
// sorting a table and scanning it for an equal text; the dialect's like() against SQLite's; and the
// cost of translating a statement of the command catalogue.
#include "jetsql/JetSql.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Names as a project holds them: sections, streets and places, with or without umlauts.
std::vector<std::string> makeNames(int n, bool umlauts)
{
    static const char* const ascii[] = {"Schacht", "Haltung",        "Hauptstrasse", "Gartenweg", "Kanal",
                                        "Leitung", "Bahnhofstrasse", "Ringstrasse",  "Mühlweg",   "Am Markt"};
    static const char* const german[] = {"Schacht Ä", "Haltung Ö", "Hauptstraße",   "Gärtnerweg",
                                         "Kanal Ü",   "Leitung ä", "Bahnhofstraße", "Ringstraße",
                                         "Mühlweg",   "Am Märkt"};
    // The fixed seed gives the same names on every run, so times can be compared between runs.
    // Each name takes three draws (base, number, capitals) whichever list is used, so row i has
    // the same number and the same choice of capitals in both tables.
    std::mt19937 rng(42);
    std::vector<std::string> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const char* base = umlauts ? german[rng() % 10] : ascii[rng() % 9];
        std::string s = base;
        s += ' ';
        s += std::to_string(rng() % 1000);
        // About half the names are put in capitals, a to z only. The bytes of an umlaut or ß in
        // UTF-8 lie outside that range and stay as they are: "Gärtnerweg 7" becomes "GäRTNERWEG
        // 7", which leaves mixed case for the collations to fold.
        if (rng() % 2) {
            for (char& c : s)
                if (c >= 'a' && c <= 'z')
                    c = char(c - 32);
        }
        out.push_back(s);
    }
    return out;
}

void BM_CompareUnocaseAscii(benchmark::State& state)
{
    const char* a = "Schacht 10 Hauptstrasse";
    // Apart from case, b repeats all 23 characters of a and then goes on with " X", so no letter
    // decides before the shorter text ends.
    const char* b = "SCHACHT 10 HAUPTSTRASSE X";
    const int na = int(std::strlen(a));
    const int nb = int(std::strlen(b));
    for (auto _ : state)
        benchmark::DoNotOptimize(jetsql::compareTextUtf8(a, na, b, nb));
}
BENCHMARK(BM_CompareUnocaseAscii);

void BM_CompareNocaseAscii(benchmark::State& state)
{
    // The bare baseline: SQLite's NOCASE comparison (ASCII letters only).
    const char* a = "Schacht 10 Hauptstrasse";
    const char* b = "SCHACHT 10 HAUPTSTRASSE X";
    // The length of a, 23, bounds the comparison: it stops before the " X" of b and gives 0,
    // having gone through every letter of a.
    const int n = int(std::strlen(a));
    for (auto _ : state)
        benchmark::DoNotOptimize(sqlite3_strnicmp(a, b, n));
}
BENCHMARK(BM_CompareNocaseAscii);

void BM_CompareUnocaseUmlauts(benchmark::State& state)
{
    // The sizes passed below count bytes, not characters. Here ß stands against SS: a has 24
    // characters and b 25, yet both take 26 bytes.
    const std::string a = "Schacht 10 Hauptstraße Ä";
    const std::string b = "SCHACHT 10 HAUPTSTRASSE ä";
    for (auto _ : state)
        benchmark::DoNotOptimize(jetsql::compareTextUtf8(a.data(), int(a.size()), b.data(), int(b.size())));
}
BENCHMARK(BM_CompareUnocaseUmlauts);

void BM_CompareUnocaseEqualUmlauts(benchmark::State& state)
{
    // Equal up to case: both levels of the comparison run.
    const std::string a = "Schacht 10 Gärtnerweg Ä";
    // The last letter is small here and a capital in a, the reverse of the other letters, so case
    // differs in both directions.
    const std::string b = "SCHACHT 10 GÄRTNERWEG ä";
    for (auto _ : state)
        benchmark::DoNotOptimize(jetsql::compareTextUtf8(a.data(), int(a.size()), b.data(), int(b.size())));
}
BENCHMARK(BM_CompareUnocaseEqualUmlauts);

// Owns one connection to a private in-memory database, filled in the constructor and gone when the
// destructor closes it. The benchmarks build it ahead of their timed loop, so filling the table is
// not measured.
struct Db {
    sqlite3* db = nullptr;
    explicit Db(bool dialect, bool umlauts, int rows)
    {
        sqlite3_open(":memory:", &db);
        if (dialect)
            jetsql::registerFunctions(db);
        sqlite3_exec(db, "CREATE TABLE t (name TEXT)", nullptr, nullptr, nullptr);
        // One transaction around all inserts; otherwise each would be a transaction of its own and
        // large tables would fill more slowly.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?1)", -1, &st, nullptr);
        for (const std::string& s : makeNames(rows, umlauts)) {
            // SQLITE_STATIC makes no copy of the text. That holds because the vector from
            // makeNames lives until the loop ends, and the statement is not stepped after it.
            sqlite3_bind_text(st, 1, s.data(), int(s.size()), SQLITE_STATIC);
            sqlite3_step(st);
            // A statement that has been stepped must be reset before the next name can be bound to
            // it.
            sqlite3_reset(st);
        }
        // sqlite3_close refuses to close a connection that still has statements open, so each one
        // is finalized, here and in run.
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    // Prepares, steps and finalizes on every call, so a timed iteration includes compiling the
    // SQL. Without param nothing is bound. The loop ends at the first code other than SQLITE_ROW,
    // be it the end of the rows or an error.
    void run(const char* sql, const char* param = nullptr) const
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (param)
            sqlite3_bind_text(st, 1, param, -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
};

constexpr int kRows = 20000;

void sortBench(benchmark::State& state, const char* collation, bool umlauts)
{
    const Db db(true, umlauts, kRows);
    // The table has no index, so every run sorts all rows afresh. A collation name cannot be bound
    // as a parameter and is therefore put into the text.
    const std::string sql = std::string("SELECT name FROM t ORDER BY name COLLATE ") + collation;
    for (auto _ : state)
        db.run(sql.c_str());
    // Counts rows, not statements: 10 iterations report 200,000 items, which gives rows per
    // second.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortUnocaseAscii(benchmark::State& s)
{
    sortBench(s, "UNOCASE", false);
}
void BM_SortNocaseAscii(benchmark::State& s)
{
    sortBench(s, "NOCASE", false);
}
void BM_SortBinaryAscii(benchmark::State& s)
{
    sortBench(s, "BINARY", false);
}
void BM_SortUnocaseUmlauts(benchmark::State& s)
{
    sortBench(s, "UNOCASE", true);
}
void BM_SortNocaseUmlauts(benchmark::State& s)
{
    sortBench(s, "NOCASE", true);
}
BENCHMARK(BM_SortUnocaseAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNocaseAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBinaryAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortUnocaseUmlauts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNocaseUmlauts)->Unit(benchmark::kMillisecond);

void scanBench(benchmark::State& state, const char* collation, bool umlauts)
{
    const Db db(true, umlauts, kRows);
    // The column has no collation of its own and would compare as BINARY; the COLLATE on the
    // parameter decides for the whole comparison. Without an index every row is compared, and
    // count(*) returns a single row.
    const std::string sql = std::string("SELECT count(*) FROM t WHERE name = ?1 COLLATE ") + collation;
    // The umlaut table spells this street with ß, so there the needle's "ss" meets "Hauptstraße
    // 500" or "HAUPTSTRAßE 500".
    const char* needle = umlauts ? "hauptstrasse 500" : "HAUPTSTRASSE 500";
    for (auto _ : state)
        db.run(sql.c_str(), needle);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ScanEqualUnocaseAscii(benchmark::State& s)
{
    scanBench(s, "UNOCASE", false);
}
void BM_ScanEqualNocaseAscii(benchmark::State& s)
{
    scanBench(s, "NOCASE", false);
}
void BM_ScanEqualUnocaseUmlauts(benchmark::State& s)
{
    scanBench(s, "UNOCASE", true);
}
BENCHMARK(BM_ScanEqualUnocaseAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEqualNocaseAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEqualUnocaseUmlauts)->Unit(benchmark::kMillisecond);

void likeBench(benchmark::State& state, bool dialect)
{
    // SQLite's own like() (with '%') on a connection without the dialect, as the baseline.
    const Db db(dialect, true, kRows);
    // SQLite carries out LIKE by calling the connection's like(), so the same statement measures
    // either function. For SQLite's own, the leading % rules out a search by prefix, and
    // "Hauptstraße 5", "Hauptstraße 57" and "Hauptstraße 512" all match.
    for (auto _ : state)
        db.run("SELECT count(*) FROM t WHERE name LIKE '%straße 5%'");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LikeDialect(benchmark::State& s)
{
    likeBench(s, true);
}
void BM_LikeSqlite(benchmark::State& s)
{
    likeBench(s, false);
}
BENCHMARK(BM_LikeDialect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LikeSqlite)->Unit(benchmark::kMillisecond);

void BM_TranslateGridStatement(benchmark::State& state)
{
    // The names and the statement are prepared once, outside the loop, so only translate is timed;
    // no database is opened.
    jetsql::SchemaNames names;
    for (const char* t : {"UHaltung", "Zustand", "Inspektion", "Art_Kanal", "Art_Profil", "Art_Material"})
        names.addTable(QString::fromLatin1(t));
    const QString jet = QStringLiteral(
        "SELECT Zustand.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name, Zustand.InspRichtung AS "
        "Richtung, "
        "Count(Inspektion.KuerzelID) AS Inspektionstexte, UHaltung.Strasse, Art_Kanal.Kuerzel AS Kanalart "
        "FROM (Art_Profil RIGHT JOIN (Art_Material RIGHT JOIN (Art_Kanal RIGHT JOIN UHaltung ON Art_Kanal.ID "
        "= "
        "UHaltung.KanalartID) ON Art_Material.ID = UHaltung.MaterialID) ON Art_Profil.ID = "
        "UHaltung.ProfilartID) "
        "LEFT JOIN (Zustand LEFT JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID) ON UHaltung.ID = "
        "Zustand.UHaltungID GROUP BY Zustand.ID, UHaltung.UntersuchungID, UHaltung.Name, "
        "Zustand.InspRichtung, "
        "UHaltung.Strasse, Art_Kanal.Kuerzel HAVING (((UHaltung.UntersuchungID)=ParParentId)) ORDER BY "
        "UHaltung.Name;");
    for (auto _ : state)
        benchmark::DoNotOptimize(jetsql::translate(jet, names));
}
BENCHMARK(BM_TranslateGridStatement);

void BM_TranslateOrChain(benchmark::State& state)
{
    // A program-built "WHERE ID=1 OR ID=2 ..." over a selection of range(0) keys.
    jetsql::SchemaNames names;
    names.addColumn(QStringLiteral("UHaltung"), QStringLiteral("ID"), QStringLiteral("INTEGER"));
    QStringList terms;
    // For a range of 3 the condition reads "ID=1 OR ID=2 OR ID=3".
    for (int i = 1; i <= state.range(0); ++i)
        terms << QStringLiteral("ID=%1").arg(i);
    const QString jet = QStringLiteral("SELECT ID FROM UHaltung WHERE ") + terms.join(QStringLiteral(" OR "));
    for (auto _ : state)
        benchmark::DoNotOptimize(jetsql::translate(jet, names));
    // Items are the terms of the chain: if the cost grows linearly, items per second stay about
    // level from 100 to 10,000 terms, and a falling rate shows that longer chains cost more per
    // term.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TranslateOrChain)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialization.
BENCHMARK_MAIN();
