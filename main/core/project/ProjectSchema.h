#pragma once
// What a project file's schema may hold. A project file is a file a user may receive from anyone,
// and the database runs what its schema holds: a trigger fires at every change of its table (the
// counter repair at every open, every import), a stored query (view) gives the rows that the
// reports and the table view show. So a project is opened only when its schema holds no trigger and
// no stored query other than those of the program's own template, each with the template's SQL,
// and no virtual table (whose module would run code of its own; the engine says which tables are
// virtual, whatever the text of their stored statement). Tables and indexes hold data and
// run nothing (the data layer opens every file with SQLite's defensive settings, which keep the
// functions of the schema to those that change nothing): a project of the previous version, or one
// to which another program added a table, opens as before. The upgrades at every open add a column,
// widen one (writing its table anew, the stored queries left as they are) and add rows only, so the
// template's objects are all that a project of the program has.
//
// The template's objects come from the template project itself: the build lists its views and
// triggers (fq_projectbuilder --schema-listing), so that a change of the template is never missed.

#include "ado/Connection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A view or trigger of the template project: type ("view" or "trigger"), name and SQL as its schema
// holds them.
struct SchemaObject {
    const char* type;
    const char* name;
    const char* sql;
};
// Generated at build time from the template project.
const std::vector<SchemaObject>& TemplateSchemaObjects();

namespace modDBUtil {

// The objects of the open connection's schema that the template does not make, each described in
// German ("Trigger 'x' der Tabelle 'Inspektion'", "geänderte Abfrage 'VideoProtokoll'", "Abfrage
// 'x'", "virtuelle Tabelle 'x'"); empty for a project of the program. Reading the schema runs
// nothing. Raises ComError when the schema cannot be read.
QStringList ForeignSchemaObjects(const ado::Connection& conn);
// The same for a project file, read through a connection of its own that only reads; nothing when
// the file's schema cannot be read.
std::optional<QStringList> ForeignSchemaObjectsOf(const QString& path);

// The refusal of such a project: "Das Projekt '<path>' wird nicht geöffnet, denn es enthält Objekte,
// die nicht von FQ stammen und beim Öffnen oder Bearbeiten ausgeführt würden:" and the objects, one
// a line.
QString ForeignSchemaMessage(const QString& path, const QStringList& objects);

} // namespace modDBUtil
