// A section of more observations than the ISYBAU 2006 classifier reads at a time: every observation
// is classified and written, a continuous damage whose partner lies thousands of observations on
// counts as one with it, and the rows logged name their observations as the names of the
// observations give them, without those names being read for every observation of the project.

#include "classification06/Isybau06Bewerter.h"

#include "core/data/DE.h"
#include "core/project/modDBUtil.h"

#include "ado/Recordset.h"
#include "forms/Progress.h"
#include "ProjectScope.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Section H4 (740) of survey U06, one run (7401) of 10,000 m with 4,500 observations 50 cm apart,
// each a crack of 3 mm, but: the 101st starts a continuous damage "A" of number 1 whose end "B" is
// the 4,101st (2,000 m on, a crack of 9 mm), the 2,501st starts one of number 2 that never ends,
// and the 3,001st has no code.
const char* const kLangeHaltung = R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, Laenge, KanalartID,
                      MediumID, SchutzzoneID, UntergrundID, GrundwasserstandID, Profilhoehe, MaterialID)
VALUES (740, 30, 'H4', 1, 'S3', 'S4', 1000, 1, 0, 0, 4, 0, 300, 21);
INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung, UnterLaenge) VALUES (7401, 740, 300, 'O', 10000);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4499)
INSERT INTO Inspektion (ID, ZustandID, Stationierung, KuerzelID, NumZusatz1, Streckenschaden, StreckenschadenNr)
SELECT 740000 + i, 7401, i / 2.0, CASE WHEN i = 3000 THEN NULL ELSE 31009 END, CASE WHEN i = 4100 THEN 9 ELSE 3 END,
       CASE i WHEN 100 THEN 'A' WHEN 4100 THEN 'B' WHEN 2500 THEN 'A' END,
       CASE i WHEN 100 THEN '1' WHEN 4100 THEN '1' WHEN 2500 THEN '2' END
FROM n;
)sql";

class Classification06LongSection : public ::testing::Test {
protected:
    projtest::ProjectScope project{{QStringLiteral("classification06/project.sql")}, QString::fromUtf8(kLangeHaltung)};
    forms::ScopedFakeProgress progress;
};

// The final number of an observation of the long section (the largest of its goals).
double endzahl(int i)
{
    double z = 0;
    for (const char* c : {"SZDeAuto", "SZSeAuto", "SZBeAuto"})
        z = std::max(z, projtest::scalar(QStringLiteral("SELECT %1 FROM Inspektion WHERE ID = %2")
                                             .arg(QLatin1String(c))
                                             .arg(740000 + i))
                            .toDouble());
    return z;
}

} // namespace

TEST_F(Classification06LongSection, EveryObservationIsClassifiedAndTheDamageCountsWithItsDistantEnd)
{
    const ado::RecordsetPtr names = DE::instance().recordset(QStringLiteral("rsFullInspektionstextName"));
    ASSERT_TRUE(names->rowsPending());
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    ASSERT_TRUE(b);
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = true;
    b->setParameter(p);
    EXPECT_EQ(b->Haltung(QVariant(), 740, false, -1), 2);
    // the names of the observations logged are made without the names of them all
    EXPECT_TRUE(names->rowsPending());

    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID = 7401 AND "
                                              "SZDeAuto IS NOT NULL AND Schadensklasse IS NOT NULL"))
                  .toInt(),
              4499);
    EXPECT_TRUE(projtest::scalar(QStringLiteral("SELECT SKDvAuto FROM Inspektion WHERE ID = 743000")).isNull());
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{QStringLiteral("1010:743000"), QStringLiteral("1400:742500")}));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Quelle FROM FehlerLog WHERE DatensatzID = 743000")).toString(),
              modDBUtil::GetFullInspektionstextName(743000));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Quelle FROM FehlerLog WHERE DatensatzID = 742500")).toString(),
              modDBUtil::GetFullInspektionstextName(742500));

    // The section's points: 0.3 m of the number of each unmarked observation, and for the damage of
    // number 1 its 2,000 m of the larger number of its start and its end; the start of number 2,
    // which has no end, adds nothing. In the order of the observations, as the section's sum adds
    // them; over the run's 10,000 m.
    const double a = endzahl(100), e = endzahl(4100), riss = endzahl(0), ohneKuerzel = endzahl(3000);
    EXPECT_EQ(endzahl(4499), riss);
    ASSERT_GT(e, a); // the wider crack at the end has the larger number
    double total = 0, zmax = 0;
    for (int i = 0; i < 4500; ++i) {
        const double z = i == 100 ? a : (i == 4100 ? e : (i == 3000 ? ohneKuerzel : riss));
        zmax = std::max(zmax, z);
        if (i == 100)
            total += std::max(2000 * a, 2000 * e);
        else if (i != 2500 && i != 4100)
            total += z * 0.3;
    }
    const double s = total / (10000 * zmax);
    ASSERT_GT(s, 0.1); // (between 0.1 and 0.5 the points follow the sum)
    ASSERT_LT(s, 0.5);
    const double punkte = s <= 0.1 ? 0.0 : (s <= 0.5 ? 100.0 * s - 10.0 : 40.0);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT SummeZpunkte FROM UHaltung WHERE ID = 740")).toInt(),
              int(std::nearbyint(punkte)));
    EXPECT_DOUBLE_EQ(projtest::scalar(QStringLiteral("SELECT endgultigeHzahl FROM UHaltung WHERE ID = 740")).toDouble(),
                     std::nearbyint(punkte) + zmax);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT maxSchadenID FROM UHaltung WHERE ID = 740")).toInt(), 744100);
}
