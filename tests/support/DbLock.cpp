// A second process on a database file, for the tests of what a connection does while another
// process holds a lock on it:
//
//   fq_dblock <file> <read|write|exclusive> [--sql <statement>] [--hold-ms <n>]
//
// read: a read transaction (readers and one writer may go on; a commit of another waits);
// write: BEGIN IMMEDIATE and the statement, if given (another writer waits; the journal holds the
// statement's changes); exclusive: BEGIN EXCLUSIVE (everyone else waits).
// Prints "locked" once it holds the lock, then waits for a line on its input: "commit" commits,
// "rollback" or the end of the input rolls back. With --hold-ms it commits by itself after n ms.
// Prints "done" and exits with 0; any failure is printed on stderr and exits with 1. The program's
// collation and SQL functions are registered, as a project's indexes need them.
#include "jetsql/JetSql.h"

#include <sqlite3.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "fq_dblock: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    return 1;
}

// One line of the input; false at its end or when holdMs passed first (timedOut then says so).
bool readLine(std::string& line, int holdMs, bool& timedOut)
{
    line.clear();
    timedOut = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMs);
    for (;;) {
        int wait = -1;
        if (holdMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                return false;
            }
            wait = int(left.count());
        }
        pollfd in{0, POLLIN, 0};
        const int ready = ::poll(&in, 1, wait);
        if (ready == 0)
            continue;
        char c = 0;
        const ssize_t n = ::read(0, &c, 1);
        if (n <= 0)
            return !line.empty();
        if (c == '\n')
            return true;
        line.push_back(c);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: fq_dblock <file> <read|write|exclusive> [--sql <statement>] [--hold-ms <n>]\n");
        return 2;
    }
    const std::string mode = argv[2];
    std::string sql;
    int holdMs = -1;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sql") == 0)
            sql = argv[i + 1];
        else if (std::strcmp(argv[i], "--hold-ms") == 0)
            holdMs = std::atoi(argv[i + 1]);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(db, "open");
    // the end of its own transaction may have to wait for the reader of a test
    sqlite3_busy_timeout(db, 10000);
    // the collation and functions the indexes and triggers of a project use
    jetsql::registerFunctions(db);
    const char* begin = mode == "read"        ? "BEGIN; SELECT count(*) FROM sqlite_master;"
                        : mode == "write"     ? "BEGIN IMMEDIATE;"
                        : mode == "exclusive" ? "BEGIN EXCLUSIVE;"
                                              : nullptr;
    if (!begin)
        return fail(db, "unknown mode");
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "begin");
    if (!sql.empty() && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "statement");
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    bool timedOut = false;
    const bool got = readLine(line, holdMs, timedOut);
    const bool commit = timedOut || (got && line == "commit");
    if (sqlite3_exec(db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, commit ? "commit" : "rollback");
    sqlite3_close(db);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
