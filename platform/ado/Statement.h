#pragma once
// A statement that returns no rows, translated and prepared once on its connection for many runs
// with new values (the rows of an import): each execute binds the values by position, runs the
// statement and resets it. It gives the rows changed, or raises the error Connection::execute
// raises for the same statement and values. A query prepared so gives the first value of its
// first row (firstValue) for many single-value lookups. Once its connection has closed (or opened
// another file) it refuses to run (err::InvalidConnection).
//
// A parameter given as it is to a text column of a size is prepared twice: without the measure of
// its value (a row whose values plainly fit runs that form, without a call of the engine's
// function per value), and with it, as Connection::execute runs the statement (a row with any
// other value runs that form, which refuses what the statement refuses, as it refuses it).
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

    // A run with values given one by one, without a QVariant for each (the many rows of an import):
    // the parameters by position from 1 (another position is ignored), bound as execute binds a
    // value of the type; then run() executes the statement as execute does (the form without
    // measures when every value plainly fits), resets it (also when it fails), and gives the rows
    // changed or raises as execute does. A parameter not given since the last run is Null.
    //
    // A value of a parameter: Null, a whole number (i), a real number (d), a text, or any other
    // value (a QVariant, bound as execute binds it).
    struct Value {
        enum Kind : uint8_t { Null, Int, Real, Text, Other };
        Kind kind = Null;
        int64_t i = 0;
        double d = 0;
        QString text;
        QVariant other;
    };
    void bind(int index, const Value& value)
    {
        Value* g = given(index);
        if (!g)
            return;
        g->kind = value.kind; // (only what the kind holds is taken)
        switch (value.kind) {
        case Value::Int:
            g->i = value.i;
            break;
        case Value::Real:
            g->d = value.d;
            break;
        case Value::Text:
            g->text = value.text;
            break;
        case Value::Other:
            g->other = value.other;
            break;
        case Value::Null:
            break;
        }
    }
    void bindNull(int index)
    {
        if (Value* g = given(index))
            g->kind = Value::Null;
    }
    void bindInt(int index, int64_t value)
    {
        if (Value* g = given(index)) {
            g->kind = Value::Int;
            g->i = value;
        }
    }
    void bindDouble(int index, double value)
    {
        if (Value* g = given(index)) {
            g->kind = Value::Real;
            g->d = value;
        }
    }
    void bindText(int index, const QString& value)
    {
        if (Value* g = given(index)) {
            g->kind = Value::Text;
            g->text = value;
        }
    }
    void bindValue(int index, const QVariant& value);
    long run();

private:
    friend StatementPtr prepare(const ConnectionPtr& connection, const QString& statement);
    // measured: the statement with the measures of its sized text parameters, fewest the smallest
    // size each parameter is given to (by its number; 0: none); null and empty when stmt has none.
    Statement(ConnectionPtr connection, sqlite3* db, sqlite3_stmt* stmt, sqlite3_stmt* measured,
              std::vector<int> fewest);
    // Checks the connection and binds count values by position, as execute binds them, to the
    // statement the row runs, which it gives.
    sqlite3_stmt* bindAll(detail::ConnectionImpl& c, const QVariant* values, qsizetype count);
    // Whether each of the first n values plainly fits the columns of its parameter: Null, a text of
    // no more characters, a whole number of no more digits than the smallest size.
    bool fitsUnmeasured(const QVariant* values, int n) const;
    // The place of a value given one by one, held until run() binds the row.
    Value* given(int index)
    {
        if (m_given.empty()) [[unlikely]]
            sizeGiven();
        return index >= 1 && size_t(index) <= m_given.size() ? &m_given[size_t(index) - 1] : nullptr;
    }
    void sizeGiven();
    // Whether the values given plainly fit, as fitsUnmeasured judges a row of QVariants.
    bool givenFitUnmeasured() const;
    ConnectionPtr m_connection;
    sqlite3* m_db = nullptr; // the handle it was prepared on
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3_stmt* m_measured = nullptr; // the form that measures its values (null: m_stmt measures them)
    std::vector<int> m_fewest;
    // Per parameter (from 1 at 0): whether it is bound to Null now. A run keeps its bindings, so
    // a Null that follows a Null needs no binding (most columns of an import's rows stay Null).
    // Empty: not known yet, every parameter is bound.
    std::vector<uint8_t> m_boundNull;
    std::vector<Value> m_given; // the values given one by one since the last run, by position
};

} // namespace ado
