#include "core/project/ProjectSchema.h"

#include "ado/Error.h"
#include "com/ComError.h"

#include <QHash>

#include <functional>

#include <sqlite3.h>

namespace modDBUtil {

namespace {

// The key of a schema object: its type and its name without regard to case (as SQLite compares
// the names of its schema).
QString keyOf(const QString& type, const QString& name)
{
    return type + QLatin1Char('\x1f') + name.toCaseFolded();
}

// The text of a column of the row at hand (its number from 0).
using ColumnText = std::function<QString(int)>;

// Runs a query with the engine itself and hands each row to row; raises ComError when the query
// cannot be run to its end.
void forEachRow(sqlite3* db, const char* query, const std::function<void(const ColumnText&)>& row)
{
    sqlite3_stmt* stmt = nullptr;
    if (!db || sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) != SQLITE_OK)
        throw com::ComError(ado::err::Fail, QStringLiteral("FQ.modDBUtil"),
                            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
    const ColumnText text = [stmt](int column) {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return chars ? QString::fromUtf8(chars) : QString();
    };
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(text);
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw com::ComError(ado::err::Fail, QStringLiteral("FQ.modDBUtil"), error);
}

} // namespace

QStringList ForeignSchemaObjects(const ado::Connection& conn)
{
    QHash<QString, QString> own; // key -> SQL
    for (const SchemaObject& o : TemplateSchemaObjects())
        own.insert(keyOf(QString::fromUtf8(o.type), QString::fromUtf8(o.name)), QString::fromUtf8(o.sql));

    // Read with the engine itself: the schema table is no table of the dialect's statements.
    sqlite3* db = conn.handle();
    QStringList foreign;
    // The virtual tables as the engine knows them (whatever the text of their stored statement),
    // first, then the stored queries and triggers.
    forEachRow(db,
               "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'virtual' ORDER BY name",
               [&](const ColumnText& text) {
                   foreign.append(QStringLiteral("virtuelle Tabelle '%1'").arg(text(0)));
               });
    forEachRow(db,
               "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE type IN ('view', 'trigger') "
               "ORDER BY type, name",
               [&](const ColumnText& text) {
                   const QString type = text(0);
                   const QString name = text(1);
                   const QString table = text(2);
                   const QString sql = text(3);
                   const auto found = own.constFind(keyOf(type, name));
                   if (found != own.constEnd() && *found == sql)
                       return;
                   if (type == QLatin1String("trigger"))
                       foreign.append(QStringLiteral("Trigger '%1' der Tabelle '%2'").arg(name, table));
                   else if (found != own.constEnd())
                       foreign.append(QStringLiteral("geänderte Abfrage '%1'").arg(name));
                   else
                       foreign.append(QStringLiteral("Abfrage '%1'").arg(name));
               });
    return foreign;
}

std::optional<QStringList> ForeignSchemaObjectsOf(const QString& path)
{
    try {
        const ado::ConnectionPtr conn = ado::Connection::create();
        conn->open(path, ado::Connection::ReadOnly);
        const QStringList foreign = ForeignSchemaObjects(*conn);
        conn->close();
        return foreign;
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

QString ForeignSchemaMessage(const QString& path, const QStringList& objects)
{
    return QStringLiteral("Das Projekt '") + path +
           QStringLiteral("' wird nicht geöffnet, denn es enthält Objekte, die nicht von FQ stammen und beim "
                          "Öffnen oder Bearbeiten ausgeführt würden:\r\n") +
           objects.join(QStringLiteral("\r\n"));
}

} // namespace modDBUtil
