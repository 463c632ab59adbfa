#pragma once
// Helpers of the control library tests: a fresh copy of the fixture database, recordsets over it,
// a host form for the navigation bar, the driving of modal dialogs and screenshots.

#include "ado/Recordset.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ctltest {

// A connection opened on a new copy of tests/fixtures/controls/haltungen.sql.
ado::ConnectionPtr openFixture();
// An updatable recordset on a table or statement of a new fixture copy (or of conn).
ado::RecordsetPtr openRecordset(const QString& source = QStringLiteral("Haltung"),
                                ado::ConnectionPtr conn = nullptr);
// A disconnected recordset with the fields ID (integer) and Name (text) and the given names.
ado::RecordsetPtr memoryRecordset(const QStringList& names);
// The values of one field of every row (the recordset's position is kept).
QList<int> ids(ado::Recordset& rs, const QString& field = QStringLiteral("ID"));
// Rows of a table counted by the engine.
int countRows(const ado::ConnectionPtr& conn, const QString& table);

// Runs script on the modal dialog of class T once it is shown (polled by a timer), while the caller
// runs the code that opens it. Fails the test when no such dialog appeared within a few seconds.
// A dialog the script leaves open is rejected.
template <class T> void onModal(std::function<void(T*)> script);
void onModalWidget(const char* className, std::function<void(QWidget*)> script);

// Saves a picture of the widget under build/tests/screenshots/<name>.png; returns the path.
QString screenshot(QWidget* widget, const QString& name);

// Pumps events for a moment.
void settle(int ms = 20);

template <class T> void onModal(std::function<void(T*)> script)
{
    onModalWidget(T::staticMetaObject.className(), [script](QWidget* w) { script(qobject_cast<T*>(w)); });
}

} // namespace ctltest
