#pragma once
// A lookup in one reference table of the project (the tables Art_..., Textzusatz_Schacht): it
// translates between a code, its record ID and its text. The code column and the text column are
// set by name; the wrapped recordset is the command catalogue's and is never opened or closed here.
// Every search moves the wrapped recordset to the row found, or to its end.
//
// Search criteria are built from typed values: a code as a quoted text literal, an id or key as a
// number the lookup writes itself.

#include "ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class RefTab {
public:
    RefTab() = default;

    // Name of the code column.
    void setKuerzel(const QString& strKurz) { m_kuerzel = strKurz; }
    QString Kuerzel() const { return m_kuerzel; }
    // Name of the text column.
    void setBezeichnung(const QString& strLang) { m_bezeichnung = strLang; }
    QString Bezeichnung() const { return m_bezeichnung; }
    // The wrapped recordset.
    void setRecordset(const ado::RecordsetPtr& rs) { m_rs = rs; }
    ado::RecordsetPtr Recordset() const { return m_rs; }

    // ID of the first row whose code column equals the code (taken as text), as stored; Null when
    // varKurz is Null (no search) or no row has it.
    QVariant Id(const QVariant& varKurz) const;
    // The code column of the row with that ID, as stored; Null when varId is Null (no search), no
    // whole number (no row can have it; the recordset is left at its end) or no row has it.
    QVariant GetKuerzel(const QVariant& varId) const;
    // The text column of the current row; empty at the beginning or end of the recordset.
    QString GetBezeichnung() const;
    // ID of the current row; 0 at the beginning or end of the recordset.
    int32_t GetId() const;
    // Punkte of the row with that ID; -1 when there is none, when Punkte is Null or missing, and on
    // any error.
    int32_t GetPunkte(int32_t lId) const;
    // Column strField of the first row whose column strHandle equals the number varId: 99 (a 16-bit
    // integer) when varId is Null (no search) or no row matches; no value (an invalid QVariant) on
    // any error, a key that is no number among them.
    QVariant GetFieldByHandle(const QString& strField, const QString& strHandle, const QVariant& varId) const;

private:
    ado::Recordset& rs() const;
    QString m_kuerzel;
    QString m_bezeichnung;
    ado::RecordsetPtr m_rs;
};
