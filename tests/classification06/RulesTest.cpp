// The rules of the ISYBAU 2006 classification as table tests without a project file: the class of
// a quantity, the row search (characterisations, profile-height bands, bending pairs, manhole
// areas), the preliminary classes per goal with the mended faults, the damage numbers, the number
// of a section and the system sums.

#include "classification06/Bewertung06Regeln.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <cmath>

#include <utility>

using namespace bewertung06;

namespace {

using Limits = std::array<std::optional<double>, 5>;
// Stands for an empty limit and for an absent fixed class in the case tables below, since a
// nullopt_t converts to either kind of optional.
constexpr std::nullopt_t N = std::nullopt;

// Keeps each message as a pair of number and object id in the order it arrives, so comparing the
// whole list also catches a message logged twice, in the wrong order or for the wrong object.
struct Recorder final : FehlerSink {
    QList<std::pair<int32_t, int32_t>> rows;
    void log(int32_t nummer, int32_t id) override { rows.append({nummer, id}); }
};

// Builds a row from the fields the search and the class need. A null char1 leaves that field as
// constructed, which is how a row without characterisation is made; without klasse the class has
// to come from the limits and the quantity.
MatrixZeile06 row(const char* kode, const char* char1 = nullptr, std::optional<int16_t> klasse = std::nullopt,
                  Limits limits = {})
{
    MatrixZeile06 z;
    z.kode = QString::fromLatin1(kode);
    if (char1)
        z.char1 = QString::fromLatin1(char1);
    z.schadenklasse = klasse;
    z.grenze = limits;
    return z;
}

// Numbers the rows 10, 20, 30 in the order of the list, so the order in which a test writes its
// rows is their order in the matrix. The number is set before add() because the row is moved away
// there.
Matrix06 matrix(std::vector<MatrixZeile06> rows)
{
    Matrix06 m;
    int32_t r = 10;
    for (MatrixZeile06& z : rows) {
        z.reihenfolge = r;
        r += 10;
        m.add(std::move(z));
    }
    return m;
}

// A catalogue of one rated code with id 1000.
Tabellen06 tabellen(const QString& code, Matrix06 d, Matrix06 s, Matrix06 b)
{
    Tabellen06 t;
    t.matrix[D] = std::move(d);
    t.matrix[S] = std::move(s);
    t.matrix[B] = std::move(b);
    // The id 1000 is the one obs() gives to its observations, so they find this code unless a test
    // overwrites kuerzelId. No other id is in the catalogue.
    t.kuerzel.byId.insert(1000, {code, true, false});
    return t;
}

// The observation starts without area, mark, station or classes; a test sets just the fields its
// rule depends on. The id is what the logged messages name.
Beobachtung06 obs(int32_t id, double menge = 0)
{
    Beobachtung06 o;
    o.id = id;
    o.kuerzelId = 1000;
    o.menge1 = menge;
    return o;
}

} // namespace

TEST(Isybau06Rules, TheClassOfAQuantityFollowsTheLimits)
{
    struct Case {
        Limits limits;
        std::optional<int16_t> fixed;
        double menge;
        int16_t klasse;
    };
    // The class is the position of the first limit greater than the quantity, empty limits being
    // passed over: with 2 and 5 in places three and four, 1 gives 3, and 2, no longer below its
    // limit, gives 4. Past the last limit the next place counts, so 6 gives 5 and 100 against
    // {100, 100} gives 3. Where the fifth limit is reached too, or no limit is set, the result is
    // 0, no class. A fixed class wins over the limits, so 9 still gives 4.
    const Case cases[] = {
        {{N, N, 2, 5, N}, N, 1, 3},          {{N, N, 2, 5, N}, N, 2, 4},
        {{N, N, 2, 5, N}, N, 6, 5},          {{1, 2, 3, 4, 5}, N, 0, 1},
        {{1, 2, 3, 4, 5}, N, 5, 0},          {{N, N, N, N, N}, N, 3, 0},
        {{1, 2, 3, 4, 5}, int16_t(4), 9, 4}, {{100, 100, N, N, N}, N, 100, 3},
        {{100, 100, N, N, N}, N, 99, 1},
    };
    for (const Case& c : cases) {
        MatrixZeile06 z = row("BAE", nullptr, c.fixed, c.limits);
        EXPECT_EQ(GetSchadenklasse(z, c.menge), c.klasse) << c.menge;
    }
}

TEST(Isybau06Rules, TheProfileHeightChoosesTheBand)
{
    std::vector<MatrixZeile06> rows;
    // Three rows of the same code and characterisation that differ in grenzeDN alone, so the class
    // found tells which band was chosen.
    for (const auto& [dn, k] : {std::pair{200.0, 1}, std::pair{400.0, 2}, std::pair{800.0, 3}}) {
        MatrixZeile06 z = row("BAJ", "A", int16_t(k));
        z.grenzeDN = dn;
        rows.push_back(z);
    }
    const Matrix06 m = matrix(rows);
    struct Case {
        double hoehe;
        int klasse; // 0: past every band
    };
    // A band includes its own limit: 400 still belongs to the band of 400, while 300 goes up to it
    // from the band of 200. Above 800 no band is left.
    for (const Case c : {Case{300, 2}, Case{400, 2}, Case{100, 1}, Case{800, 3}, Case{900, 0}}) {
        const Fund f = FindeMatrixZeile(m, QStringLiteral("BAJ-A"), -1, c.hoehe);
        if (c.klasse == 0) {
            EXPECT_FALSE(f.zeile) << c.hoehe;
            // The flag separates a code whose bands run out from a code that simply has no row;
            // the latter leaves it false, as the test of the characterisations expects.
            EXPECT_TRUE(f.fehlt) << c.hoehe;
        } else {
            // Has to stop the test here, because the next line reads through the row that was
            // found.
            ASSERT_TRUE(f.zeile) << c.hoehe;
            EXPECT_EQ(*f.zeile->schadenklasse, c.klasse) << c.hoehe;
        }
    }
}

TEST(Isybau06Rules, TheBendingPairFollowsTheMaterial)
{
    MatrixZeile06 weich = row("BAA", "A B", int16_t(2));
    // Both flags sit on the flexible row only; its rigid partner is the plain row of the same code
    // and characterisation that follows it in the matrix.
    weich.biegeAbhaengigkeit = weich.biegeweich = true;
    const Matrix06 m = matrix({weich, row("BAA", "A B", int16_t(3))});
    // Only the value 2 selects the flexible row. Both 1 and -1 take the rigid one, so a caller
    // that passes -1 gets class 3 here, not a missing row.
    for (const auto& [biege, klasse] : {std::pair{2, 2}, std::pair{1, 3}, std::pair{-1, 3}}) {
        const Fund f = FindeMatrixZeile(m, QStringLiteral("BAA-A"), biege, 0);
        ASSERT_TRUE(f.zeile) << biege;
        EXPECT_EQ(*f.zeile->schadenklasse, klasse) << biege;
    }
    // a pair whose rigid row is missing is a defect of the matrix, not a class of another row
    const Fund f = FindeMatrixZeile(matrix({weich}), QStringLiteral("BAA-A"), 1, 0);
    EXPECT_FALSE(f.zeile);
    EXPECT_TRUE(f.fehlt);
}

TEST(Isybau06Rules, CharacterisationsAreContainedExactly)
{
    MatrixZeile06 lower = row("BAB", "a b", int16_t(1));
    MatrixZeile06 none = row("BAB", nullptr, int16_t(2));
    // The lower-case row stands first on purpose: a search that ignored case would return class 1
    // for BAB-A instead of 3.
    const Matrix06 m = matrix({lower, none, row("BAB", "A B", int16_t(3)), row("BAB", "C", int16_t(4))});
    struct Case {
        const char* code;
        int klasse; // 0: no row
    };
    // A code without characterisation takes the first row of its code, here "a b", even though a
    // row with no char1 follows. A or B alone is enough to match "A B", but BAB-A-B-C finds
    // nothing although its first part would match.
    for (const Case c : {Case{"BAB", 1}, Case{"BAB-A", 3}, Case{"BAB-B", 3}, Case{"BAB-C", 4},
                         Case{"BAB-D", 0}, Case{"BAB-A-B-C", 0}, Case{"BAX", 0}}) {
        const Fund f = FindeMatrixZeile(m, QString::fromLatin1(c.code), -1, 0);
        EXPECT_EQ(f.zeile ? int(*f.zeile->schadenklasse) : 0, c.klasse) << c.code;
        // Finding no row is an ordinary result here, not a defect of the matrix, so the flag stays
        // false for the unknown characterisation and the unknown code as well.
        EXPECT_FALSE(f.fehlt) << c.code;
    }
}

TEST(Isybau06Rules, AManholeRowIsFoundByArea)
{
    MatrixZeile06 c = row("DAC", "A", int16_t(3));
    c.bereich = QStringLiteral("C D E F H");
    MatrixZeile06 i = row("DAC", "A", int16_t(4));
    i.bereich = QStringLiteral("I J");
    // Both rows answer to DAC-A, so the area alone decides between classes 3 and 4.
    const Matrix06 m = matrix({c, i});
    struct Case {
        const char* bereich;
        int klasse;
    };
    // The area is looked up among the blank-separated letters of the row without regard to case,
    // so "j" finds "I J". A letter in neither list and an empty area both give no row; an empty
    // area does not act as a wildcard.
    for (const Case x : {Case{"C", 3}, Case{"j", 4}, Case{"B", 0}, Case{"", 0}}) {
        const Fund f =
            FindeSchachtMatrixZeile(m, QStringLiteral("DAC-A"), QString::fromLatin1(x.bereich), -1);
        EXPECT_EQ(f.zeile ? int(*f.zeile->schadenklasse) : 0, x.klasse) << x.bereich;
    }
}

// A goal whose band runs out is logged and gets no class; the goals after it are still classified.
TEST(Isybau06Rules, EachGoalIsWorkedOnItsOwn)
{
    MatrixZeile06 band = row("BAJ", "A", int16_t(3));
    band.grenzeDN = 200;
    const Tabellen06 t =
        tabellen(QStringLiteral("BAJ-A"), matrix({band}), matrix({row("BAJ", "A", int16_t(1))}),
                 matrix({row("BAJ", "A", int16_t(2))}));
    std::vector<Beobachtung06> o = {obs(1)};
    Lauf06 lauf;
    lauf.bZustBeurtAuto = true;
    // 300 lies above the only band of the first matrix, 200, so the tightness goal fails while the
    // two other goals, whose rows have no band, still find theirs.
    lauf.profilhoehe = 300;
    bool man = false;
    Recorder sink;
    // The return value is the number of messages logged, one here for the one goal that failed,
    // and not the number of observations classified.
    EXPECT_EQ(BewerteEinzelschaeden(t, lauf, o, man, sink), 1);
    EXPECT_TRUE(o[0].werte.skvAuto[D].isNull());
    EXPECT_EQ(o[0].werte.skvAuto[S].toInt(), 1);
    EXPECT_EQ(o[0].werte.skvAuto[B].toInt(), 2);
    EXPECT_EQ(sink.rows, (QList<std::pair<int32_t, int32_t>>{{1001, 1}}));
}

// A quantity beyond the last limit of its row gets no class (no silent mild class) and is logged.
TEST(Isybau06Rules, AQuantityBeyondEveryLimitIsLogged)
{
    const Tabellen06 t = tabellen(QStringLiteral("BAX"), matrix({row("BAX", nullptr, N, {1, 2, 3, 4, 5})}),
                                  matrix({row("BAX", nullptr, int16_t(2))}), Matrix06());
    // With limits 1 to 5, the quantity 7 is past the last one and gets no class, while 4.5 lies
    // below the fifth limit and gets class 5. The third matrix is empty, and a goal without rows
    // for the code adds no message.
    std::vector<Beobachtung06> o = {obs(1, 7), obs(2, 4.5)};
    Lauf06 lauf;
    bool man = false;
    Recorder sink;
    EXPECT_EQ(BewerteEinzelschaeden(t, lauf, o, man, sink), 1);
    EXPECT_TRUE(o[0].werte.skvAuto[D].isNull());
    EXPECT_EQ(o[0].werte.skvAuto[S].toInt(), 2);
    EXPECT_EQ(o[1].werte.skvAuto[D].toInt(), 5);
    EXPECT_EQ(sink.rows, (QList<std::pair<int32_t, int32_t>>{{1001, 1}}));
}

TEST(Isybau06Rules, AutomaticRowsFillOnlyEmptyManualClasses)
{
    // A row marked manuell proposes a class that the engineer has to confirm; it is used in the
    // second half of this test.
    MatrixZeile06 man = row("BAK", "Z", int16_t(2));
    man.manuell = true;
    const Tabellen06 t =
        tabellen(QStringLiteral("BAC-A"), matrix({row("BAC", "A", int16_t(4))}), Matrix06(), Matrix06());
    // Two equal observations, of which just the first already has a manual class: the run must
    // keep its 5 and may write its own 4 only into the empty field of the second.
    std::vector<Beobachtung06> o = {obs(1), obs(2)};
    o[0].werte.skvManu[D] = 5; // set by the user
    Lauf06 lauf;
    lauf.bZustBeurtAuto = true;
    bool manKlassif = false;
    Recorder sink;
    BewerteEinzelschaeden(t, lauf, o, manKlassif, sink);
    EXPECT_EQ(o[0].werte.skvAuto[D].toInt(), 4);
    EXPECT_EQ(o[0].werte.skvManu[D].toInt(), 5);
    EXPECT_EQ(o[1].werte.skvManu[D].toInt(), 4);
    EXPECT_FALSE(manKlassif);

    // a row for the engineer writes the automatic class and leaves the manual one to the user
    const Tabellen06 tz = tabellen(QStringLiteral("BAK-Z"), matrix({man}), Matrix06(), Matrix06());
    for (const bool autom : {true, false}) {
        std::vector<Beobachtung06> z = {obs(3)};
        lauf.bZustBeurtAuto = autom;
        // Reset for each pass, so that the value checked below was set by this run and is not left
        // over from the pass before.
        manKlassif = false;
        BewerteEinzelschaeden(tz, lauf, z, manKlassif, sink);
        EXPECT_EQ(z[0].werte.skvAuto[D].toInt(), 2);
        EXPECT_TRUE(z[0].werte.skvManu[D].isNull());
        // The caller is told that manual work remains only when the automatic assessment is
        // switched on; the classes written are the same in both passes.
        EXPECT_EQ(manKlassif, autom);
    }
}

TEST(Isybau06Rules, ObservationsWithoutCodeAndManholeAreas)
{
    MatrixZeile06 c = row("DAC", "A", int16_t(3));
    c.bereich = QStringLiteral("C D");
    const Tabellen06 t = tabellen(QStringLiteral("DAC-A"), matrix({c}), matrix({c}), matrix({c}));
    std::vector<Beobachtung06> o = {obs(1), obs(2), obs(3), obs(4)};
    o[0].bereich = QStringLiteral("J");         // no row in this area: one message, not three
    o[1].streckenschaden = QStringLiteral("B"); // the end of a continuous damage: left out
    o[2].kuerzelId = 301;                       // no code
    o[3].bereich = QStringLiteral("C");
    Lauf06 lauf;
    // Makes the search go by area and selects the manholes' message numbers, 1404 and 1110 here; a
    // section reports a missing code as 1010.
    lauf.schacht = true;
    bool man = false;
    Recorder sink;
    EXPECT_EQ(BewerteEinzelschaeden(t, lauf, o, man, sink), 2);
    // The messages follow the order of the observations. The second and the fourth leave none: one
    // is skipped as the end of a continuous damage, the other finds its row in area C.
    EXPECT_EQ(sink.rows, (QList<std::pair<int32_t, int32_t>>{{1404, 1}, {1110, 3}}));
    EXPECT_TRUE(o[1].werte.skvAuto[D].isNull());
    EXPECT_EQ(o[3].werte.skvAuto[B].toInt(), 3);

    // sections: the ids that mean no code
    const Tabellen06 ts = tabellen(QStringLiteral("DAC-A"), Matrix06(), Matrix06(), Matrix06());
    std::vector<Beobachtung06> s = {obs(5), obs(6), obs(7), obs(8)};
    s[0].kuerzelId = QVariant();
    s[1].kuerzelId = 1;
    s[2].kuerzelId = 15001;
    s[3].kuerzelId = 31001;
    Recorder ss;
    // The default run is one for sections. The Null id is treated like the three numbers: each
    // observation is logged once, not once for each goal.
    EXPECT_EQ(BewerteEinzelschaeden(ts, Lauf06(), s, man, ss), 4);
    EXPECT_EQ(ss.rows, (QList<std::pair<int32_t, int32_t>>{{1010, 5}, {1010, 6}, {1010, 7}, {1010, 8}}));
}

TEST(Isybau06Rules, DamageNumbersPerGoal)
{
    struct Case {
        double kanalartPunkte; // tightness points of the drainage kind
        int szDe;
        int skDe;
    };
    // Class 1 gives the preliminary number 10, to which the points of the drainage kind are added.
    // With 0 points it stays 10 and class 1; with 95 it becomes 105, which has passed 100 and so
    // is class 2.
    for (const Case c : {Case{0, 10, 1}, Case{95, 105, 2}}) {
        Tabellen06 t;
        t.kuerzel.byId.insert(1000, {QStringLiteral("BAB-A"), true, false});
        t.punkteKanalart.insert(1, {c.kanalartPunkte, 0, 0});
        Isy96BewertungsParamter p;
        p.bZustBeurtAuto = true;
        // The drainage kind is then taken from the parameters, whose id 1 matches the key of the
        // points above, and the empty Einfluss06 passed below causes no message.
        p.bUseStandard = true;
        p.Kanalart.lID = 1;
        std::vector<Beobachtung06> o = {obs(1, 2.5)};
        o[0].werte.skvAuto[D] = 1;
        MaxSchaden06 max;
        Recorder sink;
        EXPECT_EQ(BerechneSchadenszahlen(t, p, false, Einfluss06(), o, max, sink), 0);
        EXPECT_EQ(o[0].werte.szvAuto[D].toInt(), 10);
        EXPECT_EQ(o[0].werte.szeAuto[D].toInt(), c.szDe);
        EXPECT_EQ(o[0].werte.skeAuto[D].toInt(), c.skDe);
        EXPECT_EQ(o[0].werte.schadensklasse.toInt(), c.skDe);
        EXPECT_EQ(o[0].werte.schadenszahl.toInt(), c.szDe);
        // Only the first goal has a preliminary class. A goal without one must stay Null, not turn
        // into a number made of surcharge points alone.
        EXPECT_TRUE(o[0].werte.szeAuto[S].isNull());
        EXPECT_EQ(max.kuerzel, QStringLiteral("BAB-A"));
        EXPECT_EQ(max.menge.toDouble(), 2.5);
    }
}

TEST(Isybau06Rules, MissingFactorsAreLoggedOncePerObject)
{
    Tabellen06 t;
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = true;
    // Three influences are set and the others left empty. Two observations share the object, yet
    // each missing influence is logged once under the object's id 9, not under the ids of the
    // observations.
    Einfluss06 e;
    e.id = 9;
    e.kanalartId = 1;
    e.grundwasserstandId = 1;
    e.schutzzoneId = 0;
    std::vector<Beobachtung06> o = {obs(1), obs(2)};
    MaxSchaden06 max;
    Recorder sink;
    EXPECT_EQ(BerechneSchadenszahlen(t, p, false, e, o, max, sink), 2);
    EXPECT_EQ(sink.rows, (QList<std::pair<int32_t, int32_t>>{{1006, 9}, {1008, 9}}));
    Recorder manholes;
    EXPECT_EQ(BerechneSchadenszahlen(t, p, true, e, o, max, manholes), 2);
    // The same two gaps for a manhole, with numbers higher by 100.
    EXPECT_EQ(manholes.rows, (QList<std::pair<int32_t, int32_t>>{{1106, 9}, {1108, 9}}));
    p.bUseStandard = true;
    Recorder none;
    // With the standard values in use, even an object with no influences set logs nothing.
    EXPECT_EQ(BerechneSchadenszahlen(t, p, false, Einfluss06(), o, max, none), 0);
}

TEST(Isybau06Rules, TheNumberOfASection)
{
    struct Case {
        double unterLaenge;
        int summe;
        double endgl;
        int klasse;
    };
    // An observation without mark counts as 0.3 m. On a run of 0.5 m that is a share of 0.6 and
    // brings 40 points, so 250 + 40 = 290; on 10 m the share is 0.03 and brings none, so 250
    // stays. Both numbers lie from 200 to below 300, class 3.
    for (const Case c : {Case{0.5, 40, 290, 3}, Case{10, 0, 250, 3}}) {
        Objekt06 o;
        o.id = 7;
        o.laenge = 30;
        o.runs = {{70, c.unterLaenge}};
        std::vector<Beobachtung06> b = {obs(71)};
        b[0].werte.szeAuto[D] = 250;
        Recorder sink;
        const Objektzahl06 r = BerechneObjektzahl(o, b, true, true, sink);
        auto col = [&r](const char* name) {
            for (const auto& [n, v] : r.spalten)
                if (n == QLatin1String(name))
                    return v;
            return QVariant();
        };
        EXPECT_EQ(col("SummeZpunkte").toInt(), c.summe);
        EXPECT_EQ(col("vorlaufigeHzahl").toDouble(), 250);
        EXPECT_EQ(col("endgultigeHzahl").toDouble(), c.endgl);
        EXPECT_EQ(col("HklasseA").toInt(), c.klasse);
        EXPECT_EQ(col("HKlasseM").toInt(), c.klasse);
        EXPECT_EQ(col("maxSchadenID").toInt(), 71);
        // The section's own length is reported, although the surveyed length of the run is shorter
        // in both cases.
        EXPECT_DOUBLE_EQ(r.laenge, 30);
        EXPECT_TRUE(sink.rows.isEmpty());
    }
}

TEST(Isybau06Rules, AContinuousDamageCountsOnce)
{
    Objekt06 o;
    o.id = 7;
    // The object's own length is left Null, so the 100 m of the run has to stand in for it, which
    // is reported as 1403.
    o.runs = {{70, 100.0}};
    std::vector<Beobachtung06> b = {obs(71), obs(72)};
    b[0].streckenschaden = QStringLiteral("A");
    // The damage reaches from 10 m to 14 m, so it counts with 4 m times its number of 300. The end
    // mark carries a lower number for another goal, which must not displace the 300 as the
    // section's number.
    b[0].stationierung = 10.0;
    b[0].werte.szeAuto[S] = 300;
    b[1].streckenschaden = QStringLiteral("B");
    b[1].stationierung = 14.0;
    b[1].werte.szeAuto[D] = 200;
    Recorder sink;
    // T = 1200 of D = 100 * 300: s = 0.04, no points; Laenge Null in a survey run: 1403
    const Objektzahl06 r = BerechneObjektzahl(o, b, true, true, sink);
    EXPECT_DOUBLE_EQ(r.endglZahl, 300);
    EXPECT_DOUBLE_EQ(r.laenge, 100);
    EXPECT_EQ(sink.rows, (QList<std::pair<int32_t, int32_t>>{{1403, 7}}));
}

// Which observation a continuous damage takes as its partner: the first one, in order, with the
// other mark, the same code (as a whole number) and the same number (trimmed, case-blind; Null
// with Null); and which "B" the sum takes for an "A" (the first of the same number, any code). Every
// observation carries 100 points and the run is 100 m long, so the points of the section are the
// metres its continuous damages cover (the "A"s' lengths, 0.3 m for an unmarked observation), less
// 10: a wrong partner shows in them or in the rows logged.
TEST(Isybau06Rules, AContinuousDamageTakesTheFirstPartnerOfItsCodeAndNumber)
{
    struct O {
        const char* mark;
        QVariant code;
        QVariant nr;
        QVariant station;
    };
    struct Case {
        const char* what;
        bool schacht;
        std::vector<O> obs;
        int summe;
        QList<std::pair<int32_t, int32_t>> rows; // ids: 1 + the index of the observation
    };
    const QVariant none;
    const QVariant one(1);
    // In the first case the damage covers 20 m of 100 m, so 20 - 10 = 10 points. Where a length of
    // 10 m or less, or none, can be counted, the points stay at 0 and do not go negative. The
    // manhole case shows the order of the messages: the first observation finds a partner without
    // station (1406 for id 3) before the second is found to have no partner (1405 for id 2). For
    // sections the same two findings are 1401 and 1400.
    const std::vector<Case> cases = {
        {"the first partner in order", false,
         {{"A", one, "1", 0.0}, {"B", one, "1", 20.0}, {"B", one, "1", 30.0}}, 10, {}},
        {"the number trimmed and case-blind", false, {{"A", one, " x ", 0.0}, {"B", one, "X", 25.0}}, 15, {}},
        {"marks trimmed and case-blind", false, {{" a ", one, "1", 0.0}, {"b", one, "1", 20.0}}, 10, {}},
        {"a number and its text", false, {{"A", one, 7, 0.0}, {"B", one, "7", 35.0}}, 25, {}},
        {"the code as a whole number", false,
         {{"A", one, "1", 0.0}, {"B", QVariant(QStringLiteral("1")), "1", 20.0}, {"B", 1.4, "1", 40.0}}, 10, {}},
        {"another code is no partner, yet its B is summed", false,
         {{"A", one, "1", 0.0}, {"B", 2, "1", 40.0}, {"B", one, "1", 15.0}}, 5, {{1400, 2}}},
        {"Null numbers pair with each other only", false,
         {{"A", one, none, 0.0}, {"B", one, "1", 10.0}, {"B", one, none, 30.0}}, 20, {{1400, 2}}},
        {"a partner without station", false, {{"A", one, "1", 0.0}, {"B", one, "1", none}}, 0, {{1401, 2}}},
        {"no partner, and a mark of its own seeks an A", false,
         {{"X", one, "1", 0.0}, {"A", one, "1", 12.0}}, 0, {{1400, 2}}},
        {"an observation without code has no partner", false,
         {{"A", none, "1", 0.0}, {"B", one, "1", 20.0}}, 0, {{1400, 1}, {1400, 2}}},
        {"a number that folds to an ASCII letter", false,
         {{"A", one, QStringLiteral("\u212A"), 0.0}, {"B", one, "k", 20.0}}, 10, {}},
        {"manholes", true, {{"A", one, "1", 0.0}, {"B", one, "2", 5.0}, {"B", one, "1", none}}, 0,
         {{1406, 3}, {1405, 2}}},
        // a number used again: the second "A" of number 1 still takes the first "B" of it
        {"numbers used again", false,
         {{"A", one, "1", 0.0}, {"B", one, "1", 5.0}, {"A", one, "2", 10.0}, {"", one, none, 12.0},
          {"B", one, "2", 20.0}, {"A", one, "1", 30.0}, {"B", one, "1", 40.0}},
         int(std::lround(5 + 10 + 0.3 + 25 - 10)), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Objekt06 o;
        o.id = 7;
        o.schacht = c.schacht;
        // Length, depth and run are all 100, so one metre of damage is one percent for sections
        // and manholes alike.
        o.laenge = 100.0;
        o.schachttiefe = 100.0;
        o.runs = {{70, 100.0}};
        std::vector<Beobachtung06> b;
        for (const O& x : c.obs) {
            // The id is taken before the observation is appended, so the first one gets 1, as the
            // expected messages count them.
            Beobachtung06 k = obs(int32_t(b.size()) + 1);
            k.streckenschaden = QString::fromUtf8(x.mark);
            k.kuerzelId = x.code;
            k.streckenschadenNr = x.nr;
            k.stationierung = x.station;
            // The same number for every observation cancels out of the share, which leaves the
            // covered metres as the only thing that varies.
            k.werte.szeAuto[D] = 100;
            b.push_back(k);
        }
        Recorder sink;
        const Objektzahl06 r = BerechneObjektzahl(o, b, true, false, sink);
        QVariant summe;
        for (const auto& [n, v] : r.spalten)
            if (n == QLatin1String("SummeZpunkte"))
                summe = v;
        EXPECT_EQ(summe.toInt(), c.summe);
        EXPECT_EQ(sink.rows, c.rows);
    }
}

TEST(Isybau06Rules, SystemNumbersOfSectionsAndLines)
{
    Isy96BewertungsParamter p;
    HaltungsSummen06 s;
    s.bewUntersuchung = QStringLiteral("U (automatisch)");
    // The kinds 10, 9 and 7 count as combined, foul and rain water. The third entry is a line, not
    // a section, and must stay out of the sections' sums.
    s.add(30, 100, false, AbwasserartFromKanalart(10, p));
    s.add(10, 300, false, AbwasserartFromKanalart(9, p));
    s.add(5, 200, true, AbwasserartFromKanalart(7, p));
    const Spaltenwerte cols = s.spalten(false, false);
    // A missing column yields a text here instead of Null, so the isNull() checks below pass only
    // if the column is really written with Null.
    auto col = [&cols](const char* name) {
        for (const auto& [n, v] : cols)
            if (n == QLatin1String(name))
                return v;
        return QVariant(QStringLiteral("absent"));
    };
    // Weighted by length over the two sections: (30 * 100 + 10 * 300) / 40 = 150. With the line of
    // 5 m included it would be about 156.
    EXPECT_DOUBLE_EQ(col("Systemzahl").toDouble(), 150);
    EXPECT_EQ(col("Systemklasse").toInt(), 2);
    EXPECT_EQ(col("AnzahlHaltungen").toInt(), 2);
    EXPECT_DOUBLE_EQ(col("SystemzahlMW").toDouble(), 100);
    EXPECT_EQ(col("SystemklasseMW").toInt(), 2);
    EXPECT_DOUBLE_EQ(col("SystemzahlSW").toDouble(), 300);
    EXPECT_EQ(col("SystemklasseSW").toInt(), 4);
    // The only rain-water entry is the line, so the sections' rain-water number is Null, not 0,
    // while SystemzahlRWL holds its 200.
    EXPECT_TRUE(col("SystemzahlRW").isNull());
    EXPECT_DOUBLE_EQ(col("GesamtLaengeL").toDouble(), 5);
    EXPECT_EQ(col("AnzahlLeitungen").toInt(), 1);
    EXPECT_DOUBLE_EQ(col("SystemzahlL").toDouble(), 200);
    EXPECT_EQ(col("SystemklasseL").toInt(), 3);
    EXPECT_DOUBLE_EQ(col("SystemzahlRWL").toDouble(), 200);
    EXPECT_TRUE(col("SystemzahlMwL").isNull());
    EXPECT_EQ(col("BewUntersuchung").toString(), QStringLiteral("U (automatisch)"));

    // lines only: no numbers, and the label of the manholes' numbers is left as it is
    HaltungsSummen06 lines;
    lines.add(5, 200, true, 1);
    const auto hasLabel = [](const Spaltenwerte& c) {
        return std::any_of(c.begin(), c.end(),
                           [](const auto& x) { return x.first == QLatin1String("BewUntersuchung"); });
    };
    EXPECT_FALSE(hasLabel(lines.spalten(false, false)));
    // a deletion clears the label with the sections' numbers; the manholes' writer leaves it
    EXPECT_TRUE(hasLabel(lines.spalten(true, false)));
    SchachtSummen06 m;
    m.add(100, 2);
    EXPECT_FALSE(hasLabel(m.spalten(true)));
    EXPECT_TRUE(hasLabel(m.spalten(false)));
}

// A column counts as changed when Null meets a value or the numbers differ, whatever number types
// the stored row and the run hold.
TEST(Isybau06Rules, AColumnChangesWhenItsNumberOrItsNullnessChanges)
{
    const QVariant null;
    // A Null that still carries a number type, as opposed to the untyped one above; both must
    // count as the same empty value.
    const QVariant typedNull{QMetaType::fromType<int>()};
    const struct {
        QVariant neu, alt;
        bool geaendert;
    } cases[] = {
        {null, null, false},
        {typedNull, null, false},
        {QVariant(3), QVariant(3.0), false},
        {QVariant(short(2)), QVariant(2), false},
        {QVariant(qlonglong(4)), QVariant(4.0), false},
        {QVariant(QStringLiteral("3")), QVariant(3), false},
        {QVariant(2.5), QVariant(2), true},
        {QVariant(short(1)), QVariant(2.0), true},
        {null, QVariant(0), true},
        {QVariant(0), null, true},
        {QVariant(0.0), typedNull, true},
    };
    for (const auto& c : cases) {
        // The first, a middle and a later column are tried, so that the comparison is not tied to
        // one position. The index is shared by wert() and namen().
        for (const size_t i : {size_t(0), size_t(12), size_t(22)}) {
            Ergebnis06 neu, alt;
            neu.wert(i) = c.neu;
            alt.wert(i) = c.alt;
            // All other columns are untouched in both results and therefore equal, so the list may
            // hold only the column set above, with the new value and not the old one.
            const Spaltenwerte s = neu.aenderungen(alt);
            SCOPED_TRACE(QStringLiteral("%1 <- %2, column %3")
                             .arg(c.neu.toString(), c.alt.toString(), Ergebnis06::namen()[i])
                             .toStdString());
            // Ends the test when the list is unexpectedly empty, since front() below needs an
            // element.
            ASSERT_EQ(s.size(), c.geaendert ? 1u : 0u);
            if (c.geaendert) {
                EXPECT_EQ(s.front().first, Ergebnis06::namen()[i]);
                EXPECT_EQ(s.front().second, c.neu);
            }
        }
    }
}
