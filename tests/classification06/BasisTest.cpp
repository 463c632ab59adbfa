// The preliminary classes of the ISYBAU 2006 classification against the rating rules the template's
// matrices were converted from (data/template/reference/source/basis), read here by the rules' own
// reading and not through the matrices: for every code of the template's 2006 catalogues, a
// flexible, a rigid and no material, every manhole area and none, the profile heights at and 1 mm
// beside every band bound of the rules and the quantities at, just below and just above every class
// bound, the class the classification writes for each protection goal equals the class the rules
// give. The differences data/template/README.md documents are listed below with their reasons; any
// other difference fails. About 280,000 goals, one project and one load of the matrices.

#include "classification06/Bewertung06Tabellen.h"

#include "core/data/DE.h"

#include "BasisGrenzen.h"
#include "CsvReader.h"
#include "ProjectScope.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace bewertung06;

namespace {

// ---- The rules, as their README reads them -------------------------------------------------------

// A list column of a rule: nullopt for an empty column (any value, none included), an empty list
// for "-" (the value must be empty), else the values allowed.
using Auswahl = std::optional<QStringList>;

Auswahl auswahlAus(const std::optional<QString>& feld)
{
    const QString text = feld.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text == QLatin1String("-"))
        return QStringList();
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool erlaubt(const Auswahl& a, const QString& wert)
{
    if (!a)
        return true;
    return wert.isEmpty() ? a->isEmpty() : a->contains(wert);
}

struct BasisRegel {
    int zeile = 0; // line of the file (the header is line 1)
    Ziel ziel = D;
    QString kode;
    Auswahl char1, char2, bereich;
    QString biege; // "weich", "steif", empty: any material
    std::optional<double> dnVon, dnBis;
    bool menge = false;            // the class follows Quantifizierung 1
    QString fest;                  // the fixed class, "-" for not rated
    std::array<QString, 5> grenze; // inclusive lower bounds of the classes 1 to 5
};

std::vector<BasisRegel> ladeBasis(const char* datei, bool schacht)
{
    const projectbuilder::CsvTable table =
        projectbuilder::readCsv(QStringLiteral(FQ_BASIS_DIR "/") + QLatin1String(datei));
    const auto spalte = [&](const char* name) {
        const int i = int(table.header.indexOf(QLatin1String(name)));
        EXPECT_GE(i, 0) << datei << " " << name;
        return i;
    };
    const int ziel = spalte("Ziel"), kode = spalte("Kode"), char1 = spalte("Char1"), char2 = spalte("Char2"),
              biege = spalte("Biege"), dnVon = spalte("DNvon"), dnBis = spalte("DNbis"),
              quant = spalte("Quant"), fest = spalte("Klasse_fest"), grenze1 = spalte("Grenze1");
    const int bereich = schacht ? spalte("Bereich") : -1;
    std::vector<BasisRegel> regeln;
    for (const projectbuilder::CsvRecord& r : table.records) {
        const auto text = [&](int i) { return r.fields.value(i).value_or(QString()).trimmed(); };
        BasisRegel g;
        g.zeile = r.line;
        const QString z = text(ziel);
        g.ziel = z == QLatin1String("D") ? D : z == QLatin1String("S") ? S : B;
        EXPECT_TRUE(z == QLatin1String("D") || z == QLatin1String("S") || z == QLatin1String("B")) << r.line;
        g.kode = text(kode);
        g.char1 = auswahlAus(r.fields.value(char1));
        g.char2 = auswahlAus(r.fields.value(char2));
        if (bereich >= 0)
            g.bereich = auswahlAus(r.fields.value(bereich));
        g.biege = text(biege);
        if (!text(dnVon).isEmpty())
            g.dnVon = text(dnVon).toDouble();
        if (!text(dnBis).isEmpty())
            g.dnBis = text(dnBis).toDouble();
        g.menge = text(quant) == QLatin1String("Q1");
        g.fest = text(fest);
        for (int k = 0; k < 5; ++k)
            g.grenze[size_t(k)] = text(grenze1 + k);
        regeln.push_back(g);
    }
    return regeln;
}

// What the rules give one goal of an observation.
struct BasisErgebnis {
    enum Art { KeineRegel, NichtBewertet, Klasse } art = KeineRegel;
    int klasse = 0; // 1 to 5; 0: the quantity lies below every bound of its rule
    const BasisRegel* regel = nullptr;
    int regeln = 0; // the rules that apply (more than one: the rules are not exclusive)
};

struct Beobachtet {
    QString kode, char1, char2, bereich;
    QString biege; // the material's "weich" or "steif", empty when it has none
    double hoehe = 0;
    double menge = 0;
};

BasisErgebnis regelKlasse(const std::vector<const BasisRegel*>& regeln, Ziel z, const Beobachtet& b)
{
    std::vector<const BasisRegel*> treffer;
    for (const BasisRegel* g : regeln) {
        if (g->ziel != z || !erlaubt(g->char1, b.char1) || !erlaubt(g->char2, b.char2) ||
            !erlaubt(g->bereich, b.bereich))
            continue;
        if (!g->biege.isEmpty() && g->biege != b.biege)
            continue;
        if ((g->dnVon && !(*g->dnVon < b.hoehe)) || (g->dnBis && !(b.hoehe <= *g->dnBis)))
            continue;
        treffer.push_back(g);
    }
    // BDB: the rules for characterisation 1 "A" come first, the others apply only without them.
    if (treffer.size() > 1 && b.kode == QLatin1String("BDB")) {
        std::vector<const BasisRegel*> a;
        for (const BasisRegel* g : treffer)
            if (g->char1 && *g->char1 == QStringList{QStringLiteral("A")})
                a.push_back(g);
        if (!a.empty())
            treffer = a;
    }
    BasisErgebnis e;
    e.regeln = int(treffer.size());
    if (treffer.empty())
        return e;
    e.regel = treffer.front();
    if (e.regel->menge) {
        e.art = BasisErgebnis::Klasse;
        e.klasse = basistest::klasseNachUntergrenzen(e.regel->grenze, b.menge);
    } else if (e.regel->fest == QLatin1String("-")) {
        e.art = BasisErgebnis::NichtBewertet;
    } else {
        e.art = BasisErgebnis::Klasse;
        e.klasse = e.regel->fest.toInt();
    }
    return e;
}

// The class the classification should write: a class 1 to 5, or none.
std::optional<int> erwartet(const BasisErgebnis& e)
{
    if (e.art == BasisErgebnis::Klasse && e.klasse >= 1)
        return e.klasse;
    return std::nullopt;
}

QString alsText(const BasisErgebnis& e)
{
    switch (e.art) {
    case BasisErgebnis::KeineRegel:
        return QStringLiteral("no rule");
    case BasisErgebnis::NichtBewertet:
        return QStringLiteral("not rated (line %1)").arg(e.regel->zeile);
    case BasisErgebnis::Klasse:
        return (e.klasse ? QString::number(e.klasse) : QStringLiteral("no class")) +
               QStringLiteral(" (line %1)").arg(e.regel->zeile);
    }
    return QString();
}

// The rules of one file by main code.
struct Basis {
    std::vector<BasisRegel> regeln;
    std::map<QString, std::vector<const BasisRegel*>> nachKode;

    const std::vector<const BasisRegel*>& des(const QString& kode) const
    {
        static const std::vector<const BasisRegel*> keine;
        const auto it = nachKode.find(kode);
        return it == nachKode.end() ? keine : it->second;
    }
};

const Basis& basisDer(bool schacht)
{
    const auto lade = [](const char* datei, bool s) {
        Basis b;
        b.regeln = ladeBasis(datei, s);
        for (const BasisRegel& g : b.regeln)
            b.nachKode[g.kode].push_back(&g);
        return b;
    };
    static const Basis haltungen = lade("isybau-rating-sections.csv.in", false);
    static const Basis schaechte = lade("isybau-rating-manholes.csv.in", true);
    return schacht ? schaechte : haltungen;
}

// ---- The cases -----------------------------------------------------------------------------------

// The material of a case: the Art_Material row by its code (none: no material) and its bending
// property in the rules' terms.
struct Werkstoff {
    const char* name;
    const char* kuerzel;
    const char* basisBiege;
};
const Werkstoff kWerkstoffe[] = {
    {"flexible (PVC)", "PVC", "weich"},
    {"rigid (B)", "B", "steif"},
    {"no bending property (no material)", nullptr, ""},
};

// One compared goal of one observation.
struct Fall {
    bool schacht = false;
    QString kuerzel; // the catalogue's code text
    Beobachtet b;
    const char* werkstoff = "";
    Ziel ziel = D;
    BasisErgebnis basis;
    std::optional<int> system;
    // Manholes, an observation without area: the classes the classification gives the same
    // observation in the areas A to J.
    std::set<int> systemInBereichen;
};

QString beschreibe(const Fall& f)
{
    QString s = (f.schacht ? QStringLiteral("manhole ") : QStringLiteral("section ")) + f.kuerzel;
    if (f.schacht)
        s += QStringLiteral(", area ") + (f.b.bereich.isEmpty() ? QStringLiteral("none") : f.b.bereich);
    s += QStringLiteral(", ") + QLatin1String(f.werkstoff);
    if (!f.schacht)
        s += QStringLiteral(", height %1").arg(f.b.hoehe);
    s += QStringLiteral(", quantity %1, goal %2: basis %3, classification %4")
             .arg(f.b.menge)
             .arg(zielBuchstabe(f.ziel), alsText(f.basis),
                  f.system ? QString::number(*f.system) : QStringLiteral("no class"));
    return s;
}

// ---- The differences allowed ---------------------------------------------------------------------

struct Abweichung {
    const char* grund;
    std::function<bool(const Fall&)> trifft;
};

bool ist(const Fall& f, bool schacht, const char* kode, std::initializer_list<Ziel> ziele)
{
    return f.schacht == schacht && f.b.kode == QLatin1String(kode) &&
           std::find(ziele.begin(), ziele.end(), f.ziel) != ziele.end();
}

bool zeichen(const QString& c, const char* werte)
{
    return !c.isEmpty() && QString::fromLatin1(werte).split(QLatin1Char(' ')).contains(c);
}

// The class the rules give the observation of a case changed by aendern (same goal).
std::optional<int> basisWie(const Fall& f, const std::function<void(Beobachtet&)>& aendern, bool schacht)
{
    Beobachtet b = f.b;
    aendern(b);
    return erwartet(regelKlasse(basisDer(schacht).des(b.kode), f.ziel, b));
}

std::optional<int> basisWie(const Fall& f, const std::function<void(Beobachtet&)>& aendern)
{
    return basisWie(f, aendern, f.schacht);
}

// The class the section rules give a manhole case under the section code kode.
std::optional<int> basisDerHaltung(const Fall& f, const char* kode)
{
    return basisWie(
        f,
        [kode](Beobachtet& b) {
            b.kode = QLatin1String(kode);
            b.bereich.clear();
        },
        false);
}

// Neither rule nor class in the rules, a class in the classification.
bool nurSystem(const Fall& f)
{
    return f.basis.art == BasisErgebnis::KeineRegel && f.system.has_value();
}

// The conversions data/template/README.md documents ("ISYBAU 2006 matrices").
const std::vector<Abweichung>& dokumentiert()
{
    static const std::vector<Abweichung> liste = {
        {"BAB stability, characterisation 1 B or C, below 0.5 mm: no class in the basis, class 1 in the "
         "matrix (a matrix row gives every quantity below its first limit a class)",
         [](const Fall& f) {
             return ist(f, false, "BAB", {S}) && zeichen(f.b.char1, "B C") && f.b.menge < 0.5 &&
                    f.basis.art == BasisErgebnis::Klasse && f.basis.klasse == 0 && f.system == 1;
         }},
        {"A material without bending property takes the rigid row (BAA, DAA)",
         [](const Fall& f) {
             return (ist(f, false, "BAA", {S, B}) || ist(f, true, "DAA", {S, B})) && f.b.biege.isEmpty() &&
                    nurSystem(f) &&
                    f.system == basisWie(f, [](Beobachtet& b) { b.biege = QStringLiteral("steif"); });
         }},
        {"Completion (\"Ergänzung\"): BAF-B with a chemical cause (B, C, D) as with A, E, Z",
         [](const Fall& f) {
             return ist(f, false, "BAF", {S, B}) && f.b.char1 == QLatin1String("B") &&
                    zeichen(f.b.char2, "B C D") && nurSystem(f) &&
                    f.system == basisWie(f, [](Beobachtet& b) { b.char2 = QStringLiteral("A"); });
         }},
        {"Completion: DAF-B with a chemical cause (B, C, D) as with A, E, Z",
         [](const Fall& f) {
             return ist(f, true, "DAF", {S}) && f.b.char1 == QLatin1String("B") &&
                    zeichen(f.b.char2, "B C D") && nurSystem(f) &&
                    f.system == basisWie(f, [](Beobachtet& b) { b.char2 = QStringLiteral("A"); });
         }},
        {"Completion: DAF-I with cause B as with the other causes",
         [](const Fall& f) {
             return ist(f, true, "DAF", {D, S}) && f.b.char1 == QLatin1String("I") &&
                    f.b.char2 == QLatin1String("B") && nurSystem(f) &&
                    f.system == basisWie(f, [](Beobachtet& b) { b.char2 = QStringLiteral("A"); });
         }},
        {"Completion: DAI-A-D (torn seal) as B, C",
         [](const Fall& f) {
             return ist(f, true, "DAI", {D}) && f.b.char1 == QLatin1String("A") &&
                    f.b.char2 == QLatin1String("D") && nurSystem(f) &&
                    f.system == basisWie(f, [](Beobachtet& b) { b.char2 = QStringLiteral("B"); });
         }},
        {"Completion: DAF-J stability as for sections (BAF-J), in the areas of the other DAF stability rules",
         [](const Fall& f) {
             if (!ist(f, true, "DAF", {S}) || f.b.char1 != QLatin1String("J") || f.b.bereich.isEmpty() ||
                 !nurSystem(f))
                 return false;
             bool bereich = false;
             for (const BasisRegel* g : basisDer(true).des(QStringLiteral("DAF")))
                 bereich = bereich || (g->ziel == S && erlaubt(g->bereich, f.b.bereich));
             return bereich && f.system == basisDerHaltung(f, "BAF");
         }},
        {"Completion: DBH operational safety 2 as for sections (BBH)",
         [](const Fall& f) {
             return ist(f, true, "DBH", {B}) && !f.b.bereich.isEmpty() && nurSystem(f) && f.system == 2;
         }},
        {"BAL-Z: the basis rules of BAL Z ask for a second characterisation A to D, the catalogue's BAL-Z "
         "takes none; the search for a code with one characterisation does not read Char2, so the matrix "
         "rows "
         "of BAL Z give tightness and operational safety their class 2",
         [](const Fall& f) {
             return ist(f, false, "BAL", {D, B}) && f.b.char1 == QLatin1String("Z") && f.b.char2.isEmpty() &&
                    nurSystem(f) &&
                    f.system == basisWie(f, [](Beobachtet& b) { b.char2 = QStringLiteral("A"); });
         }},
        {"A manhole observation without area: a basis rule that lists areas applies in those only; the "
         "search narrows by the area only when there is one and takes the one row (or bending pair) the "
         "code has for the goal, so the observation gets the class the code has in every area it is rated in",
         [](const Fall& f) {
             return f.schacht && f.b.bereich.isEmpty() && nurSystem(f) &&
                    f.systemInBereichen == std::set<int>{*f.system};
         }},
    };
    return liste;
}

struct StillerSink final : FehlerSink {
    void log(int32_t, int32_t) override {}
};

// The quantities of a main code: 0, and every class bound of its quantity rules with the values
// just below and just above it.
std::vector<double> mengenDes(const std::vector<const BasisRegel*>& regeln)
{
    std::set<double> q{0.0};
    for (const BasisRegel* g : regeln) {
        if (!g->menge)
            continue;
        for (const QString& v : g->grenze) {
            if (v.isEmpty() || v == QLatin1String("-inf"))
                continue;
            const double x = (v.startsWith(u'>') ? v.mid(1) : v).toDouble();
            q.insert({x - 0.01, x, x + 0.01});
        }
    }
    return {q.begin(), q.end()};
}

struct Vergleich {
    int faelle = 0;
    int klassen = 0; // cases in which both give the same class
    std::vector<int> dokumentiertTreffer = std::vector<int>(dokumentiert().size(), 0);
    std::vector<Fall> unerklaert;
    QStringList mehrdeutig; // cases to which more than one rule applies
    std::set<const BasisRegel*> erreicht;
};

bool erklaert(const std::vector<Abweichung>& liste, std::vector<int>& treffer, const Fall& f)
{
    for (size_t i = 0; i < liste.size(); ++i) {
        if (liste[i].trifft(f)) {
            ++treffer[i];
            return true;
        }
    }
    return false;
}

void vergleiche(Vergleich& v, Fall f)
{
    ++v.faelle;
    if (f.basis.regeln > 1)
        v.mehrdeutig.push_back(beschreibe(f));
    if (f.basis.regel)
        v.erreicht.insert(f.basis.regel);
    if (erwartet(f.basis) == f.system) {
        v.klassen += f.system.has_value();
        return;
    }
    if (!erklaert(dokumentiert(), v.dokumentiertTreffer, f))
        v.unerklaert.push_back(std::move(f));
}

// The codes of a catalogue, split into main code and characterisations.
struct Code {
    int32_t id;
    QString kuerzel;
    Beobachtet b;
};

std::vector<Code> codesDes(const Tabellen06& t)
{
    std::vector<Code> codes;
    for (auto it = t.kuerzel.byId.constBegin(); it != t.kuerzel.byId.constEnd(); ++it) {
        const QString& k = it.value().kuerzel;
        if (k.isEmpty() || k == QLatin1String("????"))
            continue;
        const QStringList parts = k.split(QLatin1Char('-'));
        Code c{it.key(), k, {}};
        c.b.kode = parts.value(0);
        c.b.char1 = parts.value(1);
        c.b.char2 = parts.value(2);
        codes.push_back(c);
    }
    std::sort(codes.begin(), codes.end(), [](const Code& a, const Code& b) { return a.id < b.id; });
    return codes;
}

// The bending property the run takes for an object of the material (-1 without material).
int32_t biegeDes(const Tabellen06& t, const Werkstoff& w)
{
    if (!w.kuerzel)
        return -1;
    const QVariant id = projtest::scalar(
        QStringLiteral("SELECT ID FROM Art_Material WHERE Kuerzel = '%1'").arg(QLatin1String(w.kuerzel)));
    EXPECT_FALSE(id.isNull()) << w.kuerzel;
    return t.biegeeigenschaft.value(id.toInt(), -1);
}

// The classification's preliminary classes of the codes of one object kind, for one material and
// one profile height, compared goal by goal. Manholes: the observations of a code and quantity are
// entered without area and then in each area, so that the case without area knows the others.
void vergleicheLauf(Vergleich& v, const Tabellen06& t, const std::vector<Code>& codes, const Lauf06& lauf,
                    const Werkstoff& w, const QStringList& bereiche)
{
    const Basis& quelle = basisDer(lauf.schacht);
    std::vector<std::pair<const Code*, Beobachtet>> faelle;
    for (const Code& c : codes)
        for (const double menge : mengenDes(quelle.des(c.b.kode)))
            for (const QString& bereich : bereiche) {
                Beobachtet b = c.b;
                b.biege = QLatin1String(w.basisBiege);
                b.hoehe = lauf.profilhoehe;
                b.menge = menge;
                b.bereich = bereich;
                faelle.emplace_back(&c, b);
            }
    std::vector<Beobachtung06> beobachtungen(faelle.size());
    for (size_t i = 0; i < faelle.size(); ++i) {
        beobachtungen[i].id = int32_t(i + 1);
        beobachtungen[i].kuerzelId = faelle[i].first->id;
        beobachtungen[i].menge1 = faelle[i].second.menge;
        beobachtungen[i].bereich = faelle[i].second.bereich;
    }
    bool manKlassif = false;
    StillerSink sink;
    BewerteEinzelschaeden(t, lauf, beobachtungen, manKlassif, sink);
    const auto klasse = [&](size_t i, Ziel z) {
        const QVariant& k = beobachtungen[i].werte.skvAuto[z];
        return k.isNull() ? std::nullopt : std::optional<int>(k.toInt());
    };
    const size_t n = size_t(bereiche.size());
    for (size_t i = 0; i < faelle.size(); ++i) {
        for (const Ziel z : kZiele) {
            Fall f;
            f.schacht = lauf.schacht;
            f.kuerzel = faelle[i].first->kuerzel;
            f.b = faelle[i].second;
            f.werkstoff = w.name;
            f.ziel = z;
            f.basis = regelKlasse(quelle.des(f.b.kode), z, f.b);
            f.system = klasse(i, z);
            if (lauf.schacht && f.b.bereich.isEmpty()) {
                for (size_t j = i + 1; j < i + n; ++j)
                    if (const std::optional<int> k = klasse(j, z))
                        f.systemInBereichen.insert(*k);
            }
            vergleiche(v, std::move(f));
        }
    }
}

} // namespace

TEST(Isybau06Basis, ThePreliminaryClassOfEveryCodeIsTheClassOfItsRule)
{
    projtest::ProjectScope project{QStringList()};
    Vergleich v;
    for (const bool schacht : {false, true}) {
        const Basis& quelle = basisDer(schacht);
        ASSERT_GT(quelle.regeln.size(), 100u);
        const Tabellen06 t = LadeTabellen06(DE::instance().connFQ(), schacht);
        const std::vector<Code> codes = codesDes(t);
        ASSERT_GT(codes.size(), 200u);
        // Sections: the profile heights at every band bound of the rules and 1 mm below and above.
        std::set<double> hoehen;
        if (!schacht) {
            for (const BasisRegel& g : quelle.regeln)
                for (const std::optional<double>& x : {g.dnVon, g.dnBis})
                    if (x)
                        hoehen.insert({*x - 1, *x, *x + 1});
            ASSERT_EQ(hoehen.size(), 12u); // 200, 400, 500, 800
        } else {
            hoehen.insert(0);
        }
        // Manholes: no area, then every area of the template.
        QStringList bereiche{QString()};
        if (schacht) {
            const ado::RecordsetPtr rs = DE::instance().connFQ()->execute(
                QStringLiteral("SELECT Wert FROM Art_Schachtbereich ORDER BY ID"));
            for (; !rs->eof(); rs->moveNext())
                bereiche.append(rs->value(0).toString());
            ASSERT_EQ(bereiche.size(), 11);
        }
        for (const Werkstoff& w : kWerkstoffe) {
            Lauf06 lauf;
            lauf.schacht = schacht;
            lauf.biege = biegeDes(t, w);
            const QLatin1String biege(w.basisBiege);
            ASSERT_EQ(lauf.biege, biege == QLatin1String("weich")   ? 2
                                  : biege == QLatin1String("steif") ? 1
                                                                    : -1)
                << w.name;
            for (const double hoehe : hoehen) {
                lauf.profilhoehe = hoehe;
                vergleicheLauf(v, t, codes, lauf, w, bereiche);
            }
        }
    }
    EXPECT_GT(v.klassen, 50000);
    // Within a goal and a code the rules exclude each other (BDB by its precedence).
    EXPECT_TRUE(v.mehrdeutig.empty()) << "more than one rule applies to " << v.mehrdeutig.size()
                                      << " goals, the first: " << qPrintable(v.mehrdeutig.value(0));
    for (size_t i = 0; i < v.unerklaert.size() && i < 40; ++i)
        ADD_FAILURE() << qPrintable(beschreibe(v.unerklaert[i]));
    EXPECT_TRUE(v.unerklaert.empty()) << v.unerklaert.size() << " of " << v.faelle << " goals differ";
    for (size_t i = 0; i < dokumentiert().size(); ++i)
        EXPECT_GT(v.dokumentiertTreffer[i], 0) << "no longer met: " << dokumentiert()[i].grund;
    // Every rule that rates is the rule of some case, but those of BAL Z: they ask for a second
    // characterisation that the catalogue's BAL-Z does not take (see the deviations above).
    for (const bool schacht : {false, true}) {
        for (const BasisRegel& g : basisDer(schacht).regeln) {
            if (g.fest == QLatin1String("-"))
                continue;
            const bool balZ =
                !schacht && g.kode == QLatin1String("BAL") && g.char1 == QStringList{QStringLiteral("Z")};
            EXPECT_EQ(v.erreicht.count(&g) == 1, !balZ)
                << (schacht ? "manholes" : "sections") << ", line " << g.zeile << ", " << qPrintable(g.kode);
        }
    }
}
