#pragma once
// What the database engine does on one connection while a counter lives: the statements it runs
// (each run of a prepared statement counts once, however many rows it steps) and the rows those
// statements give (every row a query steps through, the rows of a recordset read anew included).
// For tests that hold an operation to a cost by what it writes, not by the size of the project.
// One counter per connection at a time (it takes the engine's trace hook).

#include <QString>
#include <QStringList>

#include <cstdint>

struct sqlite3;

namespace testenv {

class EngineCounter {
public:
    explicit EngineCounter(sqlite3* db);
    ~EngineCounter();
    EngineCounter(const EngineCounter&) = delete;
    EngineCounter& operator=(const EngineCounter&) = delete;

    int64_t statements() const { return m_statements; }
    int64_t rows() const { return m_rows; }
    // The statements run so far whose text contains part (without regard to case).
    int64_t statementsWith(const QString& part) const;
    // The texts of the statements run, in order.
    const QStringList& texts() const { return m_texts; }

private:
    static int trace(unsigned kind, void* context, void* statement, void* extra);

    sqlite3* m_db;
    int64_t m_statements = 0;
    int64_t m_rows = 0;
    QStringList m_texts;
};

} // namespace testenv
