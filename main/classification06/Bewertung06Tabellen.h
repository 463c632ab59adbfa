#pragma once
// Reading the three rule matrices of the section (schacht false) or manhole classifier of ISYBAU
// 2006, its code catalogue, the points per goal of the reference tables and the bending property
// of the materials into a Tabellen06 value, once per classifier. Errors of the database reach the
// caller (a classifier without its matrices is not made).

#include "classification06/Bewertung06Regeln.h"

#include "ado/Connection.h"

namespace bewertung06 {

Tabellen06 LadeTabellen06(const ado::ConnectionPtr& conn, bool schacht);

// The rows of one matrix table, in ascending Reihenfolge (the limits read by position, the sixth
// to the tenth column).
Matrix06 LadeMatrix06(const ado::ConnectionPtr& conn, const QString& table, bool schacht);

} // namespace bewertung06
