#pragma once
// The rules of section observations (table Inspektion) and of section inspection runs (table
// Zustand), as members of the record class TabInspektion:
//  - the record rules of one observation (SectionRecordCheck.cpp and the rule files it uses);
//  - the run rules of one run and of all runs (SectionRunCheck.cpp and the rule files it uses).

#include "records/InspektionRules.h"
#include "records/TabInspektion.h"

#include <cstdint>

namespace checks {

class SectionObservationView;

// The record check of one observation (record id, checked by the rules of fqIBVersion): the code
// rule first, which gates the others; each finding is logged under the observation when bLogRequ.
// Gives the number of findings; iArrFehler holds the rules' results. Writes no verdict. The text of
// an unknown code comes from the saved remark: from the view when its values are those saved
// (savedRow), else from the database.
int16_t checkObservation(SectionObservationView& view, int32_t id, int32_t fqIBVersion, bool bLogRequ,
                         FehlerArray& iArrFehler, bool savedRow);

// The record rules of the version on the current observation of the instance's recordset.
int16_t inspektionCheckRecord(TabInspektion& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                              VerdictSink* fqBool, int32_t fqIBVersion);
// The rules of the changed fields, falling back to the record check.
int16_t inspektionCheckFields(TabInspektion& inspektion, int32_t cFields, const ado::FieldList& Fields,
                              FehlerArray& Fehler, VerdictSink* fqBool, int32_t fqIBVersion);
// The run rules of run lZustandId and, with bCheckRecord, the record rules of its observations.
int16_t inspektionCheckByZustand(TabInspektion& inspektion, int32_t lZustandId, bool bLogRequ,
                                 VerdictSink* fqBool, bool bCheckRecord, int32_t fqIBVersion);
// The run check of every run that has observations.
int16_t inspektionCheckTabelle(TabInspektion& inspektion, int32_t fqIBVersion);

// For its lifetime, the observation list that a run's rules read of its sibling run (the other
// run of the section) is kept and serves the sibling's own run check when that follows, instead of
// being read again. For walks that change no observation's run, code, station or time code (the
// checks that delete nothing). One scope at a time; nested scopes are part of the outer one.
class SiblingRunScope {
public:
    SiblingRunScope();
    ~SiblingRunScope();
    SiblingRunScope(const SiblingRunScope&) = delete;
    SiblingRunScope& operator=(const SiblingRunScope&) = delete;

private:
    bool m_owner = false;
};

} // namespace checks
