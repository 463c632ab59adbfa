#pragma once
// What the run frames of every classifier share (ISYBAU 96, 2001 and 2006): the progress window of
// one scope loop, the detached record dialogs, the rows of a run held by its outermost entry
// member, the version lookup of a section's or manhole's survey and the parameter dialog. Each
// guard puts back what it changed on every path, also when an error ends the run.

#include "classification96/BewertungsZeilen.h"
#include "classification96/Isy96BewertungsParamter.h"

#include "core/app/DialogService.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace forms {
class ProgressWindow;
}

namespace bewertung {

// A progress window of one scope loop, closed again on every path. Cancel in any window of a run
// ends every loop of the run (abbruch is true in each of them from then on).
class Fortschritt {
public:
    Fortschritt(const QString& text1, int32_t max, const QString& titel);
    ~Fortschritt();
    Fortschritt(const Fortschritt&) = delete;
    Fortschritt& operator=(const Fortschritt&) = delete;
    bool abbruch() const;
    void zeile(const QString& name);

private:
    std::unique_ptr<forms::ProgressWindow> m_window;
};

// The record dialogs let go of their recordsets while it lives (all of them, or one kind).
class DialogeGeloest {
public:
    DialogeGeloest();
    explicit DialogeGeloest(DialogKind kind);
    ~DialogeGeloest();
    DialogeGeloest(const DialogeGeloest&) = delete;
    DialogeGeloest& operator=(const DialogeGeloest&) = delete;

private:
    std::optional<DialogKind> m_kind;
};

// The rows of a run: made by the outermost entry member, written when it ends (or given by a test).
// Each classifier holds one; while classifiers live side by side (the classifiers of one command),
// a run refused for a transaction it did not begin is said so once.
struct LaufZeilen {
    LaufZeilen();
    ~LaufZeilen();
    LaufZeilen(const LaufZeilen&) = delete;
    LaufZeilen& operator=(const LaufZeilen&) = delete;
    ZeilenQuelle* quelle = nullptr;
    ZeilenSchreiber* schreiber = nullptr;
    std::unique_ptr<GemeinsameZeilen> eigene;
    // Makes the rows of the outermost member (by default GemeinsameZeilen).
    std::function<std::unique_ptr<GemeinsameZeilen>()> neu;
    int tiefe = 0;
    // The outermost member was refused: the connection holds a transaction it did not begin.
    bool abgelehnt = false;
    // A progress window of the run was cancelled: every loop of the run ends, and the run is
    // rolled back.
    bool abgebrochen = false;
};

// The rows of the outermost entry member: made when it starts, written when it ends. A run is all
// or nothing: the outermost member's fertig commits it, and a run that ends otherwise (an error
// ends it, Cancel was pressed in one of its windows) is rolled back, so that the file and the
// windows keep the classes of before. A run that finds the connection in a transaction it did not
// begin is refused (abgelehnt) with a message and makes no rows; its member then returns 0.
class Scope {
public:
    explicit Scope(LaufZeilen& z);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // Whether the run was refused: the member returns 0 at once.
    bool abgelehnt() const { return m_z.abgelehnt; }
    ZeilenQuelle& q() { return m_z.quelle ? *m_z.quelle : *m_z.eigene; }
    ZeilenSchreiber& w() { return m_z.schreiber ? *m_z.schreiber : *m_z.eigene; }
    // The rows the scope made (nullptr when a test gave its own).
    GemeinsameZeilen* eigene() { return m_z.eigene.get(); }
    // The end of the member with its count: the outermost member writes what is pending and
    // commits the run, or, when the run was cancelled, rolls it back and gives 0. An inner member
    // gives its count.
    int32_t fertig(int32_t count = 0);

private:
    LaufZeilen& m_z;
    bool m_owned = false;
    LaufZeilen* m_aussen = nullptr; // the run that was running before (none but in a nested run)
    bool m_lauf = false;            // the scope is the outermost member of a run that runs
};

// The property loop of a walk, in its own progress window ("Liegenschaft"): the counts that je
// returns for the properties' ids, added up, until the end or Cancel.
int32_t JeLiegenschaft(const std::vector<LiegenschaftZeile>& rows, const QString& titel,
                       const std::function<int32_t(int32_t)>& je);
// The survey loop of a walk, in its own progress window ("Untersuchung"): je for the id of every
// survey of the version (the others are passed over without a step of the bar), until the end or
// Cancel; its counts are added to count. True when a survey of the version was classified.
bool JeUntersuchung(const std::vector<UntersuchungZeile>& rows, const QString& versionsNr,
                    const QString& titel, const std::function<int32_t(int32_t)>& je, int32_t& count);

// The explorer node levels every classifier takes: -1 the project and 0 a property (liegenschaft,
// with 0 for every property), 1 and 2 a survey (untersuchung); any other level goes to objekt
// (a section's run, a manhole), which returns 0 for a level it does not take.
struct Knotenziele {
    std::function<int32_t(int32_t)> liegenschaft;
    std::function<int32_t(int32_t)> untersuchung;
    std::function<int32_t(int16_t, int32_t)> objekt;
};
int32_t BewerteKnoten(int16_t iLevel, int32_t lID, const Knotenziele& ziele);

// Writes the numbers of a survey-scope evaluation into the row of its property, when the caller
// asks for them (bSetBewertung) or a deletion run of a version that writes at every scope
// (schreibtBeimLoeschen) clears them, and a survey of the version was classified (bewertet).
// spalten gives the columns (it is called whenever they are to be written); nothing is written for
// a property that is not there.
void SchreibeLiegenschaft(Scope& scope, int32_t liegenId, bool bSetBewertung, bool loeschen,
                          bool schreibtBeimLoeschen, bool bewertet,
                          const std::function<Spaltenwerte()>& spalten);

// The version of a survey; a survey that is not there is reported ("UntersuchungId existiert
// nicht!") and gives 0.
int32_t versionOf(ZeilenQuelle& q, int32_t untersuchungId);

// The columns set to Null.
Spaltenwerte nullen(const QStringList& columns);

// Overwrites or appends the columns of over in base (names compared without regard to case).
void merge(Spaltenwerte& base, const Spaltenwerte& over);

// The classification columns of a section and of a manhole that a reset sets to Null (their
// manual class HKlasseM / SKlasseM left out), and the twenty-three of an observation.
const QStringList& haltungsSpalten();
const QStringList& schachtSpalten();
const QStringList& beobachtungsSpalten();

// Shows the parameter dialog (schachtbewertung: 0 sections, 1 manholes, 2 both) for a version;
// true when it was closed with OK, and then p holds its record (otherwise p is unchanged).
bool ZeigeParameterDialog(int schachtbewertung, int32_t lIsyVersion, Isy96BewertungsParamter& p);

} // namespace bewertung
