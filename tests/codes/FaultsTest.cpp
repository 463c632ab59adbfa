// Behaviour the catalogues guarantee beyond a plain lookup: the search by code and preset value
// leaves the shared catalogue whole, the manhole lookups let no window events run, criteria take
// values as typed numbers or quoted texts, and the lookups follow a requery of their recordset.
#include "CodesTestSupport.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab06.h"
#include "codes/KuerzelTabs.h"
#include "codes/RefTabs.h"

#include "com/ComError.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Preset values for two codes; the template has none.
void presetValues(ado::Connection& c)
{
    c.execute(QStringLiteral("UPDATE Kuerzel_Schacht SET NumZusatzWert = '9' WHERE ID = 243")); // SA, 2001
    c.execute(
        QStringLiteral("UPDATE Kuerzel_Schacht SET NumZusatzWert = '5,0' WHERE ID = 302")); // DAA-A, 2006
}

bool isUnfiltered(const ado::RecordsetPtr& rs)
{
    const QVariant f = rs->filter();
    return f.toString().isEmpty() || f == QVariant(0);
}

TEST(CodesFaults, FindKuerzelAndNumZusatzComparesThePresetValueAndLeavesTheCatalogueWhole)
{
    CodesProject p(presetValues);
    KuerzelSchacht01Tab tab;
    ado::RecordsetPtr rs = KuerzelSchacht01Tab::Recordset();
    const int all = rs->recordCount();

    EXPECT_TRUE(tab.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("9")));
    EXPECT_EQ(tab.GetId(), 243);
    EXPECT_TRUE(isUnfiltered(rs));
    EXPECT_EQ(rs->recordCount(), all);

    // NumZusatz is the flag "a numeric addition is required" (True for SA); it is not compared
    EXPECT_FALSE(tab.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("-1")));
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(tab.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("1")));
    EXPECT_FALSE(tab.FindKuerzelAndNumZusatz(QStringLiteral("SWM"), QStringLiteral("9"))); // no preset value
    EXPECT_FALSE(tab.FindKuerzelAndNumZusatz(QStringLiteral("S'A"), QStringLiteral("9")));
    EXPECT_TRUE(isUnfiltered(rs));
    EXPECT_EQ(rs->recordCount(), all);

    // the other members see the whole catalogue again
    EXPECT_TRUE(tab.FindKuerzel(QStringLiteral("SO")));
    EXPECT_EQ(tab.GetId(), 266);

    // a value that is no number is the caller's conversion error; the catalogue stays whole
    try {
        tab.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("neun"));
        ADD_FAILURE() << "no conversion error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::TypeMismatch);
    }
    EXPECT_TRUE(isUnfiltered(rs));
    EXPECT_EQ(rs->recordCount(), all);

    // a filter a caller had set is put back as it was
    rs->setFilter(QStringLiteral("Bewertbar = True"));
    const int rated = rs->recordCount();
    EXPECT_TRUE(tab.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("9")));
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("Bewertbar = True"));
    EXPECT_EQ(rs->recordCount(), rated);
    EXPECT_EQ(tab.GetId(), 243);

    // a row that the caller's filter hides is not found
    rs->setFilter(QStringLiteral("Bewertbar = False"));
    EXPECT_FALSE(tab.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("9")));
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("Bewertbar = False"));
    EXPECT_TRUE(rs->eof());
}

TEST(CodesFaults, FindKuerzelAndNumZusatzOf2006ComparesByNumber)
{
    CodesProject p(presetValues);
    KuerzelSchacht06Tab tab;
    ado::RecordsetPtr rs = KuerzelSchacht06Tab::Recordset();
    const int all = rs->recordCount();
    EXPECT_TRUE(tab.FindKuerzelAndNumZusatz(QStringLiteral("DAA-A"), QStringLiteral("5"))); // "5,0" is 5
    EXPECT_EQ(tab.GetId(), 302);
    EXPECT_FALSE(tab.FindKuerzelAndNumZusatz(QStringLiteral("DAA-A"), QStringLiteral("6")));
    EXPECT_TRUE(isUnfiltered(rs));
    EXPECT_EQ(rs->recordCount(), all);
    EXPECT_EQ(tab.IdA(QStringLiteral("DCO")), 566);
}

TEST(CodesFaults, ManholeLookupsLetNoWindowEventsRun)
{
    CodesProject p(presetValues);
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));

    KuerzelSchachtTab t96;
    KuerzelSchacht01Tab t01;
    KuerzelSchacht06Tab t06;
    bool flag = false;
    QString s;
    bool b1 = false, b2 = false, b3 = false;
    QString d1, d2;
    EXPECT_TRUE(t96.FindKuerzel(QStringLiteral("SA")));
    EXPECT_EQ(t96.Id(QStringLiteral("SA")), 2);
    EXPECT_TRUE(t96.GetZusatz(QStringLiteral("SA"), s, b1, d1, b2).isValid());
    EXPECT_TRUE(t01.FindKuerzel(QStringLiteral("SA")));
    EXPECT_TRUE(t01.BemerkungRequ(266));
    EXPECT_TRUE(t01.FindKuerzelAndNumZusatz(QStringLiteral("SA"), QStringLiteral("9")));
    EXPECT_TRUE(t01.GetBewertungFlagsByKuerzel(QStringLiteral("SA"), flag));
    EXPECT_TRUE(t06.FindKuerzel(QStringLiteral("DAA"), QStringLiteral("A"), QString()));
    EXPECT_FALSE(t06.BemerkungRequ(302));
    EXPECT_TRUE(t06.FindKuerzelAndNumZusatz(QStringLiteral("DAA-A"), QStringLiteral("5")));
    EXPECT_EQ(t06.GetKuerzelId(QStringLiteral("DAA"), QStringLiteral("A"), QString()), 302);
    EXPECT_EQ(t06.GetZusatz(QStringLiteral("DAA-A"), s, b1, b2, b3, d1, d2).toInt(), 302);
    EXPECT_FALSE(ran);

    QCoreApplication::processEvents();
    EXPECT_TRUE(ran); // the events were pending all along
}

TEST(CodesFaults, CriteriaTakeValuesAsTypedNumbers)
{
    CodesProject p;
    // a key that is no number can match no id: not found, no error, and nothing else is matched
    EXPECT_FALSE(gRefKanal().GetKuerzel(QStringLiteral("1 OR ID = 2")).isValid());
    EXPECT_FALSE(gRefKanal().GetKuerzel(QStringLiteral("ID")).isValid()); // not the column compared to itself
    EXPECT_TRUE(gRefKanal().Recordset()->eof());
    EXPECT_FALSE(gRefKanal().GetKuerzel(2.5).isValid());
    EXPECT_EQ(gRefKanal().GetKuerzel(2.0).toString(), QStringLiteral("KS"));
    EXPECT_EQ(gRefKanal().GetKuerzel(QStringLiteral("2")).toString(), QStringLiteral("KS"));

    const QString isybau = QStringLiteral("IsybauID"), id = QStringLiteral("ID");
    EXPECT_FALSE(gRefProfil().GetFieldByHandle(isybau, id, QStringLiteral("1 OR ID = 2")).isValid());
    EXPECT_FALSE(gRefProfil().GetFieldByHandle(isybau, id, QStringLiteral("ID")).isValid());
    EXPECT_EQ(gRefProfil().GetFieldByHandle(isybau, id, 2.5).toInt(), 99);
    EXPECT_EQ(gRefProfil().GetFieldByHandle(isybau, id, 3.0).toInt(), 2);

    // the section and manhole catalogues convert an id to a 32-bit integer; text is a conversion error
    EXPECT_THROW(KuerzelTab().GetKuerzel(QStringLiteral("2 OR ID = 12682")), com::ComError);
    EXPECT_EQ(KuerzelTab().GetKuerzel(QStringLiteral("12682")), QStringLiteral("HL"));
    // codes are quoted texts, whatever they hold
    EXPECT_EQ(KuerzelTab().Id(QStringLiteral("HL' OR Kuerzel = 'HA")), 0);
    EXPECT_FALSE(gRefMaterial().Id(QStringLiteral("B' OR Kuerzel <> '")).isValid());
}

TEST(CodesFaults, LookupsFollowARequeryAndAFilteredEmptyRecordset)
{
    CodesProject p;
    KuerzelTab06 tab;
    ado::RecordsetPtr rs = KuerzelTab06::Recordset();
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("BAK"), QStringLiteral("Z"), QString()), 31131);
    p.connection().execute(QStringLiteral("UPDATE Kuerzel SET Kuerzel = 'BAK-Y' WHERE ID = 31131"));
    rs->requery();
    EXPECT_EQ(tab.GetKuerzelId(QStringLiteral("BAK"), QStringLiteral("Z"), QString()), 31001);
    EXPECT_EQ(tab.IdA(QStringLiteral("BAK-Y")), 31131);
    EXPECT_EQ(tab.GetKuerzel(31131), QStringLiteral("BAK-Y"));

    // a recordset that a caller filtered to no rows finds nothing, without an error
    ado::RecordsetPtr kanal = gRefKanal().Recordset();
    kanal->setFilter(QStringLiteral("ID = 4711"));
    EXPECT_FALSE(gRefKanal().Id(QStringLiteral("KM")).isValid());
    EXPECT_EQ(gRefKanal().GetPunkte(1), -1);
    kanal->setFilter(QVariant(0));
    EXPECT_EQ(gRefKanal().Id(QStringLiteral("KM")).toInt(), 1);
}

TEST(CodesFaults, ReleasedCataloguesRaiseTheDataLayersError)
{
    CodesProject p;
    EXPECT_EQ(KuerzelTab().Id(QStringLiteral("HL")), 12682);
    ReleaseKuerzelTabs();
    EXPECT_FALSE(KuerzelTab::Recordset());
    EXPECT_THROW(KuerzelTab().Id(QStringLiteral("HL")), com::ComError);
    EXPECT_THROW(KuerzelSchacht06Tab().FindId(302), com::ComError);
    // and a closed connection closes the recordsets under a catalogue still bound
    InitKuerzelTabs([&p](const QString& name) { return p.recordset(name); });
    p.connection().close();
    EXPECT_THROW(KuerzelTab().Id(QStringLiteral("HL")), com::ComError);
}

} // namespace
