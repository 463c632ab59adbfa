#pragma once
// Helpers of the data layer tests: fresh copies of the fixture database and compact views of rows.

#include "ado/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace adotest {

// A new database file built from the fixture script (tests/fixtures/ado/<script>); its path.
QString makeDatabase(const QString& name, const QString& script = QStringLiteral("survey.sql"));
// A connection opened on a new copy of the fixture.
ado::ConnectionPtr openFixture(const QString& name);
// A value as the tests write it: texts as they are, numbers in C form, Booleans "True"/"False",
// dates "yyyy-MM-dd HH:mm:ss", Null "NULL".
QString text(const QVariant& v);
// The current row's values joined by '|'.
QString rowText(ado::Recordset& rs);
// Every row from the first on (the recordset stays at EOF).
QStringList allRows(ado::Recordset& rs);
// The values of one field of every row from the first on.
QList<int> column(ado::Recordset& rs, const QString& field = QStringLiteral("ID"));
// A table, view or statement opened (for editing unless lock says otherwise).
ado::RecordsetPtr openTable(const ado::ConnectionPtr& conn, const QString& source,
                            ado::LockTypeEnum lock = ado::adLockOptimistic);
// The number of the error that f raises, 0 when none.
int errorOf(const std::function<void()>& f);
// Rows of a table counted by the engine itself, bypassing the layer.
int countRows(const ado::ConnectionPtr& conn, const QString& table, const QString& where = QString());

} // namespace adotest
