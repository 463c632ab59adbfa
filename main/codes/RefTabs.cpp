/*
 * Creates the program-wide lookups and connects them to a project's recordsets. Two tables pair
 * each lookup with its recordset name and, for a RefTab, its column names; InitRefTabs and
 * ReleaseRefTabs just walk these tables. A new lookup therefore needs its declaration in the
 * header, a macro line and a table row; without the row it exists but is never bound or released.
 */
#include "codes/RefTabs.h"

namespace {

// The lookup is held as a function pointer and the names as literals, so the tables are ready
// before any code runs and constructing them creates no lookup.
struct RefTabSetup {
    RefTab& (*lookup)();
    const char* recordset;
    const char* kuerzel;
    const char* bezeichnung;
};

struct ErgaezungSetup {
    RefTabErgaezung& (*lookup)();
    const char* recordset;
};

} // namespace

// The instance is a local static, made on the first call, so code that runs during program start
// can already use it. The macros are expanded outside the unnamed namespaces because the functions
// must be the ones the header declares.
#define FQ_REFTAB(name)                                                                                      \
    RefTab& name()                                                                                           \
    {                                                                                                        \
        static RefTab instance;                                                                              \
        return instance;                                                                                     \
    }
#define FQ_REFTABERG(name)                                                                                   \
    RefTabErgaezung& name()                                                                                  \
    {                                                                                                        \
        static RefTabErgaezung instance;                                                                     \
        return instance;                                                                                     \
    }

FQ_REFTAB(gRefProfil)
FQ_REFTAB(gRefKanal)
FQ_REFTAB(gRefMaterial)
FQ_REFTAB(gRefInnenschutz)
FQ_REFTAB(gRefMedium)
FQ_REFTAB(gRefSchutzzone)
FQ_REFTAB(gRefUntergrund)
FQ_REFTAB(gRefGrundwasserstand)
FQ_REFTAB(gRefTextZusatzSchacht)
FQ_REFTAB(gRefHerkunftMaterial)
FQ_REFTAB(gRefAuskleidung)
FQ_REFTABERG(gRefFeststellungDAKZ)
FQ_REFTABERG(gRefFeststellungDALZ)
FQ_REFTABERG(gRefFeststellungBAKZ)
FQ_REFTABERG(gRefFeststellungBALZ)

#undef FQ_REFTAB
#undef FQ_REFTABERG

namespace {

// Where both columns are the same, as with "Medium", "Medium", the text serves as its own code: Id
// searches the column that GetBezeichnung reads.
const RefTabSetup kRefTabs[] = {
    {gRefProfil, "rsArtProfil", "Name", "Name"},
    {gRefKanal, "rsArtKanal", "Kuerzel", "Bezeichnung"},
    {gRefMaterial, "rsArtMaterial", "Kuerzel", "Bezeichnung"},
    {gRefInnenschutz, "rsArtInnenschutz", "Kuerzel", "Beschreibung"},
    {gRefMedium, "rsArtMedium", "Medium", "Medium"},
    {gRefSchutzzone, "rsArtSchutzzone", "Schutzzone", "Schutzzone"},
    {gRefUntergrund, "rsArtUntergrund", "Untergrund", "Untergrund"},
    {gRefGrundwasserstand, "rsArtGrundwasserstand", "Grundwasserstand", "Grundwasserstand"},
    {gRefTextZusatzSchacht, "rsTextZusatzSchacht", "Beschreibung", "Beschreibung"},
    {gRefHerkunftMaterial, "rsArtHerkunftMaterial", "Bezeichnung", "Bezeichnung"},
    {gRefAuskleidung, "rsArtAuskleidung", "Bezeichnung", "Bezeichnung"},
};

const ErgaezungSetup kErgaezungen[] = {
    {gRefFeststellungDAKZ, "rsArtFeststellungDAKZ"},
    {gRefFeststellungDALZ, "rsArtFeststellungDALZ"},
    {gRefFeststellungBAKZ, "rsArtFeststellungBAKZ"},
    {gRefFeststellungBALZ, "rsArtFeststellungBALZ"},
};

} // namespace

void InitRefTabs(const codes::RecordsetByName& recordset)
{
    for (const RefTabSetup& s : kRefTabs) {
        RefTab& ref = s.lookup();
        ref.setRecordset(recordset(QString::fromLatin1(s.recordset)));
        ref.setKuerzel(QString::fromLatin1(s.kuerzel));
        ref.setBezeichnung(QString::fromLatin1(s.bezeichnung));
    }
    for (const ErgaezungSetup& s : kErgaezungen)
        s.lookup().setRecordset(recordset(QString::fromLatin1(s.recordset)));
}

// The column names stay set, as they do not depend on the project. A RefTabErgaezung gets a fresh
// recordset, as in its constructor, so its pointer is not null between two projects.
void ReleaseRefTabs()
{
    for (const RefTabSetup& s : kRefTabs)
        s.lookup().setRecordset(nullptr);
    for (const ErgaezungSetup& s : kErgaezungen)
        s.lookup().setRecordset(ado::Recordset::create());
}
