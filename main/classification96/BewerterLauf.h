#pragma once
// The run frame of the section and manhole classifiers of ISYBAU 96 and 2001: the entry members
// walk a scope (project, property, surveys, sections or manholes, a selection) down to the objects
// of the classifier's version and classify each of them by the rules of BewertungsRegeln. The two
// versions differ only in the switches of Profil, which the tests read too.
//
// The run reads and writes rows through a ZeilenQuelle / ZeilenSchreiber (by default the shared
// recordsets' rows, read through clones); the shared recordsets' sort, filter and current row are
// the same before and after every entry member. The record dialogs are detached and the progress
// windows closed again on every path, also when an error ends the run.

#include "classification96/BewertungsRegeln.h"
#include "classification96/BewertungsZeilen.h"
#include "classification96/Isy96BewertungsParamter.h"
#include "classification96/LaufHilfen.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace bewertung {

// What tells one version's classifier from the other's.
struct Profil {
    Version version;
    QString versionsNr;        // Untersuchung.VersionsNr of the version
    QString titel;             // caption of the progress windows
    QString statusText;        // status text while a section classifier lives
    bool fehler1000;           // a first survey without VersionsNr is logged (1000)
    bool schreibtBeimLoeschen; // a deletion run writes the property's numbers at every scope
    bool nameOhneLaenge;       // BewUntersuchung also when no section had a length
    static const Profil& haltung(Version v);
    static const Profil& schacht(Version v);
};

// The error log of the program as a FehlerSink.
class ProtokollSink final : public FehlerSink {
public:
    void log(int32_t nummer, int32_t datensatzId) override;
};

class HaltungsBewerter {
public:
    // Reads the rule tables; nullptr (the failure logged) when they cannot be read.
    static std::unique_ptr<HaltungsBewerter> create(Version v);
    explicit HaltungsBewerter(Version v, BewertungsTabellen tabellen);
    ~HaltungsBewerter();

    int32_t Liegenschaft(int32_t lID = 0);
    int32_t Untersuchung(int32_t lID = 0, bool bIsParentId = true, bool bSetBewertung = false,
                         int32_t atAnlTyp = -1);
    int32_t Haltung(const QVariant& arrBook, int32_t lID = 0, bool bIsParentId = true, int32_t atAnlTyp = -1);
    int32_t Auswahl(int32_t lID);
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp);
    bool ParameterDialog(bool bSchacht = false, int32_t lIsyVersion = 0);
    Isy96BewertungsParamter Parameter() const { return m_parameter; }
    void setParameter(const Isy96BewertungsParamter& p) { m_parameter = p; }

    // For tests: the rows and the sink to use instead of the shared recordsets and the error log.
    void setZeilen(ZeilenQuelle* quelle, ZeilenSchreiber* schreiber);
    void setSink(FehlerSink* sink) { m_sink = sink; }
    const HaltungsSummen& summen() const { return m_summen; }

private:
    int32_t bewerteHaltung(const HaltungZeile& h);
    void loescheHaltung(const HaltungZeile& h);
    int32_t bewerteZustand(int32_t zustandId);
    const Profil& m_profil;
    BewertungsTabellen m_t;
    Isy96BewertungsParamter m_parameter;
    HaltungsSummen m_summen;
    FehlerSink* m_sink = nullptr;
    ProtokollSink m_protokoll;
    LaufZeilen m_zeilen;
};

class SchachtBewerter {
public:
    static std::unique_ptr<SchachtBewerter> create(Version v);
    explicit SchachtBewerter(Version v, BewertungsTabellen tabellen);
    ~SchachtBewerter();

    int32_t Liegenschaft(int32_t lID);
    int32_t Untersuchung(int32_t lID, bool bIsParentId, bool bSetBewertung);
    int32_t Schacht(int32_t lID, bool bIsParentId, int32_t isyVersion);
    int32_t BewerteByNode(int16_t iLevel, int32_t lID);
    bool ParameterDialog(int32_t lIsyVersion);
    Isy96BewertungsParamter Parameter() const { return m_parameter; }
    void setParameter(const Isy96BewertungsParamter& p) { m_parameter = p; }

    void setZeilen(ZeilenQuelle* quelle, ZeilenSchreiber* schreiber);
    void setSink(FehlerSink* sink) { m_sink = sink; }
    const SchachtSummen& summen() const { return m_summen; }

private:
    int32_t uebertrageEinflussgroessen(int16_t iIdTyp, int32_t lID);
    int32_t bewerteSchacht(const SchachtZeile& s);
    void loescheSchacht(const SchachtZeile& s);
    const Profil& m_profil;
    BewertungsTabellen m_t;
    Isy96BewertungsParamter m_parameter;
    SchachtSummen m_summen;
    FehlerSink* m_sink = nullptr;
    ProtokollSink m_protokoll;
    LaufZeilen m_zeilen;
};

} // namespace bewertung
