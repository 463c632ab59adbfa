#pragma once
// The rules of the condition classification by ISYBAU 96 and 2001, as functions of row views: the
// damage class of a section or manhole observation, the worst damage of a section or manhole, the
// influence factors and their points, the additional points for continuous damages and the damage
// density, the final numbers and classes, and the system sums of a property or a selection.
//
// Nothing here reads the database or shows a window: the rule tables and catalogues are values
// (BewertungsTabellen), the rows are plain structs, and data problems go to a FehlerSink. So the
// run over the shared recordsets and a table test run the same rule.
//
// Numbers that become whole are rounded half to even.

#include "classification96/Isy96BewertungsParamter.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bewertung {

// basic::CLng (the value converted to a 32-bit whole number, half to even).
int32_t langZahl(const QVariant& v);

// Where the rules report a data problem: the catalogue number and the id of the record concerned.
class FehlerSink {
public:
    virtual ~FehlerSink() = default;
    virtual void log(int32_t nummer, int32_t datensatzId) = 0;
};

// basic::CLng of a value, read directly for the whole numbers that rows and rules hold (ids and
// classes); any other value goes through CLng.
inline int32_t alsLong(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::Short:
        return *static_cast<const short*>(v.constData());
    default:
        return langZahl(v);
    }
}

// The ISYBAU version a classifier serves.
enum class Version : int32_t { Isy96 = 1, Isy01 = 2 };

// ---- Rule tables -------------------------------------------------------------------------------

// A row of a section damage-class matrix.
struct MatrixZeile {
    std::array<QVariant, 4> stelle;              // the characters allowed at code positions 1 to 4; Null: any
    std::array<std::optional<double>, 5> grenze; // limits of the classes 1 to 5
    std::optional<int16_t> schadenklasse;        // a class given directly
    bool kennwert = false;                       // 2001: "2NumZusatz" = "Kennwert"
};

// A row of a band table: a value below the limit (a Null limit as the table says) gives the value.
struct BandZeile {
    std::optional<double> grenze;
    std::optional<double> wert; // Null: a defective row, passed over
};

// A row of a class-to-number table (Klasse, VorlHZahl / VorlSZahl).
struct KlassenZahl {
    std::optional<int16_t> klasse;
    QVariant zahl;
};

// A row of the ISYBAU 96 manhole matrix.
struct SchachtMatrix96Zeile {
    QVariant kuerzelId;
    QVariant textzusatz;
    std::optional<int16_t> schadensklasse;
};

// A row of the ISYBAU 2001 manhole matrix.
struct SchachtMatrix01Zeile {
    QString kuerzel;
    QVariant numZusatz;
    QVariant klassedirekt;
    std::array<QVariant, 5> klassen; // the text supplements of the classes 1 to 5
};

// A code of a catalogue.
struct KuerzelEintrag {
    QString kuerzel;
    bool bewertbar = true;
    bool zusatzpunkte = false;
};

struct Katalog {
    QHash<int32_t, KuerzelEintrag> byId;
    QHash<QString, int32_t> idOfKuerzel; // the first id of each code text
    const KuerzelEintrag* find(const QVariant& id) const;
    int32_t idOf(const QString& kuerzel) const; // -1 when not held
};

struct BewertungsTabellen {
    std::vector<MatrixZeile> matrix;                   // ordered by Reihenfolge
    std::vector<KlassenZahl> vorlHZahl;                // Isbau96BewertungVorlHZahl
    std::vector<BandZeile> endglHZahl;                 // EnglHZahl -> Klasse
    std::vector<BandZeile> schadenslaenge;             // Schadenslaenge -> Zusatzpunkte
    std::vector<BandZeile> schadensdichte;             // Schadensdichte -> Zusatzpunkte, by Zusatzpunkte
    std::vector<SchachtMatrix96Zeile> schachtMatrix96; // Isybau96SBewertungMatrix
    std::vector<SchachtMatrix01Zeile> schachtMatrix01; // Isybau01SBewertungsMatrix
    std::vector<KlassenZahl> vorlSZahl;                // Isbau96SBewertungVorlSZahl
    std::vector<BandZeile> endglSZahl;                 // EnglSZahl -> Klasse
    Katalog kuerzel;                                   // section codes of the version
    Katalog schachtKuerzel;                            // manhole codes of the version
    QHash<int32_t, int32_t> punkteSchutzzone;          // Art_Schutzzone.Punkte by ID
    QHash<int32_t, int32_t> punkteUntergrund;
    QHash<int32_t, int32_t> punkteGrundwasserstand;
};

// ---- Utilities ---------------------------------------------------------------------------------

// The present date and time as the value of a date-time column: the local clock as a wall-clock
// value (basic::Now, with milliseconds).
QVariant jetzt();

// Half to even to a 32-bit integer.
int32_t RundeGanz(double x);
int32_t SystemklasseFromZahl(const QVariant& zahl);
int32_t ObjektklasseFromZahl(double zahl);
int16_t SchadensklasseFromZahl(int32_t zahl);
int32_t SchadenszahlFromKlasse(int32_t klasse);
int16_t GetPunkteMedium96(int32_t kanalartId, int32_t mediumId);
int32_t GetPunkteVerbindung(const QVariant& verbindung);
// The points of the clock position of a damage for goal ziel ("D", "S", "B"): the damage covers the
// arc clockwise from von to bis and takes the points of every range it passes.
int32_t GetPunktePosition(const QVariant& von, const QVariant& bis, const QString& ziel);
// The waste-water group of a drainage kind: 1 RW, 2 MW, 3 SW, 0 none (ISYBAU 96 / 2001 sums).
int AbwassergruppeFromKanalart(int32_t kanalartId);

// The first row whose limit lies above the value (a Null limit: nullAccepts); its value rounded to
// a whole number, or fallback when none qualifies. Rows without a value are passed over.
int32_t BandLookup(const std::vector<BandZeile>& rows, double value, bool nullAccepts, int32_t fallback);
// The class of a final section or manhole number (0 when no limit lies above it).
int16_t KlasseFromEndglZahl(const std::vector<BandZeile>& rows, int32_t zahl);
// The number of a class (Null when the table has no row for it).
QVariant ZahlFromKlasse(const std::vector<KlassenZahl>& rows, int16_t klasse);

// ---- Section observations ------------------------------------------------------------------------

bool PruefeMatrixStelle(const QVariant& spalte, const QString& zeichen);
// The matching row (nullptr when none) for a code.
const MatrixZeile* FindeMatrixZeile(const std::vector<MatrixZeile>& matrix, const QString& kuerzel);
int16_t GetSchadenklasse96(const MatrixZeile& row, double menge);
int16_t GetSchadenklasse01(const MatrixZeile& row, double menge);

// One section observation as the rules read it.
struct Beobachtung {
    int32_t id = 0;
    int32_t zustandId = 0;
    QVariant kuerzelId;
    QVariant numZusatz1;
    QVariant numZusatz2;
    QVariant schadensklasse; // as stored before the run
    QString streckenschaden; // "A", "E", "G" or empty
    QVariant streckenschadenNr;
    QVariant stationierung;
};

// The class of one observation: -1 not classifiable, 0 no class (an error), 1 to 5.
int16_t BewerteInspektion(Version v, const BewertungsTabellen& t, const QVariant& kuerzelId, double menge);

struct Einzelschaeden {
    int16_t maxKlasse = -1;
    int32_t maxId = 0;
    QString maxKuerzel;
    QVariant maxMenge;
    int32_t fehler = 0;
    // The class each observation gets (Null: none); every visited observation is set, so that a
    // class left from an earlier run never stays behind.
    std::vector<QVariant> klassen;
};
Einzelschaeden BewerteEinzelschaeden(Version v, const BewertungsTabellen& t,
                                     const std::vector<Beobachtung>& obs, FehlerSink& sink);

// ---- Section numbers -----------------------------------------------------------------------------

struct HaltungsDaten {
    int32_t id = 0;
    QVariant kanalartId, mediumId, schutzzoneId, untergrundId, grundwasserstandId;
    QVariant laenge;
    // The inspected lengths of the section's runs (UnterLaenge).
    std::vector<QVariant> unterLaengen;
};

struct BewertungsDaten {
    int16_t iMedium = 0;
    int16_t iSchutzzone = 0;
    int16_t iUntergrund = 0;
    int16_t iGrundwasserstand = 0;
    double dLaenge = -1;
    QVariant vLaengenTyp;
    int32_t lKanalartId = -1;
};

// The influence factors and the length of a section; returns the count of missing items.
int32_t ErmittleEinflussgroessen(Version v, const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                 const HaltungsDaten& h, const std::vector<Beobachtung>& obs,
                                 BewertungsDaten& d, FehlerSink& sink);

// The share of the length covered by continuous damages, in percent. Starts and ends pair within
// one run, one code and one damage number; the distance counts whatever the direction. Unpaired
// starts (1005) and ends (1012) are logged and counted in fehler; a code missing on a start or end
// is logged (1010) and not counted.
double GetStreckenschadenAnteil(const std::vector<Beobachtung>& obs, double laenge, int32_t& fehler,
                                FehlerSink& sink);
// Observations with a class above 1 per length unit (0 for a length not above 0).
double GetSchadensdichte(const std::vector<QVariant>& klassen, double laenge);

// The columns the numbers step writes into a section, in the order written.
using Spaltenwerte = std::vector<std::pair<QString, QVariant>>;

struct HaltungsErgebnis {
    Spaltenwerte spalten;
    int32_t fehler = 0;
    BewertungsDaten daten;
    int32_t endglZahl = 0;
};
// The numbers step of a section. The manual class takes the automatic class (the run's reset has
// emptied it).
HaltungsErgebnis BewerteHaltungszahlen(Version v, const BewertungsTabellen& t,
                                       const Isy96BewertungsParamter& p, const HaltungsDaten& h,
                                       const std::vector<Beobachtung>& obs, const Einzelschaeden& e,
                                       FehlerSink& sink);

// ---- System sums ---------------------------------------------------------------------------------

struct HaltungsSummen {
    QString bewUntersuchung;
    struct Gruppe {
        double laenge = 0;
        double summeZahlLaenge = 0;
        int32_t anzahl = 0;
    };
    Gruppe gesamt, rw, mw, sw;
    void clear(bool alsoName);
    void add(const BewertungsDaten& d, int32_t zahl);
    // The columns of a property or selection row; bNameAlways: BewUntersuchung also without length.
    Spaltenwerte spalten(const std::vector<BandZeile>& endgl, bool bBewertungsLoeschen,
                         bool bNameAlways) const;
};

struct SchachtSummen {
    QString bewUntersuchung;
    struct Gruppe {
        int32_t anzahl = 0;
        double summeZahl = 0;
    };
    Gruppe gesamt, rw, mw, sw;
    void clear(bool alsoName);
    void add(int32_t kanalartId, int32_t zahl);
    Spaltenwerte spalten(const std::vector<BandZeile>& endgl, bool bBewertungsLoeschen) const;
};

// ---- Manholes ------------------------------------------------------------------------------------

struct SchachtBeobachtung {
    int32_t id = 0;
    QVariant kuerzelId;
    QVariant textzusatzId;
    QVariant numZusatz;
    QVariant schadensklasse;
};

// Whether a list of text-supplement ids (whole numbers between any other characters) holds the id.
bool TextzusatzListeEnthaelt(const QString& liste, int32_t id);
int16_t BewerteSchachtInspektion96(const BewertungsTabellen& t, const QVariant& kuerzelId,
                                   const QVariant& textzusatz);
int16_t BewerteSchachtInspektion01(const BewertungsTabellen& t, const QString& kuerzel,
                                   const QVariant& numZusatz, const QVariant& textzusatz);

struct SchachtEinzelschaeden {
    int16_t maxKlasse = -1;
    int32_t maxId = 0;
    QString maxKuerzel;
    QVariant maxMenge;
    bool zusatzpunkte = false;
    int32_t anzahl = 0;
    int32_t fehler = 0;
    std::vector<QVariant> klassen; // the class of every observation (Null: none)
};
SchachtEinzelschaeden BewerteSchachtEinzelschaeden(Version v, const BewertungsTabellen& t,
                                                   const std::vector<SchachtBeobachtung>& obs,
                                                   FehlerSink& sink);

struct SchachtDaten {
    int32_t id = 0;
    QVariant kanalartId, mediumId, schutzzoneId, untergrundId, grundwasserstandId;
};

struct SchachtBewertungsDaten {
    int16_t iMedium = 0;
    int16_t iSchutzzone = 0;
    int16_t iUntergrund = 0;
    int16_t iGrundwasserstand = 0;
    int32_t lKanalartId = 0;
};

int32_t ErmittleSchachtEinflussgroessen(const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                        const SchachtDaten& s, bool zusatzpunkte, SchachtBewertungsDaten& d,
                                        FehlerSink& sink);

struct SchachtErgebnis {
    Spaltenwerte spalten;
    int32_t fehler = 0;
    int32_t kanalartId = 0;
    int32_t endglZahl = 0;
};
// The numbers step of a manhole (after the worst damage columns). The manual class takes the
// automatic class (the run's reset has emptied it).
SchachtErgebnis BewerteSchachtzahlen(const BewertungsTabellen& t, const Isy96BewertungsParamter& p,
                                     const SchachtDaten& s, const SchachtEinzelschaeden& e, FehlerSink& sink);

} // namespace bewertung
