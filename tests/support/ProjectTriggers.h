#pragma once
// Triggers that a test's statements make in a project file (one that makes the database refuse a
// row, say): the program opens no project whose schema holds triggers of its own, so they are
// taken out of the file before the program opens it and put back once it is open. They fire then
// on what the test does, not during the open.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace testenv {

// Drops the triggers of the database file and returns their statements.
QStringList takeTriggers(const QString& file);
// Runs the statements on an open database (the program's connection: its caches of the schema are
// to be dropped afterwards). A failing statement fails the test.
void putTriggers(sqlite3* db, const QStringList& statements);

} // namespace testenv
