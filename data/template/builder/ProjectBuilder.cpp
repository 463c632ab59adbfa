// Builder of project database files: schema scripts, then row files loaded by column names and
// typed by the declared column types, then a check of the relations and a VACUUM.
#include "ProjectBuilder.h"

#include "jetsql/JetSql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

#include <memory>

namespace projectbuilder {

namespace {

QString lastError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt prepare(sqlite3* db, const QString& sql, const QString& file)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr) != SQLITE_OK)
        throw BuildError(file, 0, 0, lastError(db));
    return Stmt(s);
}

void exec(sqlite3* db, const char* sql, const QString& context)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw BuildError(context, 0, 0, msg);
    }
}

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

enum class Kind { Integer, Boolean, Real, DateTime, Text };

Kind kindOf(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.startsWith(QStringLiteral("BOOLEAN")))
        return Kind::Boolean;
    if (t.contains(QStringLiteral("INT")))
        return Kind::Integer;
    if (t.startsWith(QStringLiteral("DOUBLE")) || t.startsWith(QStringLiteral("REAL")) ||
        t.startsWith(QStringLiteral("FLOAT")) || t.startsWith(QStringLiteral("CURRENCY")) ||
        t.startsWith(QStringLiteral("NUMERIC")) || t.startsWith(QStringLiteral("DECIMAL")))
        return Kind::Real;
    if (t.startsWith(QStringLiteral("DATETIME")) || t.startsWith(QStringLiteral("DATE")))
        return Kind::DateTime;
    return Kind::Text;
}

struct Column {
    QString name;
    Kind kind;
};

// The columns of a table by case-folded name, and the table's name as the schema spells it.
struct TableInfo {
    QString name;
    QHash<QString, Column> columns;
};

std::optional<TableInfo> tableInfo(sqlite3* db, const QString& wanted, const QString& file)
{
    Stmt s = prepare(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), file);
    QString found;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        if (name.compare(wanted, Qt::CaseInsensitive) == 0 || name.toCaseFolded() == wanted.toCaseFolded())
            found = name;
    }
    if (found.isEmpty())
        return std::nullopt;
    TableInfo info;
    info.name = found;
    Stmt cols = prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(found)), file);
    while (sqlite3_step(cols.get()) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 1)));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 2));
        info.columns.insert(name.toCaseFolded(), Column{name, kindOf(QString::fromUtf8(type ? type : ""))});
    }
    return info;
}

// The stored text of a date-time: "yyyy-MM-dd HH:mm:ss", with ".zzz" when the milliseconds are not 0.
std::optional<QString> normalizedDateTime(const QString& value)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$)"));
    const QRegularExpressionMatch m = re.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7))
        ms = m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0,
                     m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    QString text = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                   time.toString(QStringLiteral("HH:mm:ss"));
    if (ms != 0)
        text += time.toString(QStringLiteral(".zzz"));
    return text;
}

void bindValue(sqlite3_stmt* s, int index, const Column& column, const std::optional<QString>& value,
               const QString& file, int line, int fieldColumn)
{
    if (!value.has_value()) {
        sqlite3_bind_null(s, index);
        return;
    }
    const QString& v = *value;
    auto fail = [&](const QString& what) {
        throw BuildError(file, line, fieldColumn,
                         QStringLiteral("column \"%1\": \"%2\" is not %3").arg(column.name, v, what));
    };
    switch (column.kind) {
    case Kind::Boolean: {
        if (v == QLatin1String("-1"))
            sqlite3_bind_int(s, index, -1);
        else if (v == QLatin1String("0"))
            sqlite3_bind_int(s, index, 0);
        else
            fail(QStringLiteral("a Boolean (-1 or 0)"));
        return;
    }
    case Kind::Integer: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("a whole number"));
        sqlite3_bind_int64(s, index, n);
        return;
    }
    case Kind::Real: {
        bool ok = false;
        const double d = QLocale::c().toDouble(v, &ok);
        if (!ok)
            fail(QStringLiteral("a number"));
        sqlite3_bind_double(s, index, d);
        return;
    }
    case Kind::DateTime: {
        const std::optional<QString> text = normalizedDateTime(v);
        if (!text)
            fail(QStringLiteral("a date (yyyy-MM-dd[ HH:mm:ss[.zzz]])"));
        const QByteArray utf8 = text->toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    case Kind::Text: {
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Line of the statement that begins at `offset` of `text`, past the blanks and comments before it.
int lineAt(const QByteArray& text, qsizetype offset)
{
    const qsizetype n = text.size();
    for (;;) {
        while (offset < n && QChar::isSpace(uchar(text.at(offset))))
            ++offset;
        if (offset + 1 < n && text.at(offset) == '-' && text.at(offset + 1) == '-') {
            while (offset < n && text.at(offset) != '\n')
                ++offset;
        } else if (offset + 1 < n && text.at(offset) == '/' && text.at(offset + 1) == '*') {
            const qsizetype end = text.indexOf("*/", offset + 2);
            offset = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return int(text.left(offset).count('\n')) + 1;
}

struct ConnectionDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

} // namespace

void ProjectBuilder::applySchemaFile(const QString& path)
{
    sqlite3* db = m_db;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BuildError(path, 0, 0, QStringLiteral("cannot be read: ") + f.errorString());
    const QByteArray sql = f.readAll();
    const char* begin = sql.constData();
    const char* tail = begin;
    while (*tail) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        const int line = lineAt(sql, tail - begin);
        if (sqlite3_prepare_v2(db, tail, -1, &raw, &next) != SQLITE_OK)
            throw BuildError(path, line, 0, lastError(db));
        Stmt s(raw);
        if (raw) {
            const int rc = sqlite3_step(raw);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw BuildError(path, line, 0, lastError(db));
        }
        if (next == tail)
            break;
        tail = next;
    }
}

void ProjectBuilder::loadRowFile(const QString& path, bool replace)
{
    sqlite3* db = m_db;
    const CsvTable csv = readCsv(path);
    const QString tableName = QFileInfo(path).completeBaseName();
    const std::optional<TableInfo> info = tableInfo(db, tableName, path);
    if (!info)
        throw BuildError(path, 0, 0, QStringLiteral("no table \"%1\" in the schema").arg(tableName));

    QList<Column> columns;
    QStringList names;
    for (qsizetype c = 0; c < csv.header.size(); ++c) {
        const auto it = info->columns.constFind(csv.header[c].toCaseFolded());
        if (it == info->columns.constEnd())
            throw BuildError(
                path, 1, int(c) + 1,
                QStringLiteral("table \"%1\" has no column \"%2\"").arg(info->name, csv.header[c]));
        columns.append(*it);
        names.append(quoteIdentifier(it->name));
    }
    QStringList marks;
    for (qsizetype c = 0; c < columns.size(); ++c)
        marks.append(QStringLiteral("?%1").arg(c + 1));
    const QString sql =
        QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
            .arg(replace ? QStringLiteral("OR REPLACE ") : QString(), quoteIdentifier(info->name),
                 names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Stmt insert = prepare(db, sql, path);
    auto& origins = m_origins[info->name];
    for (const CsvRecord& record : csv.records) {
        sqlite3_reset(insert.get());
        sqlite3_clear_bindings(insert.get());
        for (qsizetype c = 0; c < columns.size(); ++c)
            bindValue(insert.get(), int(c) + 1, columns[c], record.fields[c], path, record.line, int(c) + 1);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw BuildError(path, record.line, 0, lastError(db));
        origins.insert(sqlite3_last_insert_rowid(db), {path, record.line});
    }
}

void ProjectBuilder::checkForeignKeys()
{
    sqlite3* db = m_db;
    Stmt s = prepare(db, QStringLiteral("PRAGMA foreign_key_check"), QStringLiteral("foreign key check"));
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return;
    const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    const qint64 rowid = sqlite3_column_int64(s.get(), 1);
    const QString parent = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2)));
    const auto origin = m_origins.value(table).value(rowid, {QString(), 0});
    throw BuildError(
        origin.first.isEmpty() ? table : origin.first, origin.second, 0,
        QStringLiteral("row of \"%1\" refers to a row of \"%2\" that does not exist").arg(table, parent));
}

void build(const BuildOptions& options)
{
    const QString temp = options.output + QStringLiteral(".tmp");
    QFile::remove(temp);
    QDir().mkpath(QFileInfo(options.output).absolutePath());

    {
        sqlite3* raw = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &raw,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const QString msg = raw ? lastError(raw) : QStringLiteral("cannot open");
            sqlite3_close(raw);
            throw BuildError(temp, 0, 0, msg);
        }
        std::unique_ptr<sqlite3, ConnectionDeleter> db(raw);
        jetsql::registerFunctions(raw);
        try {
            exec(raw, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA foreign_keys=OFF;", temp);
            exec(raw, "BEGIN", temp);
            ProjectBuilder builder(raw);
            for (const QString& folder : options.schemaFolders) {
                const QStringList files =
                    QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
                if (files.isEmpty())
                    throw BuildError(folder, 0, 0, QStringLiteral("no schema scripts (*.sql)"));
                for (const QString& f : files)
                    builder.applySchemaFile(QDir(folder).filePath(f));
            }
            for (const RowSource& source : options.rowSources) {
                const QStringList files =
                    QDir(source.folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
                for (const QString& f : files)
                    builder.loadRowFile(QDir(source.folder).filePath(f), source.replace);
            }
            builder.checkForeignKeys();
            exec(raw, "COMMIT", temp);
            exec(raw, "VACUUM", temp);
        } catch (...) {
            db.reset();
            QFile::remove(temp);
            throw;
        }
    }
    QFile::remove(options.output);
    if (!QFile::rename(temp, options.output)) {
        QFile::remove(temp);
        throw BuildError(options.output, 0, 0, QStringLiteral("cannot be written"));
    }
}

void writeSchemaListing(const QString& project, const QString& output)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(project).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        const QString msg = raw ? lastError(raw) : QStringLiteral("cannot open");
        sqlite3_close(raw);
        throw BuildError(project, 0, 0, msg);
    }
    std::unique_ptr<sqlite3, ConnectionDeleter> db(raw);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(raw,
                           "SELECT type, name, sql FROM sqlite_schema WHERE type IN ('view', 'trigger') "
                           "ORDER BY type, name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throw BuildError(project, 0, 0, lastError(raw));
    QByteArray text = "// Generated by fq_projectbuilder from the template project; do not edit.\n"
                      "#include \"core/project/ProjectSchema.h\"\n\n"
                      "const std::vector<SchemaObject>& TemplateSchemaObjects()\n{\n"
                      "    static const std::vector<SchemaObject> objects = {\n";
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QByteArray fields[3];
        for (int i = 0; i < 3; ++i)
            fields[i] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        for (const QByteArray& field : fields)
            if (field.contains(")fqsql\""))
                throw BuildError(project, 0, 0, QStringLiteral("a schema text holds the end of a literal"));
        text += "        {R\"fqsql(" + fields[0] + ")fqsql\", R\"fqsql(" + fields[1] +
                ")fqsql\",\n         R\"fqsql(" + fields[2] + ")fqsql\"},\n";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw BuildError(project, 0, 0, lastError(raw));
    text += "    };\n    return objects;\n}\n";
    // Written only when it changes, so that the program is not built again for an unchanged schema.
    QFile existing(output);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return;
    existing.close();
    QDir().mkpath(QFileInfo(output).absolutePath());
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        throw BuildError(output, 0, 0, QStringLiteral("cannot be written"));
}

} // namespace projectbuilder
