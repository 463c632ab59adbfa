#pragma once
// The record rules of one section observation (a row of Inspektion), each a small function of what
// it reads of the observation (SectionObservationView): its columns, its ISYBAU version, the check
// switches and its version's catalogue. A rule returns the catalogue number it reports, or 0 when
// it passes, is switched off or does not apply. No rule changes data.
//
// The record check (CheckRecord) runs the rules of a version in the order recordRules gives; the
// field check (CheckFields) runs the rule of each changed column (fieldRule).
//
// Groups:
//  - code validity and the helpers around the undefined codes (SectionRecordCheck.cpp);
//  - numeric supplements and the continuous-defect mark (SectionRuleSupplements.cpp);
//  - time code, photo medium and photo file (SectionRuleMedia.cpp);
//  - the ISYBAU 2001 rules on the following observation (SectionRuleNeighbours01.cpp);
//  - the ISYBAU 2006 supplementary codes BDC-Z, BCB-Z, BAK-Z and BAL-Z (SectionRuleCodes06.cpp).
//
// The run rules may use IsUndefKuerzel, GetUndefKuerzelText and the rules themselves.

#include "checks/SectionObservationView.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <span>

namespace checks::sectionrecord {

// The code ids that stand for a code the catalogue does not know, per version.
inline constexpr int32_t kUndefKuerzel96 = 1;
inline constexpr int32_t kUndefKuerzel01 = 15001;
inline constexpr int32_t kUndefKuerzel06 = 31001;
// The prefix a reader writes into Bemerkung before the unknown code text.
inline const QString kUndefKuerzelPrefix = QStringLiteral("Nicht definiertes Kürzel:");

// True when the code id is Null or one of the undefined-code ids of any version.
bool IsUndefKuerzel(const QVariant& varId);
// The code text a reader left in the remark of observation lId (behind "Nicht definiertes
// Kürzel:", up to a comment of the file behind "; ", trimmed); empty when the observation or such
// a remark is missing.
QString GetUndefKuerzelText(int32_t lId);
// The same text from a remark (Bemerkung) at hand.
QString UndefKuerzelTextOf(const QVariant& bemerkung);
// The main code of an ISYBAU 2006 code id ("BDC" of "BDC-Z"); empty for Null or an id the ISYBAU
// 2006 catalogue does not hold.
QString GetKode06(const QVariant& varId);

// A rule: the catalogue number it reports, or 0.
using RecordRule = int16_t (*)(SectionObservationView& obs);

// ---- Code validity ------------------------------------------------------------------------------
int16_t CheckKuerzel(SectionObservationView& obs); // 213: no valid code

// ---- Numeric supplements and continuous defects -------------------------------------------------
int16_t CheckNumZusatz(SectionObservationView& obs);       // ISYBAU 96: 216 / 234
int16_t CheckNumZusatz01(SectionObservationView& obs);     // ISYBAU 2001: 216 / 234, no switch asked
int16_t CheckNumZusatz06(SectionObservationView& obs);     // ISYBAU 2006: 216 / 234, AEC and BDF apart
int16_t CheckNumZusatz2(SectionObservationView& obs);      // 218 / 235
int16_t CheckStreckenschaden(SectionObservationView& obs); // 214 / 215

// ---- Time code and picture -----------------------------------------------------------------------
int16_t CheckTmcVorhanden(SectionObservationView& obs); // ISYBAU 2001: 212
int16_t
CheckTimecode(SectionObservationView& obs); // ISYBAU 2006: 272 / 212 against the run's video reference
int16_t CheckBildMedium(SectionObservationView& obs);   // ISYBAU 96 and 2001: 289
int16_t CheckBildMedium06(SectionObservationView& obs); // ISYBAU 2006: 289
int16_t CheckBildDatei(SectionObservationView& obs);    // 911 (never for ISYBAU 2006)
int16_t CheckNone(SectionObservationView& obs);         // always 0

// ---- ISYBAU 2001: the following observation -------------------------------------------------------
int16_t CheckKommentarNachKuerzel(SectionObservationView& obs); // 304: remark line II must follow
int16_t CheckRissStrSchaden(SectionObservationView& obs);       // 305: RL.. without continuous-defect mark
int16_t CheckPlNachStrschadenR(SectionObservationView& obs);    // 303: PL must follow a defect "R"

// ---- ISYBAU 2006: supplementary codes ----------------------------------------------------------------
int16_t CheckGrundAbbruch(SectionObservationView& obs); // 271: BDC-Z without an allowed reason
int16_t CheckErgBAXZ(SectionObservationView& obs);      // 273 / 274 / 275 / 276: BAK-Z, BAL-Z supplement
int16_t CheckBezSanierung(SectionObservationView& obs); // 283: BCB-Z without BezSanierung

// ---- Position ------------------------------------------------------------------------------------
int16_t CheckStationierungRule(SectionObservationView& obs); // 211: the row's Stationierung is Null

// ---- The order of the record check ----------------------------------------------------------------
struct RecordRuleEntry {
    const char* name;
    RecordRule rule;
};
// The rules CheckRecord runs for a version, entry k of the findings array being the k-th: 2 the
// ISYBAU 2001 rules, 3 the ISYBAU 2006 rules, any other value the ISYBAU 96 rules.
std::span<const RecordRuleEntry> recordRules(int32_t fqIBVersion);

// The rule of a changed column in the field check, nullptr when the column has none. fqIBVersion 1
// and 2 use the columns of ISYBAU 96/2001, every other value those of ISYBAU 2006.
RecordRule fieldRule(const QString& column, int32_t fqIBVersion);
// The entry of a changed column without a rule: -1 for ISYBAU 96/2001, 0 for the others.
int16_t fieldWithoutRule(int32_t fqIBVersion);

} // namespace checks::sectionrecord
