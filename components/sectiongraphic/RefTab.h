#pragma once
// A lookup in a reference table (profile, channel kind, material): the texts of the ids a section
// stores. Every lookup moves the table's current row.

#include "ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace hltg {

class RefTab {
public:
    QString Kuerzel;     // the code column
    QString Bezeichnung; // the text column
    ado::RecordsetPtr Recordset;

    // The Id of the first row whose code column equals code; Null when none (or code is Null).
    QVariant Id(const QVariant& code);
    // The code of the row with that ID; Null when none.
    QVariant GetKuerzel(const QVariant& id);
    // The text of the row with that ID; empty when none, when the id is Null or the text missing.
    QString GetBezeichnung(const QVariant& id);
    // The ID of the current row; 0 before the first or after the last row.
    int32_t GetId() const;
    // The Punkte column of the row with that ID; -1 when none or on any error.
    int32_t GetPunkte(const QVariant& id);

private:
    bool findId(const QVariant& id);
};

} // namespace hltg
