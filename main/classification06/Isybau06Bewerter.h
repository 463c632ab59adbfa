#pragma once
// The classifiers of ISYBAU 2006: Isybau06Bewerter for sections and lines, Isybau06SBewerter for
// manholes, each judging every observation against the protection goals D, S and B. Their entry
// members are the ones a menu, the selection window or a record dialog calls (BewerteByNode,
// Auswahl, Liegenschaft, Untersuchung, Haltung / Schacht); each returns the number of rows it added
// to the error log. They walk the rows of the shared recordsets through clones (the shared
// recordsets' sort, filter and current row are the same before and after every entry member) and
// write their results in batches; the record dialogs are detached and the progress windows closed
// again on every path, also when an error ends the run.
//
// A classifier whose rule matrices cannot be read is not made: create() returns nullptr after the
// failure is logged.

#include "classification06/Bewertung06Regeln.h"
#include "classification06/Bewertung06Zeilen.h"

#include "classification96/BewerterLauf.h"
#include "classification96/Isy96BewertungsParamter.h"
#include "classification96/LaufHilfen.h"

#include <memory>

namespace bewertung06 {

// The lists a classifier fills for each object, kept for the next one: a slice of observations with
// their bookmarks and the object's continuous damages.
struct Puffer06 {
    std::vector<Beobachtung06> obs;
    std::vector<QVariant> bms;
    Strecken06 strecken;
};

// Counts what it passes on to the error log (or to the sink a test gives).
class ZaehlSink final : public FehlerSink {
public:
    void log(int32_t nummer, int32_t datensatzId) override;
    FehlerSink* ziel = nullptr;
    int32_t anzahl = 0;
};

} // namespace bewertung06

class Isybau06Bewerter {
public:
    static std::unique_ptr<Isybau06Bewerter> create();
    explicit Isybau06Bewerter(bewertung06::Tabellen06 tabellen);
    ~Isybau06Bewerter();
    Isybau06Bewerter(const Isybau06Bewerter&) = delete;
    Isybau06Bewerter& operator=(const Isybau06Bewerter&) = delete;

    // Whether a run of this object met an observation whose rule leaves its class to the user.
    bool ManKlassifErforlich() const { return m_manKlassif; }
    // The errors logged by this object since its creation.
    int32_t AnzahlFehler() const { return m_zaehler.anzahl; }

    // Levels: -1 project, 0 property, 1 and 2 survey, 3 and 7 the inspection run of a section or a
    // line; any other level classifies nothing.
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp);
    int32_t Auswahl(int32_t lID);
    int32_t Liegenschaft(int32_t lID = 0);
    int32_t Untersuchung(int32_t lID = 0, bool bIsParentId = true, bool bSetBewertung = false,
                         int32_t atAnlTyp = -1);
    int32_t Haltung(const QVariant& arrBook, int32_t lID = 0, bool bIsParentId = true, int32_t atAnlTyp = -1);

    Isy96BewertungsParamter Parameter() const { return m_parameter; }
    void setParameter(const Isy96BewertungsParamter& p) { m_parameter = p; }
    bool ParameterDialog(bool bSchacht = false, int32_t lIsyVersion = 3);

    // For tests: where the logged errors go instead of the error log.
    void setSink(bewertung06::FehlerSink* sink) { m_zaehler.ziel = sink; }
    const bewertung06::HaltungsSummen06& summen() const { return m_summen; }

private:
    int32_t bewerteHaltung(bewertung06::Zeilen06& z, bewertung::ZeilenSchreiber& w,
                           const bewertung06::Haltung06& h);
    void loescheHaltung(bewertung06::Zeilen06& z, bewertung::ZeilenSchreiber& w,
                        const bewertung06::Haltung06& h);
    int32_t bewerteZustand(int32_t zustandId);

    bewertung06::Tabellen06 m_t;
    Isy96BewertungsParamter m_parameter;
    bewertung06::HaltungsSummen06 m_summen;
    bewertung::ProtokollSink m_protokoll;
    bewertung06::ZaehlSink m_zaehler;
    bewertung::LaufZeilen m_zeilen;
    // The matrix rows found for the codes of the objects classified so far.
    bewertung06::Fundstellen06 m_fundstellen;
    bewertung06::Puffer06 m_puffer;
    bool m_manKlassif = false;
    bool m_untersuchungAktiv = false;
};

class Isybau06SBewerter {
public:
    static std::unique_ptr<Isybau06SBewerter> create();
    explicit Isybau06SBewerter(bewertung06::Tabellen06 tabellen);
    ~Isybau06SBewerter();
    Isybau06SBewerter(const Isybau06SBewerter&) = delete;
    Isybau06SBewerter& operator=(const Isybau06SBewerter&) = delete;

    bool ManKlassifErforlich() const { return m_manKlassif; }

    // Levels: -1 project, 0 property, 1 and 2 survey, 4 manhole; any other level classifies nothing.
    int32_t BewerteByNode(int16_t iLevel, int32_t lID);
    int32_t Liegenschaft(int32_t lID = 0);
    int32_t Untersuchung(int32_t lID = 0, bool bIsParentId = true, bool bSetBewertung = false);
    // lIsyVersion: the version of the manholes' survey when the caller knows it, 0 to look it up
    // (once, from the first manhole).
    int32_t Schacht(int32_t lID = 0, bool bIsParentId = true, int32_t lIsyVersion = 0);

    Isy96BewertungsParamter Parameter() const { return m_parameter; }
    void setParameter(const Isy96BewertungsParamter& p) { m_parameter = p; }
    bool ParameterDialog(int32_t lIsyVersion = 3);

    void setSink(bewertung06::FehlerSink* sink) { m_zaehler.ziel = sink; }
    const bewertung06::SchachtSummen06& summen() const { return m_summen; }

private:
    int32_t bewerteSchacht(bewertung06::Zeilen06& z, bewertung::ZeilenSchreiber& w,
                           const bewertung06::Schacht06& s);
    void loescheSchacht(bewertung06::Zeilen06& z, bewertung::ZeilenSchreiber& w,
                        const bewertung06::Schacht06& s);

    bewertung06::Tabellen06 m_t;
    Isy96BewertungsParamter m_parameter;
    bewertung06::SchachtSummen06 m_summen;
    bewertung::ProtokollSink m_protokoll;
    bewertung06::ZaehlSink m_zaehler;
    bewertung::LaufZeilen m_zeilen;
    bewertung06::Fundstellen06 m_fundstellen;
    bewertung06::Puffer06 m_puffer;
    bool m_manKlassif = false;
};
