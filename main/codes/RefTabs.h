#pragma once
// The program-wide reference lookups, each made on first use and kept for the whole run.
// InitRefTabs points them at the recordsets of the newly opened project; the application core calls
// it after every open, once all recordsets of its command catalogue are open.

#include "codes/KuerzelTabs.h"
#include "codes/RefTab.h"
#include "codes/RefTabErgaezung.h"

// The lookups, with their recordset and their code and text columns.
RefTab& gRefProfil();                    // rsArtProfil: Name, Name
RefTab& gRefKanal();                     // rsArtKanal: Kuerzel, Bezeichnung
RefTab& gRefMaterial();                  // rsArtMaterial: Kuerzel, Bezeichnung
RefTab& gRefInnenschutz();               // rsArtInnenschutz: Kuerzel, Beschreibung
RefTab& gRefMedium();                    // rsArtMedium: Medium, Medium
RefTab& gRefSchutzzone();                // rsArtSchutzzone: Schutzzone, Schutzzone
RefTab& gRefUntergrund();                // rsArtUntergrund: Untergrund, Untergrund
RefTab& gRefGrundwasserstand();          // rsArtGrundwasserstand: Grundwasserstand, Grundwasserstand
RefTab& gRefTextZusatzSchacht();         // rsTextZusatzSchacht: Beschreibung, Beschreibung
RefTab& gRefHerkunftMaterial();          // rsArtHerkunftMaterial: Bezeichnung, Bezeichnung
RefTab& gRefAuskleidung();               // rsArtAuskleidung: Bezeichnung, Bezeichnung
RefTabErgaezung& gRefFeststellungDAKZ(); // rsArtFeststellungDAKZ
RefTabErgaezung& gRefFeststellungDALZ(); // rsArtFeststellungDALZ
RefTabErgaezung& gRefFeststellungBAKZ(); // rsArtFeststellungBAKZ
RefTabErgaezung& gRefFeststellungBALZ(); // rsArtFeststellungBALZ

// Sets, in the order above, each RefTab's recordset, then its code column, then its text column,
// and then the recordsets of the four RefTabErgaezung lookups.
void InitRefTabs(const codes::RecordsetByName& recordset);
// Points every lookup at nothing (a RefTab) or at a new, unopened recordset (a RefTabErgaezung), so
// that no lookup keeps a recordset of a closed project.
void ReleaseRefTabs();
