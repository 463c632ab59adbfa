/*
 * Makes the benchmarks' project files, times bare SQLite doing the reads and writes the program is
 * measured against, and opens a project through the program's own start-up code. The bare write
 * walks two databases side by side in rowid order, queues the differences in PendingWrites and
 * lets TableWriter apply them to a third; only the transaction and the writing are timed, not the
 * comparing. Wall and CPU time are taken around the same work throughout. Helpers that cannot go
 * on print to the error stream and end the process, so their callers hold usable handles.
 * OpenProject sets up process-wide state, which its destructor clears again, so one must be gone
 * before the next is made.
 */
#include "support/BenchProject.h"

#include "support/BareOpen.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/data/DE.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"

#include "jetsql/JetSql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace benchproject {

// The directory is made at the first call and removed with its contents when the process exits
// normally. Generated projects and OpenProject's settings folders share it.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// CPU time of the whole process, its other threads included, so work a step hands to a thread is
// counted too. Only the difference of two calls means anything: 2 s and 500000000 ns come back as
// 2.5.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// An existing file is returned by its name alone, without a look at the size asked for, so
// projects of different sizes need different file names.
QString realisticProject(const QString& fileName, const projectgen::Size& size)
{
    // With FQ_BENCH_DIR set the project outlives the process and later runs skip generating it;
    // otherwise it goes with the scratch directory.
    const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_DIR");
    const QString path =
        keep ? QDir(qEnvironmentVariable("FQ_BENCH_DIR")).filePath(fileName) : scratch().filePath(fileName);
    if (!QFile::exists(path)) {
        // The variant is set on a copy, so whatever variant the caller passed is overridden and
        // the caller's size stays as it was.
        projectgen::Size realistic = size;
        realistic.variant = projectgen::Variant::Realistic;
        projectgen::generate(path, realistic);
    }
    return path;
}

namespace {

// Gives 0 when the statement cannot be prepared or yields no row, so a missing table counts as no
// observations. The finalize is harmless then, as SQLite ignores a null statement.
int64_t countOf(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    int64_t n = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

} // namespace

// Reads four sets of rows for the given versions: observations and inspections, of pipes and of
// manholes. Preparing the statements is part of the measured time; opening the file and counting
// the observations are not.
BareRead bareRead(const QString& path, const QStringList& versionsNr)
{
    // Builds the list shared by the statements: the versions 1 and 2 become IN ('1', '2'). An
    // empty list gives IN (), which SQLite accepts and which matches no row.
    QStringList quoted;
    for (const QString& v : versionsNr)
        quoted.append(QLatin1Char('\'') + v + QLatin1Char('\''));
    const QString in = QStringLiteral(" IN (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString observations =
        QStringLiteral(
            "FROM Inspektion, Zustand, UHaltung, Untersuchung WHERE Inspektion.ZustandID = Zustand.ID "
            "AND Zustand.UHaltungID = UHaltung.ID AND UHaltung.UntersuchungID = Untersuchung.ID AND "
            "Untersuchung.VersionsNr") +
        in;
    const QString manholeObservations =
        QStringLiteral(
            "FROM Inspektion_Schacht, Zustand_Schacht, USchacht, Untersuchung WHERE "
            "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID AND Zustand_Schacht.USchachtID "
            "= USchacht.ID AND USchacht.UntersuchungID = Untersuchung.ID AND Untersuchung.VersionsNr") +
        in;
    const QString reads[] = {
        QStringLiteral("SELECT Inspektion.* ") + observations,
        QStringLiteral("SELECT Inspektion_Schacht.* ") + manholeObservations,
        QStringLiteral("SELECT UHaltung.* FROM UHaltung, Untersuchung WHERE UHaltung.UntersuchungID = "
                       "Untersuchung.ID AND Untersuchung.VersionsNr") +
            in,
        QStringLiteral("SELECT USchacht.* FROM USchacht, Untersuchung WHERE USchacht.UntersuchungID = "
                       "Untersuchung.ID AND Untersuchung.VersionsNr") +
            in};
    sqlite3* db = benchsupport::openBare(QFile::encodeName(path).constData(), SQLITE_OPEN_READONLY);
    jetsql::registerFunctions(db);
    BareRead b;
    // Counted ahead of the clock. The joins are the very ones the reads use, so the figure is the
    // number of observation rows read below.
    b.observations = countOf(db, (QStringLiteral("SELECT COUNT(*) ") + observations).toUtf8()) +
                     countOf(db, (QStringLiteral("SELECT COUNT(*) ") + manholeObservations).toUtf8());
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    int64_t sum = 0;
    for (const QString& sql : reads) {
        const benchsupport::ProfilerWindow profiled("read");
        sqlite3_stmt* st = nullptr;
        // A read that cannot be prepared adds nothing but its failed preparation to the time;
        // there is no statement to finalize in that case.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Asking for the length in UTF-16 makes SQLite convert text stored as UTF-8, so
                // that conversion is part of the bare read's cost. Other columns are fetched as
                // whole numbers: a NULL adds 0, and a real loses its fraction.
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes16(st, c);
                else
                    sum += sqlite3_column_int64(st, c);
            }
        }
        sqlite3_finalize(st);
    }
    // Both clocks are read before the connection is closed, which keeps the closing out of the
    // figures.
    b.wall = double(timer.nsecsElapsed()) / 1e9;
    b.cpu = cpuSeconds() - cpu0;
    // keeps the reads from being left out
    if (sum == -1)
        std::fprintf(stderr, "%lld\n", static_cast<long long>(sum));
    sqlite3_close_v2(db);
    return b;
}

namespace {

// Never returns null: a file that cannot be opened ends the process. The jetsql functions are
// registered here because they belong to a connection, not to the file.
sqlite3* openBare(const QString& path, int flags)
{
    sqlite3* db = benchsupport::openBare(QFile::encodeName(path).constData(), flags);
    if (!db) {
        std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
        std::exit(1);
    }
    jetsql::registerFunctions(db);
    return db;
}

// Takes SQLITE_DONE and SQLITE_ROW as success as well, so the result of a step can be passed
// straight in. The message is read from db, which must therefore be the connection the failed call
// was made on.
void mustSucceed(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "bare write: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The caller owns the statement and must finalize it. A failure to prepare ends the process, so
// the result needs no check.
sqlite3_stmt* prepared(sqlite3* db, const char* sql, const char* what)
{
    sqlite3_stmt* st = nullptr;
    mustSucceed(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), what);
    return st;
}

// Doubles the quotes inside a name, so that a"b becomes "a""b" and stays one identifier in the SQL
// put together from it.
std::string quotedName(const char* name)
{
    std::string q = "\"";
    for (const char* c = name; *c; ++c) {
        if (*c == '"')
            q += '"';
        q += *c;
    }
    return q + '"';
}

// Compares column c of the rows two statements stand on. The storage types must match first, so
// the integer 1 and the real 1.0 differ and the row counts as changed.
bool sameValue(sqlite3_stmt* a, sqlite3_stmt* b, int c)
{
    const int type = sqlite3_column_type(a, c);
    if (type != sqlite3_column_type(b, c))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(a, c) == sqlite3_column_int64(b, c);
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(a, c);
        const double y = sqlite3_column_double(b, c);
        // Compared by bytes, not with ==, so 0.0 and -0.0 count as different.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        const void* x = sqlite3_column_blob(a, c);
        const int nx = sqlite3_column_bytes(a, c);
        const void* y = sqlite3_column_blob(b, c);
        const int ny = sqlite3_column_bytes(b, c);
        // SQLite may give a null pointer for an empty blob, so memcmp is reached only when there
        // are bytes to compare. Text comes this way too.
        return nx == ny && (nx == 0 || std::memcmp(x, y, size_t(nx)) == 0);
    }
    }
}

// Whether two values are the same to the byte (type and content).
bool sameValues(sqlite3_value* a, sqlite3_value* b)
{
    // Same rules as sameValue, but on values: one side is a copy kept in PendingWrites, whose
    // statement has long moved on to another row.
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(a);
        const double y = sqlite3_value_double(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        const void* x = sqlite3_value_blob(a);
        const int nx = sqlite3_value_bytes(a);
        const void* y = sqlite3_value_blob(b);
        const int ny = sqlite3_value_bytes(b);
        return nx == ny && (nx == 0 || std::memcmp(x, y, size_t(nx)) == 0);
    }
    }
}

// The changes of one table found and not yet written: per write its kind, the rowids it covers
// and the columns (of SELECT rowid, *) whose values it writes. An update or a delete covers the
// range of rowids from rowid to lastRowid: rows that follow each other in the table (no row of the
// table between them that is kept, inserted or changed otherwise) and take the same change.
struct PendingWrites {
    // The letter also starts the key under which TableWriter keeps its statements.
    enum Kind : char { Update = 'U', Insert = 'I', Delete = 'D' };
    struct Row {
        Kind kind;
        int64_t rowid;
        int64_t lastRowid;
        size_t first; // into columns and values
        size_t count;
        int64_t rows; // the rows of the table it changes
    };
    std::vector<Row> rows;
    std::vector<int> columns;
    // Owned copies made with sqlite3_value_dup. They lie parallel to columns, and a row's share is
    // the count entries from first on.
    std::vector<sqlite3_value*> values;

    // The copied values are freed here and nowhere else, so a batch must be cleared once it is
    // written. Clearing before the write would leave the rows nothing to bind.
    void clear()
    {
        for (sqlite3_value* v : values)
            sqlite3_value_free(v);
        rows.clear();
        columns.clear();
        values.clear();
    }
};

// Applies the queued changes of one table to the target. Statements are prepared once per shape
// and kept for the table's lifetime here, so repeated changes of the same columns pay for parsing
// only the first time.
class TableWriter {
public:
    TableWriter(sqlite3* db, std::string table, std::vector<std::string> names, bool rowidAlias)
        : m_db(db), m_table(std::move(table)), m_names(std::move(names)), m_rowidAlias(rowidAlias)
    {
    }
    ~TableWriter()
    {
        for (auto& [key, st] : m_statements)
            sqlite3_finalize(st);
    }
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    void write(const PendingWrites& p, BareWrite& out)
    {
        // The single rows that follow each other with a change of the same columns go in one
        // statement (in rowid order, as the table holds them); a range goes alone.
        for (size_t i = 0; i < p.rows.size();) {
            const PendingWrites::Row& r = p.rows[i];
            size_t n = 1;
            if (r.rows == 1) {
                // An update's row takes its values and its rowid, hence count + 1. With 3 columns
                // 32766 / 4 allows 8191 rows and the bound of 200 holds; with 200 columns 32766 /
                // 201 gives 163. The outer max keeps one row when the division comes to 0.
                const size_t most =
                    std::max<size_t>(1, std::min<size_t>(kGroup, kParameters / (r.count + 1)));
                while (i + n < p.rows.size() && n < most && sameShape(p, r, p.rows[i + n]))
                    ++n;
            }
            // The bindings below must follow the order of the question marks statementFor writes;
            // the two have to be changed together.
            sqlite3_stmt* st = statementFor(r, p, n);
            int b = 1;
            for (size_t g = i; g < i + n; ++g) {
                const PendingWrites::Row& row = p.rows[g];
                // In a grouped update the rowid leads its tuple, as v.column1, and the new values
                // follow. A grouped delete has no values and binds rowids only.
                if (row.kind != PendingWrites::Insert && n > 1)
                    sqlite3_bind_int64(st, b++, row.rowid);
                for (size_t k = 0; k < row.count; ++k) {
                    if (row.kind == PendingWrites::Insert && m_rowidAlias && p.columns[row.first + k] == 0)
                        continue; // the rowid is given through its alias column
                    sqlite3_bind_value(st, b++, p.values[row.first + k]);
                }
                // Alone, an update or delete ends in BETWEEN ? AND ?, so the bounds come after the
                // values. A single row has the same rowid for both.
                if (row.kind != PendingWrites::Insert && n == 1) {
                    sqlite3_bind_int64(st, b++, row.rowid);
                    sqlite3_bind_int64(st, b++, row.lastRowid);
                }
                // Tallied from the queue, not from what SQLite reports. An update of 2 columns
                // over a range of 5 rows adds 5 rows and 10 cells; a delete adds rows but no
                // cells.
                out.rows += row.rows;
                out.cells += int64_t(row.count) * row.rows;
            }
            mustSucceed(m_db, sqlite3_step(st), m_table.c_str());
            // The statement stays in the cache, and has to be reset before it can be bound and
            // stepped again.
            sqlite3_reset(st);
            ++out.statements;
            i += n;
        }
    }

private:
    // Rows a statement writes at the most, and the parameters it may have (the engine's default
    // bound).
    static constexpr size_t kGroup = 200;
    static constexpr size_t kParameters = 32766;

    // Asks whether b can join a group begun by a. Ranges are kept out through b.rows, as a group
    // has no place for a second bound; write has already checked that a is a single row.
    static bool sameShape(const PendingWrites& p, const PendingWrites::Row& a, const PendingWrites::Row& b)
    {
        if (b.kind != a.kind || b.rows != 1 || b.count != a.count)
            return false;
        for (size_t k = 0; k < a.count; ++k)
            if (p.columns[a.first + k] != p.columns[b.first + k])
                return false;
        return true;
    }

    // The statement of n rows of the shape of r: one row (or a range of rowids) by BETWEEN, several
    // single rows by a list of values (UPDATE ... FROM VALUES, DELETE ... IN, a multi-row INSERT).
    sqlite3_stmt* statementFor(const PendingWrites::Row& r, const PendingWrites& p, size_t n)
    {
        // An update of columns 2 and 5 for one row has the key U1:2,5, and for 200 rows U200:2,5,
        // with the commas at the end. The number of rows belongs in it because the question marks
        // depend on it; a range shares the key of a single row.
        std::string key(1, char(r.kind));
        key += std::to_string(n) + ':';
        for (size_t k = 0; k < r.count; ++k)
            key += std::to_string(p.columns[r.first + k]) + ',';
        // A reference into the map: a new key starts as null, and the assignment at the end fills
        // the cache.
        sqlite3_stmt*& st = m_statements[key];
        if (st)
            return st;
        const auto marks = [](size_t count) {
            std::string m = "(";
            for (size_t k = 0; k < count; ++k)
                m += k ? ", ?" : "?";
            return m + ")";
        };
        // For n = 2, rowsOf(3) gives (?, ?, ?), (?, ?, ?).
        const auto rowsOf = [&](size_t count) {
            std::string list;
            for (size_t g = 0; g < n; ++g)
                list += (g ? ", " : "") + marks(count);
            return list;
        };
        std::string sql;
        if (r.kind == PendingWrites::Update) {
            sql = "UPDATE " + m_table + " SET ";
            // SQLite names the columns of VALUES column1, column2 and so on. The rowid takes
            // column1, so the value for k = 0 is column2.
            for (size_t k = 0; k < r.count; ++k)
                sql += (k ? ", " : "") + m_names[size_t(p.columns[r.first + k])] +
                       (n > 1 ? " = v.column" + std::to_string(k + 2) : " = ?");
            if (n > 1)
                sql +=
                    " FROM (VALUES " + rowsOf(r.count + 1) + ") AS v WHERE " + m_table + ".rowid = v.column1";
            else
                sql += " WHERE rowid BETWEEN ? AND ?";
        } else if (r.kind == PendingWrites::Insert) {
            // The rowid is left out where a primary key column carries it, by the same test that
            // skips its binding in write. In other tables it is written by name, so the new rows
            // get the rowids they have in the changed project.
            std::string names;
            size_t given = 0;
            for (size_t k = 0; k < r.count; ++k) {
                const int c = p.columns[r.first + k];
                if (m_rowidAlias && c == 0)
                    continue;
                names += (names.empty() ? "" : ", ") + m_names[size_t(c)];
                ++given;
            }
            sql = "INSERT INTO " + m_table + " (" + names + ") VALUES " + rowsOf(given);
        } else if (n > 1) {
            sql = "DELETE FROM " + m_table + " WHERE rowid IN " + marks(n);
        } else {
            sql = "DELETE FROM " + m_table + " WHERE rowid BETWEEN ? AND ?";
        }
        st = prepared(m_db, sql.c_str(), sql.c_str());
        return st;
    }

    sqlite3* m_db;
    std::string m_table;
    std::vector<std::string> m_names; // of the columns of SELECT rowid, *, quoted
    bool m_rowidAlias;                // the table has an INTEGER PRIMARY KEY
    std::map<std::string, sqlite3_stmt*> m_statements;
};

} // namespace

// Copies the project to the path held in the environment variable named by setting, once per
// setting and tag in a process. Does nothing when the variable is unset or empty.
void keepFirstCopy(const QString& path, const char* setting, const QString& tag)
{
    static QStringList kept;
    QString keep = qEnvironmentVariable(setting);
    const QString key = QString::fromLatin1(setting) + QLatin1Char('/') + tag;
    if (keep.isEmpty() || kept.contains(key))
        return;
    // Noted before the copy is tried, so a failed copy is reported once and not tried again.
    kept.append(key);
    if (!tag.isEmpty()) {
        // The tag goes before the last suffix: run.v2.db with the tag small becomes
        // run.v2-small.db in the same folder.
        const QFileInfo info(keep);
        keep = info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + tag + QLatin1Char('.') +
                                   info.suffix());
    }
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
    QFile::remove(keep);
    if (!QFile::copy(path, keep))
        std::fprintf(stderr, "the project cannot be kept at %s\n", qPrintable(keep));
}

// Brings target from the state of original to that of changed, with the fewest statements the
// grouping allows. Target must start with original's rows: the updates and deletes find their rows
// by original's rowids, and the inserts expect theirs to be free.
BareWrite bareWrite(const QString& original, const QString& changed, const QString& target)
{
    sqlite3* before = openBare(original, SQLITE_OPEN_READONLY);
    sqlite3* after = openBare(changed, SQLITE_OPEN_READONLY);
    sqlite3* out = openBare(target, SQLITE_OPEN_READWRITE);
    // The settings were run at the open without a look at the result; here a failure ends the run.
    // This has to come before BEGIN, as SQLite ignores a change of foreign_keys inside a
    // transaction.
    mustSucceed(out, sqlite3_exec(out, benchsupport::kProgramSettings, nullptr, nullptr, nullptr), "pragmas");
    std::vector<std::string> tables;
    {
        // Tables without a rowid are left out because the comparison below selects and orders by
        // it. The list comes from the changed project, so a table found only in the original is
        // not visited.
        sqlite3_stmt* st = prepared(after,
                                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                    "'sqlite%' AND sql NOT LIKE '%WITHOUT ROWID%' ORDER BY name",
                                    "tables");
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    BareWrite b;
    QElapsedTimer timer;
    // Adds the time of one piece of work to the totals. Called for the begin, the batches and the
    // commit, it leaves out the reading and comparing in between.
    const auto timed = [&](const auto& work) {
        timer.restart();
        const double cpu0 = cpuSeconds();
        {
            const benchsupport::ProfilerWindow profiled("write");
            work();
        }
        b.wall += double(timer.nsecsElapsed()) / 1e9;
        b.cpu += cpuSeconds() - cpu0;
    };
    timed([&] { mustSucceed(out, sqlite3_exec(out, "BEGIN", nullptr, nullptr, nullptr), "begin"); });
    constexpr size_t kChunk = 4096; // rows found before they are written
    PendingWrites pending;
    // FQ_BENCH_WRITE_TABLES set: the rows written of each table go to the error stream
    const bool listTables = qEnvironmentVariableIsSet("FQ_BENCH_WRITE_TABLES");
    for (const std::string& table : tables) {
        const int64_t rowsBefore = b.rows;
        const std::string quoted = quotedName(table.c_str());
        // The order by rowid is what lets the two cursors be merged in one pass.
        const std::string select = "SELECT rowid, * FROM " + quoted + " ORDER BY rowid";
        sqlite3_stmt* a = nullptr;
        sqlite3_stmt* c = nullptr;
        if (sqlite3_prepare_v2(before, select.c_str(), -1, &a, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(after, select.c_str(), -1, &c, nullptr) != SQLITE_OK) {
            sqlite3_finalize(a);
            sqlite3_finalize(c);
            continue; // a table of the run's own (a temporary copy, say) is no change of the survey
        }
        // Columns are matched by position, with count and names taken from the changed project, so
        // a table must have the same columns in both.
        const int n = sqlite3_column_count(c);
        std::vector<std::string> names;
        // Takes index 0, so that the column numbers kept in PendingWrites index the names
        // directly.
        names.emplace_back("rowid");
        for (int k = 1; k < n; ++k)
            names.push_back(quotedName(sqlite3_column_name(c, k)));
        bool rowidAlias = false; // a single INTEGER PRIMARY KEY column is the rowid itself
        {
            // True for exactly one key column declared INTEGER. A key of two columns fails the
            // count, and one declared INT fails the type, as SQLite makes no rowid alias of it.
            sqlite3_stmt* info = prepared(after,
                                          "SELECT count(*) = 1 AND sum(upper(type) = 'INTEGER') = 1 FROM "
                                          "pragma_table_info(?1) WHERE pk > 0",
                                          "the key of a table");
            sqlite3_bind_text(info, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            rowidAlias = sqlite3_step(info) == SQLITE_ROW && sqlite3_column_int(info, 0) == 1;
            sqlite3_finalize(info);
        }
        TableWriter writer(out, quoted, names, rowidAlias);
        bool hasA = sqlite3_step(a) == SQLITE_ROW;
        bool hasC = sqlite3_step(c) == SQLITE_ROW;
        // open: the last write kept may take the next row too (nothing of the table came between)
        bool open = false;
        // Queues one change, or stretches the last one over it. Deleting rowids 5, 6 and 9 with no
        // other row between them gives a single entry from 5 to 9 with rows = 3; the gap does no
        // harm, since the table has nothing there.
        const auto keep = [&](PendingWrites::Kind kind, int64_t rowid, sqlite3_stmt* from,
                              const std::vector<int>& cols) {
            if (open && kind != PendingWrites::Insert) {
                PendingWrites::Row& last = pending.rows.back();
                bool same = last.kind == kind && last.count == cols.size();
                // A delete has no columns, so its kind alone decides. An update must set the same
                // columns to the same values as the first row of the range.
                for (size_t k = 0; same && k < cols.size(); ++k)
                    same = pending.columns[last.first + k] == cols[k] &&
                           sameValues(pending.values[last.first + k], sqlite3_column_value(from, cols[k]));
                if (same) {
                    last.lastRowid = rowid;
                    ++last.rows;
                    return;
                }
            }
            pending.rows.push_back({kind, rowid, rowid, pending.columns.size(), cols.size(), 1});
            for (int col : cols) {
                pending.columns.push_back(col);
                // What sqlite3_column_value returns lasts only until the statement steps on, while
                // the batch is written many rows later, hence the copy.
                pending.values.push_back(sqlite3_value_dup(sqlite3_column_value(from, col)));
            }
            // An insert ends a range: its row lies between the rows around it and must not be
            // covered by a later BETWEEN.
            open = kind != PendingWrites::Insert;
        };
        std::vector<int> differing, every;
        // Starts at 0, so an insert carries its rowid along with the columns.
        for (int k = 0; k < n; ++k)
            every.push_back(k);
        while (hasA || hasC) {
            // A cursor at its end counts as the largest rowid, which leaves the other side's
            // remaining rows as inserts or deletes. With 1, 2, 4 in the original and 1, 3, 4 in
            // the changed project, 2 is deleted, 3 inserted, and 1 and 4 are compared.
            const int64_t ra = hasA ? sqlite3_column_int64(a, 0) : INT64_MAX;
            const int64_t rc = hasC ? sqlite3_column_int64(c, 0) : INT64_MAX;
            if (ra == rc) {
                differing.clear();
                // Column 0 is the rowid, already known to be equal.
                for (int k = 1; k < n; ++k)
                    if (!sameValue(a, c, k))
                        differing.push_back(k);
                if (!differing.empty())
                    keep(PendingWrites::Update, rc, c, differing);
                else
                    open = false; // a row kept as it was ends a range
                hasA = sqlite3_step(a) == SQLITE_ROW;
                hasC = sqlite3_step(c) == SQLITE_ROW;
            } else if (rc < ra) {
                keep(PendingWrites::Insert, rc, c, every);
                hasC = sqlite3_step(c) == SQLITE_ROW;
            } else {
                keep(PendingWrites::Delete, ra, a, {});
                hasA = sqlite3_step(a) == SQLITE_ROW;
            }
            // Bounds the copied values held in memory and writes what is left when both cursors
            // end. A range counts as one entry, so a batch may change far more than 4096 rows.
            if (pending.rows.size() >= kChunk || (!hasA && !hasC)) {
                timed([&] { writer.write(pending, b); });
                pending.clear();
                // The batch is empty now; left open, keep would reach for a last entry that is not
                // there.
                open = false;
            }
        }
        sqlite3_finalize(a);
        sqlite3_finalize(c);
        if (listTables && b.rows > rowsBefore)
            std::fprintf(stderr, "bare write: %s: %lld rows\n", table.c_str(),
                         static_cast<long long>(b.rows - rowsBefore));
    }
    // Part of the measured write, since the changes become lasting only with the commit.
    timed([&] { mustSucceed(out, sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr), "commit"); });
    sqlite3_close_v2(before);
    sqlite3_close_v2(after);
    sqlite3_close_v2(out);
    return b;
}

// Prints nothing unless both comparisons have rounds. The rates run opposite to the times: 2000
// observations in 2 to 4 s print as 500-1000 observations/s, which is why the longest time is the
// first divisor.
void printRounds(const QString& what, double observations, const benchsupport::PairedRounds& againstRead,
                 const benchsupport::PairedRounds& againstReadWrite)
{
    if (againstRead.size() == 0 || againstReadWrite.size() == 0)
        return;
    const benchsupport::PairedRounds::Range run = againstRead.layers();
    std::printf("%s, %zu rounds: run %.3f-%.3f s (%.0f-%.0f observations/s), against the bare read %.2fx "
                "(median; %.2fx-%.2fx), against the bare read and write %.2fx (median; %.2fx-%.2fx)\n",
                qPrintable(what), againstRead.size(), run.low, run.high, observations / run.high,
                observations / run.low, againstRead.median(), againstRead.lowest(), againstRead.highest(),
                againstReadWrite.median(), againstReadWrite.lowest(), againstReadWrite.highest());
}

// Asks the project DE is connected to, so one must be open. No value and a value of 0 both come
// back as 0.
qlonglong projectValue(const QString& sql, const QVariantList& parameters)
{
    const std::optional<QVariant> v = DE::instance().connFQ()->firstValue(sql, parameters);
    return v ? v->toLongLong() : 0;
}

void readRowsAsAfterTheOpen()
{
    // The call itself does the work and tells whether to go on, so the body is empty.
    while (DE::instance().readPendingRows(1000)) {
    }
    modDBUtil::GetFullInspektionstextName(0);
    modDBUtil::GetFullInspektionsText_SchachtName(0);
}

// Appends one entry to cpu and one to wall, so the same index in both means the same round. If the
// step throws, neither gets an entry.
void TimedRounds::time(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    {
        benchsupport::ProfilerWindow profiled;
        step();
    }
    cpu.push_back(cpuSeconds() - cpu0);
    wall.push_back(double(timer.nsecsElapsed()) / 1e9);
}

namespace {
// Sorts its own copy, so the rounds keep their order. An even number of entries gives the upper of
// the middle two: 1, 2, 3, 4 gives 3. An empty list gives 0.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
} // namespace

double TimedRounds::medianWall() const
{
    return medianOf(wall);
}

double TimedRounds::medianCpu() const
{
    return medianOf(cpu);
}

// Opens the project as the program would, and ends the process if that fails, so an object that
// exists has had its project opened.
OpenProject::OpenProject(const QString& path)
{
    // The replacements for settings, message boxes and progress are in place before Init and
    // OpenProjectDb, so whatever those two read or show meets the replacements and not the user's
    // own.
    m_settings = std::make_unique<registry::DirectoryOverride>(scratch().filePath(QStringLiteral("user")),
                                                               scratch().filePath(QStringLiteral("machine")));
    m_boxes = std::make_unique<forms::MsgBoxRecorder>();
    m_progress = std::make_unique<forms::ScopedFakeProgress>();
    setCatalogue(nullptr);
    app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
    installCoreErrorLogHost();
    GlobalVars::instance().Init();
    QString file = path;
    if (!modDBUtil::OpenProjectDb(file, false, false, false)) {
        std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
        std::exit(1);
    }
}

// A bench may have closed the project itself, hence the test. The replacements made in the
// constructor are members and go only after this body, so they still hold while the project
// closes.
OpenProject::~OpenProject()
{
    if (catalogue().isOpen())
        modDBUtil::CloseProjectDb(false, false);
    TabellenID::instance().reset();
    setCatalogue(nullptr);
    GlobalVars::Terminate();
}

} // namespace benchproject
