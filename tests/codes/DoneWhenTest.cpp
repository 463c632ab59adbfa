// The lookups the other parts of the program rely on most: joining a 2006 code, the undefined ids,
// the not-defined texts, the split of a 2006 code and the not-found values of the reference lookups.
#include "CodesTestSupport.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "codes/RefTabs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The empty first addition leaves no gap in the joined code: "BDC", "" and "Z" are searched as
// "BDC-Z". The expected id is read from the copy by SQL, so it comes by a way that does not use
// the catalogue class.
TEST(CodesDoneWhen, JoinedSectionCodeOf2006)
{
    CodesProject p;
    const QVariant bdcz =
        p.scalar(QStringLiteral("SELECT ID FROM Kuerzel WHERE Version = 3 AND Kuerzel = 'BDC-Z'"));
    // Stops here if the template lacks the row, since toInt() of an invalid value would give 0 as
    // the expected id.
    ASSERT_TRUE(bdcz.isValid());
    KuerzelTab06 tab;
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("BDC"), QString(), QStringLiteral("Z")), bdcz.toInt());
    EXPECT_EQ(tab.GetId(), bdcz.toInt()); // the recordset stands on the row found
}

// The two catalogues differ in their id for "undefined": 31001 for sections, 0 for manholes.
// Additions do not change this when the main code is empty, and an unknown code ends at the same
// id as an empty one.
TEST(CodesDoneWhen, EmptyMainCodeGivesTheUndefinedIds)
{
    CodesProject p;
    KuerzelTab06 section;
    KuerzelSchacht06Tab manhole;
    EXPECT_EQ(section.GetKuerzelId(QString(), QString(), QString()), 31001);
    EXPECT_EQ(section.GetKuerzelId(QString(), QStringLiteral("A"), QStringLiteral("Z")), 31001);
    EXPECT_EQ(manhole.GetKuerzelId(QString(), QString(), QString()), 0);
    EXPECT_EQ(manhole.GetKuerzelId(QString(), QStringLiteral("Z"), QString()), 0);
    // and a code the catalogue lacks
    EXPECT_EQ(section.GetKuerzelId(QStringLiteral("XYZ"), QString(), QString()), 31001);
    EXPECT_EQ(manhole.GetKuerzelId(QStringLiteral("XYZ"), QString(), QString()), 0);
}

// Out-arguments preset to values no catalogue row has, to see that none is written.
struct Outs {
    QString langtext = QStringLiteral("vorher");
    QString char1 = QStringLiteral("c1");
    QString char2 = QStringLiteral("c2");
    QString dim1 = QStringLiteral("d1");
    QString dim2 = QStringLiteral("d2");
    QString wert = QStringLiteral("w");
    bool b1 = true;
    bool b2 = true;
    bool b3 = true;
    int16_t gruppe = 77;
};

// Id 999 is in none of these catalogues. Each case wraps one class's own argument list, so all can
// share one set of checks; the out-arguments a class does not take simply keep their presets.
TEST(CodesDoneWhen, UnknownIdSetsTheByIdTextAndNothingElse)
{
    CodesProject p;
    const QString text = QStringLiteral("Kürzel mit ID=999 ist nicht definiert.");
    const std::vector<std::pair<const char*, std::function<QString(Outs&)>>> cases = {
        {"KuerzelTab",
         [](Outs& o) {
             return KuerzelTab().GetZusatzById(999, o.langtext, o.b1, o.b2, o.dim1, o.dim2, o.b3, o.gruppe);
         }},
        {"KuerzelTab01",
         [](Outs& o) {
             return KuerzelTab01().GetZusatzById(999, o.langtext, o.b1, o.b2, o.dim1, o.dim2, o.b3, o.gruppe);
         }},
        {"KuerzelTab06",
         [](Outs& o) {
             return KuerzelTab06().GetZusatzById(999, o.langtext, o.char1, o.char2, o.b1, o.b2, o.dim1,
                                                 o.dim2, o.b3, o.gruppe);
         }},
        {"KuerzelSchachtTab",
         [](Outs& o) { return KuerzelSchachtTab().GetZusatzById(999, o.langtext, o.b1, o.b2, o.dim1); }},
        {"KuerzelSchacht01Tab",
         [](Outs& o) { return KuerzelSchacht01Tab().GetZusatzById(999, o.langtext, o.b1, o.b2, o.dim1); }},
        {"KuerzelSchacht01Tab Ext",
         [](Outs& o) {
             return KuerzelSchacht01Tab().GetZusatzByIdExt(999, o.langtext, o.b1, o.b2, o.dim1, o.wert);
         }},
        {"KuerzelSchacht06Tab",
         [](Outs& o) {
             return KuerzelSchacht06Tab().GetZusatzById(999, o.langtext, o.b1, o.b2, o.b3, o.dim1, o.dim2);
         }},
        {"KuerzelSchacht06Tab Ext",
         [](Outs& o) {
             return KuerzelSchacht06Tab().GetZusatzByIdExt(999, o.langtext, o.b1, o.b2, o.dim1, o.wert);
         }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        // Presets anew for each case, so that a value written by one class cannot show up in the
        // checks of the next.
        Outs o;
        EXPECT_EQ(call(o), QString());
        EXPECT_EQ(o.langtext, text);
        const Outs untouched;
        EXPECT_EQ(o.char1, untouched.char1);
        EXPECT_EQ(o.char2, untouched.char2);
        EXPECT_EQ(o.dim1, untouched.dim1);
        EXPECT_EQ(o.dim2, untouched.dim2);
        EXPECT_EQ(o.wert, untouched.wert);
        EXPECT_TRUE(o.b1);
        EXPECT_TRUE(o.b2);
        EXPECT_TRUE(o.b3);
        EXPECT_EQ(o.gruppe, 77);
    }
}

// The inverse of joining: "BAK-Z" gives "BAK", "Z" and an invalid QVariant for the second
// addition, not an empty text.
TEST(CodesDoneWhen, SplitOfA2006Code)
{
    CodesProject p;
    const int bakz =
        p.scalar(QStringLiteral("SELECT ID FROM Kuerzel WHERE Version = 3 AND Kuerzel = 'BAK-Z'")).toInt();
    const int dakz =
        p.scalar(QStringLiteral("SELECT ID FROM Kuerzel_Schacht WHERE Version = 3 AND Kuerzel = 'DAK-Z'"))
            .toInt();
    // Valid numbers beforehand show that all three are written: c2 has to go from 3 to invalid,
    // which an untouched argument would not do.
    QVariant kode = 1, c1 = 2, c2 = 3;
    KuerzelTab06().GetKuerzelEx(bakz, kode, c1, c2);
    EXPECT_EQ(kode, QVariant(QStringLiteral("BAK")));
    EXPECT_EQ(c1, QVariant(QStringLiteral("Z")));
    EXPECT_FALSE(c2.isValid());

    // Needed again because the first call left c2 invalid, and the second check would then pass
    // even if nothing were written.
    kode = 1, c1 = 2, c2 = 3;
    KuerzelSchacht06Tab().GetKuerzelEx(dakz, kode, c1, c2);
    EXPECT_EQ(kode, QVariant(QStringLiteral("DAK")));
    EXPECT_EQ(c1, QVariant(QStringLiteral("Z")));
    EXPECT_FALSE(c2.isValid());
}

// The result -1 stands both for a table without the column and for an id without a row (4711);
// zone 6 with 60 shows that a value present is really read.
TEST(CodesDoneWhen, PointsOfATableWithoutPoints)
{
    CodesProject p;
    EXPECT_EQ(gRefKanal().GetPunkte(1), -1);  // Art_Kanal has no column Punkte
    EXPECT_EQ(gRefProfil().GetPunkte(1), -1); // nor Art_Profil
    EXPECT_EQ(gRefSchutzzone().GetPunkte(6), 60);
    EXPECT_EQ(gRefSchutzzone().GetPunkte(4711), -1);
}

// An invalid QVariant as the key gives 99 at once. The recordset is first put on its last row, so
// a search that moved it would show as a changed bookmark.
TEST(CodesDoneWhen, FieldByHandleWithANullKey)
{
    CodesProject p;
    ado::RecordsetPtr rs = gRefProfil().Recordset();
    rs->moveLast();
    const QVariant bookmark = rs->bookmark();
    const QVariant v =
        gRefProfil().GetFieldByHandle(QStringLiteral("IsybauID"), QStringLiteral("ID"), QVariant());
    // The type is checked by itself because toInt() would also turn the text "99" into 99.
    EXPECT_EQ(v.typeId(), QMetaType::Short); // 99 as a 16-bit integer, not a text
    EXPECT_EQ(v.toInt(), 99);
    EXPECT_EQ(rs->bookmark(), bookmark); // no search
}

// The quote inside a'b must not end the quoted text of the criterion early; the code is merely not
// found. The failed search leaves the shared recordset at its end, and the calls after it rely on
// that: without a current row the id reads as 0 and the name as empty.
TEST(CodesDoneWhen, CodeWithAQuoteIsSearchedAsItIs)
{
    CodesProject p;
    EXPECT_FALSE(gRefMaterial().Id(QStringLiteral("a'b")).isValid());
    EXPECT_TRUE(gRefMaterial().Recordset()->eof());
    EXPECT_EQ(gRefMaterial().GetId(), 0);
    EXPECT_EQ(gRefMaterial().GetBezeichnung(), QString());
}

} // namespace
