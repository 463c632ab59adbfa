#pragma once
// The ISYBAU version of the data below a survey, as the checks select their rules by it: from the
// survey's VersionsNr compared as exact text, "0196" 1 (ISYBAU 96), "0601" 2 (ISYBAU 2001), "2006" 3
// (ISYBAU 2006), any other value or Null 0.
//
// The lookups by the id of a record each run a read-only query of their own on the project
// connection that joins up to the survey. Ids are bound as parameters.

#include <QVariant>

#include <cstdint>

namespace checks {

// The version of a VersionsNr value.
int32_t VersionFromVersionsNr(const QVariant& versionsNr);

// The version of survey lUntersuchungId. When the survey does not exist it shows the message box
// "UntersuchungId existiert nicht!" and returns 0.
int32_t GetVersionFromUntersuchung(int32_t lUntersuchungId);

// The version of the survey of manhole lId; 0 when no row matches.
int32_t GetVersionFromSchacht(int32_t lId);
// The version of the survey of section lId; 0 when no row matches.
int32_t GetVersionFromHaltung(int32_t lId);
// The version of the survey of manhole observation lId; 0 when no row matches.
int32_t GetVersionFromInspektionSchacht(int32_t lId);
// The version of the survey of section observation lId; the data layer's error (no current record)
// when no row matches.
int32_t GetVersionFromInspektion(int32_t lId);
// The version of the survey of section run lId; the data layer's error (no current record) when no
// row matches.
int32_t GetVersionFromZustand(int32_t lId);

} // namespace checks
