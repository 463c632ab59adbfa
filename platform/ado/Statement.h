#pragma once
// A statement that returns no rows, translated and prepared once on its connection for many runs
// with new values (the rows of an import): each execute binds the values by position, runs the
// statement and resets it. It gives the rows changed, or raises the error Connection::execute
// raises for the same statement and values. A value given to a text column of a size is measured
// when it is bound, not by the statement as it runs: a value too long is refused with that error
// before anything is written (a text that fits costs no call of the engine). A query prepared so gives the
// first value of its first row (firstValue) for many single-value lookups. Once its connection has closed (or
// opened another file) it refuses to run (err::InvalidConnection).
//
//     const ado::StatementPtr insert = ado::prepare(conn, QStringLiteral("INSERT INTO T (A) VALUES (?)"));
//     for (...) insert->execute({value});

#include "ado/Connection.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;
namespace ado::detail {
class ConnectionImpl;
}

namespace ado {

class Statement;
using StatementPtr = std::shared_ptr<Statement>;

// Raises as Connection::execute for a statement it cannot prepare.
StatementPtr prepare(const ConnectionPtr& connection, const QString& statement);

class Statement {
public:
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    long execute(const QVariantList& values);
    // The same with the values of count parameters in a row (the values a caller holds already).
    long execute(const QVariant* values, qsizetype count);
    // Runs a query with the values bound by position: the first column of its first row as
    // Connection::firstValue gives it, nothing when it gives no row. The statement is reset after.
    std::optional<QVariant> firstValue(const QVariantList& values);

    // A run with values bound one by one, without a QVariant for each (the many rows of an import):
    // the parameters by position from 1, bound as execute binds a value of the type; then run()
    // executes the statement, resets it and clears the bindings (also when it fails), and gives
    // the rows changed or raises as execute does. A parameter not bound since the last run is Null.
    // A value too long for its column is refused as it is bound, with every binding cleared.
    void bindNull(int index);
    void bindInt(int index, int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindValue(int index, const QVariant& value);
    long run();

private:
    friend StatementPtr prepare(const ConnectionPtr& connection, const QString& statement);
    // A parameter given to a text column of a size: measured when it is bound.
    struct Measured {
        int index;      // ?index
        QString column; // as the refusal names it
        int size;       // characters
    };
    Statement(ConnectionPtr connection, sqlite3* db, sqlite3_stmt* stmt, std::vector<Measured> measured);
    // Refuses (raises as the statement would) a value for ?index that is too long for a column it
    // is given to; nothing for a parameter that is not measured.
    bool isMeasured(int index) const
    {
        return size_t(index) < m_fewest.size() && m_fewest[size_t(index)] > 0;
    }
    void measure(detail::ConnectionImpl& c, int index, const QVariant& value) const
    {
        if (isMeasured(index))
            measureValue(c, index, value);
    }
    void measureValue(detail::ConnectionImpl& c, int index, const QVariant& value) const;
    // bindX of one parameter: measured, and on a refusal every binding cleared before it raises.
    void measureBinding(int index, const QVariant& value);
    // Checks the connection and binds count values by position, as execute binds them.
    void bindAll(detail::ConnectionImpl& c, const QVariant* values, qsizetype count);
    ConnectionPtr m_connection;
    sqlite3* m_db = nullptr; // the handle it was prepared on
    sqlite3_stmt* m_stmt = nullptr;
    // Per parameter (from 1 at 0): whether it is bound to Null now. A run keeps its bindings, so
    // a Null that follows a Null needs no binding (most columns of an import's rows stay Null).
    // Empty: not known yet, every parameter is bound.
    std::vector<uint8_t> m_boundNull;
    std::vector<Measured> m_measured;
    std::vector<int> m_fewest; // per parameter (by index): the smallest size it is given to, 0 for none
    void noteBound(int index, bool null)
    {
        if (index >= 1 && size_t(index) <= m_boundNull.size())
            m_boundNull[size_t(index) - 1] = null;
    }
};

} // namespace ado
