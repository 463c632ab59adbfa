/*
 * Turns the observations of a section or manhole into damage classes, a final number and the
 * column values to store, and sums such numbers into system figures. The steps have an order:
 * BewerteEinzelschaeden classes the observations, and its result goes into BewerteHaltungszahlen,
 * which adds the points for length, density and surroundings; manholes go through
 * BewerteSchachtEinzelschaeden and BewerteSchachtzahlen in the same way. Tables, parameters and
 * observations are passed in, and state between calls is kept in the two sum classes alone. A
 * problem in the data is logged to the sink by number and the computation goes on with a
 * substitute.
 */
#include "classification96/BewertungsRegeln.h"

#include "basic/Basic.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace bewertung {

int32_t langZahl(const QVariant& v)
{
    return basic::CLng(v);
}

namespace {

bool isNull(const QVariant& v)
{
    return basic::IsNull(v);
}

// Null counts as 0 here, so an observation without a quantity is classed like one with the
// quantity 0.
double toDouble(const QVariant& v)
{
    return isNull(v) ? 0.0 : v.toDouble();
}

// The waste-water group's sums of a total.
template <class Summen, class Gruppe> Gruppe* gruppeOf(Summen& s, int32_t kanalartId)
{
    switch (AbwassergruppeFromKanalart(kanalartId)) {
    case 1:
        return &s.rw;
    case 2:
        return &s.mw;
    case 3:
        return &s.sw;
    default:
        return nullptr;
    }
}

// The first limit column that is set, then the first column from there that is Null or whose
// limit the quantity stays below: its class 1 to 5; 0 when there is none.
int16_t schwellenklasse(const MatrixZeile& row, double menge)
{
    // With the limits Null, 10, 20, Null the search starts at the second column: 5 lies below 10
    // and gives class 2, 10 itself gives class 3, and 25 passes both limits and takes the empty
    // fourth column, class 4. Leading empty columns are skipped because an empty column met later
    // accepts every quantity.
    size_t first = 0;
    while (first < row.grenze.size() && !row.grenze[first])
        ++first;
    for (size_t k = first; k < row.grenze.size(); ++k) {
        if (!row.grenze[k] || menge < *row.grenze[k])
            return int16_t(k + 1);
    }
    return 0;
}

} // namespace

// ---- Catalogue ---------------------------------------------------------------------------------

const KuerzelEintrag* Katalog::find(const QVariant& id) const
{
    if (isNull(id))
        return nullptr;
    // The returned pointer leads into the catalogue itself and holds only as long as the catalogue
    // lives and is not changed.
    const auto it = byId.constFind(alsLong(id));
    return it == byId.constEnd() ? nullptr : &it.value();
}

int32_t Katalog::idOf(const QString& kuerzel) const
{
    if (kuerzel.isEmpty())
        return -1;
    // The lookup is by the upper-case text, so the index has to be filled with upper-case keys; an
    // unknown code gives -1.
    return idOfKuerzel.value(kuerzel.toUpper(), -1);
}

// ---- Utilities ---------------------------------------------------------------------------------

int32_t RundeGanz(double x)
{
    const double r = std::nearbyint(x); // the default rounding mode is to nearest, halves to even
    // Written as a negated range test so that NaN, which fails both comparisons, takes the same
    // path as a number out of range. Inside the range halves go to the even neighbour: 2.5 gives
    // 2, 3.5 gives 4.
    if (!(r >= double(std::numeric_limits<int32_t>::min()) &&
          r <= double(std::numeric_limits<int32_t>::max())))
        return basic::CLng(QVariant(x)); // raises the overflow the data layer reports
    return int32_t(r);
}

int32_t SystemklasseFromZahl(const QVariant& zahl)
{
    if (isNull(zahl))
        return 0;
    // The upper limits are exclusive: 99.9 is still class 1 and 100 is class 2. Class 0 stands for
    // no number, zero or a negative one.
    const double z = zahl.toDouble();
    if (z <= 0)
        return 0;
    if (z < 100)
        return 1;
    if (z < 200)
        return 2;
    if (z < 300)
        return 3;
    if (z < 400)
        return 4;
    return 5;
}

// Differs from SystemklasseFromZahl at the lower end: here everything below 10 is class 0, so 5
// gives 0 where the system class would be 1.
int32_t ObjektklasseFromZahl(double z)
{
    if (z < 10)
        return 0;
    if (z < 100)
        return 1;
    if (z < 200)
        return 2;
    if (z < 300)
        return 3;
    if (z < 400)
        return 4;
    return 5;
}

// Takes whole numbers, so the closed bands leave no gap between 99 and 100; a fractional number
// has to be rounded before it comes here.
int16_t SchadensklasseFromZahl(int32_t z)
{
    if (z >= 0 && z <= 99)
        return 1;
    if (z >= 100 && z <= 199)
        return 2;
    if (z >= 200 && z <= 299)
        return 3;
    if (z >= 300 && z <= 399)
        return 4;
    return 5;
}

// Gives the lowest number of the class as ObjektklasseFromZahl draws the bands, so the two agree
// in both directions: class 1 gives 10, and 10 gives class 1 again. That is why class 1 starts at
// 10 and not at 0.
int32_t SchadenszahlFromKlasse(int32_t klasse)
{
    switch (klasse) {
    case 1:
        return 10;
    case 2:
        return 100;
    case 3:
        return 200;
    case 4:
        return 300;
    case 5:
        return 400;
    default:
        return 0;
    }
}

int16_t GetPunkteMedium96(int32_t kanalartId, int32_t mediumId)
{
    // The types left out include 3 and 6, the rw group, for which the medium earns no points. For
    // the four types listed an unknown medium still gets the 40 points; ErmittleEinflussgroessen
    // relies on this when it puts 0 for a missing medium.
    if (kanalartId == 1 || kanalartId == 2 || kanalartId == 4 || kanalartId == 5)
        return mediumId == 3 ? 150 : 40;
    return 0;
}

int32_t GetPunkteVerbindung(const QVariant& verbindung)
{
    if (isNull(verbindung) || verbindung.toDouble() == 0)
        return 0;
    return 10;
}

namespace {

// Whether the damage from von clockwise to bis (clock positions from 0 to 12: 12 is the top, and a
// start of 0 the same place; an end of 0 is no end and does not come here) passes the whole range
// of six hours that begins at anfang, with neither end in it: the arc then runs from the hours
// after the range round past the range to the hours before it. Measured from the end of the range,
// the hours outside it lie between 0 and 6, and the arc passes the range exactly when its end lies
// before its start.
bool passesBetweenEnds(double von, double bis, double anfang)
{
    if (von < 0 || von > 12 || bis < 0 || bis > 12)
        return false; // no clock position: only the ends count
    // The 24 keeps the dividend positive, since fmod would otherwise return a negative remainder;
    // the smallest case, hour 0 with anfang 9, gives 9. For the range from 3 to 9, an arc from 2
    // to 10 gives 5 for its start and 1 for its end, so it passes the range; from 10 to 2 it is
    // the reverse, and the arc runs over the top.
    const auto fromEnd = [anfang](double hour) { return std::fmod(hour - anfang - 6 + 24, 12.0); };
    return fromEnd(bis) < fromEnd(von);
}

} // namespace

// The ranges of the published table: 3 to 9 o'clock (the invert: tightness and operational safety)
// and 9 to 3 o'clock (the crown: stability), both with their limits. Equal positions stand for the
// whole circumference; a damage with no end position (Null, or 0 as files write 00 for a damage at
// one position: 12 is the top) lies at its start position.
int32_t GetPunktePosition(const QVariant& von, const QVariant& bis, const QString& ziel)
{
    if (isNull(von))
        return 0;
    const double v = von.toDouble();
    const bool bisNull = isNull(bis);
    const double b = bisNull ? 0 : bis.toDouble();
    const bool single = bisNull || b == 0;
    if (ziel == QLatin1String("S")) {
        // The Null test is needed because b is 0 for a missing end: a damage at position 0 without
        // an end would otherwise read as the whole circumference.
        if (!bisNull && b == v)
            return 20;
        if (v <= 3 || v >= 9)
            return 10;
        if (single)
            return 0;
        if (b <= 3 || b >= 9)
            return 10;
        // Both ends lie strictly between 3 and 9 here. From 4 to 8 the arc stays in the lower half
        // and earns nothing; from 8 to 4 it goes round over the top and earns the 10 points.
        return passesBetweenEnds(v, b, 9) ? 10 : 0;
    }
    if (ziel == QLatin1String("D") || ziel == QLatin1String("B")) {
        // D and B share the range from 3 to 9 and differ in their points alone.
        const int32_t punkte = ziel == QLatin1String("D") ? 10 : 20;
        if (!bisNull && b == v)
            return punkte;
        if (v >= 3 && v <= 9)
            return punkte;
        if (single)
            return 0;
        if (b >= 3 && b <= 9)
            return punkte;
        // Reached with both ends in the upper half: 2 to 10 runs clockwise through the invert and
        // earns the points, 10 to 2 does not.
        return passesBetweenEnds(v, b, 3) ? punkte : 0;
    }
    return 0;
}

// The result selects the sum group: 1 is rw, 2 is mw, 3 is sw. With 0 an object counts in the
// total but in no group.
int AbwassergruppeFromKanalart(int32_t k)
{
    if (k == 3 || k == 6)
        return 1;
    if (k == 1 || k == 4)
        return 2;
    if (k == 2 || k == 5)
        return 3;
    return 0;
}

namespace {
// The value of the first row whose limit lies above value; a Null limit accepts every value when
// nullAccepts. Rows without a value are defective and passed over.
std::optional<double> bandWert(const std::vector<BandZeile>& rows, double value, bool nullAccepts)
{
    // The first fitting row wins, so the rows have to come in ascending order of their limits. A
    // limit is exclusive: with limits 10 and 20, the value 10 takes the second row. An open row
    // without a limit belongs at the end, as it would hide the rows after it.
    for (const BandZeile& r : rows) {
        if (!r.wert)
            continue;
        if (r.grenze ? value < *r.grenze : nullAccepts)
            return r.wert;
    }
    return std::nullopt;
}
} // namespace

int32_t BandLookup(const std::vector<BandZeile>& rows, double value, bool nullAccepts, int32_t fallback)
{
    // The fallback covers both an empty table and a value at or above the last limit; the value
    // found is rounded half to even.
    const std::optional<double> w = bandWert(rows, value, nullAccepts);
    return w ? RundeGanz(*w) : fallback;
}

int16_t KlasseFromEndglZahl(const std::vector<BandZeile>& rows, int32_t zahl)
{
    // Rows without a limit are passed over here, so a number at or above the highest limit gets
    // class 0.
    return int16_t(BandLookup(rows, double(zahl), false, 0));
}

QVariant ZahlFromKlasse(const std::vector<KlassenZahl>& rows, int16_t klasse)
{
    // The first row of the class decides, even when its number is Null. Callers therefore see the
    // same Null for a missing row and for a row without a number, and report both as one error.
    for (const KlassenZahl& r : rows) {
        if (r.klasse && *r.klasse == klasse)
            return r.zahl;
    }
    return QVariant();
}

// ---- Section observations ------------------------------------------------------------------------

bool PruefeMatrixStelle(const QVariant& spalte, const QString& zeichen)
{
    // A Null column is a wildcard, while an empty text fits nothing. Otherwise the column lists
    // the letters allowed at this position: "AB" accepts A and B, but not a.
    if (isNull(spalte))
        return true;
    const QString text = spalte.toString();
    if (text.isEmpty())
        return false;
    // A code shorter than four letters delivers an empty character for the missing positions, and
    // these fit whatever the column lists.
    return zeichen.isEmpty() || text.contains(zeichen, Qt::CaseSensitive);
}

const MatrixZeile* FindeMatrixZeile(const std::vector<MatrixZeile>& matrix, const QString& kuerzel)
{
    // The first row that fits all four positions wins, so the order of the table matters: a row
    // with wildcards has to stand after the more specific rows it would also match. The pointer
    // leads into the caller's table.
    for (const MatrixZeile& row : matrix) {
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            ok = PruefeMatrixStelle(row.stelle[size_t(i)], kuerzel.mid(i, 1));
        if (ok)
            return &row;
    }
    return nullptr;
}

int16_t GetSchadenklasse96(const MatrixZeile& row, double menge)
{
    // A class fixed in the row overrules the limits, so the quantity has no influence then.
    if (row.schadenklasse)
        return *row.schadenklasse;
    return schwellenklasse(row, menge);
}

int16_t GetSchadenklasse01(const MatrixZeile& row, double menge)
{
    // In contrast to the 96 rule the fixed class is a lower bound here: limits may raise the class
    // but not bring it below the fixed one, and without a fixed class the bound is 1.
    const int16_t basis = row.schadenklasse ? *row.schadenklasse : int16_t(1);
    if (row.kennwert) {
        // The quantity is a code here, not a measure: its last digit is compared with the limits
        // for equality. A quantity of 23 gives 3, and if the second column holds 3 the class is 2,
        // or the fixed class if that is higher.
        const int32_t ziffer = RundeGanz(menge) % 10;
        for (size_t k = 0; k < row.grenze.size(); ++k) {
            if (row.grenze[k] && *row.grenze[k] == double(ziffer))
                return std::max(int16_t(k + 1), basis);
        }
        return basis;
    }
    return std::max(schwellenklasse(row, menge), basis);
}

int16_t BewerteInspektion(Version v, const BewertungsTabellen& t, const QVariant& kuerzelId, double menge)
{
    const KuerzelEintrag* code = t.kuerzel.find(kuerzelId);
    // The two failure values differ on purpose: -1 means that the code takes no part in the
    // classification and passes silently, while 0 means that a class was due but none was found,
    // which the caller logs.
    if (!code || !code->bewertbar || code->kuerzel.isEmpty())
        return -1;
    const MatrixZeile* row = FindeMatrixZeile(t.matrix, code->kuerzel);
    if (!row)
        return 0;
    return v == Version::Isy96 ? GetSchadenklasse96(*row, menge) : GetSchadenklasse01(*row, menge);
}

Einzelschaeden BewerteEinzelschaeden(Version v, const BewertungsTabellen& t,
                                     const std::vector<Beobachtung>& obs, FehlerSink& sink)
{
    Einzelschaeden e;
    // Kept parallel to obs: index i belongs to observation i, and Null marks an observation
    // without a class. GetSchadensdichte counts from this list later.
    e.klassen.assign(obs.size(), QVariant());
    for (size_t i = 0; i < obs.size(); ++i) {
        const Beobachtung& o = obs[i];
        const int16_t klasse =
            BewerteInspektion(v, t, isNull(o.kuerzelId) ? QVariant(0) : o.kuerzelId, toDouble(o.numZusatz2));
        if (klasse > 0) {
            // Strictly greater, so among several observations of the highest class the first one
            // is recorded as the worst.
            if (klasse > e.maxKlasse) {
                e.maxKlasse = klasse;
                e.maxId = o.id;
                const KuerzelEintrag* code = t.kuerzel.find(o.kuerzelId);
                e.maxKuerzel = code ? code->kuerzel : QString();
                // The class was found with numZusatz2, but the quantity recorded for the worst
                // damage is numZusatz1 where that is set.
                e.maxMenge = isNull(o.numZusatz1) ? o.numZusatz2 : o.numZusatz1;
            }
            e.klassen[i] = QVariant(int(klasse));
        } else if (klasse == 0) {
            // Only a missing class is an error; the -1 of a code that is not to be classified
            // leaves the entry Null without a message.
            sink.log(1001, o.id);
            ++e.fehler;
        }
    }
    return e;
}

// ---- Section numbers -----------------------------------------------------------------------------

namespace {

// The id of a factor: the object's own unless it is missing (or the standard replaces it).
int32_t factorId(const QVariant& own, bool missing, bool useStandard,
                 const Isy96BewertungEinflussgroesse& standard, bool& counted)
{
    // With the standard in use nothing is counted as missing. The object's own value survives then
    // only if bSetNull is set and the value is present; in the other cases the standard id
    // replaces it. Without the standard a missing value becomes -1 and is counted.
    counted = false;
    if (useStandard) {
        if (standard.bSetNull && !missing)
            return basic::CLng(own);
        return standard.lID;
    }
    if (missing) {
        counted = true;
        return -1;
    }
    return basic::CLng(own);
}

bool missingValue(const QVariant& v, int32_t missing)
{
    // Besides Null, each factor has an id of its own that means not given: the callers pass 0 for
    // the sewer type, 9 for the medium and -1 for the rest.
    return isNull(v) || basic::CLng(v) == missing;
}

// The points of a reference row (Art_Schutzzone, Art_Untergrund, Art_Grundwasserstand): -1 when
// the table has no row of the id (or the row no points), without an entry in the log.
int16_t referenzpunkte(const QHash<int32_t, int32_t>& table, int32_t id)
{
    return int16_t(table.value(id, -1));
}

double haltungslaengeMitStandard(Version v, const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                 const HaltungsDaten& h, const std::vector<Beobachtung>& obs,
                                 QVariant& laengenTyp)
{
    laengenTyp = QVariant();
    // If the catalogue has no HL code the id is -1.
    const int32_t hlId = v == Version::Isy96 ? 12682 : t.kuerzel.idOf(QStringLiteral("HL"));
    // The sources are tried in a fixed order: the section's own length (type 1), the first HL
    // observation (type 2), then the sum of the partial lengths, which leaves the type Null. A
    // result of -1 means that no length was found.
    if (!isNull(h.laenge)) {
        laengenTyp = QVariant(1);
        return h.laenge.toDouble();
    }
    double result = -1;
    // The partial lengths depend on this switch too: with it off, neither substitute is tried.
    if (!p.HaltungsLaengeHL)
        return -1;
    bool found = false;
    for (const Beobachtung& o : obs) {
        if (!isNull(o.kuerzelId) && basic::CLng(o.kuerzelId) == hlId) {
            result = isNull(o.numZusatz1) ? -1 : o.numZusatz1.toDouble();
            laengenTyp = QVariant(2);
            found = true;
            break;
        }
    }
    // An HL observation blocks the partial lengths even if it carries no number; the result is
    // then -1.
    if (p.HaltungslaengeUnterLaenge && !found && !h.unterLaengen.empty()) {
        double sum = 0;
        for (const QVariant& u : h.unterLaengen)
            sum += toDouble(u);
        if (sum > 0)
            result = sum;
    }
    return result;
}

} // namespace

int32_t ErmittleEinflussgroessen(Version v, const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                 const HaltungsDaten& h, const std::vector<Beobachtung>& obs,
                                 BewertungsDaten& d, FehlerSink& sink)
{
    int32_t count = 0;
    bool counted = false;
    const bool std = p.bUseStandard;
    // The sewer type has to be settled first, because the handling of a missing medium below
    // depends on it.
    const int32_t kanal = factorId(h.kanalartId, missingValue(h.kanalartId, 0), std, p.Kanalart, counted);
    count += counted ? 1 : 0;
    int32_t medium = factorId(h.mediumId, missingValue(h.mediumId, 9), std, p.Medium, counted);
    // For the types 3 and 6 the medium earns no points, so its absence is no error there.
    if (counted && kanal != 3 && kanal != 6)
        ++count;
    const int32_t zone =
        factorId(h.schutzzoneId, missingValue(h.schutzzoneId, -1), std, p.Schutzzone, counted);
    count += counted ? 1 : 0;
    const int32_t grund =
        factorId(h.untergrundId, missingValue(h.untergrundId, -1), std, p.Untergrund, counted);
    count += counted ? 1 : 0;
    const int32_t gw = factorId(h.grundwasserstandId, missingValue(h.grundwasserstandId, -1), std,
                                p.Grundwasserstand, counted);
    count += counted ? 1 : 0;

    double laenge = -1;
    if (std) {
        laenge = haltungslaengeMitStandard(v, t, p, h, obs, d.vLaengenTyp);
        // No factor was counted as missing while the standard is in use, so the count is still 0
        // here and becomes 1 for the length alone.
        if (laenge < 0) {
            sink.log(1003, h.id);
            count = 1;
        }
    } else if (isNull(h.laenge)) {
        // Without a length the value stays -1, which later turns density and share of continuous
        // damages to 0 and keeps the section out of the system sums.
        sink.log(1004, h.id);
        ++count;
        d.vLaengenTyp = QVariant();
    } else {
        laenge = h.laenge.toDouble();
        d.vLaengenTyp = QVariant(1);
    }
    d.dLaenge = laenge;
    d.lKanalartId = kanal;
    if (kanal == -1)
        sink.log(1011, h.id);
    // A missing medium is settled by sewer type: for 3 and 6 it is silently set to 0 and earns
    // nothing; for another known type it is logged, and the 0 then earns 40 points where the type
    // is 1, 2, 4 or 5. With the type unknown as well, only the missing type is logged.
    if (medium == -1) {
        if (kanal == 3 || kanal == 6) {
            medium = 0;
        } else if (kanal != -1) {
            sink.log(1006, h.id);
            medium = 0;
        }
    }
    d.iMedium = GetPunkteMedium96(kanal, medium);
    // A factor left at -1 is logged and its points keep the value that d came in with.
    if (zone == -1)
        sink.log(1007, h.id);
    else
        d.iSchutzzone = referenzpunkte(t.punkteSchutzzone, zone);
    if (grund == -1)
        sink.log(1008, h.id);
    else
        d.iUntergrund = referenzpunkte(t.punkteUntergrund, grund);
    if (gw == -1)
        sink.log(1009, h.id);
    else
        d.iGrundwasserstand = referenzpunkte(t.punkteGrundwasserstand, gw);
    return count;
}

namespace {

// The ends of continuous damages ("E") by run, code and number, each key's ends in order: a start
// takes the first unpaired end after it of its key. A long section holds a great many
// observations; a pass over all that follow for each start would grow with their square. Where a
// code is no whole number, every start is paired by that pass, which meets the code as it always
// did.
class StreckenEnden {
public:
    explicit StreckenEnden(const std::vector<Beobachtung>& obs)
    {
        // A code that cannot be converted gives up the whole index, since a partly filled one
        // would hide ends from their starts. The failure is held back here and comes up again only
        // if the pass in nimm really compares that code.
        try {
            for (size_t j = 0; j < obs.size(); ++j) {
                const Beobachtung& e = obs[j];
                if (e.streckenschaden != QLatin1String("E") || isNull(e.kuerzelId))
                    continue;
                const int32_t code = basic::CLng(e.kuerzelId);
                if (isNull(e.streckenschadenNr))
                    continue;
                const double nr = e.streckenschadenNr.toDouble();
                // NaN equals nothing, so such an end could not be paired anyway, and as a key it
                // would break the ordering the map depends on.
                if (!std::isnan(nr))
                    m_offen[{e.zustandId, code, nr + 0.0}].insert(j); // (-0 as 0, as == compares)
            }
        } catch (...) {
            m_durchlauf = true;
            m_offen.clear();
        }
    }

    // The end start a (at i, with a code and a number) takes, marked paired; obs.size() for none.
    size_t nimm(const std::vector<Beobachtung>& obs, size_t i, std::vector<bool>& paired)
    {
        const Beobachtung& a = obs[i];
        // An empty code sends this start through the slow pass, either because the index was given
        // up or because the start's own code cannot be converted.
        std::optional<int32_t> code;
        if (!m_durchlauf) {
            try {
                code = basic::CLng(a.kuerzelId);
            } catch (...) {
                // the pass below raises it where the rules always did
            }
        }
        size_t j = obs.size();
        const double nr = a.streckenschadenNr.toDouble();
        if (code) {
            if (!std::isnan(nr)) {
                const auto it = m_offen.find({a.zustandId, *code, nr + 0.0});
                if (it != m_offen.end()) {
                    std::set<size_t>& enden = it->second;
                    // upper_bound gives the first end behind the start, so an end listed before
                    // its start is not taken. The taken end leaves the set, and the next start of
                    // the same key gets the one after it.
                    for (auto e = enden.upper_bound(i); e != enden.end(); e = enden.erase(e))
                        if (!paired[*e]) {
                            j = *e;
                            enden.erase(e);
                            break;
                        }
                }
            }
        } else {
            // The order of the conditions matters: the codes are converted only for an unpaired
            // end of the same run, so an unreadable code raises its error only when it is really
            // compared.
            for (j = i + 1; j < obs.size(); ++j) {
                const Beobachtung& e = obs[j];
                if (!paired[j] && e.zustandId == a.zustandId && e.streckenschaden == QLatin1String("E") &&
                    !isNull(e.kuerzelId) && basic::CLng(e.kuerzelId) == basic::CLng(a.kuerzelId) &&
                    !isNull(e.streckenschadenNr) && e.streckenschadenNr.toDouble() == nr)
                    break;
            }
        }
        // The caller needs this mark afterwards to find the ends that no start has taken.
        if (j < obs.size())
            paired[j] = true;
        return j;
    }

private:
    // Key is run, code and number; the values are positions in the observation list, so the index
    // is valid only for the list it was built from.
    std::map<std::tuple<int32_t, int32_t, double>, std::set<size_t>> m_offen;
    bool m_durchlauf = false;
};

} // namespace

double GetStreckenschadenAnteil(const std::vector<Beobachtung>& obs, double laenge, int32_t& fehler,
                                FehlerSink& sink)
{
    double covered = 0;
    // One flag per observation, set by nimm for ends only. It has to be complete before the second
    // loop reports the ends left over.
    std::vector<bool> paired(obs.size(), false);
    StreckenEnden enden(obs);
    for (size_t i = 0; i < obs.size(); ++i) {
        const Beobachtung& a = obs[i];
        if (a.streckenschaden != QLatin1String("A"))
            continue;
        // Logged but not counted in fehler, unlike an unpaired start; the same holds for ends
        // without a code below.
        if (isNull(a.kuerzelId)) {
            sink.log(1010, a.id);
            continue;
        }
        const size_t j = isNull(a.streckenschadenNr) ? obs.size() : enden.nimm(obs, i, paired);
        if (j >= obs.size()) {
            sink.log(1005, a.id);
            ++fehler;
            continue;
        }
        if (isNull(a.stationierung) || isNull(obs[j].stationierung)) {
            // A damage without both stations cannot be measured: it is reported as unpaired.
            sink.log(1005, a.id);
            ++fehler;
            continue;
        }
        // The absolute value makes the measure independent of the direction in which the stations
        // were counted: 10 to 25 and 25 to 10 both cover 15.
        covered += std::abs(obs[j].stationierung.toDouble() - a.stationierung.toDouble());
    }
    for (size_t j = 0; j < obs.size(); ++j) {
        const Beobachtung& e = obs[j];
        if (e.streckenschaden != QLatin1String("E"))
            continue;
        // An end that was paired but lacks a station is not reported again here, since its start
        // has already been logged.
        if (isNull(e.kuerzelId)) {
            sink.log(1010, e.id);
        } else if (!paired[j]) {
            sink.log(1012, e.id);
            ++fehler;
        }
    }
    for (const Beobachtung& g : obs) {
        // A damage marked G covers the full length, without a pair.
        if (g.streckenschaden == QLatin1String("G"))
            covered += laenge;
    }
    // The damages are added without regard to overlap, so the share may exceed 100: in a section
    // of 50, a pair from 10 to 25 gives 30 percent, and one G damage besides it gives 130. An
    // unknown length of -1 gives 0, but the pairing above has still logged its errors.
    return laenge > 0 ? covered / laenge * 100.0 : 0.0;
}

double GetSchadensdichte(const std::vector<QVariant>& klassen, double laenge)
{
    int count = 0;
    for (const QVariant& k : klassen) {
        // Class 1 does not count as damage. With the classes 1, 3, Null and 4 on a length of 40,
        // two count and the density is 0.05.
        if (!isNull(k) && k.toInt() > 1)
            ++count;
    }
    return laenge > 0 ? double(count) / laenge : 0.0;
}

QVariant jetzt()
{
    return QVariant(basic::Now());
}

HaltungsErgebnis BewerteHaltungszahlen(Version v, const BewertungsTabellen& t,
                                       const Isy96BewertungsParamter& p, const HaltungsDaten& h,
                                       const std::vector<Beobachtung>& obs, const Einzelschaeden& e,
                                       FehlerSink& sink)
{
    HaltungsErgebnis r;
    // Runs before everything else, even for a section without damage, because it fills the length,
    // the length type and the factor points used below and logs what is missing.
    r.fehler = ErmittleEinflussgroessen(v, t, p, h, obs, r.daten, sink);
    Spaltenwerte& s = r.spalten;
    int16_t klasseA = 1;
    // Without a classed damage the numbers are written as 0 and the class is 1 directly, without
    // the tables; the maximum damage is set to Null.
    if (e.maxKlasse <= 0) {
        s.emplace_back(QStringLiteral("vorlaufigeHzahl"), QVariant(0));
        s.emplace_back(QStringLiteral("SummeZpunkte"), QVariant());
        s.emplace_back(QStringLiteral("endgultigeHzahl"), QVariant(0));
        s.emplace_back(QStringLiteral("maxSchadenID"), QVariant());
        s.emplace_back(QStringLiteral("HklasseA"), QVariant(1));
        r.endglZahl = 0;
    } else {
        const QVariant vorl = ZahlFromKlasse(t.vorlHZahl, e.maxKlasse);
        // Without a preliminary number the error is counted and its column left out; the final
        // number then stays 0 and the class is read from the table for 0.
        if (isNull(vorl)) {
            sink.log(1002, h.id);
            ++r.fehler;
        } else {
            s.emplace_back(QStringLiteral("vorlaufigeHzahl"), vorl);
        }
        if (e.maxId > 0) {
            s.emplace_back(QStringLiteral("maxSchadenID"), QVariant(e.maxId));
            s.emplace_back(QStringLiteral("MaxSchaden"), QVariant(e.maxKuerzel));
            s.emplace_back(QStringLiteral("MaxQuantifizierung"), e.maxMenge);
        }
        int32_t endgl = 0;
        // The points are added only to a positive preliminary number, so the errors of unpaired
        // continuous damages come up in this branch alone.
        if (!isNull(vorl) && vorl.toDouble() > 0) {
            int32_t fehlerStrecke = 0;
            const double anteil = GetStreckenschadenAnteil(obs, r.daten.dLaenge, fehlerStrecke, sink);
            // A share of 0 must not reach the table: its first band would accept it and give
            // points for no damage. A last row without a limit takes the shares above all others.
            const double schLaenge =
                anteil <= 0 ? 0.0 : bandWert(t.schadenslaenge, anteil, true).value_or(0.0);
            const double dichte = GetSchadensdichte(e.klassen, r.daten.dLaenge);
            // A density above every limit has no row: no points.
            const int16_t schDichte =
                dichte <= 0 ? int16_t(0)
                            : int16_t(std::max(0, BandLookup(t.schadensdichte, dichte, true, 0)));
            s.emplace_back(QStringLiteral("SchLaengeZpunkte"), QVariant(schLaenge));
            s.emplace_back(QStringLiteral("SchDichteZpunkte"), QVariant(int(schDichte)));
            s.emplace_back(QStringLiteral("GWStandZpunkte"), QVariant(int(r.daten.iGrundwasserstand)));
            s.emplace_back(QStringLiteral("UntergrundZpunkte"), QVariant(int(r.daten.iUntergrund)));
            s.emplace_back(QStringLiteral("SchutzZoneZpunkte"), QVariant(int(r.daten.iSchutzzone)));
            s.emplace_back(QStringLiteral("MediumZpunkte"), QVariant(int(r.daten.iMedium)));
            // The length points may be fractional, so the sum is formed as a double and rounded
            // once. With points of 12.5, 10, 5, 0, 0 and 40 the sum 67.5 becomes 68, and a
            // preliminary number of 300 leads to the final number 368.
            const int32_t summe = RundeGanz(schLaenge + schDichte + r.daten.iGrundwasserstand +
                                            r.daten.iUntergrund + r.daten.iSchutzzone + r.daten.iMedium);
            s.emplace_back(QStringLiteral("SummeZpunkte"), QVariant(summe));
            r.fehler += fehlerStrecke;
            endgl = RundeGanz(double(RundeGanz(vorl.toDouble())) + double(summe));
            s.emplace_back(QStringLiteral("endgultigeHzahl"), QVariant(endgl));
        } else {
            s.emplace_back(QStringLiteral("SummeZpunkte"), QVariant());
            s.emplace_back(QStringLiteral("endgultigeHzahl"), QVariant(0));
        }
        // Final numbers beyond the last limit of the table give class 0 here, as
        // KlasseFromEndglZahl has no open band.
        klasseA = KlasseFromEndglZahl(t.endglHZahl, endgl);
        s.emplace_back(QStringLiteral("HklasseA"), QVariant(int(klasseA)));
        r.endglZahl = endgl;
    }
    s.emplace_back(QStringLiteral("LaengenTyp"), r.daten.vLaengenTyp);
    // Set to the same class as HklasseA, also in the case without damage, where klasseA keeps its
    // initial 1.
    s.emplace_back(QStringLiteral("HKlasseM"), QVariant(int(klasseA)));
    // Taken once, so both date columns hold the same moment.
    const QVariant zeit = jetzt();
    s.emplace_back(QStringLiteral("BewertDatum"), zeit);
    s.emplace_back(QStringLiteral("AenderungDatum"), zeit);
    return r;
}

// ---- System sums ---------------------------------------------------------------------------------

void HaltungsSummen::clear(bool alsoName)
{
    // The name of the inspection outlives the reset unless asked otherwise, so that several sums
    // may be formed under one name.
    gesamt = rw = mw = sw = Gruppe();
    if (alsoName)
        bewUntersuchung.clear();
}

void HaltungsSummen::add(const BewertungsDaten& d, int32_t zahl)
{
    // The sums are weighted by length, so a section with the unknown length -1 has no weight and
    // is not even counted. The negated form also turns NaN away.
    if (!(d.dLaenge > 0))
        return;
    auto addTo = [&](Gruppe& g) {
        g.laenge += d.dLaenge;
        g.summeZahlLaenge += double(zahl) * d.dLaenge;
        g.anzahl += 1;
    };
    addTo(gesamt);
    // The total has been raised already; a sewer type outside the three groups adds nothing more.
    if (Gruppe* g = gruppeOf<HaltungsSummen, Gruppe>(*this, d.lKanalartId))
        addTo(*g);
}

Spaltenwerte HaltungsSummen::spalten(const std::vector<BandZeile>& endgl, bool loeschen,
                                     bool nameAlways) const
{
    Spaltenwerte s;
    // Each column starts as Null and stays in the result, so that writing the result also empties
    // figures left from an earlier run, for instance of a group that has no sections now.
    static const char* const names[] = {
        "Systemzahl",        "Systemklasse",   "SystemzahlMW",      "SystemklasseMW",  "SystemzahlRW",
        "SystemklasseRW",    "SystemzahlSW",   "SystemklasseSW",    "AnzahlHaltungen", "GesamtLaenge",
        "AnzahlHaltungenMW", "GesamtLaengeMW", "AnzahlHaltungenRW", "GesamtLaengeRW",  "AnzahlHaltungenSW",
        "GesamtLaengeSW",    "BewUntersuchung"};
    for (const char* n : names)
        s.emplace_back(QString::fromLatin1(n), QVariant());
    // Replaces the value in place, which keeps one entry per column; a plain append would deliver
    // the column twice.
    auto set = [&s](const QString& name, const QVariant& v) {
        for (auto& [n, value] : s) {
            if (n == name) {
                value = v;
                return;
            }
        }
        s.emplace_back(name, v);
    };
    // Deleting means writing the list with nothing but Null, the name included.
    if (loeschen)
        return s;
    // With nameAlways the name is stored even when no section had a length, while the figures stay
    // Null.
    if (nameAlways || gesamt.laenge > 0)
        set(QStringLiteral("BewUntersuchung"), QVariant(bewUntersuchung));
    if (!(gesamt.laenge > 0))
        return s;
    auto write = [&](const Gruppe& g, const QString& suffix) {
        // The mean weighted by length: 100 with the number 300 and 50 with the number 0 give 30000
        // / 150 = 200. The callers below ensure a length above 0, so the division is defined. The
        // class is read for the rounded mean, but the number is stored unrounded.
        const double zahl = g.summeZahlLaenge / g.laenge;
        set(QStringLiteral("GesamtLaenge") + suffix, QVariant(g.laenge));
        set(QStringLiteral("AnzahlHaltungen") + suffix, QVariant(g.anzahl));
        set(QStringLiteral("Systemzahl") + suffix, QVariant(zahl));
        set(QStringLiteral("Systemklasse") + suffix,
            QVariant(int(KlasseFromEndglZahl(endgl, RundeGanz(zahl)))));
    };
    write(gesamt, QString());
    for (const auto& [g, suffix] : {std::pair{&mw, "MW"}, std::pair{&rw, "RW"}, std::pair{&sw, "SW"}}) {
        // A group without length keeps the Null from the list above.
        if (g->laenge > 0)
            write(*g, QString::fromLatin1(suffix));
    }
    return s;
}

void SchachtSummen::clear(bool alsoName)
{
    gesamt = rw = mw = sw = Gruppe();
    if (alsoName)
        bewUntersuchung.clear();
}

void SchachtSummen::add(int32_t kanalartId, int32_t zahl)
{
    // Manholes have no length to weigh them, so each one counts the same and the system number is
    // a plain mean.
    gesamt.anzahl += 1;
    gesamt.summeZahl += zahl;
    if (Gruppe* g = gruppeOf<SchachtSummen, Gruppe>(*this, kanalartId)) {
        g->anzahl += 1;
        g->summeZahl += zahl;
    }
}

Spaltenwerte SchachtSummen::spalten(const std::vector<BandZeile>& endgl, bool loeschen) const
{
    Spaltenwerte s;
    auto group = [&](const Gruppe& g, const QString& suffix, bool write) {
        // The total has the suffix S in its number and class columns, but its count column is
        // plain AnzahlSchaechte.
        const QString count =
            QStringLiteral("AnzahlSchaechte") + (suffix == QLatin1String("S") ? QString() : suffix);
        const QString zahl = QStringLiteral("Systemzahl") + suffix;
        const QString klasse = QStringLiteral("Systemklasse") + suffix;
        if (write && g.anzahl > 0) {
            const double z = g.summeZahl / g.anzahl;
            s.emplace_back(zahl, QVariant(z));
            s.emplace_back(klasse, QVariant(int(KlasseFromEndglZahl(endgl, RundeGanz(z)))));
            s.emplace_back(count, QVariant(g.anzahl));
        } else {
            // An empty group still delivers its three columns as Null, which clears older values
            // when the result is written.
            s.emplace_back(zahl, QVariant());
            s.emplace_back(klasse, QVariant());
            s.emplace_back(count, QVariant());
        }
    };
    // One switch for the total and the groups: when deleting, or without a manhole, the result
    // consists of Null columns and has no entry for the name.
    const bool write = !loeschen && gesamt.anzahl > 0;
    group(gesamt, QStringLiteral("S"), write);
    group(mw, QStringLiteral("MWS"), write);
    group(rw, QStringLiteral("RWS"), write);
    group(sw, QStringLiteral("SWS"), write);
    // the group count columns are named without the trailing S
    for (auto& [n, v] : s) {
        // AnzahlSchaechteMWS becomes AnzahlSchaechteMW. The test for WS spares the total, whose
        // name ends in e, and the number columns keep their S.
        if (n.startsWith(QLatin1String("AnzahlSchaechte")) && n.endsWith(QLatin1String("WS")))
            n.chop(1);
    }
    if (write)
        s.emplace_back(QStringLiteral("BewUntersuchung"), QVariant(bewUntersuchung));
    return s;
}

// ---- Manholes ------------------------------------------------------------------------------------

bool TextzusatzListeEnthaelt(const QString& liste, int32_t id)
{
    int32_t value = 0;
    bool inNumber = false;
    for (int i = 0; i <= liste.size(); ++i) {
        // The loop runs one step past the end with a blank, so that a number at the very end of
        // the list is closed and compared like the others.
        const QChar c = i < liste.size() ? liste.at(i) : QChar(u' ');
        if (c.isDigit()) {
            value = inNumber ? value * 10 + c.digitValue() : c.digitValue();
            inNumber = true;
            // The cap also prevents overflow: the next digit makes at most 1000000009, which still
            // fits into 32 bits, and is cut back again.
            if (value > 100000000)
                value = 100000000; // no id is that large; stays unequal
        } else {
            // Numbers are compared whole, at the first character that is no digit: in "112, 7" the
            // id 12 is not found, but 112 and 7 are. The kind of separator is of no importance.
            if (inNumber && value == id)
                return true;
            inNumber = false;
        }
    }
    return false;
}

int16_t BewerteSchachtInspektion96(const BewertungsTabellen& t, const QVariant& kuerzelId,
                                   const QVariant& textzusatz)
{
    if (isNull(kuerzelId))
        return 0;
    const int32_t k = basic::CLng(kuerzelId);
    for (const SchachtMatrix96Zeile& r : t.schachtMatrix96) {
        if (isNull(r.kuerzelId) || basic::CLng(r.kuerzelId) != k)
            continue;
        // Without a text addition on the observation the first row of the code decides, whatever
        // addition that row has. With one, the row has to carry the same value, and a row without
        // it does not fit.
        if (!isNull(textzusatz) && (isNull(r.textzusatz) || r.textzusatz.toDouble() != textzusatz.toDouble()))
            continue;
        // A row without a class gives 0 just like no row, and the caller reports both as an error.
        // Later rows are not tried.
        return r.schadensklasse ? *r.schadensklasse : int16_t(0);
    }
    return 0;
}

int16_t BewerteSchachtInspektion01(const BewertungsTabellen& t, const QString& kuerzel,
                                   const QVariant& numZusatz, const QVariant& textzusatz)
{
    // Decides whether the number is part of the row's key. An observation without a number, and
    // every SE code, takes the first row of its code instead.
    const bool byNumber =
        !isNull(numZusatz) && kuerzel.compare(QLatin1String("SE"), Qt::CaseInsensitive) != 0;
    for (const SchachtMatrix01Zeile& r : t.schachtMatrix01) {
        if (r.kuerzel.compare(kuerzel, Qt::CaseInsensitive) != 0)
            continue;
        if (byNumber && (isNull(r.numZusatz) || r.numZusatz.toDouble() != numZusatz.toDouble()))
            continue;
        // From here on the row is fixed: a direct class ends the search, otherwise the text
        // addition decides, and no later row is tried even when this gives -1.
        if (!isNull(r.klassedirekt))
            return int16_t(basic::CLng(r.klassedirekt));
        if (isNull(textzusatz))
            return -1;
        const int32_t id = basic::CLng(textzusatz);
        // With the columns Null, "3, 4", "5", Null the search begins at the second one: id 4 gives
        // class 2 and id 5 class 3. Id 9 is in neither list and reaches the empty fourth column,
        // which gives class 3, the last one with a list.
        size_t k = 0;
        while (k < r.klassen.size() && isNull(r.klassen[k]))
            ++k;
        for (; k < r.klassen.size(); ++k) {
            if (isNull(r.klassen[k]))
                return int16_t(k); // the class before the empty column
            if (TextzusatzListeEnthaelt(r.klassen[k].toString(), id))
                return int16_t(k + 1);
        }
        // The id stands in no list and no empty column followed. The caller treats -1 like the 0
        // for a missing row.
        return -1;
    }
    return 0;
}

SchachtEinzelschaeden BewerteSchachtEinzelschaeden(Version v, const BewertungsTabellen& t,
                                                   const std::vector<SchachtBeobachtung>& obs,
                                                   FehlerSink& sink)
{
    SchachtEinzelschaeden e;
    e.klassen.assign(obs.size(), QVariant());
    // Two codes get special treatment below, with ids that depend on the version: one may raise
    // the highest class but is not recorded as the worst damage, the other is left out of the
    // count.
    const int32_t ohneWorst = v == Version::Isy96 ? 22 : 270;
    const int32_t ohneAnzahl = v == Version::Isy96 ? 22 : 263;
    for (size_t i = 0; i < obs.size(); ++i) {
        const SchachtBeobachtung& o = obs[i];
        const KuerzelEintrag* code = t.schachtKuerzel.find(o.kuerzelId);
        const QString text = code ? code->kuerzel : QString();
        const KuerzelEintrag* flags = code;
        if (v == Version::Isy01) // the flags of the first code of that text
            flags = text.isEmpty() ? nullptr : t.schachtKuerzel.find(QVariant(t.schachtKuerzel.idOf(text)));
        const bool bewertbar = flags && flags->bewertbar;
        // Comes before the test of bewertbar, because a code that is not classified itself may
        // still switch on the additional points of the manhole.
        if (flags && flags->zusatzpunkte)
            e.zusatzpunkte = true;
        if (!bewertbar)
            continue;
        const int32_t kid = isNull(o.kuerzelId) ? 0 : basic::CLng(o.kuerzelId);
        const int16_t klasse = v == Version::Isy96
                                   ? BewerteSchachtInspektion96(t, o.kuerzelId, o.textzusatzId)
                                   : BewerteSchachtInspektion01(t, text, o.numZusatz, o.textzusatzId);
        // Both kinds of failure, 0 and -1, are logged here; the entry in klassen stays Null.
        if (klasse <= 0) {
            sink.log(1101, o.id);
            ++e.fehler;
        } else {
            e.klassen[i] = QVariant(int(klasse));
            if (klasse > e.maxKlasse) {
                e.maxKlasse = klasse;
                // The highest class is raised in either case, so a later observation of the same
                // class is not recorded either. If a class 3 damage comes first and then this code
                // with class 4, the class is 4 while id, code and quantity stay those of the first
                // damage.
                if (kid != ohneWorst) {
                    e.maxId = o.id;
                    e.maxKuerzel = text;
                    e.maxMenge = o.numZusatz;
                }
            }
        }
        // Counts damages with a failed classification too; the count later brings 10 points each.
        if (kid != ohneAnzahl)
            ++e.anzahl;
    }
    return e;
}

int32_t ErmittleSchachtEinflussgroessen(const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                        const SchachtDaten& s, bool zusatzpunkte, SchachtBewertungsDaten& d,
                                        FehlerSink& sink)
{
    int32_t kanal = 0;
    // The four arrays share one order: medium, protection zone, subsoil, groundwater level. A
    // change in one has to be made in the others and in the index tests below.
    int32_t ids[4] = {-1, -1, -1, -1};
    const QVariant* own[4] = {&s.mediumId, &s.schutzzoneId, &s.untergrundId, &s.grundwasserstandId};
    const Isy96BewertungEinflussgroesse* standard[4] = {&p.Medium, &p.Schutzzone, &p.Untergrund,
                                                        &p.Grundwasserstand};
    int32_t count = 0;
    if (p.bUseStandard) {
        kanal = (!isNull(s.kanalartId) && p.Kanalart.bSetNull) ? basic::CLng(s.kanalartId) : p.Kanalart.lID;
        // The four factors are read only when a code of the manhole calls for additional points;
        // otherwise the sewer type alone is settled, which the system sums need for the group.
        if (zusatzpunkte) {
            for (int i = 0; i < 4; ++i)
                ids[i] =
                    (!isNull(*own[i]) && standard[i]->bSetNull) ? basic::CLng(*own[i]) : standard[i]->lID;
        }
    } else {
        if (isNull(s.kanalartId) || basic::CLng(s.kanalartId) == 0) {
            // The type stays 0, which belongs to no group and earns no medium points.
            sink.log(1111, s.id);
            ++count;
        } else {
            kanal = basic::CLng(s.kanalartId);
        }
        if (zusatzpunkte) {
            for (int i = 0; i < 4; ++i) {
                // The medium has 9 as its mark for not given, the other three -1. The id stays -1
                // and is logged below, once for each factor.
                if (isNull(*own[i]) || basic::CLng(*own[i]) == (i == 0 ? 9 : -1)) {
                    ++count;
                } else {
                    ids[i] = basic::CLng(*own[i]);
                }
            }
        }
    }
    d.lKanalartId = kanal;
    if (zusatzpunkte) {
        if (ids[0] == -1)
            sink.log(1106, s.id);
        else
            d.iMedium = GetPunkteMedium96(kanal, ids[0]);
        // A missing factor gives a log entry and leaves its points as they came in.
        if (ids[1] == -1)
            sink.log(1107, s.id);
        else
            d.iSchutzzone = referenzpunkte(t.punkteSchutzzone, ids[1]);
        if (ids[2] == -1)
            sink.log(1108, s.id);
        else
            d.iUntergrund = referenzpunkte(t.punkteUntergrund, ids[2]);
        if (ids[3] == -1)
            sink.log(1109, s.id);
        else
            d.iGrundwasserstand = referenzpunkte(t.punkteGrundwasserstand, ids[3]);
    }
    return count;
}

SchachtErgebnis BewerteSchachtzahlen(const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                     const SchachtDaten& s, const SchachtEinzelschaeden& e,
                                     FehlerSink& sink)
{
    SchachtErgebnis r;
    SchachtBewertungsDaten d;
    r.fehler = ErmittleSchachtEinflussgroessen(t, p, s, e.zusatzpunkte, d, sink);
    r.kanalartId = d.lKanalartId;
    Spaltenwerte& c = r.spalten;
    // An id is present only with a class above 0, so the branch below does not write maxSchadenID
    // a second time.
    if (e.maxId > 0) {
        c.emplace_back(QStringLiteral("maxSchadenID"), QVariant(e.maxId));
        c.emplace_back(QStringLiteral("MaxSchaden"), QVariant(e.maxKuerzel));
        c.emplace_back(QStringLiteral("MaxQuantifizierung"), e.maxMenge);
    }
    int16_t klasseA = 1;
    if (e.maxKlasse <= 0) {
        // In contrast to sections, the numbers of a manhole without damage are stored as Null and
        // not as 0; the class is 1 in both cases, and the number handed on for the sums is 0.
        c.emplace_back(QStringLiteral("vorlaufigeSZahl"), QVariant());
        c.emplace_back(QStringLiteral("SummeZpunkte"), QVariant());
        c.emplace_back(QStringLiteral("endgultigeSzahl"), QVariant());
        c.emplace_back(QStringLiteral("maxSchadenID"), QVariant());
        r.endglZahl = 0;
    } else {
        const QVariant vorl = ZahlFromKlasse(t.vorlSZahl, e.maxKlasse);
        // As with sections, a missing preliminary number is counted as an error and leaves the
        // final number at 0.
        if (isNull(vorl)) {
            sink.log(1102, s.id);
            ++r.fehler;
        } else {
            c.emplace_back(QStringLiteral("vorlaufigeSZahl"), vorl);
        }
        int32_t endgl = 0;
        if (!isNull(vorl) && vorl.toDouble() > 0) {
            int32_t summe = 0;
            // The factor columns appear only if a code of this manhole asked for additional
            // points.
            if (e.zusatzpunkte) {
                c.emplace_back(QStringLiteral("GWStandZpunkte"), QVariant(int(d.iGrundwasserstand)));
                c.emplace_back(QStringLiteral("UntergrundZpunkte"), QVariant(int(d.iUntergrund)));
                c.emplace_back(QStringLiteral("SchutzZoneZpunkte"), QVariant(int(d.iSchutzzone)));
                c.emplace_back(QStringLiteral("MediumZpunkte"), QVariant(int(d.iMedium)));
                summe = d.iMedium + d.iSchutzzone + d.iUntergrund + d.iGrundwasserstand;
            }
            if (e.anzahl > 0) {
                // Ten points for each counted damage, with or without the additional points:
                // factors of 60 and three damages give 90, and with a preliminary number of 200
                // the final number is 290.
                c.emplace_back(QStringLiteral("SchadensanzahlZpunkte"), QVariant(10 * e.anzahl));
                summe += 10 * e.anzahl;
            }
            c.emplace_back(QStringLiteral("SummeZpunkte"), QVariant(summe));
            endgl = RundeGanz(double(RundeGanz(vorl.toDouble())) + double(summe));
        } else {
            c.emplace_back(QStringLiteral("SummeZpunkte"), QVariant());
        }
        c.emplace_back(QStringLiteral("endgultigeSzahl"), QVariant(endgl));
        // The class comes from the manhole table, also for the final number 0 of a failed lookup.
        klasseA = KlasseFromEndglZahl(t.endglSZahl, endgl);
        r.endglZahl = endgl;
    }
    c.emplace_back(QStringLiteral("SklasseA"), QVariant(int(klasseA)));
    c.emplace_back(QStringLiteral("SKlasseM"), QVariant(int(klasseA)));
    const QVariant zeit = jetzt();
    c.emplace_back(QStringLiteral("BewertDatum"), zeit);
    c.emplace_back(QStringLiteral("AenderungDatum"), zeit);
    return r;
}

} // namespace bewertung
