// The manhole code catalogues of ISYBAU 96, 2001 and 2006, member by member, on the rows of the
// template project.
#include "CodesTestSupport.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"

#include "com/ComError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Compares three manhole code catalogues with expected rows from the template project. The 96 and
// 2001 catalogues share two function templates, one for hits and one for misses, while 2006 has
// its own row type and loop because its codes consist of a main code and up to two
// characterisations. Each test first opens a CodesProject and then calls the table objects, which
// work on a recordset belonging to their class. A Find call selects the current row and GetId
// reads it, so the order of these calls matters.
struct ManholeRow {
    const char* code;
    int id;
    const char* langtext;
    bool rated;
    bool num;
    // An empty text stands for a code without a unit; the members are expected to return an empty
    // text too.
    const char* dim;
    bool text;
    // Expected out-argument of GetBewertungFlags, whereas rated is its return value. The two are
    // independent: SOB is rated but has no punkte.
    bool punkte;
    const char* textBemerkung; // 2001 only
    bool bemerkung;            // 2001 only
};

const ManholeRow kManholeRows96[] = {
    {"SA", 2, "Schachtabdeckung schadhaft", true, true, "mm", true, false, "", false},
    {"SWV", 13, "Schachtwand: Versatz der Schachtringe", true, true, "mm", false, true, "", false},
    {"SOB", 22, "Schacht ohne Befund", true, false, "", false, false, "", false},
    {"????", 1, "Nicht definiertes Kürzel", false, false, "", false, false, "", false},
};
// The same code can differ between versions: SA has id 2 and unit mm in the 96 rows, but id 243
// and unit Schlüssel here. The hint text and the bemerkung flag are separate as well: SA has a
// hint and false, SO has a hint and true.
const ManholeRow kManholeRows01[] = {
    {"SA", 243, "Schachtabdeckung schadhaft", true, true, "Schlüssel", true, false,
     "Bei Schlüssel 9 ist eine Beschreibung erforderlich", false},
    {"SO", 266, "Sonstiger Befund (siehe Bemerkung)", false, false, "", false, false,
     "Beschreibung des Befunds erforderlich", true},
    {"SWM", 252, "Schachtwand: Mauerwerk schadhaft (Steine lose oder fehlend)", true, true, "Schlüssel", true,
     true, "", false},
    {"????", 100, "Nicht definiertes Kürzel", false, false, "", false, false, "", false},
};

// Runs one expected row through the by-code and by-id members that both catalogues offer. It needs
// an open project, and foreignId must be an id that exists only in another version, because the
// last two checks expect it to be missing.
template <class Tab> void checkCommonMembers(const ManholeRow& r, int foreignId)
{
    SCOPED_TRACE(r.code);
    Tab tab;
    const QString code = QString::fromUtf8(r.code);
    // GetId takes no argument and reads the row this search has made current, so no other search
    // may come between the two calls.
    EXPECT_TRUE(tab.FindKuerzel(code));
    EXPECT_EQ(tab.GetId(), r.id); // the picker's order of calls
    EXPECT_EQ(tab.Id(code), r.id);
    EXPECT_TRUE(tab.FindId(r.id));
    EXPECT_EQ(tab.GetKuerzel(r.id), code);

    QString lang, dim = QStringLiteral("x");
    // The flags start as the opposite of the expected values and the unit as "x", so an argument
    // that is not written fails the check. For SA, num and text start false and must come back
    // true, and "x" must become "mm".
    bool num = !r.num, text = !r.text;
    const QVariant id = tab.GetZusatz(code, lang, num, dim, text);
    EXPECT_EQ(id.toInt(), r.id);
    EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
    EXPECT_EQ(num, r.num);
    EXPECT_EQ(dim, QString::fromUtf8(r.dim));
    EXPECT_EQ(text, r.text);

    // Set back to wrong values, otherwise the results of the by-code call would let the by-id call
    // pass without writing anything.
    lang.clear(), dim = QStringLiteral("x"), num = !r.num, text = !r.text;
    // The by-id form takes text before dim, while the by-code form takes dim before text. It
    // returns a text, which is only required to be non-empty on a hit.
    EXPECT_FALSE(tab.GetZusatzById(r.id, lang, num, text, dim).isEmpty());
    EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
    EXPECT_EQ(num, r.num);
    EXPECT_EQ(dim, QString::fromUtf8(r.dim));
    EXPECT_EQ(text, r.text);

    EXPECT_EQ(tab.GetNumZusatzById(r.id), r.num);
    EXPECT_EQ(tab.GetTxtZusatzById(r.id), r.text);
    bool punkte = !r.punkte;
    EXPECT_EQ(tab.GetBewertungFlags(r.id, punkte), r.rated);
    EXPECT_EQ(punkte, r.punkte);

    EXPECT_FALSE(tab.FindId(foreignId));
    EXPECT_EQ(tab.GetKuerzel(foreignId), QString());
}

// Collects the ways a search can fail: an unknown code or id, Null, and text that is no number.
// They do not end alike, since some give a default value and others raise.
template <class Tab> void checkManholeNotFound()
{
    Tab tab;
    // An apostrophe inside the code has to end as an ordinary miss, not as an error from the
    // search.
    EXPECT_FALSE(tab.FindKuerzel(QStringLiteral("S'Q")));
    EXPECT_TRUE(Tab::Recordset()->eof());
    EXPECT_THROW(tab.GetId(), com::ComError); // no current row after a failed search
    // Id reports an unknown code and Null as 0, where GetId raises without a current row.
    EXPECT_EQ(tab.Id(QStringLiteral("SQQ")), 0);
    EXPECT_EQ(tab.Id(QVariant()), 0);
    EXPECT_EQ(tab.GetKuerzel(999), QString());
    EXPECT_EQ(tab.GetKuerzel(QVariant()), QString());
    EXPECT_FALSE(tab.GetNumZusatzById(999));
    EXPECT_FALSE(tab.GetTxtZusatzById(999));
    // Starts as true so that the false below proves that the call also writes punkte for an
    // unknown id. GetZusatz behaves differently and leaves its arguments alone.
    bool punkte = true;
    EXPECT_FALSE(tab.GetBewertungFlags(999, punkte));
    EXPECT_FALSE(punkte);

    // the by-code details give Null and no message, and write nothing
    QString lang = QStringLiteral("vorher"), dim = QStringLiteral("d");
    bool num = true, text = true;
    // The miss shows only in the returned Null, so a caller has to test the result before using
    // the out-arguments, which still hold their old content.
    EXPECT_FALSE(tab.GetZusatz(QStringLiteral("SQQ"), lang, num, dim, text).isValid());
    EXPECT_FALSE(tab.GetZusatz(QVariant(), lang, num, dim, text).isValid());
    EXPECT_EQ(lang, QStringLiteral("vorher"));
    EXPECT_EQ(dim, QStringLiteral("d"));
    EXPECT_TRUE(num && text);

    // Text that cannot be read as a number raises, unlike the unknown id 999 and Null, which both
    // give an empty text.
    EXPECT_THROW(tab.GetKuerzel(QStringLiteral("abc")), com::ComError);
}

TEST(ManholeCatalogues, KuerzelSchachtTabMembers)
{
    // Not used by name, but its lifetime matters: it keeps the template project open until the
    // test ends.
    CodesProject p;
    // 243 is the id of SA in the 2001 rows, so the 96 catalogue must not find it.
    for (const ManholeRow& r : kManholeRows96)
        checkCommonMembers<KuerzelSchachtTab>(r, 243);
    checkManholeNotFound<KuerzelSchachtTab>();
}

TEST(ManholeCatalogues, KuerzelSchacht01TabMembers)
{
    CodesProject p;
    for (const ManholeRow& r : kManholeRows01)
        checkCommonMembers<KuerzelSchacht01Tab>(r, 2);
    checkManholeNotFound<KuerzelSchacht01Tab>();

    // One object serves all rows, so each by-id call has to find its own row, whatever the call
    // before it left current.
    KuerzelSchacht01Tab tab;
    for (const ManholeRow& r : kManholeRows01) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(tab.BemerkungRequ(r.id), r.bemerkung);
        EXPECT_EQ(tab.GetBemerkungById(r.id), QString::fromUtf8(r.textBemerkung));
        bool punkte = !r.punkte;
        // The by-code form must give the same pair of flags as GetBewertungFlags gives for the id.
        EXPECT_EQ(tab.GetBewertungFlagsByKuerzel(QString::fromUtf8(r.code), punkte), r.rated);
        EXPECT_EQ(punkte, r.punkte);

        // wert starts as "alt" so that the empty text expected below proves it was overwritten and
        // not just left alone.
        QString lang, dim = QStringLiteral("x"), wert = QStringLiteral("alt");
        bool num = !r.num, text = !r.text;
        EXPECT_FALSE(tab.GetZusatzByIdExt(r.id, lang, num, text, dim, wert).isEmpty());
        EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
        EXPECT_EQ(num, r.num);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(dim, QString::fromUtf8(r.dim));
        EXPECT_EQ(wert, QString()); // NumZusatzWert is Null in the template
    }
    EXPECT_FALSE(tab.BemerkungRequ(999));
    EXPECT_EQ(tab.GetBemerkungById(999), QString());
    bool punkte = true;
    EXPECT_FALSE(tab.GetBewertungFlagsByKuerzel(QStringLiteral("SQQ"), punkte));
    EXPECT_FALSE(punkte);
    // the rated codes that are no damages
    EXPECT_TRUE(tab.GetBewertungFlags(263, punkte));
    // Only the returned rating counts for ids 263 and 270; punkte merely receives the second flag
    // and is not compared.
    EXPECT_TRUE(tab.GetBewertungFlags(270, punkte));
}

TEST(ManholeCatalogues, KuerzelSchacht06TabMembers)
{
    CodesProject p;
    KuerzelSchacht06Tab tab;
    struct Row {
        const char* kode;
        // An empty text means that the code has no such characterisation. The parts are joined by
        // dashes in full: DAB, A and B give DAB-A-B, while DCO stays DCO.
        const char* c1;
        const char* c2;
        const char* full;
        int id;
        const char* langtext;
        bool rated, num, num2;
        const char* dim;
        const char* dim2;
        bool punkte;
        const char* textBemerkung;
    };
    // The rows cover no, one and two characterisations. DDF-A has the units % and ppm although
    // both numeric flags are false, so a unit does not imply a numeric addition.
    const Row rows[] = {
        {"DAA", "A", "", "DAA-A", 302, "Verformung: vertikal", true, true, false, "%", "", true, ""},
        {"DAK", "Z", "", "DAK-Z", 430,
         "Schadhafte Innenauskleidung: anderer Schaden (Feststellung nach Liste)", true, false, false, "", "",
         true, "Feststellung nach Liste angeben"},
        {"DCO", "", "", "DCO", 566, "Querschnittsänderung des Schachts", false, true, true, "mm", "mm", false,
         ""},
        {"DDF", "A", "", "DDF-A", 588, "Atmosphäre im Schacht: Sauerstoffmangel", false, false, false, "%",
         "ppm", false, ""},
        {"DAB", "A", "B", "DAB-A-B", 305, "Rissbildung: Oberflächenriss (Haarriss), umlaufend (quer)", true,
         false, false, "", "", true, ""},
    };
    for (const Row& r : rows) {
        const QString kode = QString::fromUtf8(r.kode), c1 = QString::fromUtf8(r.c1),
                      c2 = QString::fromUtf8(r.c2), full = QString::fromUtf8(r.full);
        SCOPED_TRACE(r.full);
        // The search by three parts and the search by the whole code below must reach the same
        // row; the ids read after each prove it.
        EXPECT_TRUE(tab.FindKuerzel(kode, c1, c2));
        EXPECT_EQ(tab.GetId(), r.id);
        EXPECT_TRUE(tab.FindKuerzelA(full));
        EXPECT_EQ(tab.IdA(full), r.id);
        EXPECT_EQ(tab.GetKuerzelId(kode, c1, c2), r.id); // agrees with IdA
        EXPECT_TRUE(tab.FindId(r.id));
        EXPECT_EQ(tab.GetKuerzel(r.id), full);
        // The damage code exists for rated rows only: DAK-Z comes back as itself, the unrated DCO
        // as an empty text.
        EXPECT_EQ(tab.GetSchadensKuerzel(r.id), r.rated ? full : QString());
        QVariant k, v1, v2;
        tab.GetKuerzelEx(r.id, k, v1, v2);
        EXPECT_EQ(k.toString(), kode);
        // A missing characterisation comes back as Null and not as an empty text. For DAK-Z only
        // v1 is valid, for DCO neither is.
        EXPECT_EQ(v1.isValid(), !c1.isEmpty());
        EXPECT_EQ(v2.isValid(), !c2.isEmpty());

        // the whole code is searched exactly, dashes included
        QString lang, dim = QStringLiteral("x"), dim2 = QStringLiteral("x");
        bool num = !r.num, num2 = !r.num2, text = true;
        EXPECT_EQ(tab.GetZusatz(full, lang, num, num2, text, dim, dim2).toInt(), r.id);
        EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
        EXPECT_EQ(num, r.num);
        EXPECT_EQ(num2, r.num2);
        EXPECT_FALSE(text);
        EXPECT_EQ(dim, QString::fromUtf8(r.dim));
        EXPECT_EQ(dim2, QString::fromUtf8(r.dim2));

        lang.clear(), dim = QStringLiteral("x"), dim2 = QStringLiteral("x"), num = !r.num, num2 = !r.num2,
                      text = true;
        EXPECT_FALSE(tab.GetZusatzById(r.id, lang, num, num2, text, dim, dim2).isEmpty());
        EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
        EXPECT_EQ(num, r.num);
        EXPECT_EQ(num2, r.num2);
        EXPECT_EQ(dim, QString::fromUtf8(r.dim));
        EXPECT_EQ(dim2, QString::fromUtf8(r.dim2));

        // the details struct holds what the out-arguments receive, by full code and by id alike
        for (const std::optional<codes::ManholeCodeDetails>& d : {tab.Details(full), tab.DetailsById(r.id)}) {
            // Has to stop the test here, because the checks below dereference d. Both lookups have
            // already run when the loop starts, so the first result must not depend on the current
            // row.
            ASSERT_TRUE(d.has_value());
            EXPECT_EQ(d->id, r.id);
            EXPECT_EQ(d->code, full);
            EXPECT_EQ(d->langtext, QString::fromUtf8(r.langtext));
            EXPECT_EQ(d->numZusatz, r.num);
            EXPECT_EQ(d->numZusatz2, r.num2);
            EXPECT_FALSE(d->textZusatz);
            EXPECT_EQ(d->dimZusatz, QString::fromUtf8(r.dim));
            EXPECT_EQ(d->dimZusatz2, QString::fromUtf8(r.dim2));
        }

        // the Ext form writes no second numeric addition
        lang.clear(), dim = QStringLiteral("x");
        QString wert = QStringLiteral("alt");
        num = !r.num, text = true;
        EXPECT_FALSE(tab.GetZusatzByIdExt(r.id, lang, num, text, dim, wert).isEmpty());
        EXPECT_EQ(lang, QString::fromUtf8(r.langtext));
        EXPECT_EQ(num, r.num);
        EXPECT_EQ(dim, QString::fromUtf8(r.dim));
        EXPECT_EQ(wert, QString());

        EXPECT_EQ(tab.GetNumZusatzById(r.id), r.num);
        EXPECT_EQ(tab.GetNumZusatz2ById(r.id), r.num2);
        EXPECT_FALSE(tab.GetTxtZusatzById(r.id));
        EXPECT_FALSE(tab.BemerkungRequ(r.id));
        EXPECT_EQ(tab.GetBemerkungById(r.id), QString::fromUtf8(r.textBemerkung));
        bool punkte = !r.punkte;
        EXPECT_EQ(tab.GetBewertungFlags(r.id, punkte), r.rated);
        EXPECT_EQ(punkte, r.punkte);
    }

    // not found: 0 from GetZusatz (not Null), nothing written
    QString lang = QStringLiteral("vorher"), dim = QStringLiteral("d"), dim2 = QStringLiteral("d2");
    bool num = true, num2 = true, text = true;
    // DAK exists with Z but not with Q, so a known main code alone is no hit.
    QVariant none = tab.GetZusatz(QStringLiteral("DAK-Q"), lang, num, num2, text, dim, dim2);
    EXPECT_TRUE(none.isValid());
    EXPECT_EQ(none.toInt(), 0);
    // A Null code counts as a miss and also gives 0. In the 96 and 2001 catalogues the same call
    // returns Null.
    EXPECT_EQ(tab.GetZusatz(QVariant(), lang, num, num2, text, dim, dim2).toInt(), 0);
    EXPECT_EQ(lang, QStringLiteral("vorher"));
    EXPECT_TRUE(num && num2 && text);
    EXPECT_EQ(dim2, QStringLiteral("d2"));

    EXPECT_EQ(tab.IdA(QStringLiteral("DAK-Q")), 0);
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("DAK"), QStringLiteral("Q"), QString()), 0);
    EXPECT_FALSE(tab.FindKuerzel(QStringLiteral("D'A"), QString(), QString()));
    EXPECT_FALSE(tab.GetNumZusatz2ById(999));
    EXPECT_FALSE(tab.BemerkungRequ(999));
    EXPECT_EQ(tab.GetSchadensKuerzel(999), QString());
    bool punkte = true;
    EXPECT_FALSE(tab.GetBewertungFlags(999, punkte));
    EXPECT_FALSE(punkte);
    // each recordset holds one version only
    EXPECT_EQ(tab.GetKuerzel(243), QString());
}

} // namespace
