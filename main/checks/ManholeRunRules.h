#pragma once
// The rules of a manhole inspection run as a whole (ISYBAU 2006 only): a run begins with a DDB
// observation marked "A" and ends with one marked "B" or with DDC (inspection abandoned). They work
// on the run's observations as a list, so that the order of the walk does not matter.

#include <QList>
#include <QVariant>

#include <cstdint>

namespace checks::manhole {

// What the run rules read of one observation.
struct RunObservation {
    QVariant codeId;          // Kuerzel_SchachtID
    QVariant streckenschaden; // Streckenschaden (Null: no stretch mark)
};

// 294 unless an observation of code idDDB is marked exactly "A" (case-sensitive).
int32_t CheckDDBStreckeA(const QList<RunObservation>& run, int32_t idDDB);
// 295 unless an observation of code idDDB is marked exactly "B" or one has code idDDC.
int32_t CheckDDBStreckeBOderDDC(const QList<RunObservation>& run, int32_t idDDB, int32_t idDDC);

} // namespace checks::manhole
