#pragma once
// The parameters of one classification run, filled by the parameter dialog and copied whole into
// every classifier of the run (a plain value, never shared).

#include <cstdint>

// One standard value of an influence factor.
struct Isy96BewertungEinflussgroesse {
    bool bSetNull = false; // the standard value only where the object's own value is missing
    int32_t lID = 0;       // id of the chosen row of the factor's reference table
    bool operator==(const Isy96BewertungEinflussgroesse&) const = default;
};

struct Isy96BewertungsParamter {
    bool bBewertungsLoeschen = false; // only delete the classification data
    bool bNurKlassifizierung = false; // ISYBAU 96 / 2001: damage classification only
    bool bUseStandard = false;        // apply the five standard influence factors
    Isy96BewertungEinflussgroesse Kanalart;
    Isy96BewertungEinflussgroesse Medium;
    Isy96BewertungEinflussgroesse Schutzzone;
    Isy96BewertungEinflussgroesse Untergrund;
    Isy96BewertungEinflussgroesse Grundwasserstand;
    bool HaltungsLaengeHL = false;            // a section without length takes it from its "HL" observation
    bool HaltungslaengeUnterLaenge = false;   // ... or from the inspected lengths of its runs
    bool HaltunglaengeSetNull = false;        // read by no classifier
    bool EinflussgroessenUebertragen = false; // transfer the influence factors to the manholes first
    bool bNurEinzelschBewert = false;         // ISYBAU 2006: single damages only
    bool bZustBeurtAuto = false;              // ISYBAU 2006: assessment from the automatic classes
    bool bKeepVorlSkManuell = false;          // ISYBAU 2006: keep the manual preliminary classes
    bool operator==(const Isy96BewertungsParamter&) const = default;
};
