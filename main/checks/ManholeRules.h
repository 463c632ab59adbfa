#pragma once
// The rules of manhole observations (table Inspektion_Schacht) and of manhole inspection runs
// (table Zustand_Schacht), as members of the record class TabInspektionSchacht (ManholeCheck.cpp and
// the rule files it uses).

#include "records/InspektionRules.h"
#include "records/TabInspektionSchacht.h"

#include <cstdint>

namespace checks {

int16_t inspektionSchachtCheckRecord(TabInspektionSchacht& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                                     VerdictSink* fqBool, int32_t fqIBVersion);
int16_t inspektionSchachtCheckFields(TabInspektionSchacht& inspektion, int32_t cFields,
                                     const ado::FieldList& Fields, FehlerArray& Fehler, VerdictSink* fqBool,
                                     int32_t fqIBVersion);
// The run rules of manhole run lZustandId; returns lPrevErrCount increased by the failures. The
// findings of the observations are logged unless bLogObservations is false (bLogRequ governs the
// run-level rules); the record dialog logs neither unless it is asked to.
int16_t inspektionSchachtCheckByZustand(TabInspektionSchacht& inspektion, int32_t lZustandId, bool bLogRequ,
                                        VerdictSink* fqBool, int32_t fqIBVersion, int32_t lPrevErrCount,
                                        bool bLogObservations = true);
int16_t inspektionSchachtCheckTabelle(TabInspektionSchacht& inspektion, int32_t fqIBVersion);

} // namespace checks
