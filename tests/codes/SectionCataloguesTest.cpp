// The section code catalogues of ISYBAU 96, 2001 and 2006, member by member, on the rows of the
// template project.
#include "CodesTestSupport.h"

#include "codes/Kuerzel06.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"

#include "com/ComError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Compares three section code catalogues with expected rows, and checks the functions that join
// and split 2006 codes. The 96 and 2001 catalogues run through shared templates for hits and
// misses, while 2006 is tested separately because its codes have up to three parts. Most tests
// open a CodesProject first and then search a recordset belonging to the table class, whose
// current row later calls may read. What a miss returns differs from member to member, so each
// answer is checked on its own.
struct SectionRow {
    const char* code;
    int id;
    const char* langtext;
    bool zusatz1;
    bool zusatz2;
    const char* dim1;
    const char* dim2;
    bool steuer;
    int16_t gruppe;
    bool rated;
    // Compared as a number, -1 for DV and RL and 0 for the other rows.
    int strecke;
};

// Rows of the template: a control code with a group, codes without group (Null: 0), units that are
// Null (empty), rated and unrated codes, continuous and single defects.
const SectionRow kRows96[] = {
    {"HL", 12682, "Haltungslänge", true, false, "m", "", true, 1, false, 0},
    {"ANE", 102, "Anschluss einragend", true, true, "mm", "%", false, 0, true, 0},
    {"DV", 113, "Verformung vertikal", false, true, "", "%", false, 0, true, -1},
    {"SO-B", 136, "Sonstige Beobachtung (nicht bewertet)", false, false, "", "", false, 0, false, 0},
};
// HL appears in both versions under different ids, 12682 in 96 and 30921 here, so an id is only
// meaningful together with its catalogue.
const SectionRow kRows01[] = {
    {"HL", 30921, "Haltungslänge", true, false, "m", "", true, 1, false, 0},
    {"RL", 15131, "Riss längs", true, true, "m", "mm", false, 0, true, -1},
    {"SRu", 16004, "Renovierung: Übergangsbereich nicht fachgerecht ausgeführt", false, false, "", "", false,
     0, true, 0},
};

// Checks one row through the members the two catalogues have in common. It needs an open project
// and a foreignId that belongs to another version, since the closing checks expect a miss.
template <class Tab> void checkCommonMembers(const SectionRow& r, int foreignId)
{
    SCOPED_TRACE(r.code);
    Tab tab;
    const QString code = QString::fromUtf8(r.code);
    EXPECT_TRUE(tab.FindKuerzel(code));
    // Reads the id straight from the recordset of the class, which shows that FindKuerzel has
    // moved it to the right row.
    EXPECT_EQ(Tab::Recordset()->value(QStringLiteral("ID")).toInt(), r.id);
    EXPECT_EQ(tab.Id(code), r.id);
    EXPECT_TRUE(tab.FindId(r.id));
    EXPECT_EQ(tab.GetKuerzel(r.id), code);
    EXPECT_EQ(tab.GetKuerzel(QString::number(r.id)), code); // an id read from a text field
    EXPECT_EQ(tab.GetSchadensKuerzel(r.id), r.rated ? code : QString());

    QString lang, d1, d2;
    bool z1 = !r.zusatz1, z2 = !r.zusatz2, st = !r.steuer;
    // No row expects -5, so a group that is Null in the table must be written as 0 to pass.
    int16_t g = -5;
    // The by-code form returns the id and the by-id form below returns the code; the out-arguments
    // have the same order in both.
    EXPECT_EQ(tab.GetZusatz(code, lang, z1, z2, d1, d2, st, g), r.id);
    EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
    EXPECT_EQ(z1, r.zusatz1);
    EXPECT_EQ(z2, r.zusatz2);
    EXPECT_EQ(d1, QString::fromUtf8(r.dim1));
    EXPECT_EQ(d2, QString::fromUtf8(r.dim2));
    EXPECT_EQ(st, r.steuer);
    EXPECT_EQ(g, r.gruppe);

    // Wrong values again, so that the results of the first call cannot stand in for those of the
    // second.
    lang.clear(), d1 = QStringLiteral("x"), d2 = QStringLiteral("x"), z1 = !r.zusatz1, z2 = !r.zusatz2,
                  st = !r.steuer, g = -5;
    EXPECT_EQ(tab.GetZusatzById(r.id, lang, z1, z2, d1, d2, st, g), code);
    EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
    EXPECT_EQ(z1, r.zusatz1);
    EXPECT_EQ(z2, r.zusatz2);
    EXPECT_EQ(d1, QString::fromUtf8(r.dim1));
    EXPECT_EQ(d2, QString::fromUtf8(r.dim2));
    EXPECT_EQ(st, r.steuer);
    EXPECT_EQ(g, r.gruppe);

    // the details struct holds what the out-arguments receive, by code and by id alike
    for (const std::optional<codes::SectionCodeDetails>& d : {tab.Details(code), tab.DetailsById(r.id)}) {
        // Leaves only this helper when there is no value, before d is dereferenced. The remaining
        // checks of this row are skipped, but the caller's loop goes on to the next one.
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->id, r.id);
        EXPECT_EQ(d->code, code);
        EXPECT_EQ(d->langtext, QString::fromUtf8(r.langtext));
        EXPECT_EQ(d->numZusatz1, r.zusatz1);
        EXPECT_EQ(d->numZusatz2, r.zusatz2);
        EXPECT_EQ(d->dimZusatz1, QString::fromUtf8(r.dim1));
        EXPECT_EQ(d->dimZusatz2, QString::fromUtf8(r.dim2));
        EXPECT_EQ(d->steuer, r.steuer);
        EXPECT_EQ(d->gruppe, r.gruppe);
    }

    EXPECT_EQ(tab.GetStreckeById(r.id).toInt(), r.strecke);
    // Needed beside the comparison above, because Null would convert to 0 and pass for rows such
    // as HL that expect 0.
    EXPECT_TRUE(tab.GetStreckeById(r.id).isValid());
    EXPECT_EQ(tab.GetNumZusatz1ById(r.id), r.zusatz1);
    EXPECT_EQ(tab.GetNumZusatz2ById(r.id), r.zusatz2);
    EXPECT_EQ(tab.GetDimNumZusatz1ById(r.id), QString::fromUtf8(r.dim1));
    EXPECT_EQ(tab.GetDimNumZusatz2ById(r.id), QString::fromUtf8(r.dim2));

    // the id of a code of another version is not in this catalogue
    EXPECT_FALSE(tab.FindId(foreignId));
    EXPECT_EQ(tab.GetKuerzel(foreignId), QString());
}

// Checks what each member gives for an unknown code or id, for Null and for unusable input. It
// relies on the code HL being present in the catalogue under test.
template <class Tab> void checkNotFound()
{
    Tab tab;
    const QString missing = QStringLiteral("QQQ");
    EXPECT_FALSE(tab.FindKuerzel(missing));
    // A failed search leaves the recordset at its end, not on the row that was current before.
    EXPECT_TRUE(Tab::Recordset()->eof());
    EXPECT_EQ(tab.Id(missing), 0);
    EXPECT_FALSE(tab.FindId(999));
    EXPECT_EQ(tab.GetKuerzel(999), QString());
    EXPECT_TRUE(Tab::Recordset()->eof());
    EXPECT_EQ(tab.GetSchadensKuerzel(999), QString());
    EXPECT_FALSE(tab.GetStreckeById(999).isValid()); // Null, not an empty text
    EXPECT_FALSE(tab.GetNumZusatz1ById(999));
    EXPECT_FALSE(tab.GetNumZusatz2ById(999));
    EXPECT_EQ(tab.GetDimNumZusatz1ById(999), QString());
    EXPECT_EQ(tab.GetDimNumZusatz2ById(999), QString());
    // The struct forms report a miss through an empty optional and need no message text.
    EXPECT_FALSE(tab.Details(missing).has_value());
    EXPECT_FALSE(tab.DetailsById(999).has_value());

    QString lang = QStringLiteral("vorher"), d1 = QStringLiteral("d1"), d2 = QStringLiteral("d2");
    bool z1 = true, z2 = true, st = true;
    int16_t g = 9;
    // On a miss the message goes into lang, the other out-arguments keep their values and the
    // result is 0. The apostrophe in the code appears unchanged in the message.
    EXPECT_EQ(tab.GetZusatz(QStringLiteral("Q'Q"), lang, z1, z2, d1, d2, st, g), 0);
    EXPECT_EQ(lang, QStringLiteral("Kürzel 'Q'Q' ist nicht definiert."));
    EXPECT_EQ(d1, QStringLiteral("d1"));
    EXPECT_EQ(d2, QStringLiteral("d2"));
    EXPECT_TRUE(z1 && z2 && st);
    EXPECT_EQ(g, 9);

    // Null: no search, the recordset stays where it was
    ASSERT_TRUE(tab.FindId(tab.Id(QStringLiteral("HL"))));
    // Marks the row of HL found just above. If a call with Null searched after all, the recordset
    // would move and the bookmark would differ.
    const QVariant bookmark = Tab::Recordset()->bookmark();
    EXPECT_EQ(tab.Id(QVariant()), 0);
    EXPECT_EQ(tab.GetKuerzel(QVariant()), QString());
    EXPECT_EQ(Tab::Recordset()->bookmark(), bookmark);

    // an id that is no number, and a Null unit id, are conversion errors of the caller
    try {
        // Caught by hand and not with EXPECT_THROW because the error number is compared too.
        // ADD_FAILURE covers the case that nothing is thrown.
        tab.GetKuerzel(QStringLiteral("abc"));
        ADD_FAILURE() << "no conversion error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::TypeMismatch);
    }
    try {
        // Null is accepted by Id and GetKuerzel above but raises here, with a different number
        // than text that is no number.
        tab.GetDimNumZusatz1ById(QVariant());
        ADD_FAILURE() << "no conversion error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::InvalidUseOfNull);
    }
}

TEST(SectionCatalogues, KuerzelTabMembers)
{
    CodesProject p;
    // 15131 is the id of RL in the 2001 rows and so foreign to this catalogue.
    for (const SectionRow& r : kRows96)
        checkCommonMembers<KuerzelTab>(r, 15131);
    checkNotFound<KuerzelTab>();
}

TEST(SectionCatalogues, KuerzelTab01Members)
{
    CodesProject p;
    // 102 is the id of ANE in the 96 rows and so foreign to this catalogue.
    for (const SectionRow& r : kRows01)
        checkCommonMembers<KuerzelTab01>(r, 102);
    checkNotFound<KuerzelTab01>();
}

TEST(SectionCatalogues, KuerzelTab01GetKuerzelId)
{
    CodesProject p;
    KuerzelTab01 tab;
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("HL")), 30921);
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("SRu")), 16004);
    // GetKuerzelId reports a miss as -1 and Id reports it as 0, so a caller's test has to match
    // the member it uses.
    EXPECT_EQ(tab.GetKuerzelId(QString()), -1);
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("BAK-Z")), -1); // a code of another catalogue
}

TEST(SectionCatalogues, KuerzelTab06Members)
{
    CodesProject p;
    KuerzelTab06 tab;
    struct Case {
        const char* kode;
        const char* c1;
        const char* c2;
        int id;
    };
    const Case cases[] = {
        {"AEC", "", "", 31286},   // no characterisation
        {"BAK", "Z", "", 31131},  // one
        {"BAB", "A", "B", 31005}, // two
        {"BCD", "XP", "", 31247}, // a control code
        {"BDC", "", "Z", 31264},  // empty first characterisation: one dash
    };
    for (const Case& c : cases) {
        const QString kode = QString::fromUtf8(c.kode), c1 = QString::fromUtf8(c.c1),
                      c2 = QString::fromUtf8(c.c2);
        // The expected whole code is built from the parts: BAB, A and B give BAB-A-B, while BDC
        // with an empty first part and Z gives BDC-Z.
        const QString full = codes::JoinKuerzel06(kode, c1, c2);
        SCOPED_TRACE(full.toStdString());
        // GetId reads the row found here, so the search by whole code may only come after it.
        EXPECT_TRUE(tab.FindKuerzel(kode, c1, c2));
        EXPECT_EQ(tab.GetId(), c.id);
        EXPECT_TRUE(tab.FindKuerzelA(full));
        // Three ways to the id, by parts, by whole code and through GetKuerzelId, have to agree on
        // a hit. They differ on a miss, as the end of this test shows.
        EXPECT_EQ(tab.Id(kode, c1, c2), c.id);
        EXPECT_EQ(tab.IdA(full), c.id);
        EXPECT_EQ(tab.GetKuerzelId(kode, c1, c2), c.id);
        EXPECT_TRUE(tab.FindId(c.id));
        EXPECT_EQ(tab.GetKuerzel(c.id), full);
    }

    // rated and unrated codes
    EXPECT_EQ(tab.GetSchadensKuerzel(31131), QStringLiteral("BAK-Z"));
    // The control code BCD-XP is not rated and gives an empty damage code. Null gives the same and
    // raises nothing.
    EXPECT_EQ(tab.GetSchadensKuerzel(31247), QString());
    EXPECT_EQ(tab.GetSchadensKuerzel(QVariant()), QString());

    // supplements
    EXPECT_TRUE(tab.GetNumZusatz1ById(31286));
    EXPECT_TRUE(tab.GetNumZusatz2ById(31286));
    EXPECT_TRUE(tab.GetNumZusatz1ById(31002));
    EXPECT_FALSE(tab.GetNumZusatz2ById(31002));
    EXPECT_FALSE(tab.GetNumZusatz1ById(999));

    // GetKuerzelEx: one, none, two characterisations, not found
    QVariant k, c1, c2;
    tab.GetKuerzelEx(31286, k, c1, c2);
    EXPECT_EQ(k.toString(), QStringLiteral("AEC"));
    // AEC has no characterisation, which comes back as Null and not as an empty text.
    EXPECT_FALSE(c1.isValid());
    EXPECT_FALSE(c2.isValid());
    tab.GetKuerzelEx(31005, k, c1, c2);
    EXPECT_EQ(k.toString(), QStringLiteral("BAB"));
    EXPECT_EQ(c1.toString(), QStringLiteral("A"));
    EXPECT_EQ(c2.toString(), QStringLiteral("B"));
    // Filled with 1 so that the Null expected after a miss proves that all three were cleared.
    k = 1, c1 = 1, c2 = 1;
    tab.GetKuerzelEx(999, k, c1, c2);
    EXPECT_FALSE(k.isValid() || c1.isValid() || c2.isValid());
    k = 1, c1 = 1, c2 = 1;
    tab.GetKuerzelEx(QVariant(), k, c1, c2);
    EXPECT_FALSE(k.isValid() || c1.isValid() || c2.isValid());

    // not found: 0 from Id and IdA, 31001 from GetKuerzelId
    EXPECT_EQ(tab.Id(QStringLiteral("BAK"), QStringLiteral("Q"), QString()), 0);
    EXPECT_EQ(tab.IdA(QStringLiteral("BAK-Q")), 0);
    // A miss gives 31001 here, which a test for 0 or for a negative number would take for a real
    // id.
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("BAK"), QStringLiteral("Q"), QString()), 31001);
    EXPECT_FALSE(tab.FindKuerzelA(QStringLiteral("BAK'Z")));
}

TEST(SectionCatalogues, KuerzelTab06Details)
{
    CodesProject p;
    KuerzelTab06 tab;
    struct Case {
        int id;
        const char* result;
        std::optional<const char*> char1; // nothing: the argument keeps what was passed
        std::optional<const char*> char2;
        const char* langtext;
        bool z1, z2;
        const char* dim1;
        const char* dim2;
        bool steuer;
    };
    const Case cases[] = {
        {31005, "BAB", "A", "B", "Rissbildung: Oberflächenriss (Haarriss), umlaufend (quer)", false, false,
         "", "", false},
        {31131, "BAK", "Z", std::nullopt,
         "Schadhafte Innenauskleidung: anderer Schaden (Feststellung nach Liste)", false, false, "", "",
         false},
        {31286, "AEC", std::nullopt, std::nullopt, "Änderung des Profils", true, true, "mm", "mm", true},
        {31002, "BAA", "A", std::nullopt, "Verformung: vertikal", true, false, "%", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // ch1 and ch2 start with marker texts because GetZusatzById leaves them alone when a
        // characterisation is missing: for 31131, ch1 becomes "Z" and ch2 stays "alt2".
        // GetKuerzelEx sets such a part to Null instead.
        QString lang, ch1 = QStringLiteral("alt1"), ch2 = QStringLiteral("alt2"), d1, d2;
        bool z1 = !c.z1, z2 = !c.z2, st = !c.steuer;
        int16_t g = 5;
        // Returns the main code alone, so 31005 gives "BAB" and not "BAB-A-B"; the rest arrives in
        // ch1 and ch2.
        EXPECT_EQ(tab.GetZusatzById(c.id, lang, ch1, ch2, z1, z2, d1, d2, st, g),
                  QString::fromUtf8(c.result));
        EXPECT_EQ(ch1, c.char1 ? QString::fromUtf8(*c.char1) : QStringLiteral("alt1"));
        EXPECT_EQ(ch2, c.char2 ? QString::fromUtf8(*c.char2) : QStringLiteral("alt2"));
        EXPECT_EQ(lang, QString::fromUtf8(c.langtext));
        EXPECT_EQ(z1, c.z1);
        EXPECT_EQ(z2, c.z2);
        EXPECT_EQ(d1, QString::fromUtf8(c.dim1));
        EXPECT_EQ(d2, QString::fromUtf8(c.dim2));
        EXPECT_EQ(st, c.steuer);
        EXPECT_EQ(g, 0); // GruppeID Null

        // GetZusatz by the parts gives the same details and the id
        const QString full = tab.GetKuerzel(c.id);
        QVariant k, v1, v2;
        // Splits the code into the parts the next call needs. A Null part turns into an empty text
        // through toString, which GetZusatz accepts as no characterisation.
        tab.GetKuerzelEx(c.id, k, v1, v2);
        QString lang2, e1, e2;
        bool y1 = !c.z1, y2 = !c.z2, st2 = !c.steuer;
        int16_t g2 = 5;
        EXPECT_EQ(tab.GetZusatz(k.toString(), v1.toString(), v2.toString(), lang2, y1, y2, e1, e2, st2, g2),
                  c.id);
        EXPECT_EQ(lang2, lang);
        EXPECT_EQ(y1, z1);
        EXPECT_EQ(y2, z2);
        EXPECT_EQ(e1, d1);
        EXPECT_EQ(e2, d2);
        EXPECT_EQ(st2, st);
        EXPECT_EQ(g2, 0);
    }

    // a missing code names the main code alone and writes nothing else
    QString lang, d1 = QStringLiteral("d1"), d2 = QStringLiteral("d2");
    bool z1 = true, z2 = true, st = true;
    int16_t g = 5;
    // BAK exists with Z but not with Q, so the whole combination is missing even though the
    // message below names only BAK.
    EXPECT_EQ(
        tab.GetZusatz(QStringLiteral("BAK"), QStringLiteral("Q"), QString(), lang, z1, z2, d1, d2, st, g), 0);
    EXPECT_EQ(lang, QStringLiteral("Kürzel 'BAK' ist nicht definiert."));
    EXPECT_EQ(d1, QStringLiteral("d1"));
    EXPECT_TRUE(z1 && z2 && st);
    EXPECT_EQ(g, 5);
}

// Needs no project, since these functions only work on texts.
TEST(SectionCatalogues, JoinAndSplitOf2006Codes)
{
    struct Join {
        const char* kode;
        const char* c1;
        const char* c2;
        const char* full;
    };
    // An empty part adds no dash, but an empty main code still leaves one before the
    // characterisation, as "-A" shows. The position of a part can get lost: BDC with only a second
    // Z becomes BDC-Z, and a single dash is split into main code and first characterisation.
    const Join joins[] = {{"BAB", "A", "B", "BAB-A-B"},
                          {"BAK", "Z", "", "BAK-Z"},
                          {"BDC", "", "Z", "BDC-Z"},
                          {"AEC", "", "", "AEC"},
                          {"", "A", "", "-A"}};
    for (const Join& j : joins) {
        EXPECT_EQ(
            codes::JoinKuerzel06(QString::fromUtf8(j.kode), QString::fromUtf8(j.c1), QString::fromUtf8(j.c2)),
            QString::fromUtf8(j.full));
    }

    struct Split {
        const char* code;
        const char* kode;
        // An optional keeps two cases apart: "BAK--Z" has a first characterisation that is present
        // but empty, "AEC" has none.
        std::optional<const char*> c1;
        std::optional<const char*> c2;
    };
    const Split splits[] = {
        {"BAB-A-B", "BAB", "A", "B"},
        {"BAK-Z", "BAK", "Z", std::nullopt},
        {"AEC", "AEC", std::nullopt, std::nullopt},
        {"BAK--Z", "BAK", "", "Z"},                 // an empty first characterisation between two dashes
        {"BAB-A-", "BAB", "A", std::nullopt},       // nothing after the second dash
        {"-AB", "-AB", std::nullopt, std::nullopt}, // a dash as first character
        {"BAB-A-B-C", "BAB", "A", "B-C"},           // all after the second dash
    };
    for (const Split& s : splits) {
        SCOPED_TRACE(s.code);
        const codes::Kuerzel06Parts parts = codes::SplitKuerzel06Details(QString::fromUtf8(s.code));
        EXPECT_EQ(parts.kode, QString::fromUtf8(s.kode));
        EXPECT_EQ(parts.char1.has_value(), s.c1.has_value());
        // The comparison above does not stop the test when it fails, so this guard avoids
        // dereferencing an empty optional.
        if (parts.char1 && s.c1) {
            EXPECT_EQ(*parts.char1, QString::fromUtf8(*s.c1));
        }
        EXPECT_EQ(parts.char2.has_value(), s.c2.has_value());
        if (parts.char2 && s.c2) {
            EXPECT_EQ(*parts.char2, QString::fromUtf8(*s.c2));
        }
    }

    QVariant k, c1, c2;
    // This form cuts at each dash and keeps three pieces, so C is lost. SplitKuerzel06Details
    // keeps "B-C" as the second characterisation for the same code.
    codes::SplitKuerzel06(QStringLiteral("BAB-A-B-C"), k, c1, c2);
    EXPECT_EQ(k.toString(), QStringLiteral("BAB"));
    EXPECT_EQ(c1.toString(), QStringLiteral("A"));
    EXPECT_EQ(c2.toString(), QStringLiteral("B")); // further pieces are dropped
}

TEST(SectionCatalogues, GetIdAfterAFailedSearchRaises)
{
    CodesProject p;
    KuerzelTab06 tab;
    EXPECT_FALSE(tab.FindKuerzelA(QStringLiteral("QQQ")));
    // The failed search leaves no current row to read, so GetId raises, where IdA would answer the
    // same miss with 0.
    EXPECT_THROW(tab.GetId(), com::ComError);
}

} // namespace
