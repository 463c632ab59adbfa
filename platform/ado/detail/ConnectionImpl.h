#pragma once
// The inside of a connection: the SQLite handle, the caches of translations, prepared statements and
// table descriptions, and the mapping of engine failures to the layer's errors.
//
// The caches of translations and of idle prepared statements are bounded by count and by bytes and
// drop their least recently used entries (statements that run per row splice ids into their text,
// so a long walk makes ever new ones). A statement on lease is not in the cache: it is never
// finalized under its holder.

#include "ado/Connection.h"
#include "ado/detail/Access.h"
#include "ado/detail/LruCache.h"
#include "ado/Error.h"
#include "jetsql/JetSql.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado {
class Recordset;
}

namespace ado::detail {

class ConnectionImpl;

// A translated statement of the connection.
struct PreparedText {
    QString sql;                // SQLite statement
    QStringList parameterNames; // names of ?1..?n ("" when unnamed)
    // The form a statement prepared for many runs takes for rows whose values plainly fit (filled
    // when it is first asked for): the parameters given to text columns of a size go in
    // unmeasured. boundSql is empty where that form is sql itself.
    bool boundKnown = false;
    QString boundSql;
    std::vector<jetsql::MeasuredParameter> measured;
};

// The tables a prepared statement reads and those it writes, as the engine names them while it
// prepares the statement: the tables of its views and subqueries, and those its triggers and the
// actions of its foreign keys write, among them. Each table name is one bit of a numbering of the
// names the process has met (the names past the 63rd share the last bit); kAnyTables where the
// engine did not say, or where the statement does more than read and write rows (a change of the
// schema, a pragma, the engine's own tables). What was learnt under an earlier schema of the
// connection counts as kAnyTables (ConnectionImpl::tablesRead, tablesWritten).
constexpr uint64_t kAnyTables = ~uint64_t(0);
struct StatementTables {
    uint64_t reads = kAnyTables;
    uint64_t writes = kAnyTables;
    uint64_t schema = 0; // the changes of the connection's schema before the prepare (schemaChanged)
};

// A prepared statement borrowed from the connection's cache; returned (reset, bindings cleared) when
// the lease ends.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(ConnectionImpl* owner, QString key, sqlite3_stmt* stmt, const StatementTables& tables = {})
        : m_owner(owner), m_key(std::move(key)), m_stmt(stmt), m_tables(tables)
    {
    }
    StatementLease(StatementLease&& o) noexcept { *this = std::move(o); }
    StatementLease& operator=(StatementLease&& o) noexcept;
    ~StatementLease();
    sqlite3_stmt* get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }
    const StatementTables& tables() const { return m_tables; }
    // Takes the statement out of the lease: the caller finalizes it, it never returns to the cache.
    sqlite3_stmt* release()
    {
        m_owner = nullptr;
        return std::exchange(m_stmt, nullptr);
    }

private:
    ConnectionImpl* m_owner = nullptr;
    QString m_key;
    sqlite3_stmt* m_stmt = nullptr;
    StatementTables m_tables;
};

// An idle prepared statement of the cache, with the tables it reads and writes.
struct IdleStatement {
    sqlite3_stmt* stmt = nullptr;
    StatementTables tables;
};

// A column of a table as the schema declares it.
struct TableColumn {
    QString name;
    QString declType;
    bool notNull = false;
    bool primaryKey = false;
    bool hasDefault = false;
    bool namedByInsertTrigger = false; // a trigger on inserts names the column (it may set it)
};
struct TableInfo {
    QString name; // as the schema spells it
    std::vector<TableColumn> columns;
    int rowidColumn = -1; // index of the INTEGER PRIMARY KEY column, or -1
    int pkCount = 0;
    std::vector<QStringList> uniqueKeys; // columns of the unique indexes on NOT NULL columns
    bool isView = false;
};

class ConnectionImpl {
public:
    explicit ConnectionImpl(Connection* owner);
    ~ConnectionImpl();

    Connection* owner() const { return m_owner; }
    sqlite3* db() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }
    bool isReadOnly() const;
    void requireOpen(const QString& source) const;

    // Translates a Jet statement (cached); raises err::SyntaxError for a statement the translator
    // cannot read.
    const PreparedText& translate(const QString& jet);
    // The same with the form for binding filled (PreparedText::boundSql, measured).
    const PreparedText& translateForBinding(const QString& jet);
    // Prepares (cached) an SQLite statement. Before a statement that changes the database, the rows
    // still to be read of the recordsets that read a table it writes are read.
    StatementLease prepare(const QString& sql);
    // Prepares a Jet statement and binds the values by position.
    StatementLease prepareJet(const QString& jet, const QVariantList& values);
    // Binds a value of the layer to ?index (1-based).
    static void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v);
    // A text as bindValue binds it (its UTF-8, copied by the engine).
    static void bindText(sqlite3_stmt* stmt, int index, const QString& text);
    // Steps a statement that returns no rows; raises on failure. Returns the rows changed.
    int stepDone(sqlite3_stmt* stmt);
    // Steps a bound query once: the first column of its first row as Connection::firstValue gives
    // it, nothing when it gives no row; raises on failure.
    std::optional<QVariant> stepFirstValue(sqlite3_stmt* stmt);

    // Raises the error of an engine result code, recording it in the Errors collection.
    [[noreturn]] void raiseEngine(int rc, const QString& source, const QString& context = QString());
    void clearErrors()
    {
        if (m_errors.count() != 0) // (before every write: the call of an empty list's clear costs)
            m_errors.clear();
    }
    Errors& errors() { return m_errors; }

    // The description of a table or view (nullptr when there is none).
    const TableInfo* tableInfo(const QString& name);
    bool isTableOrView(const QString& name);

    // Recordsets opened on the connection (closed with it).
    void registerRecordset(const std::shared_ptr<Recordset>& rs);

    void open(const QString& path, Connection::OpenMode mode);
    void close();
    void schemaChanged();
    // The tables a statement prepared on the connection reads and writes, as far as they are known
    // under the schema of now.
    uint64_t tablesRead(const StatementTables& t) const
    {
        return t.schema == m_schemaGeneration ? t.reads : kAnyTables;
    }
    uint64_t tablesWritten(const StatementTables& t) const
    {
        return t.schema == m_schemaGeneration ? t.writes : kAnyTables;
    }
    void returnStatement(const QString& key, sqlite3_stmt* stmt, const StatementTables& tables);

    // The bounds of the caches (the defaults suit a project; tests set small ones).
    static constexpr qsizetype kStatementCount = 1000;
    static constexpr qsizetype kStatementBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kTranslationCount = 4000;
    static constexpr qsizetype kTranslationBytes = 16 * 1024 * 1024;
    LruCache<IdleStatement>& statementCache() { return m_statements; }
    LruCache<PreparedText>& translationCache() { return m_translations; }

    QString path;
    bool inTransaction = false; // begun through the connection; transactionOpen() asks the engine
    // Whether the transaction begun through the connection is still open: the engine ends one by
    // itself on some failures of a statement (a full disk, an I/O error, a trigger that rolls back),
    // and the connection then has none.
    bool transactionOpen();
    // The number of the transaction begun through the connection that is open (0: none), and of
    // the one begun last (Connection::transactionNumber).
    uint64_t transactionNumber = 0;
    uint64_t lastTransaction = 0;
    // The transaction the engine ended last and the failure that ended it
    // (Connection::transactionEndedBy); whether a commit of it is still to say that failure.
    uint64_t endedTransaction = 0;
    std::optional<Error> endedBy;
    bool endedUnreported = false;
    // The failure that ended the transaction of the number, when the engine ended it (nullptr
    // otherwise).
    const Error* endedFailure(uint64_t number) const
    {
        return number != 0 && number == endedTransaction && endedBy ? &*endedBy : nullptr;
    }
    int busyTimeout = Connection::kDefaultBusyTimeout;

private:
    // After a failed statement: a write that the file cannot take ends the transaction begun
    // through the connection whole; a transaction the engine has ended is noted with its failure.
    void noteFailureInTransaction(int code, const Error& e);

    Connection* m_owner;
    sqlite3* m_db = nullptr;
    Errors m_errors;
    LruCache<PreparedText> m_translations{kTranslationCount, kTranslationBytes};
    LruCache<IdleStatement> m_statements{kStatementCount, kStatementBytes};
    // The tables named to the engine's authorizer while a statement is prepared (nullptr between
    // prepares, when the authorizer lets everything pass without a note).
    struct TablesSeen;
    TablesSeen* m_seen = nullptr;
    uint64_t m_schemaGeneration = 0; // counts the calls of schemaChanged
    static int authorize(void* self, int action, const char* a, const char* b, const char* database,
                         const char* inner);
    QHash<QString, std::shared_ptr<TableInfo>> m_tables; // by case-folded name; null entry = none
    bool m_schemaNamesValid = false;
    std::vector<std::weak_ptr<Recordset>> m_recordsets;
    struct SchemaNamesHolder;
    std::unique_ptr<SchemaNamesHolder> m_names;
    // The names the translator resolves against, read from the database when first needed.
    const jetsql::SchemaNames& schemaNames();
};

} // namespace ado::detail
