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

#include <cstdint>
#include <memory>
#include <optional>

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
struct Access;
} // namespace detail

class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum OpenMode { ReadWrite, ReadWriteCreate, ReadOnly };

    static ConnectionPtr create();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database file. A file that does not exist is refused unless mode is ReadWriteCreate.
    // Registers the dialect's collation and functions and switches foreign keys (cascading deletes) on.
    // The file is opened with SQLite's defensive settings (SQLITE_DBCONFIG_DEFENSIVE on,
    // SQLITE_DBCONFIG_TRUSTED_SCHEMA off): a file may come from anyone.
    // A file that another process holds locked for longer than the busy time-out is refused as
    // locked.
    void open(const QString& path, OpenMode mode = ReadWrite);
    // Closes the connection; every recordset opened on it is closed with it (disconnected
    // recordsets stay). Refused (err::IllegalOperation) while a transaction is open: a caller that
    // means to discard it says so with rollbackTrans first.
    void close();
    bool isOpen() const;
    // Whether the connection cannot write: opened ReadOnly, or a file that may not be written.
    bool isReadOnly() const;

    // How long a statement waits for a lock that another connection holds (on this file, in this
    // or another process) before it fails as locked; kDefaultBusyTimeout unless set. Takes effect at
    // once, also on an open connection.
    static constexpr int kDefaultBusyTimeout = 5000; // milliseconds
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const;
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
    // The first column of the first row a query gives, with its parameters bound as execute binds
    // them, read without a recordset (for many single-value lookups): a null QVariant for Null,
    // else a text, a whole number (qlonglong), a number (double) or bytes as the engine holds the
    // value; nothing when the query gives no row. Failures are raised as execute raises them.
    std::optional<QVariant> firstValue(const QString& statement, const QVariantList& parameters);

    // Transactions. A second beginTrans while one is open is refused (nested transactions are not
    // supported); commit and rollback without a transaction are refused. On a connection that can
    // write, beginTrans takes the file's write lock at once (waiting up to the busy time-out for
    // another writer); a commit waits up to the busy time-out for the readers of other connections,
    // and one that still fails leaves the transaction open to be committed again or rolled back.
    // A transaction the engine ends by itself (a full disk, an I/O error, a trigger that rolls
    // back) is no longer open: inTransaction says so, and a new one can begin. A write that the file
    // cannot take (a full disk, an I/O error, a file or folder that may not be written) ends the
    // transaction whole, also where the engine would undo only the failed statement: what the
    // transaction held before it is not stored either. A commit of a transaction that was ended so
    // raises the failure that ended it.
    int beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const;
    // The number of the transaction begun with beginTrans that is open now, 0 when none is: no two
    // transactions of a connection have the same number.
    uint64_t transactionNumber() const;
    // The failure that ended the transaction of the number (0: the one begun last) when the engine
    // ended it by itself (see above); nothing when it is open, was committed or rolled back, or
    // ended without a failure the connection saw. A recordset's edit begun within a transaction
    // that was ended so is never saved (Recordset.h).
    std::optional<Error> transactionEndedBy(uint64_t number = 0) const;

    // A part of the open transaction that can be undone alone: savepoint marks its start,
    // releaseSavepoint keeps what it did (within the transaction, which still commits or rolls back
    // as a whole), and rollbackToSavepoint undoes it and releases it. Refused without an open
    // transaction; name is a plain identifier (letters, digits and '_').
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);

    // The errors of the last failed operation on this connection.
    const Errors& errors() const;
    // Empties the Errors collection (done by every operation that starts; an error log that has
    // recorded the errors clears them so that they are not recorded twice).
    void clearErrors();

    // A mark of what the queries of the connection see: two marks are equal when no change was
    // written through the connection, committed by another connection (of this or another
    // process) or made to the schema between them, so that a query gives the same rows at both.
    // (A change that was rolled back counts as a change.)
    struct ContentMark {
        int64_t changes = 0;       // rows written through the connection since it opened
        int64_t dataVersion = 0;   // PRAGMA data_version: commits of other connections
        int64_t schemaVersion = 0; // PRAGMA schema_version
        bool operator==(const ContentMark&) const = default;
    };
    ContentMark contentMark() const;

    // Writes a compacted copy of the database into target (which must not exist) and checks the
    // integrity of the copy; throws when the copy cannot be finished or the check fails, and then
    // leaves neither the copy nor a journal of it.
    void compactInto(const QString& target);

    // Takes the file's exclusive lock and holds it until the connection closes: no other connection,
    // of this process or another, reads or writes the file meanwhile, and a journal that a crashed
    // writer left is rolled back first. Waits up to timeout milliseconds for the connections that
    // hold locks now; False when the lock cannot be had then (the connection is unchanged) or the
    // file is kept in write-ahead-log mode (where readers are not held off). Needs a connection
    // that can write and no open transaction.
    bool holdExclusiveLock(int timeout);

    // The SQLite handle, for the few places that need the engine itself (nullptr when closed).
    sqlite3* handle() const;
    // Raises the failure of a statement that such a place ran on handle() itself (rc: its result,
    // the engine's message still the last one) as the connection raises the failures of its own
    // statements: with the layer's description (the file's or the disk's reason for a write it
    // refused, in German), kept in the Errors collection, and a refused write ending the open
    // transaction whole.
    [[noreturn]] void raiseEngineFailure(int rc, const QString& source);

    // Forgets cached translations, prepared statements and table descriptions (done automatically
    // after schema statements executed through this connection).
    void schemaChanged();

private:
    Connection();
    detail::ConnectionImpl& impl() const { return *m_impl; }
    friend struct detail::Access;
    std::unique_ptr<detail::ConnectionImpl> m_impl;
};

// While a SmallPageCache lives, the engine's page cache of the connection holds pages of at most
// kib KiB, and the memory of the pages it lets go is handed back to the system; at its end the
// cache may grow to its size of before again. For a long pass that reads most rows of the file
// once into rows of its own: a large cache would hold beside those rows pages that it does not
// read again. Nothing happens on a closed connection; failures are not raised.
// Without giveBack, the cache keeps the pages it holds up to its new size, and the memory of those
// above it stays with the allocator, for the pass to use (a pass that allocates as it goes: memory
// handed back would be faulted in again page by page).
class SmallPageCache {
public:
    SmallPageCache(ConnectionPtr conn, int kib, bool giveBack = true);
    ~SmallPageCache();
    SmallPageCache(const SmallPageCache&) = delete;
    SmallPageCache& operator=(const SmallPageCache&) = delete;

private:
    ConnectionPtr m_conn;
    std::optional<int64_t> m_before; // PRAGMA cache_size of before
};

} // namespace ado
