#pragma once
// The run rules of a section inspection run (one row of Zustand and its observations): the
// control codes that open and close an inspection, the runs of the section, the continuous
// defects, the inspected length and the camera speed (ISYBAU 96 and 2001), and the codes every
// ISYBAU 2006 run must hold.
//
// Each rule is a function of what it reads of the run (SectionRunView) and returns the catalogue
// number it reports, or 0 when it passes, is switched off or cannot apply. No rule changes data.
//
// Every code is looked up in the catalogue of the run's own version: an ISYBAU 2001 run is judged
// by the 2001 ids of HA, IAB, GEN and the end codes as an ISYBAU 96 run by the 96 ids.

#include "ado/RowGroups.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace checks {

// One observation of a run as the run rules read it (the columns of Inspektion they use).
struct RunObservation {
    QVariant kuerzelId; // Null: the observation has no code
    QVariant stationierung;
    QVariant tmcStd;
    QVariant tmcMin;
    QVariant tmcSec;
    QVariant streckenschaden;   // "A" start, "E" end of a continuous defect
    QVariant streckenschadenNr; // pairs a start with its end
};

// The positions of the columns the run rules read in the rows of an observation recordset.
struct RunColumns {
    int kuerzelId = -1;
    int stationierung = -1;
    int tmcStd = -1;
    int tmcMin = -1;
    int tmcSec = -1;
    int streckenschaden = -1;
    int streckenschadenNr = -1;
};

// The observations of a run as the run rules read them, in the run's order: either the rows of a
// group of the observation recordset, read where they lie when a rule asks for a value (typed, and
// a text only for the continuous-defect columns a rule looks at), so that a run of a million
// observations is judged without a copy of them; or values given one observation each (a run held
// in memory, a table test). Copies share what they read.
class RunObservations {
public:
    RunObservations() = default;
    explicit RunObservations(QList<RunObservation> values);
    RunObservations(ado::RowGroup rows, const RunColumns& columns);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The code id of an observation (KuerzelID as a whole number, as HasCode compares it); nullopt
    // when Null.
    std::optional<int32_t> code(qsizetype i) const;
    // Its station as a number; nullopt when Null.
    std::optional<double> station(qsizetype i) const;
    // Its time code in whole seconds, as GetTimecodeSekunden gives it.
    int32_t timecodeSeconds(qsizetype i) const;
    // The continuous-defect mark and its number as texts; nullopt when Null.
    std::optional<QString> mark(qsizetype i) const;
    std::optional<QString> markNumber(qsizetype i) const;

private:
    std::optional<double> numberOf(qsizetype i, int column, const QVariant RunObservation::*field) const;
    std::optional<QString> textOf(qsizetype i, int column, const QVariant RunObservation::*field) const;

    QList<RunObservation> m_values;
    std::shared_ptr<const ado::RowGroup> m_rows; // null: the values are those of m_values
    RunColumns m_columns;
    // The code ids of m_rows, read together at the first one asked for (the rules of a run look
    // for codes along its observations again and again); kNoCode for Null.
    static constexpr int64_t kNoCode = INT64_MIN;
    mutable std::shared_ptr<std::vector<int64_t>> m_codes;
};

// What the run rules read of one run.
class SectionRunView {
public:
    virtual ~SectionRunView() = default;
    // The ISYBAU version of the run (1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006).
    virtual int32_t version() const = 0;
    // The id of the run.
    virtual int32_t runId() const = 0;
    // The observations of the run in the order Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb,
    // KuerzelID.
    virtual const RunObservations& observations() = 0;
    // The id of a code text in the catalogue of the run's version; 0 when the catalogue has no such
    // code (such a code matches no observation).
    virtual int32_t codeId(const QString& code) = 0;
    // The code text of an id in the catalogue of the run's version; empty for Null or an unknown id.
    virtual QString codeText(const QVariant& id) = 0;
    // Whether the switchable check of a number is on (numbers without a switch are always on).
    virtual bool switchOn(int32_t number) = 0;
    // The inspected length entered for the run (UnterLaenge); Null when none.
    virtual QVariant unterLaenge() = 0;
    // The ids of the runs of the run's section, the run itself included.
    virtual QList<int32_t> sectionRuns() = 0;
    // The observations of another run, in the same order as observations().
    virtual RunObservations observationsOf(int32_t runId) = 0;
};

namespace sectionrun {

// Whether the observation carries the code id (never for a Null code or the id 0).
bool HasCode(const RunObservation& observation, int32_t codeId);
// The time code of an observation in whole seconds (half to even); -1 when an hour, minute or
// second is Null.
int32_t GetTimecodeSekunden(const RunObservation& observation);

// ---- Control codes ---------------------------------------------------------------------------
// The first observation is HA (221 when not) at a station not above 0 (222 when above or Null).
int16_t CheckHA(SectionRunView& run);
// The run has a PA (223) and its first PA stands at 0 (224).
int16_t CheckPA(SectionRunView& run);
// The run has one of PE, IAB, GE, GEN (225).
int16_t CheckPE(SectionRunView& run);
// The run has one of EH, IAB, GE, GEN (226).
int16_t CheckEndeKuerzel(SectionRunView& run);
// An IAB is followed (at or after it) by one of IG, IGN, IA, IR, IS (227).
int16_t CheckNachIAB(SectionRunView& run);
// ISYBAU 2006: the run has BCD-XP (277); no switch.
int16_t CheckBCDXP(SectionRunView& run);
// ISYBAU 2006: the run has one of BCE-XP, BDC-Y, BDC-Z (288); no switch.
int16_t CheckSchlussKode(SectionRunView& run);

// ---- Runs of the section -----------------------------------------------------------------------
// The run ends with HL or IG, or its section's other run does (228).
int16_t CheckHL(SectionRunView& run);
// After IAB: IG without IA, IS, IR, IGN needs a second run (250); IA, IS, IR or IGN forbids one (281).
int16_t CheckGegenseiteAbbruch(SectionRunView& run);
// GE or GEN needs a second run (264).
int16_t CheckGegenseiteGE(SectionRunView& run);

// ---- Continuous defects, length and speed --------------------------------------------------------
// The inspected length equals the distance from HA to the first end code, both to 2 decimals (232).
int16_t CheckUntersuchungslaenge(SectionRunView& run);
// The camera moved from HA to the first end code at no more than 15.0 cm/s (233).
int16_t CheckFahrgeschwindigkeit(SectionRunView& run);
// Every numbered continuous-defect start has an end with its number (230).
int16_t CheckStreckenschadenEnde(SectionRunView& run);
// Every numbered continuous-defect end has a start with its number (231).
int16_t CheckStreckenschadenAnfang(SectionRunView& run);

// ---- The rules of a version ----------------------------------------------------------------------
using RunRule = int16_t (*)(SectionRunView&);
struct NamedRunRule {
    const char* name;
    RunRule check;
};
// The run rules of a version in the order they run: twelve for versions 1 and 2, two for version
// 3, none for any other version.
QList<NamedRunRule> RulesOfVersion(int32_t version);

} // namespace sectionrun

} // namespace checks
