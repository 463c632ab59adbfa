#pragma once
// The classification columns of the observation tables Inspektion and Inspektion_Schacht (both
// have the same twenty-three) and their reset, shared by TabInspektion and TabInspektionSchacht.

#include "ado/Recordset.h"

#include <QStringList>

namespace records {

// Schadensklasse, Schadenszahl and the twelve results of the protection goals ("...Auto").
const QStringList& AutomatischeErgebnisse();
// The six manual "e" values.
const QStringList& ManuelleEWerte();
// The three manual "v" classes.
const QStringList& ManuelleVKlassen();

// Sets the columns of the current row to Null (not saved).
void ClearColumns(ado::Recordset& rs, const QStringList& columns);

// The reset of an observation's results: with bAutoBew or bBewLoeschen the automatic results;
// always the manual "e" values; the manual "v" classes when bAutoBew and not bKeepManSKXv, or when
// not bAutoBew and bBewLoeschen.
void ResetObservationResults(ado::Recordset& rs, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen);

} // namespace records
