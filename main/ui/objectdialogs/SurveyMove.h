#pragma once
// Moving a section or a manhole to another survey: the vetting of a choice in the survey lookup of
// the section and manhole dialogs. A survey is a valid target when it uses the record's ISYBAU
// version and holds no record of the same name; otherwise the user is told why and the lookup goes
// back to the survey stored for the record. The routines know no widget: the dialog hands them the
// lookup's bound text and its recordset, and resets the lookup itself after a refusal.

#include "ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace surveymove {

// The table of the records a dialog moves.
enum class RecordTable { UHaltung, USchacht };

// The ISYBAU version of a survey from its VersionsNr: "0601" 2, "0196" 1, "2006" 3; any other
// value, Null and a survey that does not exist 0. Database errors reach the caller.
int32_t GetUntersuchungVersion(int32_t lUntersuchungId);
// Whether that survey's version equals the record's version.
bool IsSameVersion(int32_t lUntersuchungId, int32_t recordVersion);
// Whether the survey already holds a section (manhole) named name (Null: the empty name); names
// compare as the database compares them (without regard to case). Database errors reach the caller.
bool NameExists(RecordTable table, int32_t lUntersuchungId, const QVariant& name);

enum class Outcome {
    Ignored,  // no survey chosen, the record's own survey, or no record
    Accepted, // the binding carries the new survey into the record; stored with its other changes
    Refused,  // the user was told why; the lookup must show StoredUntersuchungId again
};

// Vets the choice boundText of the survey lookup for the current row of rs (the record's
// recordset; nullptr while the dialog is detached), whose ISYBAU version is recordVersion. A refusal
// shows "Sie können die Haltung (den Schacht) keiner Untersuchung eines anderen Typs zuordnen!" or
// "Der Haltungsname (Schachtname) existiert bereits in der ausgewählten Untersuchung!"; a failed
// query is reported in the database error window and refuses the choice too, so that no record is
// moved without its checks.
Outcome Vet(RecordTable table, const QString& boundText, const ado::RecordsetPtr& rs, int32_t recordVersion);

// The record's survey as the database holds it (the value before any pending edit).
QVariant StoredUntersuchungId(const ado::RecordsetPtr& rs);

} // namespace surveymove
