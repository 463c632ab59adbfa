#include "ado/Connection.h"

#include "ado/ConnectionTestHooks.h"
#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/RecordsetImpl.h"
#include "ado/detail/Values.h"
#include "ado/Recordset.h"
#include "jetsql/JetSql.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <utility>

namespace ado {

namespace {
const QString kSource = QStringLiteral("ado.Connection");
const QString kEngine = QStringLiteral("Datenbankmodul");

// The description of a file that another connection holds locked.
QString lockedText(const QString& file)
{
    return QStringLiteral("Die Datei '%1' ist gesperrt: ein anderer Prozess verwendet sie gerade. Bitte "
                          "versuchen Sie es später noch einmal.")
        .arg(file);
}

// The description of a write refused on a connection that cannot write: the file is write-protected,
// or, for a file that may be written in a folder that may not (where neither a lock file of the
// program nor the engine's journal can be made, so that the file is opened for reading only), the
// folder is.
QString readOnlyText(const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (::access(QFile::encodeName(file).constData(), W_OK) == 0 &&
        ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral(
                   "Der Ordner '%1' ist schreibgeschützt: Änderungen an der Datei '%2' können nicht "
                   "gespeichert werden.")
            .arg(folder, file);
    return QStringLiteral("Die Datei '%1' ist schreibgeschützt: Änderungen können nicht gespeichert werden.")
        .arg(file);
}

// The page cache of a connection in KiB, set at its open (tests make it smaller).
int& pageCacheKibAtOpen()
{
    static int kib = 65536;
    return kib;
}

// Whether an engine code says that another connection holds the file locked.
bool isBusyCode(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY;
}

// Whether an engine code says that the file could not take a write: the disk is full, the disk
// failed, the file or its folder may not be written, or the journal could not be made.
bool isStorageFailure(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

// The bit of a table name in the numbering of the names the process has met (without regard to
// case, as the engine compares them); the names past the 63rd share the last bit, and the engine's
// own tables, whose rows the engine writes by itself, are any table.
uint64_t tableBit(const char* name)
{
    if (!name || sqlite3_strnicmp(name, "sqlite_", 7) == 0)
        return detail::kAnyTables;
    static QHash<QByteArray, int> numbers;
    const QByteArray key = QByteArray(name).toLower();
    auto it = numbers.constFind(key);
    if (it == numbers.constEnd())
        it = numbers.insert(key, int(std::min<qsizetype>(numbers.size(), 63)));
    return uint64_t(1) << it.value();
}

QString firstWord(const QString& sql)
{
    int i = 0;
    while (i < sql.size() && (sql[i].isSpace() || sql[i] == QLatin1Char('(')))
        ++i;
    int j = i;
    while (j < sql.size() && sql[j].isLetter())
        ++j;
    return sql.mid(i, j - i).toUpper();
}
} // namespace

// ---- Errors ----------------------------------------------------------------------------------------

QString errorText(int32_t number)
{
    switch (number) {
    case err::NoCurrentRecord:
        return QStringLiteral("Entweder BOF oder EOF ist True, oder der aktuelle Datensatz wurde gelöscht. "
                              "Der angeforderte Vorgang benötigt einen aktuellen Datensatz.");
    case err::InvalidArgument:
        return QStringLiteral("Die Argumente sind vom falschen Typ, liegen außerhalb des zulässigen Bereichs "
                              "oder sind miteinander unvereinbar.");
    case err::IllegalOperation:
        return QStringLiteral("Der Vorgang ist in diesem Kontext nicht zulässig.");
    case err::FeatureNotAvailable:
        return QStringLiteral("Das aktuelle Recordset unterstützt keine Aktualisierungen. Dies ist "
                              "möglicherweise eine Einschränkung des gewählten Sperrtyps.");
    case err::ItemNotFound:
        return QStringLiteral("Das Objekt wurde in der Auflistung, die dem angeforderten Namen bzw. dem "
                              "angeforderten Ordinalwert entspricht, nicht gefunden.");
    case err::ObjectClosed:
        return QStringLiteral("Der Vorgang ist für ein geschlossenes Objekt nicht zulässig.");
    case err::ObjectOpen:
        return QStringLiteral("Der Vorgang ist für ein geöffnetes Objekt nicht zulässig.");
    case err::InvalidConnection:
        return QStringLiteral(
            "Die Verbindung kann nicht für diesen Vorgang verwendet werden. Sie ist entweder "
            "geschlossen oder in diesem Kontext ungültig.");
    case err::ParameterMissing:
        return QStringLiteral("Für mindestens einen erforderlichen Parameter wurde kein Wert angegeben.");
    case err::BadBookmark:
        return QStringLiteral("Das Lesezeichen ist ungültig.");
    case err::SyntaxError:
        return QStringLiteral("Syntaxfehler in der SQL-Anweisung.");
    case err::ErrorsOccurred:
        return QStringLiteral("Der aus mehreren Schritten bestehende Vorgang hat Fehler verursacht. "
                              "Überprüfen Sie die einzelnen Statuswerte.");
    case err::DeletedRow:
        return QStringLiteral("Der aktuelle Datensatz wurde gelöscht.");
    case err::NoSuchTable:
        return QStringLiteral("Die Eingabetabelle oder -abfrage wurde nicht gefunden.");
    case err::RowNotLocated:
        return QStringLiteral("Die Zeile für die Aktualisierung wurde nicht gefunden. Einige Werte wurden "
                              "möglicherweise seit dem letzten Lesen geändert.");
    case err::Cancelled:
        return QStringLiteral("Der Vorgang wurde während der Benachrichtigung abgebrochen.");
    case err::NoTransaction:
        return QStringLiteral("Es ist keine Transaktion geöffnet.");
    default:
        return QStringLiteral("Unbekannter Fehler.");
    }
}

void raise(int32_t number, const QString& source, const QString& description)
{
    throw com::ComError(number, source, description.isEmpty() ? errorText(number) : description);
}

// ---- Statement lease -------------------------------------------------------------------------------

namespace detail {

StatementLease& StatementLease::operator=(StatementLease&& o) noexcept
{
    if (this != &o) {
        if (m_stmt && m_owner)
            m_owner->returnStatement(m_key, m_stmt, m_tables);
        m_owner = o.m_owner;
        m_key = std::move(o.m_key);
        m_stmt = o.m_stmt;
        m_tables = o.m_tables;
        o.m_stmt = nullptr;
        o.m_owner = nullptr;
    }
    return *this;
}

StatementLease::~StatementLease()
{
    if (m_stmt && m_owner)
        m_owner->returnStatement(m_key, m_stmt, m_tables);
}

// ---- Connection internals --------------------------------------------------------------------------

struct ConnectionImpl::SchemaNamesHolder {
    jetsql::SchemaNames names;
};

struct ConnectionImpl::TablesSeen {
    uint64_t reads = 0;
    uint64_t writes = 0;
    bool named = false; // the engine asked about the statement at all
    bool other = false; // it asked about something else than reading and writing rows
    // the table named last, and its bit (the engine names a table once for each column it uses)
    QByteArray lastName;
    uint64_t lastBit = 0;

    uint64_t bitOf(const char* name)
    {
        if (!name)
            return kAnyTables;
        if (lastBit == 0 || lastName != name) {
            lastName = name;
            lastBit = tableBit(name);
        }
        return lastBit;
    }
    StatementTables tables(uint64_t schema) const
    {
        StatementTables t;
        t.schema = schema;
        if (named && !other) {
            t.reads = reads;
            t.writes = writes;
        }
        return t;
    }
};

int ConnectionImpl::authorize(void* self, int action, const char* a, const char*, const char*, const char*)
{
    TablesSeen* seen = static_cast<ConnectionImpl*>(self)->m_seen;
    if (!seen)
        return SQLITE_OK;
    seen->named = true;
    switch (action) {
    case SQLITE_READ:
        seen->reads |= seen->bitOf(a);
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        seen->writes |= seen->bitOf(a);
        break;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        break;
    default:
        seen->other = true;
        break;
    }
    return SQLITE_OK;
}

ConnectionImpl::ConnectionImpl(Connection* owner) : m_owner(owner) {}

ConnectionImpl::~ConnectionImpl()
{
    close();
}

bool ConnectionImpl::isReadOnly() const
{
    return m_db && sqlite3_db_readonly(m_db, "main") == 1;
}

void ConnectionImpl::requireOpen(const QString& source) const
{
    if (!m_db)
        raise(err::InvalidConnection, source);
}

void ConnectionImpl::open(const QString& file, Connection::OpenMode mode)
{
    if (m_db)
        raise(err::ObjectOpen, kSource);
    if (mode != Connection::ReadWriteCreate && !QFileInfo::exists(file))
        raise(err::Fail, kSource, QStringLiteral("Die Datei '%1' existiert nicht.").arg(file));
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= mode == Connection::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Connection::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        m_errors.clear();
        Error e{err::Fail, kEngine,
                QStringLiteral("Die Datenbank '%1' kann nicht geöffnet werden: %2").arg(file, msg), QString(),
                rc};
        m_errors.append(e);
        throw com::ComError(e.number, e.source, e.description);
    }
    sqlite3_extended_result_codes(db, 1);
    // A database file may come from anyone: no statement may damage the file on purpose (the
    // defensive settings), and what its schema holds (views, triggers, defaults, checks, indexes)
    // may call only functions that change nothing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db, busyTimeout);
    // (the authorizer notes the tables of the statements the connection prepares; it refuses nothing)
    sqlite3_set_authorizer(db, &ConnectionImpl::authorize, this);
    m_db = db;
    path = file;
    // A file that is no database fails here rather than at the first statement.
    char* msg = nullptr;
    // a page cache of 64 MiB holds the tables and indexes a project works on (the default of 2 MiB makes
    // every insert into an indexed table of 200,000 rows read pages again). Pages freed by a delete are
    // not overwritten with zeros (the engine's own default, which some builds turn on): a delete of many
    // rows would write every freed page to the file a second time at its commit, and the file is the
    // same, as safe against a crash as before (the journal holds what it held), and its free pages go
    // at the next compaction.
    const QByteArray settings = "PRAGMA foreign_keys = ON; PRAGMA cache_size = " +
                                QByteArray::number(-int64_t(pageCacheKibAtOpen())) +
                                "; PRAGMA secure_delete = OFF; SELECT count(*) FROM sqlite_master;";
    if (sqlite3_exec(db, settings.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString text = QString::fromUtf8(msg ? msg : "");
        const int code = sqlite3_extended_errcode(db);
        sqlite3_free(msg);
        sqlite3_close_v2(db);
        m_db = nullptr;
        path.clear();
        m_errors.clear();
        Error e{err::Fail, kEngine,
                isBusyCode(code)
                    ? lockedText(file)
                    : QStringLiteral("Die Datei '%1' ist keine gültige Datenbank: %2").arg(file, text),
                QString(), code};
        m_errors.append(e);
        throw com::ComError(e.number, e.source, e.description);
    }
    jetsql::registerFunctions(db);
    inTransaction = false;
}

void ConnectionImpl::close()
{
    for (auto& w : m_recordsets)
        if (auto rs = w.lock())
            if (rs->activeConnection().get() == m_owner)
                detail::implOf(*rs).close(); // pending edits are discarded with the connection
    m_recordsets.clear();
    schemaChanged();
    if (m_db) {
        sqlite3_set_authorizer(m_db, nullptr, nullptr); // (statements may outlive the connection)
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    path.clear();
    inTransaction = false;
    transactionNumber = 0;
    endedUnreported = false;
}

void ConnectionImpl::schemaChanged()
{
    ++m_schemaGeneration;
    m_statements.clear([](const IdleStatement& s) { sqlite3_finalize(s.stmt); });
    m_translations.clear([](const PreparedText&) {});
    m_tables.clear();
    m_names.reset();
}

void ConnectionImpl::registerRecordset(const std::shared_ptr<Recordset>& rs)
{
    if (m_recordsets.size() > 64) {
        std::erase_if(m_recordsets, [](const std::weak_ptr<Recordset>& w) { return w.expired(); });
    }
    m_recordsets.push_back(rs);
}

const jetsql::SchemaNames& ConnectionImpl::schemaNames()
{
    if (!m_names) {
        m_names = std::make_unique<SchemaNamesHolder>();
        m_names->names = jetsql::SchemaNames::fromDatabase(m_db);
    }
    return m_names->names;
}

const PreparedText& ConnectionImpl::translate(const QString& jet)
{
    if (const PreparedText* cached = m_translations.find(jet))
        return *cached;
    PreparedText p;
    try {
        jetsql::Translation t = jetsql::translate(jet, schemaNames());
        p.sql = t.sql;
        p.parameterNames = t.parameterNames;
    } catch (const jetsql::TranslateError& e) {
        m_errors.clear();
        Error er{err::SyntaxError, kEngine,
                 QStringLiteral("Syntaxfehler in der SQL-Anweisung: %1").arg(QString::fromUtf8(e.what()))};
        m_errors.append(er);
        throw com::ComError(er.number, er.source, er.description);
    }
    qsizetype bytes = qsizetype(sizeof(PreparedText)) + 2 * (jet.size() + p.sql.size());
    for (const QString& name : p.parameterNames)
        bytes += qsizetype(sizeof(QString)) + 2 * name.size();
    return m_translations.put(jet, std::move(p), bytes, [](const PreparedText&) {});
}

const PreparedText& ConnectionImpl::translateForBinding(const QString& jet)
{
    translate(jet); // raises for a statement that cannot be read
    PreparedText* p = m_translations.find(jet);
    if (p->boundKnown)
        return *p;
    p->boundKnown = true;
    try {
        jetsql::Translation t = jetsql::translate(jet, schemaNames(), jetsql::Measure::AtBind);
        if (!t.measured.empty())
            p->boundSql = std::move(t.sql);
        p->measured = std::move(t.measured);
    } catch (const jetsql::TranslateError&) {
        // (read once already, the statement fails only where the stack has no room left now): it
        // is prepared as it runs once
    }
    return *p;
}

StatementLease ConnectionImpl::prepare(const QString& sql)
{
    requireOpen(kSource);
    if (std::optional<IdleStatement> idle = m_statements.take(sql)) {
        StatementLease lease(this, sql, idle->stmt, idle->tables);
        // the rows still to be read that the statement may change are read as they were before it
        if (!sqlite3_stmt_readonly(idle->stmt))
            loadPendingRecordsets(*this, idle->tables);
        return lease;
    }
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    TablesSeen seen;
    m_seen = &seen;
    const int rc =
        sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    m_seen = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raiseEngine(rc, kEngine, sql);
    }
    if (!stmt)
        raise(err::SyntaxError, kEngine, QStringLiteral("Die SQL-Anweisung ist leer."));
    if (tail) {
        // one statement per command: anything after it but blanks and ';' is refused
        for (const char* p = tail; *p; ++p) {
            if (*p != ' ' && *p != ';' && *p != '\n' && *p != '\r' && *p != '\t') {
                sqlite3_finalize(stmt);
                m_errors.clear();
                Error e{err::SyntaxError, kEngine,
                        QStringLiteral("Zeichen nach dem Ende der SQL-Anweisung gefunden.")};
                m_errors.append(e);
                throw com::ComError(e.number, e.source, e.description);
            }
        }
    }
    StatementLease lease(this, sql, stmt, seen.tables(m_schemaGeneration));
    if (!sqlite3_stmt_readonly(stmt))
        loadPendingRecordsets(*this, lease.tables()); // (as above)
    return lease;
}

void ConnectionImpl::returnStatement(const QString& key, sqlite3_stmt* stmt, const StatementTables& tables)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!m_db) {
        sqlite3_finalize(stmt);
        return;
    }
    // a few idle copies of one text serve the statements that run nested (a cursor and its updates)
    if (m_statements.countOf(key) >= 4) {
        sqlite3_finalize(stmt);
        return;
    }
    const qsizetype bytes = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_MEMUSED, 0) + 2 * key.size();
    m_statements.put(key, IdleStatement{stmt, tables}, bytes,
                     [](const IdleStatement& dropped) { sqlite3_finalize(dropped.stmt); });
}

void ConnectionImpl::bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    // (most texts are short and plain ASCII: their bytes are the UTF-8 form, copied on the stack
    // instead of into a new array; the engine copies them in turn)
    const qsizetype n = text.size();
    char bytes[256];
    if (n <= qsizetype(sizeof bytes)) {
        const ushort* c = text.utf16();
        qsizetype i = 0;
        for (; i < n && c[i] < 0x80; ++i)
            bytes[i] = char(c[i]);
        if (i == n) {
            sqlite3_bind_text(stmt, index, bytes, int(n), SQLITE_TRANSIENT);
            return;
        }
    }
    const QByteArray u = text.toUtf8();
    sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void ConnectionImpl::bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (isNullValue(v)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    const int id = typeIdOf(v);
    switch (id) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0);
        return;
    case QMetaType::Int:
        sqlite3_bind_int(stmt, index, v.value<int>());
        return;
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.value<double>());
        return;
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // a date alone is its midnight, also where a zone's clock skips it
        const QByteArray t = storedDateText(id == QMetaType::QDate ? packDate(v.toDate(), QTime(0, 0))
                                                                   : packDate(v.toDateTime()));
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QString:
        bindText(stmt, index, *static_cast<const QString*>(v.constData()));
        return;
    default: {
        const QByteArray u = id == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

StatementLease ConnectionImpl::prepareJet(const QString& jet, const QVariantList& values)
{
    const PreparedText& t = translate(jet);
    StatementLease lease = prepare(t.sql);
    sqlite3_stmt* stmt = lease.get();
    const int n = sqlite3_bind_parameter_count(stmt);
    if (values.size() < n) {
        m_errors.clear();
        Error e{err::ParameterMissing, kEngine, errorText(err::ParameterMissing)};
        m_errors.append(e);
        throw com::ComError(e.number, e.source, e.description);
    }
    for (int i = 1; i <= n; ++i)
        bindValue(stmt, i, values[i - 1]);
    return lease;
}

int ConnectionImpl::stepDone(sqlite3_stmt* stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raiseEngine(rc, kEngine);
    return sqlite3_changes(m_db);
}

std::optional<QVariant> ConnectionImpl::stepFirstValue(sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE)
        return std::nullopt;
    if (rc != SQLITE_ROW)
        raiseEngine(rc, kEngine);
    if (sqlite3_column_count(stmt) < 1)
        return std::nullopt;
    switch (sqlite3_column_type(stmt, 0)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, 0)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, 0));
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(stmt, 0);
        return QVariant(QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(stmt, 0)));
    }
    default: {
        const void* text = sqlite3_column_text16(stmt, 0);
        return QVariant(QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(stmt, 0) / 2));
    }
    }
}

void ConnectionImpl::raiseEngine(int rc, const QString& source, const QString& context)
{
    const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    const int ext = m_db ? sqlite3_extended_errcode(m_db) : rc;
    Error e;
    e.source = source.isEmpty() ? kEngine : source;
    e.nativeError = ext;
    e.number = err::Fail;
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        e.nativeError = err::NativeDuplicateKey;
        e.sqlState = QStringLiteral("3022");
        e.description =
            QStringLiteral("Die von Ihnen vorgenommenen Änderungen wurden nicht durchgeführt, da sie im "
                           "Index, Primärschlüssel "
                           "oder in der Beziehung doppelte Werte erzeugen würden (%1). Ändern Sie die Daten "
                           "in dem Feld oder "
                           "den Feldern, die doppelte Daten enthalten, und versuchen Sie es erneut.")
                .arg(msg);
        break;
    case SQLITE_CONSTRAINT_NOTNULL: {
        QString field = msg.section(QLatin1Char(':'), 1).trimmed();
        e.sqlState = QStringLiteral("3314");
        e.description = QStringLiteral("Das Feld '%1' darf nicht Null sein.").arg(field);
        break;
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        e.sqlState = QStringLiteral("3201");
        e.description =
            QStringLiteral("Der Datensatz kann nicht hinzugefügt, geändert oder gelöscht werden, da ein "
                           "zugehöriger Datensatz in einer anderen Tabelle erforderlich ist.");
        break;
    case SQLITE_READONLY_DBMOVED:
        e.description = QStringLiteral("Die Datei '%1' wurde verschoben oder gelöscht, während sie geöffnet "
                                       "war. Die Änderung kann nicht gespeichert werden.")
                            .arg(path);
        break;
    default:
        if (isBusyCode(ext)) {
            e.description = lockedText(path);
        } else if ((ext & 0xff) == SQLITE_FULL) {
            e.description = QStringLiteral("Die Datei '%1' kann nicht wachsen: Auf dem Datenträger ist kein "
                                           "Platz mehr frei. Die Änderung wurde nicht gespeichert.")
                                .arg(path);
        } else if ((ext & 0xff) == SQLITE_IOERR) {
            e.description = QStringLiteral("Die Datei '%1' kann nicht gelesen oder geschrieben werden: Der "
                                           "Datenträger meldet einen Ein-/Ausgabefehler. Die Änderung wurde "
                                           "nicht gespeichert.")
                                .arg(path);
        } else if ((ext & 0xff) == SQLITE_LOCKED) {
            e.description = QStringLiteral("Die Datenbank ist gesperrt: %1").arg(msg);
        } else if ((ext & 0xff) == SQLITE_READONLY) {
            e.description = readOnlyText(path);
        } else if ((rc & 0xff) == SQLITE_ERROR && msg.startsWith(QLatin1String("no such table"))) {
            e.number = err::NoSuchTable;
            e.description = QStringLiteral("Die Eingabetabelle oder -abfrage '%1' wurde nicht gefunden.")
                                .arg(msg.section(QLatin1Char(':'), 1).trimmed());
        } else if ((rc & 0xff) == SQLITE_ERROR && msg.startsWith(QLatin1String("no such column"))) {
            // a name that is neither a column nor a given parameter
            e.number = err::ParameterMissing;
            e.description = QStringLiteral("%1 (%2)").arg(errorText(err::ParameterMissing),
                                                          msg.section(QLatin1Char(':'), 1).trimmed());
        } else if ((rc & 0xff) == SQLITE_ERROR) {
            e.number = err::SyntaxError;
            e.description = QStringLiteral("Fehler in der SQL-Anweisung: %1").arg(msg);
        } else {
            e.description = QStringLiteral("Datenbankfehler: %1").arg(msg);
        }
        break;
    }
    Q_UNUSED(context);
    m_errors.clear();
    m_errors.append(e);
    noteFailureInTransaction(ext, e);
    throw com::ComError(e.number, e.source, e.description);
}

void ConnectionImpl::noteFailureInTransaction(int code, const Error& e)
{
    if (!inTransaction || !m_db)
        return;
    // The engine undoes only the failed statement where it can (a statement with a journal of its
    // own) and the whole transaction otherwise: the rest of a transaction could then be committed
    // without what the refused write held, or go on to fail write after write on the same disk.
    if (isStorageFailure(code) && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (sqlite3_get_autocommit(m_db)) {
        inTransaction = false;
        endedTransaction = std::exchange(transactionNumber, 0);
        endedBy = e;
        endedUnreported = true;
    }
}

const TableInfo* ConnectionImpl::tableInfo(const QString& name)
{
    const QString key = name.toCaseFolded();
    auto it = m_tables.constFind(key);
    if (it != m_tables.constEnd())
        return it.value().get();
    std::shared_ptr<TableInfo> info;
    {
        StatementLease kind = prepare(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN "
                                                     "('table','view') AND lower(name) = lower(?1)"));
        const QByteArray u = name.toUtf8();
        sqlite3_bind_text(kind.get(), 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(kind.get()) == SQLITE_ROW) {
            info = std::make_shared<TableInfo>();
            info->name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0)));
            info->isView =
                qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 1)), "view") == 0;
        }
    }
    if (info) {
        StatementLease cols = prepare(QStringLiteral(
            "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info(?1)"));
        const QByteArray u = info->name.toUtf8();
        sqlite3_bind_text(cols.get(), 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(cols.get()) == SQLITE_ROW) {
            TableColumn c;
            c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 0)));
            c.declType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 1)));
            c.notNull = sqlite3_column_int(cols.get(), 2) != 0;
            c.hasDefault = sqlite3_column_int(cols.get(), 3) != 0;
            c.primaryKey = sqlite3_column_int(cols.get(), 4) != 0;
            if (c.primaryKey)
                ++info->pkCount;
            info->columns.push_back(c);
        }
        if (!info->isView) {
            // columns that a trigger on inserts may set (read back after an insert)
            StatementLease trg = prepare(QStringLiteral(
                "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND lower(tbl_name) = lower(?1)"));
            sqlite3_bind_text(trg.get(), 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            QString triggers;
            while (sqlite3_step(trg.get()) == SQLITE_ROW) {
                const QString text =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(trg.get(), 0)));
                if (text.contains(QLatin1String("INSERT"), Qt::CaseInsensitive))
                    triggers += text + QLatin1Char('\n');
            }
            if (!triggers.isEmpty())
                for (TableColumn& c : info->columns) {
                    const QRegularExpression word(QStringLiteral("(^|[^\\w])\"?%1\"?($|[^\\w])")
                                                      .arg(QRegularExpression::escape(c.name)),
                                                  QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::UseUnicodePropertiesOption);
                    c.namedByInsertTrigger = word.match(triggers).hasMatch();
                }
            // unique indexes over NOT NULL columns locate a row as well as the primary key
            StatementLease idx = prepare(QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE "
                                                        "\"unique\" = 1 AND origin <> 'pk' AND partial = 0"));
            sqlite3_bind_text(idx.get(), 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            QStringList names;
            while (sqlite3_step(idx.get()) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(idx.get(), 0)));
            for (const QString& index : names) {
                StatementLease cols2 =
                    prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
                const QByteArray iu = index.toUtf8();
                sqlite3_bind_text(cols2.get(), 1, iu.constData(), int(iu.size()), SQLITE_TRANSIENT);
                QStringList key;
                bool usable = true;
                while (sqlite3_step(cols2.get()) == SQLITE_ROW) {
                    const char* n = reinterpret_cast<const char*>(sqlite3_column_text(cols2.get(), 0));
                    if (!n) { // an index on an expression
                        usable = false;
                        continue;
                    }
                    const QString name = QString::fromUtf8(n);
                    bool notNull = false;
                    for (const TableColumn& c : info->columns)
                        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                            notNull = c.notNull || c.primaryKey;
                    usable = usable && notNull;
                    key << name;
                }
                if (usable && !key.isEmpty())
                    info->uniqueKeys.push_back(key);
            }
        }
        if (!info->isView && info->pkCount == 1) {
            for (size_t i = 0; i < info->columns.size(); ++i)
                if (info->columns[i].primaryKey &&
                    info->columns[i].declType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    info->rowidColumn = int(i);
        }
    }
    m_tables.insert(key, info);
    return info.get();
}

bool ConnectionImpl::isTableOrView(const QString& name)
{
    return tableInfo(name) != nullptr;
}

} // namespace detail

// ---- Connection ------------------------------------------------------------------------------------

Connection::Connection() : m_impl(std::make_unique<detail::ConnectionImpl>(this)) {}

Connection::~Connection() = default;

ConnectionPtr Connection::create()
{
    return ConnectionPtr(new Connection());
}

void Connection::open(const QString& path, OpenMode mode)
{
    m_impl->open(path, mode);
}

void Connection::close()
{
    if (m_impl->transactionOpen())
        raise(
            err::IllegalOperation, kSource,
            QStringLiteral("Die Verbindung kann nicht geschlossen werden, solange eine Transaktion geöffnet "
                           "ist. Beenden Sie die Transaktion zuerst mit CommitTrans oder RollbackTrans."));
    m_impl->close();
}

bool Connection::isOpen() const
{
    return m_impl->isOpen();
}

bool Connection::isReadOnly() const
{
    return m_impl->isReadOnly();
}

void Connection::setBusyTimeout(int milliseconds)
{
    m_impl->busyTimeout = std::max(0, milliseconds);
    if (sqlite3* db = m_impl->db())
        sqlite3_busy_timeout(db, m_impl->busyTimeout);
}

int Connection::busyTimeout() const
{
    return m_impl->busyTimeout;
}

QString Connection::dataSource() const
{
    return m_impl->path;
}

QString Connection::connectionString() const
{
    return m_impl->path.isEmpty() ? QString() : QStringLiteral("Data Source=") + m_impl->path;
}

std::optional<QVariant> Connection::firstValue(const QString& statement, const QVariantList& parameters)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    c.clearErrors();
    const detail::StatementLease lease = c.prepareJet(statement, parameters);
    return c.stepFirstValue(lease.get());
}

QStringList Connection::queryPlan(const QString& statement)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    c.clearErrors();
    const QString sql = QStringLiteral("EXPLAIN QUERY PLAN ") + c.translate(statement).sql;
    const detail::StatementLease lease = c.prepare(sql);
    sqlite3_stmt* st = lease.get();
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int last = sqlite3_column_count(st) - 1; // the detail text
        const unsigned char* text = last >= 0 ? sqlite3_column_text(st, last) : nullptr;
        lines.append(text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
    }
    if (rc != SQLITE_DONE)
        c.raiseEngine(rc, kSource);
    return lines;
}

RecordsetPtr Connection::execute(const QString& statement, long* recordsAffected, int options)
{
    return execute(statement, QVariantList(), recordsAffected, options);
}

RecordsetPtr Connection::execute(const QString& statement, const QVariantList& parameters,
                                 long* recordsAffected, int options)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    c.clearErrors();
    if (recordsAffected)
        *recordsAffected = 0;
    const bool table = (options & 0xff) == adCmdTable;
    const QString jet = table ? QStringLiteral("SELECT * FROM [%1]").arg(statement) : statement;
    bool rows = false;
    bool ddl = false;
    {
        detail::StatementLease lease = c.prepareJet(jet, parameters);
        sqlite3_stmt* stmt = lease.get();
        rows = sqlite3_column_count(stmt) > 0;
        if (!rows) {
            const QString word = firstWord(QString::fromUtf8(sqlite3_sql(stmt)));
            ddl = word == QLatin1String("CREATE") || word == QLatin1String("DROP") ||
                  word == QLatin1String("ALTER");
            const int changes = c.stepDone(stmt);
            if (recordsAffected)
                *recordsAffected = changes;
        }
    }
    if (ddl)
        schemaChanged();
    RecordsetPtr rs = Recordset::create();
    if (rows && !(options & adExecuteNoRecords))
        detail::implOf(*rs).openOn(shared_from_this(), jet, parameters, adLockReadOnly, adCmdText, nullptr);
    return rs;
}

int Connection::beginTrans()
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (c.transactionOpen())
        raise(err::IllegalOperation, kSource,
              QStringLiteral(
                  "Es ist bereits eine Transaktion geöffnet; verschachtelte Transaktionen werden nicht "
                  "unterstützt."));
    c.clearErrors();
    // A transaction that can write takes the write lock at once (waiting for another writer up to
    // the busy time-out): one that took it only at its first write after reading could not wait
    // for it and would fail at once.
    c.endedUnreported = false;
    auto lease = c.prepare(c.isReadOnly() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    c.stepDone(lease.get());
    c.inTransaction = true;
    c.transactionNumber = ++c.lastTransaction;
    return 1;
}

void Connection::commitTrans()
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (!c.transactionOpen()) {
        // What the transaction held is not stored: the commit says why.
        if (const Error* ended = c.endedFailure(c.lastTransaction); ended && c.endedUnreported) {
            c.endedUnreported = false;
            const Error e = *ended;
            c.clearErrors();
            c.errors().append(e);
            throw com::ComError(e.number, e.source, e.description);
        }
        raise(err::NoTransaction, kSource);
    }
    c.clearErrors();
    auto lease = c.prepare(QStringLiteral("COMMIT"));
    try {
        c.stepDone(lease.get());
    } catch (const com::ComError&) {
        // a commit that found the file locked leaves the transaction open (it can be committed
        // again or rolled back); one that the engine ended by rolling back leaves none (and its
        // failure is the one the caller gets now)
        c.inTransaction = !sqlite3_get_autocommit(c.db());
        if (!c.inTransaction) {
            c.transactionNumber = 0;
            c.endedUnreported = false;
        }
        throw;
    }
    c.inTransaction = false;
    c.transactionNumber = 0;
}

void Connection::rollbackTrans()
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    c.endedUnreported = false;
    if (!c.transactionOpen())
        raise(err::NoTransaction, kSource);
    c.clearErrors();
    c.inTransaction = false;
    c.transactionNumber = 0;
    auto lease = c.prepare(QStringLiteral("ROLLBACK"));
    c.stepDone(lease.get());
}

namespace {
// The statement of a savepoint command with a checked name (a name is never quoted into SQL as it
// comes).
QString savepointStatement(const char* command, const QString& name)
{
    const bool plain = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    });
    if (!plain)
        raise(err::InvalidArgument, kSource, QStringLiteral("Ungültiger Name eines Sicherungspunkts: '%1'").arg(name));
    return QLatin1String(command) + name;
}
} // namespace

void Connection::savepoint(const QString& name)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (!c.transactionOpen())
        raise(err::NoTransaction, kSource);
    c.clearErrors();
    auto lease = c.prepare(savepointStatement("SAVEPOINT ", name));
    c.stepDone(lease.get());
}

void Connection::releaseSavepoint(const QString& name)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (!c.transactionOpen())
        raise(err::NoTransaction, kSource);
    c.clearErrors();
    auto lease = c.prepare(savepointStatement("RELEASE ", name));
    c.stepDone(lease.get());
}

void Connection::rollbackToSavepoint(const QString& name)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (!c.transactionOpen())
        raise(err::NoTransaction, kSource);
    c.clearErrors();
    {
        auto lease = c.prepare(savepointStatement("ROLLBACK TO ", name));
        c.stepDone(lease.get());
    }
    auto lease = c.prepare(savepointStatement("RELEASE ", name));
    c.stepDone(lease.get());
}

bool detail::ConnectionImpl::transactionOpen()
{
    if (inTransaction && m_db && sqlite3_get_autocommit(m_db)) {
        inTransaction = false;
        transactionNumber = 0;
    }
    return inTransaction;
}

bool Connection::inTransaction() const
{
    return m_impl->transactionOpen();
}

uint64_t Connection::transactionNumber() const
{
    return m_impl->transactionOpen() ? m_impl->transactionNumber : 0;
}

std::optional<Error> Connection::transactionEndedBy(uint64_t number) const
{
    m_impl->transactionOpen();
    const Error* ended = m_impl->endedFailure(number == 0 ? m_impl->lastTransaction : number);
    return ended ? std::optional<Error>(*ended) : std::nullopt;
}

const Errors& Connection::errors() const
{
    return m_impl->errors();
}

void Connection::clearErrors()
{
    m_impl->clearErrors();
}

namespace {

// The page cache of a copy made by compaction, in KiB (the file's own is larger).
constexpr int kCompactionCacheKib = 16 * 1024;

// The size of the connection's page cache in KiB, 0 when it cannot be read.
int64_t pageCacheKib(sqlite3* db)
{
    int64_t size = 0;
    int64_t pageSize = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return size < 0 ? -size : size * pageSize / 1024; // negative: KiB; positive: pages
}

} // namespace

void Connection::compactInto(const QString& target)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (c.transactionOpen())
        raise(err::IllegalOperation, kSource,
              QStringLiteral("Die Datenbank kann während einer Transaktion nicht komprimiert werden."));
    if (QFileInfo::exists(target))
        raise(err::InvalidArgument, kSource,
              QStringLiteral("Die Zieldatei '%1' existiert bereits.").arg(target));
    c.clearErrors();
    // A copy that the engine could not finish (the disk full, a write failed) is removed, and with it
    // the journal the engine keeps of it: a copy larger than the page cache has pages written out
    // before its end, under a journal that a failure leaves in place.
    const auto removeCopy = [&target] {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    };
    try {
        // The engine gives the copy a page cache of the size of the file's: with the connection's
        // 64 MiB, two caches of a large project filled for one pass that reads and writes each page
        // once (130 MB of memory at the close of a project of a million observations, at no gain in
        // time). A copy that is larger than the cache writes its pages out as it goes.
        std::optional<SmallPageCache> cache;
        if (pageCacheKib(c.db()) > kCompactionCacheKib)
            cache.emplace(shared_from_this(), kCompactionCacheKib, false);
        auto lease = c.prepare(QStringLiteral("VACUUM INTO ?1"));
        const QByteArray name = QFile::encodeName(target);
        sqlite3_bind_text(lease.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        c.stepDone(lease.get());
    } catch (...) {
        removeCopy();
        throw;
    }
    sqlite3* copy = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        problem = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : "");
    } else {
        jetsql::registerFunctions(copy); // indexes of the copy use the collation
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(copy, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
            QStringList lines;
            while (sqlite3_step(check) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
            if (lines != QStringList{QStringLiteral("ok")})
                problem = lines.join(QLatin1Char('\n'));
        } else {
            problem = QString::fromUtf8(sqlite3_errmsg(copy));
        }
        sqlite3_finalize(check);
    }
    sqlite3_close_v2(copy);
    if (!problem.isEmpty()) {
        removeCopy();
        raise(err::Fail, kEngine,
              QStringLiteral("Die Prüfung der komprimierten Datenbank '%1' ist "
                             "fehlgeschlagen: %2")
                  .arg(target, problem));
    }
}

Connection::ContentMark Connection::contentMark() const
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    const auto pragma = [&c](const char* name) {
        const std::optional<QVariant> value = c.stepFirstValue(c.prepare(QString::fromLatin1(name)).get());
        return value ? value->toLongLong() : 0;
    };
    ContentMark mark;
    mark.changes = sqlite3_total_changes64(c.db());
    mark.dataVersion = pragma("PRAGMA data_version");
    mark.schemaVersion = pragma("PRAGMA schema_version");
    return mark;
}

bool Connection::holdExclusiveLock(int timeout)
{
    detail::ConnectionImpl& c = *m_impl;
    c.requireOpen(kSource);
    if (c.transactionOpen())
        raise(err::IllegalOperation, kSource);
    if (c.isReadOnly())
        return false;
    sqlite3* db = c.db();
    auto run = [db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    QString journalMode;
    {
        auto lease = c.prepare(QStringLiteral("PRAGMA journal_mode"));
        if (sqlite3_step(lease.get()) == SQLITE_ROW)
            journalMode =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lease.get(), 0)));
    }
    if (journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return false;
    // In the exclusive locking mode the lock a transaction took is kept after its end.
    sqlite3_busy_timeout(db, std::max(0, timeout));
    bool held = run("PRAGMA locking_mode = EXCLUSIVE") && run("BEGIN EXCLUSIVE");
    if (held)
        held = run("COMMIT");
    if (!held) {
        run("ROLLBACK");
        // the normal mode drops the locks at the next access
        run("PRAGMA locking_mode = NORMAL");
        run("SELECT count(*) FROM sqlite_master");
    }
    sqlite3_busy_timeout(db, c.busyTimeout);
    return held;
}

sqlite3* Connection::handle() const
{
    return m_impl->db();
}

void Connection::schemaChanged()
{
    m_impl->schemaChanged();
}

void Connection::raiseEngineFailure(int rc, const QString& source)
{
    m_impl->raiseEngine(rc, source);
}

// ---- Test hooks ------------------------------------------------------------------------------------

namespace testhooks {

CacheFill cacheFill(const Connection& connection)
{
    detail::ConnectionImpl& c = detail::implOf(connection);
    return CacheFill{c.statementCache().count(), c.statementCache().bytes(), c.translationCache().count(),
                     c.translationCache().bytes()};
}

CacheLimits cacheLimits(const Connection& connection)
{
    detail::ConnectionImpl& c = detail::implOf(connection);
    return CacheLimits{c.statementCache().maxCount(), c.statementCache().maxBytes(),
                       c.translationCache().maxCount(), c.translationCache().maxBytes()};
}

void appendError(Connection& connection, const Error& error)
{
    detail::implOf(connection).errors().append(error);
}

void setCacheLimits(Connection& connection, const CacheLimits& limits)
{
    detail::ConnectionImpl& c = detail::implOf(connection);
    c.statementCache().setLimits(limits.statements, limits.statementBytes);
    c.translationCache().setLimits(limits.translations, limits.translationBytes);
}

SmallPageCacheAtOpen::SmallPageCacheAtOpen(int kib) : m_before(std::exchange(pageCacheKibAtOpen(), kib)) {}

SmallPageCacheAtOpen::~SmallPageCacheAtOpen()
{
    pageCacheKibAtOpen() = m_before;
}

} // namespace testhooks

// ---- A small page cache -------------------------------------------------------------------------

SmallPageCache::SmallPageCache(ConnectionPtr conn, int kib, bool giveBack) : m_conn(std::move(conn))
{
    sqlite3* db = m_conn && m_conn->isOpen() ? m_conn->handle() : nullptr;
    if (!db)
        return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        m_before = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (!m_before)
        return;
    const QByteArray set = "PRAGMA cache_size = " + QByteArray::number(-int64_t(kib));
    if (sqlite3_exec(db, set.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_before.reset();
        return;
    }
    // (the engine frees the pages above the new size itself)
    if (!giveBack)
        return;
    // the pages above the new size are freed now; their memory goes back to the system rather
    // than waiting in the allocator's free lists beside what the pass allocates
    sqlite3_db_release_memory(db);
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

SmallPageCache::~SmallPageCache()
{
    if (!m_before || !m_conn || !m_conn->isOpen() || !m_conn->handle())
        return;
    const QByteArray set = "PRAGMA cache_size = " + QByteArray::number(*m_before);
    sqlite3_exec(m_conn->handle(), set.constData(), nullptr, nullptr, nullptr);
}

} // namespace ado
