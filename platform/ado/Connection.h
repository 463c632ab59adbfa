#pragma once
// The connection to one project database file (SQLite), speaking the Jet dialect of the system's
// statements: every statement is translated (jetsql::translate, cached per statement text) and
// prepared once per connection.
//
// Naming: methods carry the names of the data access platform in lower camel case (execute,
// beginTrans, commitTrans, rollbackTrans, errors, ...).

#include "ado/AdoEnums.h"
#include "ado/Error.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;

namespace ado {

class Connection;
class Recordset;
class Command;
using ConnectionPtr = std::shared_ptr<Connection>;
using RecordsetPtr = std::shared_ptr<Recordset>;
using CommandPtr = std::shared_ptr<Command>;

namespace detail {
class ConnectionImpl;
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum OpenMode { ReadWrite, ReadWriteCreate, ReadOnly };

    static ConnectionPtr create();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database file. A file that does not exist is refused unless mode is ReadWriteCreate.
    // Registers the dialect's collation and functions and switches foreign keys (cascading deletes) on.
    void open(const QString& path, OpenMode mode = ReadWrite);
    // Closes the connection; every recordset opened on it is closed with it (disconnected
    // recordsets stay).
    void close();
    bool isOpen() const;
    ObjectStateEnum state() const { return isOpen() ? adStateOpen : adStateClosed; }
    QString dataSource() const;
    QString connectionString() const; // "Data Source=<path>"
    CursorLocationEnum cursorLocation() const { return adUseClient; }

    // Executes a statement. Statements that return rows give an open read-only recordset; others
    // give a closed recordset and report the rows affected. Parameters are given by position
    // (the first named parameter of the statement is 0).
    RecordsetPtr execute(const QString& statement, long* recordsAffected = nullptr, int options = adCmdText);
    RecordsetPtr execute(const QString& statement, const QVariantList& parameters,
                         long* recordsAffected = nullptr, int options = adCmdText);

    // Transactions. A second beginTrans while one is open is refused (nested transactions are not
    // supported); commit and rollback without a transaction are refused.
    int beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;

    // The errors of the last failed operation on this connection.
    const Errors& errors() const;

    // Writes a compacted copy of the database into target (which must not exist) and checks the
    // integrity of the copy; throws and removes the copy when the check fails.
    void compactInto(const QString& target);

    // The SQLite handle, for the few places that need the engine itself (nullptr when closed).
    sqlite3* handle() const;

    // Forgets cached translations, prepared statements and table descriptions (done automatically
    // after schema statements executed through this connection).
    void schemaChanged();

    detail::ConnectionImpl& impl() const { return *m_impl; }

private:
    Connection();
    std::unique_ptr<detail::ConnectionImpl> m_impl;
};

} // namespace ado
