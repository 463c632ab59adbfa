#pragma once
// Reading the rule tables, the code catalogues of a version and the points of the reference tables
// into a BewertungsTabellen value, once per classifier. Errors of the database reach the caller.

#include "classification96/BewertungsRegeln.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <optional>

namespace bewertung {

// The tables of the section (schacht false) or manhole classifier of a version.
BewertungsTabellen LadeTabellen(const ado::ConnectionPtr& conn, Version v, bool schacht);

// A static, read-only recordset of a query on the connection (closed by its user).
ado::RecordsetPtr OeffneLesend(const ado::ConnectionPtr& conn, const QString& sql);
// A nullable number as an optional.
std::optional<double> OptZahl(const QVariant& v);

// The codes of a catalogue table (Kuerzel or Kuerzel_Schacht) of a version, with their flags
// (zusatzpunkte: the column Zusatzpunkte is read too).
Katalog LadeKatalog(const ado::ConnectionPtr& conn, const QString& table, int version, bool zusatzpunkte);

} // namespace bewertung
