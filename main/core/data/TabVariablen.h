#pragma once
// The named text values of the project (table Variablen: the project header the user enters, the
// creation time and the version texts). The object opens its own recordset on the project
// connection when it is made ("Select Variable AS Name, Wert FROM Variablen", so the name is read
// and written as Name) and closes it when it ends; each write is saved at once.
//
// Names are the program's own fixed words. A name that holds an apostrophe is searched for
// exactly as well (the apostrophe is doubled in the search criterion).

#include "ado/Recordset.h"

#include <QString>

class TabVariablen {
public:
    // Opens the recordset on the open project. When it cannot be opened, the database error is
    // shown (ErrorLogger.ShowDBError) and the object has no recordset: its members then raise
    // com::ComError 424.
    TabVariablen();
    ~TabVariablen();
    TabVariablen(const TabVariablen&) = delete;
    TabVariablen& operator=(const TabVariablen&) = delete;

    ado::RecordsetPtr Recordset() const { return m_rs; }

    // The value of the variable; "" when it is not stored (or stored as Null).
    QString Wert(const QString& name);
    // Stores the value, adding the variable when it is not stored yet.
    void setWert(const QString& name, const QString& value);
    // Deletes the variable; nothing when it is not stored.
    void Delete(const QString& name);

private:
    bool find(const QString& name);
    ado::Recordset& rs();

    ado::RecordsetPtr m_rs;
};
