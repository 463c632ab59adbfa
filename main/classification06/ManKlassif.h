#pragma once
// The notice after an ISYBAU 2006 classification that the project holds codes whose preliminary
// single-damage classes the rule matrices leave to a manual decision. The callers pass the 2006
// classifiers of their run (or none of a kind) after the run and before they open the error list;
// the notice is shown at most once per call.

class Isybau06Bewerter;
class Isybau06SBewerter;

void PruefeManKlassifHaltung(const Isybau06Bewerter* bewerter);
void PruefeManKlassifSchacht(const Isybau06SBewerter* bewerter);
void PruefeManKlassif(const Isybau06SBewerter* schacht, const Isybau06Bewerter* haltung);
void ZeigeManKlassifHinweis();
