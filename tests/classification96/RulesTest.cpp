// The rules of the ISYBAU 96 / 2001 classification on hand-made rows: matrix classes, the worst
// damage, continuous damages, the numbers and classes, the system sums and the manhole rules.

#include "classification96/BewertungsRegeln.h"

#include "basic/Basic.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

using namespace bewertung;

namespace {

// Collects each logged error as "number:id" in the order of the calls, so a test can compare the
// whole log with one list and notices a missing, extra or reordered entry.
class Recorder : public FehlerSink {
public:
    void log(int32_t nummer, int32_t id) override { rows << QStringLiteral("%1:%2").arg(nummer).arg(id); }
    QStringList rows;
};

// Builds a matrix row from its limits, filled from the front; places not given keep what
// MatrixZeile starts with. There is no bounds check, so pass no more values than grenze has places
// (the tests use up to five). Without klasse the row has no fixed class.
MatrixZeile limits(std::initializer_list<std::optional<double>> g,
                   std::optional<int16_t> klasse = std::nullopt)
{
    MatrixZeile z;
    size_t i = 0;
    for (const auto& v : g)
        z.grenze[i++] = v;
    z.schadenklasse = klasse;
    return z;
}

// A catalogue of one code "BAA" (id 7) and a matrix row accepting it.
BewertungsTabellen sectionTables(const MatrixZeile& row)
{
    BewertungsTabellen t;
    MatrixZeile m = row;
    // The two Null positions accept any character, as MatrixPositions checks. "XYZ" (id 8) fails
    // on the letters and so finds no row.
    m.stelle = {QVariant(QStringLiteral("B")), QVariant(QStringLiteral("A")), QVariant(), QVariant()};
    t.matrix.push_back(m);
    t.kuerzel.byId.insert(7, {QStringLiteral("BAA"), true, false});
    t.kuerzel.byId.insert(8, {QStringLiteral("XYZ"), true, false});
    t.kuerzel.byId.insert(9, {QStringLiteral("BAB"), false, false});
    // Class to provisional number: class 3 gives 200.
    t.vorlHZahl = {
        {int16_t(1), 10}, {int16_t(2), 100}, {int16_t(3), 200}, {int16_t(4), 300}, {int16_t(5), 400}};
    // Final number to class, each limit exclusive: 200 is no longer below 200 but is below 300, so
    // it gives class 3.
    t.endglHZahl = {{100.0, 1.0}, {200.0, 2.0}, {300.0, 3.0}, {400.0, 4.0}, {1e6, 5.0}};
    t.schadenslaenge = {{10.0, 0.0}, {25.0, 10.0}, {50.0, 20.0}, {75.0, 30.0}, {std::nullopt, 40.0}};
    t.schadensdichte = {{0.1, 0.0}, {0.2, 10.0}, {0.5, 20.0}, {std::nullopt, 30.0}};
    return t;
}

// The measured amount goes into numZusatz2, the value held against the matrix limits. The
// observations share run 1 unless a test says otherwise.
Beobachtung obs(int32_t id, const QVariant& kuerzel, const QVariant& menge, int32_t run = 1)
{
    Beobachtung o;
    o.id = id;
    o.zustandId = run;
    o.kuerzelId = kuerzel;
    o.numZusatz2 = menge;
    return o;
}

// A continuous damage without an amount. The mark is "A" for a start, "E" for an end and "G" for
// the whole section. Run and number default to 1, so a start and an end of the same code pair
// unless a case changes one of them.
Beobachtung strecke(int32_t id, int32_t kuerzel, const char* mark, const QVariant& station, int32_t run = 1,
                    const QVariant& nr = QVariant(1))
{
    Beobachtung o = obs(id, kuerzel, QVariant(), run);
    o.streckenschaden = QString::fromLatin1(mark);
    o.stationierung = station;
    o.streckenschadenNr = nr;
    return o;
}

} // namespace

// A limit belongs to the class above it: 10 already gives 2, and 29.9 is still 3. With the fourth
// limit Null, 30 falls into the open class 4. In the closed row 49 is the last class, 5, and 50
// has none left, which gives 0.
TEST(Classification96Rules, ThresholdClassesOfIsybau96)
{
    const MatrixZeile row = limits({10.0, 20.0, 30.0, std::nullopt, std::nullopt});
    const MatrixZeile closed = limits({10.0, 20.0, 30.0, 40.0, 50.0});
    struct Case {
        const MatrixZeile* row;
        double menge;
        int16_t klasse;
    } cases[] = {{&row, 5, 1},  {&row, 10, 2},    {&row, 29.9, 3},
                 {&row, 30, 4}, {&closed, 50, 0}, {&closed, 49, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSchadenklasse96(*c.row, c.menge), c.klasse) << c.menge;
    // A class fixed in the row wins over the limits, whatever the amount. A row with neither gives
    // 0.
    EXPECT_EQ(GetSchadenklasse96(limits({10.0}, int16_t(3)), 99), 3);
    EXPECT_EQ(GetSchadenklasse96(limits({}), 1), 0);
}

// The 2001 rules differ from those of 96 in rounding, in the use of the row's own class and in
// what an amount beyond the last limit gives.
TEST(Classification96Rules, ClassesOfIsybau2001)
{
    MatrixZeile kennwert = limits({1.0, 2.0, 3.0, 4.0, 5.0}, int16_t(2));
    kennwert.kennwert = true;
    // The amounts are rounded half to even before the comparison: 13.5 joins 14 on class 4, while
    // 12.5 stays on 2 and does not join 13 on class 3. 19 matches none of the limits 1 to 5 and
    // gets the row's own class, 2.
    struct Case {
        double menge;
        int16_t klasse;
    } cases[] = {{13, 3}, {11, 2}, {19, 2}, {12.5, 2}, {13.5, 4}, {14, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(GetSchadenklasse01(kennwert, c.menge), c.klasse) << c.menge;
    // Beyond the last of five limits the class is 1, where the 96 rules give 0.
    EXPECT_EQ(GetSchadenklasse01(limits({10.0, 20.0, 30.0, 40.0, 50.0}), 99), 1);
    EXPECT_EQ(GetSchadenklasse01(limits({10.0, 20.0}), 99), 3); // a Null limit after the last one
    EXPECT_EQ(GetSchadenklasse01(limits({10.0, 20.0, std::nullopt}, int16_t(2)), 5), 2);
    EXPECT_EQ(GetSchadenklasse01(limits({10.0, 20.0, 30.0}, int16_t(1)), 25), 3);
}

// A column holds the set of accepted characters, so "AB" accepts "B". A Null column accepts
// anything, and upper and lower case are different.
TEST(Classification96Rules, MatrixPositions)
{
    struct Case {
        QVariant column;
        const char* zeichen;
        bool passt;
    } cases[] = {{QVariant(), "A", true},
                 {QVariant(QStringLiteral("AB")), "B", true},
                 {QVariant(QStringLiteral("A")), "a", false},
                 {QVariant(QStringLiteral("A")), "", true},
                 {QVariant(QString()), "", false},
                 {QVariant(QStringLiteral("-")), "", true}};
    for (const Case& c : cases)
        EXPECT_EQ(PruefeMatrixStelle(c.column, QString::fromLatin1(c.zeichen)), c.passt) << c.zeichen;
}

// With these limits the amounts 5, 25 and 26 give classes 1, 3 and 3. Code 8 has no matrix row and
// is the one error. Code 9, whose first flag is false, and the observation without a code get no
// class and no log entry.
TEST(Classification96Rules, WorstDamageAndMissingMatrixRow)
{
    BewertungsTabellen t = sectionTables(limits({10.0, 20.0, 30.0, std::nullopt, std::nullopt}));
    Recorder r;
    std::vector<Beobachtung> o = {obs(1, 7, 5), obs(2, 7, 25), obs(3, 7, 26),
                                  obs(4, 8, 1), obs(5, 9, 50), obs(6, QVariant(), 1)};
    // Differs from the amount 25 in numZusatz2, so that maxMenge shows which of the two fields it
    // is taken from.
    o[1].numZusatz1 = QVariant(2.5);
    o[4].schadensklasse = QVariant(4); // a class left from an earlier run
    const Einzelschaeden e = BewerteEinzelschaeden(Version::Isy96, t, o, r);
    EXPECT_EQ(e.maxKlasse, 3);
    EXPECT_EQ(e.maxId, 2); // the first of two with the highest class
    EXPECT_EQ(e.maxKuerzel, QStringLiteral("BAA"));
    EXPECT_EQ(e.maxMenge, QVariant(2.5));
    EXPECT_EQ(e.fehler, 1);
    EXPECT_EQ(r.rows, QStringList{QStringLiteral("1001:4")});
    // Fatal on failure, because the lines below index the classes, which run parallel to the
    // observations.
    ASSERT_EQ(e.klassen.size(), o.size());
    EXPECT_EQ(e.klassen[0], QVariant(1));
    EXPECT_FALSE(e.klassen[3].isValid());
    EXPECT_FALSE(e.klassen[4].isValid()); // the stale class does not stay
}

// Pairs starts with ends and returns the damaged share of the length in percent. Errors go two
// ways, into the counter passed by reference and into the sink, and the cases check both because
// they can differ.
TEST(Classification96Rules, ContinuousDamagesPairWithinRunAndCode)
{
    Recorder r;
    int32_t fehler = 0;
    // starts X@10 and Y@20, ends X@30 and Y@50 on length 100: 50 %
    std::vector<Beobachtung> o = {strecke(1, 7, "A", 10), strecke(2, 8, "A", 20), strecke(3, 7, "E", 30),
                                  strecke(4, 8, "E", 50)};
    // X covers 20 and Y covers 30, although the two overlap between 20 and 30: each pair counts in
    // full, which makes 50 of 100.
    EXPECT_DOUBLE_EQ(GetStreckenschadenAnteil(o, 100, fehler, r), 50.0);
    EXPECT_EQ(fehler, 0);
    EXPECT_TRUE(r.rows.isEmpty());

    struct Case {
        const char* name;
        // The order in the vector is part of the case: an end listed before its start does not
        // pair with it, whatever the stations are.
        std::vector<Beobachtung> obs;
        // With a length of 100 the percentage equals the summed distance. It is not capped: two
        // whole-section damages give 200.
        double anteil;
        // Not always the length of the log: a start without a code is logged as 1010 but not
        // counted.
        int32_t fehler;
        // In these cases 1005 names a start left without a usable end and 1012 an end left without
        // a start.
        QStringList log;
    } cases[] = {
        {"end before start: the distance counts",
         {strecke(1, 7, "A", 40), strecke(2, 7, "E", 10)},
         30.0,
         0,
         {}},
        {"start and end in different runs do not pair",
         {strecke(1, 7, "A", 10, 1), strecke(2, 7, "E", 30, 2)},
         0.0,
         2,
         {"1005:1", "1012:2"}},
        {"a start without number is never paired",
         {strecke(1, 7, "A", 10, 1, QVariant()), strecke(2, 7, "E", 30)},
         0.0,
         2,
         {"1005:1", "1012:2"}},
        {"one end pairs with one start only",
         {strecke(1, 7, "A", 10), strecke(2, 7, "A", 20), strecke(3, 7, "E", 30)},
         20.0,
         1,
         {"1005:2"}},
        {"a Null station is logged and the run goes on",
         {strecke(1, 7, "A", QVariant()), strecke(2, 7, "E", 30)},
         0.0,
         1,
         {"1005:1"}},
        {"a start without code is logged, not counted", {strecke(1, 0, "A", 10)}, 0.0, 0, {"1010:1"}},
        {"two whole-section damages", {strecke(1, 7, "G", 0), strecke(2, 7, "G", 0)}, 200.0, 0, {}},
        {"a start takes the first end after it, not one before",
         {strecke(1, 7, "E", 5), strecke(2, 7, "A", 10), strecke(3, 7, "E", 30)},
         20.0,
         1,
         {"1012:1"}},
        {"starts of one number take its ends in order",
         {strecke(1, 7, "A", 0), strecke(2, 7, "A", 10), strecke(3, 7, "E", 20), strecke(4, 7, "E", 50)},
         60.0,
         0,
         {}},
        {"numbers compare as numbers",
         {strecke(1, 7, "A", 10, 1, QStringLiteral("01")), strecke(2, 7, "E", 30, 1, 1.0),
          strecke(3, 7, "A", 10, 1, 2), strecke(4, 7, "A", 0, 1, 0.0), strecke(5, 7, "E", 15, 1, -0.0)},
         35.0,
         1,
         {"1005:3"}},
        {"codes compare as whole numbers",
         {strecke(1, 7, "A", 0), strecke(2, 7, "E", 15), strecke(3, 8, "A", 20), strecke(4, 9, "E", 30)},
         15.0,
         2,
         {"1005:3", "1012:4"}},
    };
    // strecke() takes the code as an integer, so the codes of other types are put in afterwards by
    // position. Cases 10 and 5 are meant, and inserting a case before them shifts these indexes.
    cases[10].obs[1].kuerzelId = 7.4; // 7 as a whole number
    cases[10].obs[3].kuerzelId = QStringLiteral("8.6"); // 9, not the start's 8
    cases[5].obs[0].kuerzelId = QVariant();
    for (const Case& c : cases) {
        // Sink and counter start anew for each case, so errors of one case cannot add up into the
        // next.
        Recorder rec;
        int32_t f = 0;
        EXPECT_DOUBLE_EQ(GetStreckenschadenAnteil(c.obs, 100, f, rec), c.anteil) << c.name;
        EXPECT_EQ(f, c.fehler) << c.name;
        EXPECT_EQ(rec.rows, c.log) << c.name;
    }
}

// Each case varies one complete section and checks the number of missing factors, the log, and the
// points and length written to the result. Missing data and data without points are kept apart:
// just the former counts as an error.
TEST(Classification96Rules, InfluenceFactorsOfASection)
{
    BewertungsTabellen t = sectionTables(limits({10.0}));
    // Zone 5 has a row with -1, and zone 6, used below, has no row; both must end as -1 points.
    t.punkteSchutzzone = {{4, 20}, {5, -1}};
    t.punkteUntergrund = {{2, 10}};
    t.punkteGrundwasserstand = {{3, 30}};
    HaltungsDaten full;
    full.id = 50;
    // Drainage kind 1 with medium 3 gives the 150 medium points expected below, the value
    // Utilities checks directly.
    full.kanalartId = 1;
    full.mediumId = 3;
    full.schutzzoneId = 4;
    full.untergrundId = 2;
    full.grundwasserstandId = 3;
    full.laenge = 40.0;
    struct Case {
        const char* name;
        HaltungsDaten h;
        Isy96BewertungsParamter p;
        int32_t count;
        QStringList log;
        int16_t medium;
        int16_t zone;
        double laenge;
    };
    // Both gaps are counted, but 1011 for the drainage kind is the single log entry; the medium
    // then gives 0 points.
    HaltungsDaten noKanal = full;
    noKanal.kanalartId = 0;
    noKanal.mediumId = QVariant();
    // With drainage kind 3 the medium adds no points, so medium 9 is no error here.
    HaltungsDaten rw = full;
    rw.kanalartId = 3;
    rw.mediumId = 9;
    HaltungsDaten noZone = full;
    noZone.schutzzoneId = QVariant();
    HaltungsDaten badZone = full;
    badZone.schutzzoneId = 5; // a row without points
    HaltungsDaten unknownZone = full;
    unknownZone.schutzzoneId = 6; // no row of the id
    // A missing length is written as -1, the value by which the system sums leave a section out.
    HaltungsDaten noLength = full;
    noLength.laenge = QVariant();
    // Zone 4 from the standard values gives the section without a zone its 20 points, and 1007 is
    // not logged. A missing length is not filled in, but it is logged as 1003 and no longer as
    // 1004.
    Isy96BewertungsParamter standard;
    standard.bUseStandard = true;
    standard.Schutzzone = {false, 4};
    standard.Kanalart = {true, 1};
    standard.Medium = {true, 3};
    standard.Untergrund = {true, 2};
    standard.Grundwasserstand = {true, 3};
    std::vector<Case> cases = {
        {"complete", full, {}, 0, {}, 150, 20, 40},
        {"no drainage kind, no medium", noKanal, {}, 2, {"1011:50"}, 0, 20, 40},
        {"rain water without medium", rw, {}, 0, {}, 0, 20, 40},
        {"no zone", noZone, {}, 1, {"1007:50"}, 150, 0, 40},
        {"a zone without points gives -1 points, not logged", badZone, {}, 0, {}, 150, -1, 40},
        {"a zone without a row gives -1 points, not logged", unknownZone, {}, 0, {}, 150, -1, 40},
        {"no length", noLength, {}, 1, {"1004:50"}, 150, 20, -1},
        {"standard replaces the zone", noZone, standard, 0, {}, 150, 20, 40},
        {"standard, no length, no HL", noLength, standard, 1, {"1003:50"}, 150, 20, -1},
    };
    for (const Case& c : cases) {
        Recorder rec;
        BewertungsDaten d;
        EXPECT_EQ(ErmittleEinflussgroessen(Version::Isy96, t, c.p, c.h, {}, d, rec), c.count) << c.name;
        EXPECT_EQ(rec.rows, c.log) << c.name;
        EXPECT_EQ(d.iMedium, c.medium) << c.name;
        EXPECT_EQ(d.iSchutzzone, c.zone) << c.name;
        EXPECT_DOUBLE_EQ(d.dLaenge, c.laenge) << c.name;
    }
}

// Follows one amount through the whole chain: 25 lies below the third limit and gives class 3,
// class 3 gives the provisional number 200, and with no points added the final number is 200,
// again class 3. That class must appear in HklasseA and in HKlasseM.
TEST(Classification96Rules, SectionNumbersCopyTheClassIntoTheManualClass)
{
    BewertungsTabellen t = sectionTables(limits({10.0, 20.0, 30.0}));
    HaltungsDaten h;
    h.id = 50;
    h.kanalartId = 7;
    h.mediumId = 1;
    h.schutzzoneId = 4;
    h.untergrundId = 2;
    h.grundwasserstandId = 3;
    h.laenge = 100.0;
    // Rows with 0 points: the ids are found, so nothing is logged, and the final number stays
    // equal to the provisional one.
    t.punkteSchutzzone = {{4, 0}};
    t.punkteUntergrund = {{2, 0}};
    t.punkteGrundwasserstand = {{3, 0}};
    Recorder rec;
    std::vector<Beobachtung> o = {obs(1, 7, 25)};
    // Has to run first, as the section numbers are built on its highest class.
    const Einzelschaeden e = BewerteEinzelschaeden(Version::Isy96, t, o, rec);
    // Returns a text for a column that was not written, so that it cannot be taken for one written
    // as Null. As an integer that text is 0, which fails the comparisons below. If a name occurs
    // twice, the later value counts.
    auto value = [](const Spaltenwerte& s, const char* n) {
        QVariant v;
        bool found = false;
        for (const auto& [name, val] : s)
            if (name == QLatin1String(n)) {
                v = val;
                found = true;
            }
        return found ? v : QVariant(QStringLiteral("<none>"));
    };
    const HaltungsErgebnis r = BewerteHaltungszahlen(Version::Isy96, t, {}, h, o, e, rec);
    EXPECT_EQ(value(r.spalten, "vorlaufigeHzahl").toInt(), 200);
    EXPECT_EQ(value(r.spalten, "endgultigeHzahl").toInt(), 200);
    EXPECT_EQ(value(r.spalten, "HklasseA").toInt(), 3);
    EXPECT_EQ(value(r.spalten, "HKlasseM").toInt(), 3);
}

// Section numbers are averaged by length, manhole numbers by count. Drainage kinds 1, 2 and 3 feed
// the MW, SW and RW columns on top of the total.
TEST(Classification96Rules, SystemNumbers)
{
    HaltungsSummen s;
    BewertungsDaten a, b, none;
    a.dLaenge = 30;
    a.lKanalartId = 1;
    b.dLaenge = 10;
    b.lKanalartId = 2;
    // A section without a length is in neither the count nor the sums, so its 400 leaves no trace.
    none.dLaenge = -1;
    s.add(a, 100);
    s.add(b, 300);
    s.add(none, 400);
    s.bewUntersuchung = QStringLiteral("U96");
    const std::vector<BandZeile> endgl = {{100.0, 1.0}, {200.0, 2.0}, {300.0, 3.0}, {400.0, 4.0}, {1e6, 5.0}};
    const Spaltenwerte cols = s.spalten(endgl, false, true);
    QHash<QString, QVariant> m;
    for (const auto& [n, v] : cols)
        m.insert(n, v);
    // (30 * 100 + 10 * 300) / 40 = 150, which lies below 200 and so gives class 2.
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("Systemzahl")).toDouble(), 150);
    EXPECT_EQ(m.value(QStringLiteral("Systemklasse")).toInt(), 2);
    EXPECT_EQ(m.value(QStringLiteral("AnzahlHaltungen")).toInt(), 2);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("GesamtLaenge")).toDouble(), 40);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("SystemzahlMW")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(m.value(QStringLiteral("SystemzahlSW")).toDouble(), 300);
    // No section of kind 3 was added, so there is no mean to write.
    EXPECT_FALSE(m.value(QStringLiteral("SystemzahlRW")).isValid());
    EXPECT_EQ(m.value(QStringLiteral("BewUntersuchung")).toString(), QStringLiteral("U96"));
    // With the first flag set, each column must be Null, even though the sums are filled.
    for (const auto& [n, v] : s.spalten(endgl, true, true))
        EXPECT_FALSE(v.isValid()) << qPrintable(n);

    // The total is (0 + 200 + 250) / 3 = 150. Kind 7 enters the total but not the RW columns,
    // which average 0 and 200 to 100. A number of 0 counts as a manhole like the others.
    SchachtSummen m3;
    m3.add(3, 0);
    m3.add(3, 200);
    m3.add(7, 250);
    QHash<QString, QVariant> sm;
    for (const auto& [n, v] : m3.spalten(endgl, false))
        sm.insert(n, v);
    EXPECT_EQ(sm.value(QStringLiteral("AnzahlSchaechte")).toInt(), 3);
    EXPECT_DOUBLE_EQ(sm.value(QStringLiteral("SystemzahlS")).toDouble(), 150);
    EXPECT_EQ(sm.value(QStringLiteral("AnzahlSchaechteRW")).toInt(), 2);
    EXPECT_DOUBLE_EQ(sm.value(QStringLiteral("SystemzahlRWS")).toDouble(), 100);
    EXPECT_FALSE(sm.value(QStringLiteral("SystemzahlMWS")).isValid());
    // value() is also invalid for a missing key, so this makes sure that the count column of a
    // kind without manholes is still written.
    EXPECT_TRUE(sm.contains(QStringLiteral("AnzahlSchaechteMW")));
}

// Takes the first band whose limit lies above the number. The row without a limit is passed over,
// and so is the one without a class: 250 is below 300 but gets 4 from the next band. 400 is below
// no limit and gives 0.
TEST(Classification96Rules, ClassOfAFinalNumberAndRounding)
{
    const std::vector<BandZeile> endgl = {
        {100.0, 1.0}, {std::nullopt, 9.0}, {200.0, 2.0}, {300.0, std::nullopt}, {400.0, 4.0}};
    struct Case {
        int32_t zahl;
        int16_t klasse;
    } cases[] = {{99, 1}, {100, 2}, {250, 4}, {400, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KlasseFromEndglZahl(endgl, c.zahl), c.klasse) << c.zahl;
    // Halves go to the even neighbour, so 99.5 and 100.5 both become 100.
    EXPECT_EQ(RundeGanz(99.5), 100);
    EXPECT_EQ(RundeGanz(100.5), 100);
    EXPECT_EQ(RundeGanz(12.5), 12);
}

TEST(Classification96Rules, Utilities)
{
    EXPECT_EQ(SchadensklasseFromZahl(99), 1);
    EXPECT_EQ(SchadensklasseFromZahl(100), 2);
    EXPECT_EQ(SchadensklasseFromZahl(399), 4);
    EXPECT_EQ(SchadensklasseFromZahl(400), 5);
    // A negative number falls into the worst class, not the best.
    EXPECT_EQ(SchadensklasseFromZahl(-1), 5);
    // Below 10 an object has class 0; 10 itself is already class 1.
    EXPECT_EQ(ObjektklasseFromZahl(9.99), 0);
    EXPECT_EQ(ObjektklasseFromZahl(10), 1);
    // Null gives 0, which keeps a system without a number apart from one with a very low number
    // such as 0.5.
    EXPECT_EQ(SystemklasseFromZahl(QVariant()), 0);
    EXPECT_EQ(SystemklasseFromZahl(0.5), 1);
    EXPECT_EQ(SystemklasseFromZahl(400), 5);
    EXPECT_EQ(GetPunkteMedium96(3, 3), 0);
    EXPECT_EQ(GetPunkteMedium96(1, 3), 150);
    EXPECT_EQ(GetPunkteMedium96(5, 1), 40);
    // The target letter decides as much as the range: 5 to 7 gives 0 for "S", 10 for "D" and 20
    // for "B". A range without a start gives 0.
    struct Pos {
        QVariant von, bis;
        const char* ziel;
        int32_t punkte;
    } pos[] = {{12, 12, "S", 20}, {12, 2, "S", 10}, {5, 7, "S", 0}, {5, 7, "D", 10},
               {5, 7, "B", 20},   {1, 5, "D", 10},  {1, 0, "D", 0}, {QVariant(), 3, "D", 0}};
    for (const Pos& p : pos)
        EXPECT_EQ(GetPunktePosition(p.von, p.bis, QString::fromLatin1(p.ziel)), p.punkte) << p.ziel;
}

TEST(Classification96Rules, TheDateWrittenIsThePresentWallClock)
{
    // read again and again, as a run dates row after row (a millisecond either way for the part of
    // a millisecond the readings drop)
    QDateTime last;
    // Each reading of jetzt() is bracketed by two of basic::Now(), so the allowed window is as
    // narrow as the calls themselves. The assertions are fatal, which ends the test at the first
    // bad round.
    for (int i = 0; i < 1000; ++i) {
        const QDateTime before = basic::Now();
        const QDateTime at = jetzt().toDateTime();
        const QDateTime after = basic::Now();
        // QDateTime compares instants, so a different time spec would shift the comparisons below
        // by the zone offset.
        ASSERT_EQ(at.timeSpec(), Qt::UTC) << "the wall clock, as the date-time columns hold it";
        ASSERT_LE(before.addMSecs(-1), at) << i;
        ASSERT_LE(at, after.addMSecs(1)) << i;
        // Invalid in the first round, when there is nothing to compare with. From then on a date
        // must not lie before the previous one, here without the millisecond of tolerance.
        if (last.isValid()) {
            ASSERT_LE(last, at) << i;
        }
        last = at;
    }
}

// ---- Manholes ------------------------------------------------------------------------------------

TEST(Classification96Rules, TextSupplementListsMatchWholeIds)
{
    // Ids are compared whole, not as parts of the text: "12" contains neither 1 nor 2, and "4;5"
    // does not contain 45. Both ";" and "," separate, and a blank after the separator is allowed.
    struct Case {
        const char* liste;
        int32_t id;
        bool enthalten;
    } cases[] = {{"12", 1, false},  {"12", 2, false}, {"12", 12, true}, {"1;2", 2, true},
                 {"0, 2", 0, true}, {"3", 3, true},   {"", 0, false},   {"4;5", 45, false}};
    for (const Case& c : cases)
        EXPECT_EQ(TextzusatzListeEnthaelt(QString::fromLatin1(c.liste), c.id), c.enthalten)
            << c.liste << " " << c.id;
}

TEST(Classification96Rules, ManholeClassesOfIsybau2001)
{
    BewertungsTabellen t;
    SchachtMatrix01Zeile row;
    row.kuerzel = QStringLiteral("SW");
    // The position in this list gives the class: the entry in second place means class 2.
    row.klassen = {QVariant(), QVariant(QStringLiteral("3")), QVariant(), QVariant(), QVariant()};
    SchachtMatrix01Zeile direct;
    direct.kuerzel = QStringLiteral("SZ");
    // A direct class of 0 is a valid result and needs no entry in the class lists.
    direct.klassedirekt = 0;
    SchachtMatrix01Zeile se;
    se.kuerzel = QStringLiteral("SE");
    se.numZusatz = 4;
    se.klassedirekt = 3;
    SchachtMatrix01Zeile list;
    list.kuerzel = QStringLiteral("SL");
    // Text 1 must skip the "12" of class 1 and find the "1;2" of class 2, which depends on the
    // comparison of whole ids.
    list.klassen = {QVariant(QStringLiteral("12")), QVariant(QStringLiteral("1;2")), QVariant(), QVariant(),
                    QVariant()};
    t.schachtMatrix01 = {row, direct, se, list};
    // Two results lie outside the classes 1 to 5: -1 when the list row SW gets no text supplement,
    // and 0 for a code that has no row.
    struct Case {
        const char* kuerzel;
        QVariant num, text;
        int16_t klasse;
    } cases[] = {{"SW", QVariant(), 3, 2},  {"SW", QVariant(), 4, 2}, {"SW", QVariant(), QVariant(), -1},
                 {"SZ", QVariant(), 1, 0},  {"SE", 9, 1, 3},          {"SL", QVariant(), 1, 2},
                 {"SL", QVariant(), 12, 1}, {"XX", QVariant(), 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(BewerteSchachtInspektion01(t, QString::fromLatin1(c.kuerzel), c.num, c.text), c.klasse)
            << c.kuerzel;
}

// The same three observations go through both versions. Only the excluded code has class 5, and
// this class is still the highest; maxId, however, names observation 1 with class 3, as an
// excluded code does not become the worst observation.
TEST(Classification96Rules, ManholeWorstDamageLeavesTheExcludedCodesOut)
{
    for (const Version v : {Version::Isy96, Version::Isy01}) {
        BewertungsTabellen t;
        const int32_t excluded = v == Version::Isy96 ? 22 : 270;
        // The last flag is true for this code alone and is what zusatzpunkte is expected to
        // report.
        t.schachtKuerzel.byId.insert(5, {QStringLiteral("SWR"), true, true});
        t.schachtKuerzel.byId.insert(excluded, {QStringLiteral("SOB"), true, false});
        t.schachtKuerzel.byId.insert(263, {QStringLiteral("SOC"), true, false});
        // Fills the reverse lookup from the same entries, so that id and code text agree in both
        // directions.
        for (const auto& [id, text] : t.schachtKuerzel.byId.asKeyValueRange())
            t.schachtKuerzel.idOfKuerzel.insert(text.kuerzel, id);
        // The 96 matrix is keyed by id, the 2001 matrix below by code text. Both give the same
        // classes, so the expected values hold for either version.
        t.schachtMatrix96 = {
            {5, QVariant(), int16_t(3)}, {excluded, QVariant(), int16_t(5)}, {263, QVariant(), int16_t(1)}};
        SchachtMatrix01Zeile a, b, c;
        a.kuerzel = QStringLiteral("SWR");
        a.klassedirekt = 3;
        b.kuerzel = QStringLiteral("SOB");
        b.klassedirekt = 5;
        c.kuerzel = QStringLiteral("SOC");
        c.klassedirekt = 1;
        t.schachtMatrix01 = {a, b, c};
        std::vector<SchachtBeobachtung> o = {{1, 5, QVariant(), QVariant(), QVariant()},
                                             {2, excluded, QVariant(), QVariant(), QVariant()},
                                             {3, 263, QVariant(), QVariant(), QVariant()}};
        Recorder rec;
        const SchachtEinzelschaeden e = BewerteSchachtEinzelschaeden(v, t, o, rec);
        EXPECT_EQ(e.maxKlasse, 5);
        EXPECT_EQ(e.maxId, 1);
        EXPECT_TRUE(e.zusatzpunkte);
        // ISYBAU 96 leaves 22 out of the count; 2001 leaves 263 out
        EXPECT_EQ(e.anzahl, v == Version::Isy96 ? 2 : 2);
    }
}

// Without extra points just the drainage kind is required; with them medium, zone, subsoil and
// groundwater level are checked as well. In these cases each missing factor is both counted and
// logged.
TEST(Classification96Rules, ManholeInfluenceFactors)
{
    BewertungsTabellen t;
    t.punkteSchutzzone = {{4, 20}};
    t.punkteUntergrund = {{2, 10}};
    t.punkteGrundwasserstand = {{3, 30}};
    SchachtDaten leer;
    leer.id = 9;
    SchachtDaten medium9 = leer;
    medium9.kanalartId = 1;
    // Medium 9 counts as missing for a manhole with drainage kind 1 and is logged as 1106.
    medium9.mediumId = 9;
    medium9.schutzzoneId = 4;
    medium9.untergrundId = 2;
    medium9.grundwasserstandId = 3;
    SchachtDaten noRow = medium9;
    noRow.mediumId = 3;
    // An id without a row in the points table: the zone is given, so it is no error, but its
    // points become -1.
    noRow.schutzzoneId = 77;
    struct Case {
        const char* name;
        SchachtDaten s;
        bool zusatz;
        int32_t count;
        QStringList log;
        int16_t zone;
    } cases[] = {
        {"no drainage kind, no points", leer, false, 1, {"1111:9"}, 0},
        {"all missing", leer, true, 5, {"1111:9", "1106:9", "1107:9", "1108:9", "1109:9"}, 0},
        {"medium 9 is missing", medium9, true, 1, {"1106:9"}, 20},
        {"a zone without a row: -1 points, not logged", noRow, true, 0, {}, -1},
    };
    for (const Case& c : cases) {
        Recorder rec;
        // A fresh result for each case, so that points from the case before cannot pass for this
        // one's.
        SchachtBewertungsDaten d;
        EXPECT_EQ(ErmittleSchachtEinflussgroessen(t, {}, c.s, c.zusatz, d, rec), c.count) << c.name;
        EXPECT_EQ(rec.rows, c.log) << c.name;
        EXPECT_EQ(d.iSchutzzone, c.zone) << c.name;
    }
}
