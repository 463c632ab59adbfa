#pragma once
// The rule checks of the coded observations, which the observation record classes offer as their
// check members (CheckRecord, CheckFields, CheckByZustand, checkTabelle) and which the observation
// rules and data checker subsystem supplies: it installs one rule set for section observations and
// one for manhole observations when the program starts. The rule sets work on the instance they are
// given through its public members and support routines (TabInspektion.h, TabInspektionSchacht.h).
//
// Until a rule set is installed, the check members raise com::ComError 438 ("Objekt unterstützt
// diese Eigenschaft oder Methode nicht"): an observation is never reported as checked when no rule
// has run.

#include "records/RecordFrame.h"

#include <cstdint>
#include <memory>

class TabInspektion;
class TabInspektionSchacht;

// The rules of section observations.
class InspektionRules {
public:
    virtual ~InspektionRules() = default;
    // The record rules of the version on the current observation.
    virtual int16_t CheckRecord(TabInspektion& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                                VerdictSink* fqBool, int32_t fqIBVersion) = 0;
    // The rules of the changed fields, falling back to the record check.
    virtual int16_t CheckFields(TabInspektion& inspektion, int32_t cFields, const ado::FieldList& Fields,
                                FehlerArray& Fehler, VerdictSink* fqBool, int32_t fqIBVersion) = 0;
    // The run rules of run lZustandId (and, with bCheckRecord, the record rules of each of its
    // observations).
    virtual int16_t CheckByZustand(TabInspektion& inspektion, int32_t lZustandId, bool bLogRequ,
                                   VerdictSink* fqBool, bool bCheckRecord, int32_t fqIBVersion) = 0;
    // CheckByZustand for every run that has observations.
    virtual int16_t checkTabelle(TabInspektion& inspektion, int32_t fqIBVersion) = 0;
};

// The rules of manhole observations.
class InspektionSchachtRules {
public:
    virtual ~InspektionSchachtRules() = default;
    virtual int16_t CheckRecord(TabInspektionSchacht& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                                VerdictSink* fqBool, int32_t fqIBVersion) = 0;
    virtual int16_t CheckFields(TabInspektionSchacht& inspektion, int32_t cFields,
                                const ado::FieldList& Fields, FehlerArray& Fehler, VerdictSink* fqBool,
                                int32_t fqIBVersion) = 0;
    // The run rules of manhole run lZustandId; returns lPrevErrCount increased by the failures.
    virtual int16_t CheckByZustand(TabInspektionSchacht& inspektion, int32_t lZustandId, bool bLogRequ,
                                   VerdictSink* fqBool, int32_t fqIBVersion, int32_t lPrevErrCount) = 0;
    virtual int16_t checkTabelle(TabInspektionSchacht& inspektion, int32_t fqIBVersion) = 0;
};

namespace records {

// The installed rule sets (nullptr while none is installed).
InspektionRules* inspektionRules();
InspektionSchachtRules* inspektionSchachtRules();
// Install a rule set (nullptr removes it) and return the one installed before.
std::shared_ptr<InspektionRules> setInspektionRules(std::shared_ptr<InspektionRules> rules);
std::shared_ptr<InspektionSchachtRules> setInspektionSchachtRules(std::shared_ptr<InspektionSchachtRules> rules);

} // namespace records
