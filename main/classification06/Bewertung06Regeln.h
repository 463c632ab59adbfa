#pragma once
// The rules of the condition classification by ISYBAU 2006, as functions of row views: the
// preliminary single-damage classes of an observation per protection goal from the rule matrices,
// the damage numbers of an observation per goal with the surcharges of its surroundings, the number
// and class of a section or manhole, and the system sums of a property or a selection.
//
// Nothing here reads the database or shows a window: the matrices and the points of the reference
// tables are values (Tabellen06), the rows are plain structs, and data problems go to a FehlerSink,
// so the run over the shared recordsets and a table test run the same rule.
//
// Each protection goal is worked on its own: a goal whose row cannot be read (a profile-height band
// or a bending partner that is not there, a quantity beyond every limit of its row) is logged and
// gets no class, and the other goals go on.

#include "classification96/BewertungsRegeln.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

namespace bewertung06 {

using bewertung::FehlerSink;
using bewertung::Spaltenwerte;

// The protection goals in the order of their columns: D (Dichtheit), S (Standsicherheit),
// B (Betriebssicherheit).
enum Ziel : int { D = 0, S = 1, B = 2 };
inline constexpr std::array<Ziel, 3> kZiele = {D, S, B};
QString zielBuchstabe(Ziel z);

// ---- Rule matrices -------------------------------------------------------------------------------

struct MatrixZeile06 {
    int32_t reihenfolge = 0;
    QString kode;
    QVariant char1, char2;
    QVariant bereich;                            // manhole matrices only
    std::array<std::optional<double>, 5> grenze; // exclusive upper limits of the classes 1 to 5
    std::optional<int16_t> schadenklasse;        // a class given directly
    bool manuell = false;                        // the class needs a manual judgement
    bool biegeAbhaengigkeit = false;             // first row of a pair split by the bending property
    bool biegeweich = false;
    std::optional<double> grenzeDN; // section matrices: the largest profile height of the row
};

// One goal's matrix: the rows in ascending Reihenfolge and the positions of each main code's rows.
struct Matrix06 {
    std::vector<MatrixZeile06> zeilen;
    QHash<QString, std::vector<size_t>> nachKode; // main code (upper case) -> rows in order
    void add(MatrixZeile06 z);
};

// Points of a reference row per goal (P2006D, P2006S, P2006B; Null: no points).
using Zielpunkte = std::array<std::optional<double>, 3>;

struct Tabellen06 {
    std::array<Matrix06, 3> matrix; // by Ziel
    bewertung::Katalog kuerzel;     // the ISYBAU 2006 codes of the object kind
    QHash<int32_t, Zielpunkte> punkteKanalart, punkteUntergrund, punkteGrundwasserstand, punkteSchutzzone;
    QHash<int32_t, int32_t> biegeeigenschaft; // Art_Material.Biegeeigenschaft by ID (Null left out)
};

// The outcome of a row search for one goal.
struct Fund {
    const MatrixZeile06* zeile = nullptr; // the row to read
    bool fehlt = false; // the search ran past the rows of its code (band, bending partner): logged
};

// Sections: the row of a code text ("BAJ-A", "BAB-B-A") for a bending property (2 flexible, -1
// unknown) and a profile height.
Fund FindeMatrixZeile(const Matrix06& m, const QString& kuerzel, int32_t biege, double profilhoehe);
// Manholes: the row of a code text in a manhole area (empty: any), by characterisations and area
// compared without regard to case.
Fund FindeSchachtMatrixZeile(const Matrix06& m, const QString& kuerzel, const QString& bereich,
                             int32_t biege);

// The class a row gives a quantity: its fixed class, else the class of the first limit from the
// first one set on that is Null or above the quantity; 0 when the quantity reaches every limit (or
// the row has neither class nor limit), which the caller logs.
int16_t GetSchadenklasse(const MatrixZeile06& row, double menge);

// ---- Observations ----------------------------------------------------------------------------------

struct Gespeichert06;

// The twenty-three classification columns of an observation.
struct Ergebnis06 {
    std::array<QVariant, 3> skvAuto, skvManu, szvAuto, szeAuto, skeAuto, szeManu, skeManu;
    QVariant schadensklasse, schadenszahl;
    static constexpr size_t kAnzahl = 23;
    // The column names, in the order of wert().
    static const std::array<QString, kAnzahl>& namen();
    QVariant& wert(size_t i);
    const QVariant& wert(size_t i) const;
    // All of them, by column name.
    Spaltenwerte spalten() const;
    // The columns whose value differs from vorher (Null against a value, or another number).
    Spaltenwerte aenderungen(const Ergebnis06& vorher) const;
    Spaltenwerte aenderungen(const Gespeichert06& vorher) const;
    // As aenderungen, each changed column under its position in spalten (by the order of wert()),
    // its value moved out (this is left with Nulls there).
    std::vector<std::pair<int, QVariant>> nimmAenderungen(const Gespeichert06& vorher,
                                                          const std::array<int, kAnzahl>& spalten);
};

// The classification columns of an observation as they were stored before the run, as far as the
// comparison with the new values reads them: whether each holds a value, and its number.
struct Gespeichert06 {
    std::array<double, Ergebnis06::kAnzahl> zahl{};
    uint32_t belegt = 0; // bit i: column i (in the order of Ergebnis06::wert) holds a value
    bool hat(size_t i) const { return (belegt >> i) & 1u; }
    // Column i holds v (a value that is not Null).
    void setze(size_t i, const QVariant& v);
    static Gespeichert06 aus(const Ergebnis06& e);
};

struct Beobachtung06 {
    int32_t id = 0;
    int32_t zustandId = 0;
    QVariant kuerzelId;
    QVariant menge1, menge2; // sections NumZusatz1, NumZusatz2; manholes NumZusatz and Null
    QVariant positionVon, positionBis, verbindung;
    QVariant streckenschaden; // as stored
    QVariant streckenschadenNr;
    QVariant stationierung;
    QString bereich; // manholes: Schachtbereich (empty when Null)
    Ergebnis06 werte;
    Gespeichert06 gespeichert; // the values stored before the run
};

// The reset of an observation's results before a run (the rule of the observation tables' reset).
void SetzeZurueck(Ergebnis06& e, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen);

// What a run asks of the observation steps.
struct Lauf06 {
    bool schacht = false;        // manholes
    bool bZustBeurtAuto = false; // assessment from the automatic classes
    int32_t biege = -1;          // the object's bending property
    double profilhoehe = 0;      // sections
};

// The matrix rows found for the codes, kept across the objects of a run over one Tabellen06: a row
// search depends on the code, the area and the object's bending property and profile height alone.
class Fundstellen06 {
public:
    // The rows of each goal for a code, computed by finde() the first time they are asked for.
    template <class Finde>
    const std::array<Fund, 3>& funde(const bewertung::KuerzelEintrag* code, const QString& bereich,
                                     int32_t biege, double profilhoehe, Finde finde)
    {
        Schluessel k{code, bereich, biege, profilhoehe};
        const auto it = m_funde.find(k);
        if (it != m_funde.end())
            return it->second;
        return m_funde.emplace(std::move(k), finde()).first->second;
    }

private:
    struct Schluessel {
        const bewertung::KuerzelEintrag* code;
        QString bereich;
        int32_t biege;
        double profilhoehe;
        bool operator==(const Schluessel& o) const
        {
            return code == o.code && biege == o.biege && profilhoehe == o.profilhoehe && bereich == o.bereich;
        }
    };
    struct Streuung {
        size_t operator()(const Schluessel& k) const
        {
            return qHashMulti(0, k.code, k.bereich, k.biege, k.profilhoehe);
        }
    };
    std::unordered_map<Schluessel, std::array<Fund, 3>, Streuung> m_funde;
};

// The preliminary classes per goal of the observations (Part of a run: after the reset). Logs
// 1010 / 1110 for an observation without code, 1001 / 1101 for a goal whose row cannot be read
// or a code that no goal rates, 1404 for a manhole code that no goal rates in its area. Returns the
// number logged; manKlassif becomes true when a row left a Null manual class to the user in the
// automatic assessment.
// fundstellen: the rows found for the objects before (none: the rows are searched for this call).
int32_t BewerteEinzelschaeden(const Tabellen06& t, const Lauf06& lauf, std::vector<Beobachtung06>& obs,
                              bool& manKlassif, FehlerSink& sink, Fundstellen06* fundstellen = nullptr);

// The influence factors of a section or manhole.
struct Einfluss06 {
    int32_t id = 0;
    QVariant kanalartId, mediumId, grundwasserstandId, schutzzoneId, untergrundId;
};

// The standard-value rule: the id to use for a factor (nullopt: none, no points).
std::optional<int32_t> FaktorId(const QVariant& own, bool bUseStandard,
                                const Isy96BewertungEinflussgroesse& s);
int32_t GetPunkte(const QHash<int32_t, Zielpunkte>& table, const QVariant& id, Ziel z, bool bUseStandard,
                  const Isy96BewertungEinflussgroesse& s);
int32_t GetPunkteMedium(const QVariant& mediumId, const Isy96BewertungsParamter& p);
// 1 RW, 2 MW, 3 SW, 0 none, after the standard-value rule of the drainage kind.
int32_t AbwasserartFromKanalart(const QVariant& kanalartId, const Isy96BewertungsParamter& p);

// The largest single damage of an object.
struct MaxSchaden06 {
    QString kuerzel; // empty: none written
    QVariant menge;  // Null: none written
};

// The final damage numbers and classes per goal (after BewerteEinzelschaeden). Logs the missing
// influence factors when standard values are off; returns the number logged.
int32_t BerechneSchadenszahlen(const Tabellen06& t, const Isy96BewertungsParamter& p, bool schacht,
                               const Einfluss06& e, std::vector<Beobachtung06>& obs, MaxSchaden06& max,
                               FehlerSink& sink);

// The two halves of BerechneSchadenszahlen, for a run that reads an object's observations a slice
// at a time: the rows of the missing influence factors (logged after the single damages of every
// slice, where BerechneSchadenszahlen logs them), and the numbers of the slices in their order.
int32_t LogFehlendeFaktoren(const Isy96BewertungsParamter& p, bool schacht, const Einfluss06& e,
                            FehlerSink& sink);
class Schadenszahlen06 {
public:
    Schadenszahlen06(const Tabellen06& t, const Isy96BewertungsParamter& p, bool schacht, const Einfluss06& e);
    // The numbers of the next observations of the object; logs nothing.
    void rechne(Beobachtung06* begin, Beobachtung06* end);
    // The largest single damage of the observations so far.
    MaxSchaden06 max() const;

private:
    const Tabellen06& m_t;
    bool m_schacht, m_autom;
    int32_t m_kd, m_md, m_gd, m_zd, m_ud, m_gs, m_us, m_kb; // the points of the surroundings
    int32_t m_maxZahl = -1;
    int32_t m_maxKuerzel = -1;
    double m_maxMenge = 0;
};

// ---- Objects ---------------------------------------------------------------------------------------

struct Objekt06 {
    int32_t id = 0;
    bool schacht = false;
    QVariant laenge;                                // sections
    QVariant anlagenTyp;                            // sections: 2 a line
    QVariant schachttiefe;                          // manholes
    std::vector<std::pair<int32_t, QVariant>> runs; // sections: the runs' ids and UnterLaenge
};

struct Objektzahl06 {
    Spaltenwerte spalten; // maxSchadenID and, by the mode, the numbers and classes
    double endglZahl = 0;
    double laenge = 0; // for the system sums (sections)
    int32_t fehler = 0;
};

// The section's or manhole's numbers and classes from the final numbers of its observations; the
// automatic assessment copies the automatic class into the manual one. untersuchungAktiv: a
// survey-scope run (a section without length is logged, 1403).
Objektzahl06 BerechneObjektzahl(const Objekt06& o, const std::vector<Beobachtung06>& obs, bool bZustBeurtAuto,
                                bool untersuchungAktiv, FehlerSink& sink);

// The observations of an object that carry a continuous-damage mark, with what the search for
// their partners reads: a long section is classified a slice of observations at a time, and only
// these are kept for the whole of it.
struct Strecke06 {
    size_t k = 0; // the observation's place among the object's observations
    int32_t id = 0;
    char mark = 'X'; // 'A', 'B', or 'X' for any other (the mark trimmed, in upper case, not empty)
    bool ohneStation = true; // the station is Null; else station is its number
    double station = 0;
    QVariant kuerzelId, nr;
    // Found by Strecken06::bereite: the length of the damage, the row its measuring logs (Nummer 0:
    // none), and for an "A" the entry of the "B" whose weighted number the sum takes (-1: none).
    double laenge = 0;
    int32_t logNummer = 0, logId = 0;
    std::ptrdiff_t ende = -1;
    // Filled while the observations are added (Objektzahl06Rechner): the weighted number, once its
    // observation was added, and the sums' entries that wait for it.
    bool gesehen = false;
    double w = 0;
    std::vector<size_t> wartende;
};

class Strecken06 {
public:
    // Observation k of the object (in order) with its mark as stored; kept when the mark is one.
    void nimm(size_t k, int32_t id, const QVariant& streckenschaden, const QVariant& kuerzelId, const QVariant& nr,
              const QVariant& stationierung);
    // Finds each one's partner, length and row to log, as BerechneObjektzahl's searches find them.
    // A search that raises (a code that is no number) is kept: the rows of the searches before it
    // are logged and its error raised where BerechneObjektzahl meets them (Objektzahl06Rechner's
    // fertig), after the steps before.
    void bereite(bool schacht);
    std::vector<Strecke06>& liste() { return m_liste; }
    void reserve(size_t n) { m_liste.reserve(n); }
    void clear()
    {
        m_liste.clear();
        m_fehler = nullptr;
        m_bis = 0;
    }
    // Logs the rows of the searches (as far as they went), then raises the error of the one that
    // raised, if any; returns the number logged.
    int32_t logge(FehlerSink& sink) const;

private:
    std::vector<Strecke06> m_liste;
    std::exception_ptr m_fehler;
    size_t m_bis = 0; // the searches made
};

// BerechneObjektzahl for observations given one after another (in their order, each once): the
// section's sum is made as they come, so that only the marked observations (Strecken06, prepared)
// and the entries of the sum that wait for a later partner are kept.
class Objektzahl06Rechner {
public:
    Objektzahl06Rechner(const Objekt06& o, Strecken06& strecken, bool bZustBeurtAuto);
    void add(const Beobachtung06& b);
    // After the last observation: logs the rows of the continuous damages, of the runs' lengths and
    // of the section's length, as BerechneObjektzahl does, and gives the numbers and classes.
    Objektzahl06 fertig(bool untersuchungAktiv, FehlerSink& sink);

private:
    void leere();
    const Objekt06& m_o;
    Strecken06& m_alle;
    std::vector<Strecke06>& m_strecken;
    bool m_auto;
    size_t m_k = 0;     // observations added
    size_t m_next = 0;  // the next marked one
    double m_total = 0; // the sum of the entries taken so far, in their order
    double m_zmax = 0;
    int32_t m_maxId = 0;
    // The entries of the sum not yet taken, from the first one that waits for its partner on.
    struct Offen {
        double w;
        bool bekannt;
    };
    std::deque<Offen> m_offen;
    size_t m_erstes = 0; // the number of the first entry of m_offen
};

// ---- System sums -----------------------------------------------------------------------------------

struct HaltungsSummen06 {
    QString bewUntersuchung;
    using Gruppe = bewertung::HaltungsSummen::Gruppe;
    Gruppe gesamt, rw, mw, sw;     // sections
    Gruppe gesamtL, rwL, mwL, swL; // lines
    void clear();
    void add(double laenge, double zahl, bool leitung, int32_t gruppe);
    // The columns of a property row (Liegenschaft) or of a selection row (auswahl: section columns
    // only, no deletion). BewUntersuchung is written only together with numbers; the deletion
    // clears it.
    Spaltenwerte spalten(bool bBewertungsLoeschen, bool auswahl) const;
};

struct SchachtSummen06 {
    QString bewUntersuchung;
    using Gruppe = bewertung::SchachtSummen::Gruppe;
    Gruppe gesamt, rw, mw, sw;
    void clear();
    void add(double zahl, int32_t gruppe);
    // The manhole columns of a property row; BewUntersuchung only when numbers are written.
    Spaltenwerte spalten(bool bBewertungsLoeschen) const;
};

} // namespace bewertung06
