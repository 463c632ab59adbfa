#pragma once
// Rule sets for the tests of the data checker: an observation fails when its Bemerkung is
// "FEHLER". A section observation is logged as 211, a manhole observation as 297, each against its
// own table. The sets remember every call, so that the tests see which runs were checked with
// which ISYBAU version; perRun makes CheckByZustand report that many failures for every run
// instead (without logging), to reach totals beyond 16 bits.
#include "records/InspektionRules.h"

#include <QList>

#include <memory>

namespace checkertest {

struct RuleCall {
    bool manhole = false;
    bool byZustand = false; // CheckByZustand (else CheckRecord)
    int32_t id = 0;         // the run (CheckByZustand) or the observation (CheckRecord)
    int32_t version = 0;
    bool operator==(const RuleCall&) const = default;
};

struct RuleLog {
    QList<RuleCall> calls;
    int16_t perRun = 0;
};

// Installs both rule sets while it lives and puts back the ones installed before.
class ScopedFakeRules {
public:
    ScopedFakeRules();
    ~ScopedFakeRules();
    ScopedFakeRules(const ScopedFakeRules&) = delete;
    ScopedFakeRules& operator=(const ScopedFakeRules&) = delete;

    RuleLog& log() { return *m_log; }
    // The ids of the runs CheckByZustand was called for (manhole runs or section runs).
    QList<int32_t> runs(bool manhole) const;

private:
    std::shared_ptr<RuleLog> m_log;
    std::shared_ptr<InspektionRules> m_previous;
    std::shared_ptr<InspektionSchachtRules> m_previousSchacht;
};

} // namespace checkertest
