// The reference lookups: their set-up after an open, and the members of RefTab and RefTabErgaezung
// on the reference tables of the template project.
#include "CodesTestSupport.h"

#include "codes/RefTabs.h"

#include "com/ComError.h"

#include <gtest/gtest.h>

namespace {

// Tests the program-wide reference lookups, which translate between id, code and text of small
// reference tables. Opening a CodesProject connects each lookup with its recordset, and releasing
// the project cuts that connection again. Searches move the current row of the recordset, and the
// getters without arguments read that row, so the order of calls decides what they return. The
// tables of cases hold pointers to the accessor functions, which lets one loop run through many
// lookups.
TEST(RefTabs, InitRefTabsPointsEveryLookupAtItsRecordset)
{
    CodesProject p;
    struct Expected {
        RefTab& (*lookup)();
        const char* recordset;
        // Names of columns, not values. Both may name the same column, as for rsArtProfil, where
        // the code is also the text.
        const char* kuerzel;
        const char* bezeichnung;
    };
    const Expected refTabs[] = {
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
    for (const Expected& e : refTabs) {
        SCOPED_TRACE(e.recordset);
        RefTab& ref = e.lookup();
        EXPECT_EQ(ref.Recordset(), p.recordset(QString::fromLatin1(e.recordset)));
        EXPECT_EQ(ref.Kuerzel(), QString::fromLatin1(e.kuerzel));
        EXPECT_EQ(ref.Bezeichnung(), QString::fromLatin1(e.bezeichnung));
        // every lookup translates its first row back and forth
        ado::RecordsetPtr rs = ref.Recordset();
        // Places the recordset on a known row. The id and code are copied before Id is called,
        // because its search moves this same recordset.
        rs->moveFirst();
        const QVariant id = rs->value(QStringLiteral("ID"));
        const QVariant code = rs->value(ref.Kuerzel());
        EXPECT_EQ(ref.Id(code), id);
        EXPECT_EQ(ref.GetKuerzel(id), code);
        // Both getters read the row that the searches above have left current, so they must follow
        // them directly.
        EXPECT_EQ(ref.GetId(), id.toInt());
        EXPECT_EQ(ref.GetBezeichnung(), rs->value(ref.Bezeichnung()).toString());
    }
    // These four return RefTabErgaezung and not RefTab, so their accessors do not fit the function
    // pointer in the table above.
    EXPECT_EQ(gRefFeststellungDAKZ().Recordset(), p.recordset(QStringLiteral("rsArtFeststellungDAKZ")));
    EXPECT_EQ(gRefFeststellungDALZ().Recordset(), p.recordset(QStringLiteral("rsArtFeststellungDALZ")));
    EXPECT_EQ(gRefFeststellungBAKZ().Recordset(), p.recordset(QStringLiteral("rsArtFeststellungBAKZ")));
    EXPECT_EQ(gRefFeststellungBALZ().Recordset(), p.recordset(QStringLiteral("rsArtFeststellungBALZ")));
}

TEST(RefTabs, LookupsOfCodeIdAndText)
{
    CodesProject p;
    struct Case {
        RefTab& (*lookup)();
        QVariant code;
        QVariant id; // Null: not found
        const char* text;
    };
    // The id -1 of "keine Angabe" is a real id, so a negative number does not mean a miss; only a
    // Null result does.
    const Case cases[] = {
        {gRefKanal, QStringLiteral("KM"), 1, "Freispiegelabfluss im geschlossenen Profil, Mischwassersystem"},
        {gRefKanal, QStringLiteral("km"), 1, "Freispiegelabfluss im geschlossenen Profil, Mischwassersystem"}, // compared as the database compares texts
        {gRefMaterial, QStringLiteral("B"), 2, "Beton"},
        {gRefInnenschutz, QStringLiteral("ZMR"), 22, "Zementmörtelauskleidung im gesamten Innenraum"},
        {gRefMedium, QStringLiteral("3 - Abwasser mit wassergefährdenden Stoffen"), 3,
         "3 - Abwasser mit wassergefährdenden Stoffen"},
        {gRefSchutzzone, QStringLiteral("keine Angabe"), -1, "keine Angabe"},
        {gRefProfil, QStringLiteral("Kreisprofil"), 1, "Kreisprofil"},
        {gRefAuskleidung, QStringLiteral("Schlauchrelining"), 6, "Schlauchrelining"}, // column "Id"
        {gRefKanal, QStringLiteral("XX"), QVariant(), ""},
        {gRefKanal, QStringLiteral("K'M"), QVariant(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toString().toStdString());
        RefTab& ref = c.lookup();
        const QVariant id = ref.Id(c.code);
        // Validity is compared on its own because Null converts to 0, and 0 is a real id in the
        // Schutzzone table. Comparing numbers alone would hide a miss.
        EXPECT_EQ(id.isValid(), c.id.isValid());
        if (c.id.isValid()) {
            EXPECT_EQ(id.toInt(), c.id.toInt());
        }
        // Text and id come from the row Id has just found, or are empty and 0 after a miss. They
        // have to be read before GetKuerzel searches again.
        EXPECT_EQ(ref.GetBezeichnung(), QString::fromUtf8(c.text));
        EXPECT_EQ(ref.GetId(), c.id.isValid() ? c.id.toInt() : 0);
        if (c.id.isValid()) {
            // Case is levelled because the search ignores it: "km" finds id 1, whose stored code
            // is "KM".
            EXPECT_EQ(ref.GetKuerzel(c.id).toString().toLower(), c.code.toString().toLower());
        }
    }
    // Null: no search
    EXPECT_FALSE(gRefKanal().Id(QVariant()).isValid());
    EXPECT_FALSE(gRefKanal().GetKuerzel(QVariant()).isValid());
    // the readers' use: a code read from a file given as the id
    EXPECT_EQ(gRefMedium().GetKuerzel(QStringLiteral("9")).toString(), QStringLiteral("9 - keine Angaben"));
    // "7" is a number without a row and "A" in the next line is no number at all; both give Null
    // here and raise nothing.
    EXPECT_FALSE(gRefMedium().GetKuerzel(QStringLiteral("7")).isValid());
    EXPECT_FALSE(gRefSchutzzone().GetKuerzel(QStringLiteral("A")).isValid());
    EXPECT_TRUE(gRefSchutzzone().Recordset()->eof());
    EXPECT_EQ(gRefSchutzzone().GetId(), 0);
}

TEST(RefTabs, PointsAndFieldByHandle)
{
    CodesProject p;
    // 0 is a real number of points, so a lookup that has none to give answers -1: for the unknown
    // id 99 and for a recordset without the column.
    EXPECT_EQ(gRefSchutzzone().GetPunkte(-1), 0);
    EXPECT_EQ(gRefUntergrund().GetPunkte(0), 20);
    EXPECT_EQ(gRefGrundwasserstand().GetPunkte(1), 20);
    EXPECT_EQ(gRefGrundwasserstand().GetPunkte(99), -1);
    EXPECT_EQ(gRefMedium().GetPunkte(3), -1); // the medium recordset has no Punkte

    RefTab& profil = gRefProfil();
    const QString isybau = QStringLiteral("IsybauID"), id = QStringLiteral("ID");
    // The arguments are the column to return, the column to search and the value to look for: the
    // row with ID 2 has IsybauID 1. The key may also be text, as "3" shows below.
    EXPECT_EQ(profil.GetFieldByHandle(isybau, id, 2).toInt(), 1);
    EXPECT_EQ(profil.GetFieldByHandle(isybau, id, 11).toInt(), 99);
    EXPECT_EQ(profil.GetFieldByHandle(isybau, id, QStringLiteral("3")).toInt(), 2);
    const QVariant missing = profil.GetFieldByHandle(isybau, id, 4711);
    // An unknown key gives a valid 99 of type Short. Row 11 really holds 99, so the result alone
    // does not tell the two cases apart.
    EXPECT_EQ(missing.typeId(), QMetaType::Short);
    EXPECT_EQ(missing.toInt(), 99);
    // errors give no value
    EXPECT_FALSE(profil.GetFieldByHandle(QStringLiteral("Nichtda"), id, 2).isValid());
    // An unknown column, whether to return or to search, ends in an invalid value and not in an
    // exception.
    EXPECT_FALSE(profil.GetFieldByHandle(isybau, QStringLiteral("Nichtda"), 2).isValid());
}

TEST(RefTabs, WalkOfAListAsTheParameterDialogDoes)
{
    CodesProject p;
    RefTab& ref = gRefSchutzzone();
    // The same recordset the lookup reads from, so moving rs changes what ref returns without any
    // search.
    ado::RecordsetPtr rs = ref.Recordset();
    QStringList texts;
    QList<int> ids;
    rs->moveFirst();
    rs->moveNext(); // the first row ("keine Angabe") is skipped
    for (; !rs->eof(); rs->moveNext()) {
        texts << ref.GetBezeichnung();
        ids << ref.GetId();
    }
    // One less than the row count because the first row was skipped. With it gone, the list starts
    // at id 0 and not at -1.
    EXPECT_EQ(texts.size(), rs->recordCount() - 1);
    EXPECT_EQ(texts.first(), QStringLiteral("außerhalb einer Wasserschutzzone"));
    EXPECT_EQ(ids.first(), 0);
    EXPECT_EQ(ref.GetBezeichnung(), QString()); // at the end
    EXPECT_EQ(ref.GetId(), 0);
}

TEST(RefTabs, SupplementaryFindings)
{
    CodesProject p;
    struct Case {
        RefTabErgaezung& (*lookup)();
        const char* code;
        bool found;
        const char* dim;
        bool required;
    };
    // "C" in BAKZ exists without unit or quantification and so looks like a miss in those two
    // values. Only the result of FindKuerzel tells them apart.
    const Case cases[] = {
        {gRefFeststellungBAKZ, "G", true, "%", true},
        {gRefFeststellungBAKZ, "C", true, "", false}, // Quantifizierung Null
        {gRefFeststellungDAKZ, "P", true, "mm", true},
        {gRefFeststellungDALZ, "C", true, "%", true},
        {gRefFeststellungBALZ, "QQ", false, "", false},
        {gRefFeststellungDALZ, "U'E", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RefTabErgaezung& ref = c.lookup();
        EXPECT_EQ(ref.FindKuerzel(QString::fromUtf8(c.code)), c.found);
        // Both getters refer to the row just searched; after a miss they give an empty unit and
        // false.
        EXPECT_EQ(ref.GetDimOfCurr(), QString::fromUtf8(c.dim));
        EXPECT_EQ(ref.IsQuantRequOfCurr(), c.required);
    }
}

TEST(RefTabs, LookupsWithoutAProject)
{
    RefTabErgaezung unset; // wraps a new, unopened recordset
    EXPECT_THROW(unset.FindKuerzel(QStringLiteral("G")), com::ComError);
    // Without a recordset the members fail differently: Id raises, GetPunkte answers -1 and
    // GetFieldByHandle gives an invalid value.
    RefTab bare;
    EXPECT_THROW(bare.Id(QStringLiteral("KM")), com::ComError);
    EXPECT_EQ(bare.GetPunkte(1), -1);
    EXPECT_FALSE(bare.GetFieldByHandle(QStringLiteral("A"), QStringLiteral("ID"), 1).isValid());
    {
        // Lives only in this inner block, so the project is released at the closing brace and the
        // checks below meet disconnected lookups.
        CodesProject p;
        EXPECT_TRUE(gRefFeststellungBAKZ().FindKuerzel(QStringLiteral("G")));
    }
    // after the project's release the program-wide lookups keep nothing of it
    EXPECT_FALSE(gRefKanal().Recordset());
    // The lookup object outlives the project, but a search on it raises just as on the bare one
    // above.
    EXPECT_THROW(gRefKanal().Id(QStringLiteral("KM")), com::ComError);
    EXPECT_THROW(gRefFeststellungBAKZ().FindKuerzel(QStringLiteral("G")), com::ComError);
}

} // namespace
