/*
 * Rates sections and manholes of ISYBAU 96 and 2001 by walking from a property, survey, selection
 * or tree node down to the single object and writing its classes and numbers. Wider entry members
 * call narrower ones: Liegenschaft runs Untersuchung, which runs Haltung or Schacht, and these
 * hand each object to a private rating or deleting member. The members share m_zeilen for the
 * rows, m_parameter for the mode and m_summen for the totals. A full rating adds to m_summen, so
 * it has to be cleared before the objects run and written out after them. Error counts add up on
 * the way back.
 */
#include "classification96/BewerterLauf.h"

#include "classification96/BewertungsTabellen.h"
#include "classification96/LaufHilfen.h"

#include "core/app/DialogService.h"
#include "core/app/MainWindowHost.h"
#include "core/data/DE.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorLogger.h"
#include "records/Bewertungsspalten.h"
#include "records/TabUSchacht.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QDateTime>

#include <optional>
#include <set>

namespace bewertung {

namespace {

// The classes of the observations into their rows: a class where one was found, Null where a
// class of an earlier run is left. A row that holds its class already is not written (nor is its
// AenderungDatum moved): a repeated run writes only what changed.
template <class Obs>
void schreibeKlassen(ZeilenSchreiber& w, Tabelle t, const std::vector<Obs>& obs,
                     const std::vector<QVariant>& bms, const std::vector<QVariant>& klassen)
{
    // The three lists run in parallel: index i means the same observation in obs, bms and klassen.
    // Sorting or filtering one of them alone would put classes into the wrong rows.
    for (size_t i = 0; i < obs.size(); ++i) {
        const QVariant& vorher = obs[i].schadensklasse;
        if (klassen[i].isValid()) {
            // Compared as numbers, so a stored 3 and a found 3.0 count as equal and the row is
            // skipped. A stored Null fails the first test and the class is written.
            if (!basic::IsNull(vorher) && vorher.toDouble() == klassen[i].toDouble())
                continue;
            w.aendern(t, bms[i],
                      {{QStringLiteral("Schadensklasse"), klassen[i]},
                       {QStringLiteral("AenderungDatum"), jetzt()}});
        } else if (!basic::IsNull(vorher)) {
            w.aendern(t, bms[i], {{QStringLiteral("Schadensklasse"), QVariant()}});
        }
    }
}

} // namespace

const Profil& Profil::haltung(Version v)
{
    // The profiles are static because each classifier keeps a reference to its profile in
    // m_profil; a temporary would leave that reference dangling.
    static const Profil p96{Version::Isy96,
                            QStringLiteral("0196"),
                            QStringLiteral("ISYBAU '96 Bewertung"),
                            QStringLiteral("ISYBAU '96 Bewertung..."),
                            true,
                            false,
                            true};
    static const Profil p01{Version::Isy01,
                            QStringLiteral("0601"),
                            QStringLiteral("ISYBAU '01 Bewertung"),
                            QStringLiteral("ISYBAU '01 Bewertung..."),
                            false,
                            true,
                            false};
    return v == Version::Isy96 ? p96 : p01;
}

const Profil& Profil::schacht(Version v)
{
    // The status text stays empty because the manhole classifier, unlike the section classifier,
    // sets no text in the status bar.
    static const Profil p96{Version::Isy96,
                            QStringLiteral("0196"),
                            QStringLiteral("ISYBAU '96 Schachtbewertung"),
                            QString(),
                            false,
                            false,
                            true};
    static const Profil p01{Version::Isy01,
                            QStringLiteral("0601"),
                            QStringLiteral("ISYBAU '01 Schachtbewertung"),
                            QString(),
                            false,
                            true,
                            true};
    return v == Version::Isy96 ? p96 : p01;
}

void ProtokollSink::log(int32_t nummer, int32_t datensatzId)
{
    ErrorLogger::instance().LogISY96BewertungError(nummer, datensatzId);
}

// ---- Sections ------------------------------------------------------------------------------------

std::unique_ptr<HaltungsBewerter> HaltungsBewerter::create(Version v)
{
    FQStatusBar::instance().Text(Profil::haltung(v).statusText);
    try {
        return std::make_unique<HaltungsBewerter>(v, LadeTabellen(DE::instance().connFQ(), v, false));
    } catch (...) {
        // No classifier came into being, so no destructor will run to restore the status bar; the
        // text set above has to be taken back here.
        FQStatusBar::instance().Bereit();
        ErrorLogger::instance().LogDBError();
        return nullptr;
    }
}

HaltungsBewerter::HaltungsBewerter(Version v, BewertungsTabellen tabellen)
    : m_profil(Profil::haltung(v)), m_t(std::move(tabellen))
{
    // m_sink points into this object, so a classifier has to stay at its address while it logs.
    // create() hands it out by unique_ptr, which keeps it in place when the owner changes.
    m_sink = &m_protokoll;
}

HaltungsBewerter::~HaltungsBewerter()
{
    try {
        FQStatusBar::instance().Bereit();
    } catch (...) {
        // a destructor lets nothing out; the next status text replaces the run's
    }
}

void HaltungsBewerter::setZeilen(ZeilenQuelle* quelle, ZeilenSchreiber* schreiber)
{
    // The pointers are stored as given, without taking ownership here; both objects have to stay
    // valid as long as this classifier runs on them.
    m_zeilen.quelle = quelle;
    m_zeilen.schreiber = schreiber;
}

int32_t HaltungsBewerter::BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp)
{
    DialogeGeloest dialoge;
    // A survey node passes bIsParentId = false, because its id is the survey itself, and
    // bSetBewertung = true. A level 3 id names an inspection run, not a section, and is resolved
    // by bewerteZustand first; other levels that reach the last callback add 0.
    return BewerteKnoten(iLevel, lID,
                         {[this](int32_t id) { return Liegenschaft(id); },
                          [this, atAnlTyp](int32_t id) { return Untersuchung(id, false, true, atAnlTyp); },
                          [this](int16_t level, int32_t id) { return level == 3 ? bewerteZustand(id) : 0; }});
}

int32_t HaltungsBewerter::Liegenschaft(int32_t lID)
{
    // The entry members open a Scope on the same m_zeilen and call one another, so scopes nest:
    // Liegenschaft, then Untersuchung, then Haltung, then bewerteHaltung. A refused scope ends the
    // member with a count of 0 before it reads a row.
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    const std::vector<LiegenschaftZeile> rows = scope.q().liegenschaften(lID);
    // The ids handed on are properties, hence bIsParentId = true; -1 sets no restriction to
    // sections or lines.
    const int32_t count = JeLiegenschaft(rows, m_profil.titel,
                                         [this](int32_t id) { return Untersuchung(id, true, false, -1); });
    return scope.fertig(count);
}

int32_t HaltungsBewerter::Untersuchung(int32_t lID, bool bIsParentId, bool bSetBewertung, int32_t atAnlTyp)
{
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    // Every survey-scope evaluation sums its own sections only.
    m_summen.clear(true);
    const std::vector<UntersuchungZeile> rows = scope.q().untersuchungen(lID, bIsParentId);
    int32_t count = 0;
    if (rows.empty()) {
        return scope.fertig(0);
    }
    // The first survey alone is tested, however many follow. With the 96 profile a Null version
    // there logs 1000 under that survey's id, and the count starts at 1 instead of 0.
    if (m_profil.fehler1000 && basic::IsNull(rows.front().versionsNr)) {
        m_sink->log(1000, rows.front().id);
        count = 1;
    }
    // Property and survey name come from the first row, so the order in which the source returns
    // the surveys decides which name goes into bewUntersuchung.
    const int32_t liegenId = rows.front().liegenId;
    const QString name = rows.front().name;
    // The empty QVariant tells Haltung that no bookmark list is given, so it selects by the survey
    // id. The totals grow inside this call, through bewerteHaltung.
    const bool bewertet = JeUntersuchung(
        rows, m_profil.versionsNr, m_profil.titel,
        [&](int32_t id) { return Haltung(QVariant(), id, true, atAnlTyp); }, count);
    // The columns are built in a callback, after the surveys have run, because m_summen is
    // complete only then.
    SchreibeLiegenschaft(scope, liegenId, bSetBewertung, m_parameter.bBewertungsLoeschen,
                         m_profil.schreibtBeimLoeschen, bewertet, [&] {
                             m_summen.bewUntersuchung = name;
                             Spaltenwerte s = m_summen.spalten(
                                 m_t.endglHZahl, m_parameter.bBewertungsLoeschen, m_profil.nameOhneLaenge);
                             // The change date goes along when the rated sections have a total
                             // length above 0; a deletion run, or one whose total is 0, leaves it
                             // out.
                             if (!m_parameter.bBewertungsLoeschen && m_summen.gesamt.laenge > 0)
                                 s.emplace_back(QStringLiteral("AenderungDatum"), jetzt());
                             return s;
                         });
    return scope.fertig(count);
}

int32_t HaltungsBewerter::Haltung(const QVariant& arrBook, int32_t lID, bool bIsParentId, int32_t atAnlTyp)
{
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    const QVariantList bookmarks =
        arrBook.typeId() == QMetaType::QVariantList ? arrBook.toList() : QVariantList();
    // An empty list means that nothing is selected. Without this return it would reach haltungen
    // with the same arguments as a call that gave no list and no id at all.
    if (lID == 0 && arrBook.typeId() == QMetaType::QVariantList && bookmarks.isEmpty()) {
        return scope.fertig(0);
    }
    const std::vector<HaltungZeile> rows = scope.q().haltungen(bookmarks, lID, bIsParentId, atAnlTyp);
    int32_t count = 0;
    if (!rows.empty()) {
        // The type names the objects in the progress window: 2 gives lines, 1 gives sections, and
        // any other value, such as -1, names both.
        const QString text1 = atAnlTyp == 2   ? QStringLiteral("Leitung")
                              : atAnlTyp == 1 ? QStringLiteral("Haltung")
                                              : QStringLiteral("Haltung/Leitung");
        Fortschritt progress(text1, int32_t(rows.size()), m_profil.titel);
        for (const HaltungZeile& h : rows) {
            // A cancel takes effect before the next section. The errors counted so far are still
            // returned, and the totals keep the sections already rated.
            if (progress.abbruch())
                break;
            progress.zeile(h.name);
            // Each section is tested by itself: a scope may hold sections of several versions.
            if (versionOf(scope.q(), h.untersuchungId) != int32_t(m_profil.version))
                continue;
            // Deleting adds nothing to m_summen, so after a pure deletion run the totals stand as
            // the last clear left them.
            if (m_parameter.bBewertungsLoeschen)
                loescheHaltung(h);
            else
                count += bewerteHaltung(h);
        }
    }
    return scope.fertig(count);
}

void HaltungsBewerter::loescheHaltung(const HaltungZeile& h)
{
    // The observations are read for their bookmarks, which beobachtungen puts into bms; the
    // classes themselves play no part in deleting.
    Scope scope(m_zeilen);
    std::vector<QVariant> bms, unter;
    const std::vector<Beobachtung> obs = scope.q().beobachtungen(h.daten.id, bms, unter);
    // The same set of emptied columns with which bewerteHaltung starts, written here without any
    // results laid over it.
    Spaltenwerte cols = nullen(haltungsSpalten());
    cols.emplace_back(QStringLiteral("HKlasseM"), QVariant());
    scope.w().aendern(Tabelle::UHaltung, h.bookmark, cols);
    const Spaltenwerte obsCols = nullen(beobachtungsSpalten());
    for (const QVariant& bm : bms)
        scope.w().aendern(Tabelle::Inspektion, bm, obsCols);
}

int32_t HaltungsBewerter::bewerteHaltung(const HaltungZeile& zeile)
{
    Scope scope(m_zeilen);
    // A copy, because beobachtungen fills in h.daten.unterLaengen, which the numbers below are
    // reckoned from, and the row passed in is const.
    HaltungZeile h = zeile;
    std::vector<QVariant> bms;
    const std::vector<Beobachtung> obs = scope.q().beobachtungen(h.daten.id, bms, h.daten.unterLaengen);
    // The result carries one class per observation, the worst damage and the number of errors
    // logged. Both modes below build on it, so this step runs in a full rating and in a mere
    // classification alike.
    const Einzelschaeden e = BewerteEinzelschaeden(m_profil.version, m_t, obs, *m_sink);
    schreibeKlassen(scope.w(), Tabelle::Inspektion, obs, bms, e.klassen);
    // The reset empties the manual class too: a full run gives it the new class.
    Spaltenwerte cols = nullen(haltungsSpalten());
    cols.emplace_back(QStringLiteral("HKlasseM"), QVariant());
    int32_t count = e.fehler;
    // A full rating reckons the section's numbers and adds them to the totals. The
    // classification-only branch leaves m_summen alone, so the callers then write totals without
    // this section.
    if (!m_parameter.bNurKlassifizierung) {
        const HaltungsErgebnis r =
            BewerteHaltungszahlen(m_profil.version, m_t, m_parameter, h.daten, obs, e, *m_sink);
        m_summen.add(r.daten, r.endglZahl);
        merge(cols, r.spalten);
        count += r.fehler;
    } else {
        // Without a class above 0 there is nothing to look up, so the number is 0 and error 1002
        // cannot arise.
        if (e.maxKlasse <= 0) {
            cols.emplace_back(QStringLiteral("vorlaufigeHzahl"), QVariant(0));
        } else {
            // If the worst class is 4 and the table yields no number for it, 1002 is logged with
            // the section's id, the count rises by one and no preliminary number is merged. The
            // run goes on.
            const QVariant vorl = ZahlFromKlasse(m_t.vorlHZahl, e.maxKlasse);
            if (basic::IsNull(vorl)) {
                m_sink->log(1002, h.daten.id);
                ++count;
            } else {
                merge(cols, {{QStringLiteral("vorlaufigeHzahl"), vorl}});
            }
            // Independent of the lookup above: the worst damage is recorded even when its class
            // had no number.
            if (e.maxId > 0)
                merge(cols, {{QStringLiteral("maxSchadenID"), QVariant(e.maxId)},
                             {QStringLiteral("MaxSchaden"), QVariant(e.maxKuerzel)},
                             {QStringLiteral("MaxQuantifizierung"), e.maxMenge}});
        }
        merge(cols, {{QStringLiteral("BewertDatum"), jetzt()}, {QStringLiteral("AenderungDatum"), jetzt()}});
    }
    // Reset and results leave as one change to the section's row. Nothing has been written to that
    // row before this point, so an exception further up leaves it as it was.
    scope.w().aendern(Tabelle::UHaltung, h.bookmark, cols);
    return count;
}

int32_t HaltungsBewerter::bewerteZustand(int32_t zustandId)
{
    // The section of the run, from the run recordset's rows.
    const ado::RecordsetPtr runs =
        DE::instance().recordset(QStringLiteral("rsZustand"))->clone(ado::adLockReadOnly);
    // The filter is set on the clone, so the shared recordset keeps its own. A run that is not
    // found, or that has no section, ends with a count of 0.
    runs->setFilter(QStringLiteral("ID = ") + QString::number(zustandId));
    if (runs->eof())
        return 0;
    const QVariant haltung = runs->value(QStringLiteral("UHaltungID"));
    if (basic::IsNull(haltung))
        return 0;
    // The id is the section itself, hence bIsParentId = false.
    return Haltung(QVariant(), basic::CLng(haltung), false, -1);
}

int32_t HaltungsBewerter::Auswahl(int32_t lID)
{
    DialogeGeloest dialoge;
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    // The selection is searched from the first row, wherever the selection recordset stands.
    const QVariant bm = scope.q().finde(Tabelle::Auswahl, lID);
    // Leaves before m_summen is cleared, so a selection that is not found keeps the totals of the
    // previous run readable through summen().
    if (!bm.isValid()) {
        forms::MsgBox(QStringLiteral("Die Auswahl wurde nicht gefunden!"),
                      forms::vbOKOnly | forms::vbExclamation);
        return 0;
    }
    m_summen.clear(true);
    int32_t count = 0;
    // Two steps: the selection gives its sections, and these are turned into the bookmarks that
    // Haltung takes. An empty selection skips the rating, yet its row is still written below, with
    // the cleared totals.
    const QVariantList bms = scope.q().haltungBookmarks(scope.q().auswahlHaltungen(lID));
    if (!bms.isEmpty())
        count = Haltung(QVariant(bms), 0, false, -1);
    // Haltung does not clear m_summen, unlike Untersuchung, so the totals here cover the whole
    // selection.
    scope.w().aendern(
        Tabelle::Auswahl, bm,
        m_summen.spalten(m_t.endglHZahl, m_parameter.bBewertungsLoeschen, m_profil.nameOhneLaenge));
    return scope.fertig(count);
}

bool HaltungsBewerter::ParameterDialog(bool bSchacht, int32_t lIsyVersion)
{
    // The first argument is the kind of dialog: 0 or 2 from here, 1 from the manhole classifier.
    return ZeigeParameterDialog(bSchacht ? 2 : 0, lIsyVersion, m_parameter);
}

// ---- Manholes ------------------------------------------------------------------------------------

namespace {
// The transfers of influence factors made in the current command: the classifiers of one command
// live side by side, so a scope is transferred once however many classifiers run over it.
int g_schachtBewerter = 0;
// The key is a scope type and an id: Liegenschaft uses type 1, Untersuchung 2, Schacht 3. So {2,
// 17} and {3, 17} are different scopes and both can be transferred.
std::set<std::pair<int, int32_t>>& uebertragen()
{
    static std::set<std::pair<int, int32_t>> s;
    return s;
}
} // namespace

std::unique_ptr<SchachtBewerter> SchachtBewerter::create(Version v)
{
    try {
        return std::make_unique<SchachtBewerter>(v, LadeTabellen(DE::instance().connFQ(), v, true));
    } catch (...) {
        ErrorLogger::instance().LogDBError();
        return nullptr;
    }
}

SchachtBewerter::SchachtBewerter(Version v, BewertungsTabellen tabellen)
    : m_profil(Profil::schacht(v)), m_t(std::move(tabellen))
{
    m_sink = &m_protokoll;
    // Counted as the last step of the constructor: if an earlier one throws, no destructor runs,
    // and the counter still matches the living classifiers.
    ++g_schachtBewerter;
}

SchachtBewerter::~SchachtBewerter()
{
    // The record of transfers goes with the last living classifier, so the next command transfers
    // its scopes anew.
    if (--g_schachtBewerter == 0)
        uebertragen().clear();
}

void SchachtBewerter::setZeilen(ZeilenQuelle* quelle, ZeilenSchreiber* schreiber)
{
    m_zeilen.quelle = quelle;
    m_zeilen.schreiber = schreiber;
}

int32_t SchachtBewerter::uebertrageEinflussgroessen(int16_t iIdTyp, int32_t lID)
{
    if (!m_parameter.EinflussgroessenUebertragen)
        return 0;
    // Dropped at the first call, so the widest scope makes the transfer: started from
    // Liegenschaft, the nested calls in Untersuchung and Schacht return 0 at once. Another
    // transfer by the same classifier needs setParameter with the flag set again.
    m_parameter.EinflussgroessenUebertragen = false;
    if (!uebertragen().insert({iIdTyp, lID}).second)
        return 0; // another classifier of this command has transferred this scope
    // what the run collected goes first; the transfer writes the manholes into the run's
    // transaction, which a run rolled back takes with it
    if (m_zeilen.eigene) {
        m_zeilen.eigene->schreiben();
        m_zeilen.eigene->geaendert(QStringLiteral("rsUSchacht"));
    }
    TabUSchacht schacht;
    // The callers add this result to the count they return.
    return schacht.GetEinflussgroessen(iIdTyp, lID, true, true);
}

int32_t SchachtBewerter::BewerteByNode(int16_t iLevel, int32_t lID)
{
    DialogeGeloest dialog(DialogKind::USchacht);
    // Level 4 is a manhole node. The version is passed as 0 because the node does not carry it, so
    // Schacht looks it up.
    return BewerteKnoten(
        iLevel, lID,
        {[this](int32_t id) { return Liegenschaft(id); },
         [this](int32_t id) { return Untersuchung(id, false, true); },
         [this](int16_t level, int32_t id) { return level == 4 ? Schacht(id, false, 0) : 0; }});
}

int32_t SchachtBewerter::Liegenschaft(int32_t lID)
{
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    int32_t count = uebertrageEinflussgroessen(1, lID);
    m_summen.clear(true);
    const std::vector<LiegenschaftZeile> rows = scope.q().liegenschaften(lID);
    count +=
        JeLiegenschaft(rows, m_profil.titel, [this](int32_t id) { return Untersuchung(id, true, false); });
    return scope.fertig(count);
}

int32_t SchachtBewerter::Untersuchung(int32_t lID, bool bIsParentId, bool bSetBewertung)
{
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    int32_t count = uebertrageEinflussgroessen(2, lID);
    // Every survey-scope evaluation sums its own manholes only.
    m_summen.clear(true);
    const std::vector<UntersuchungZeile> rows = scope.q().untersuchungen(lID, bIsParentId);
    // Even without a survey the count may differ from 0, since it already holds the result of the
    // transfer.
    if (rows.empty()) {
        return scope.fertig(count);
    }
    const int32_t liegenId = rows.front().liegenId;
    const QString name = rows.front().name;
    // JeUntersuchung is given the profile's version number, and Schacht the matching version,
    // which spares a lookup for each manhole.
    const bool bewertet = JeUntersuchung(
        rows, m_profil.versionsNr, m_profil.titel,
        [&](int32_t id) { return Schacht(id, true, int32_t(m_profil.version)); }, count);
    SchreibeLiegenschaft(scope, liegenId, bSetBewertung, m_parameter.bBewertungsLoeschen,
                         m_profil.schreibtBeimLoeschen, bewertet, [&] {
                             m_summen.bewUntersuchung = name;
                             Spaltenwerte s =
                                 m_summen.spalten(m_t.endglSZahl, m_parameter.bBewertungsLoeschen);
                             // Manholes are counted, not measured, so the number of rated manholes
                             // takes the place of the length used for sections.
                             if (!m_parameter.bBewertungsLoeschen && m_summen.gesamt.anzahl > 0)
                                 s.emplace_back(QStringLiteral("AenderungDatum"), jetzt());
                             return s;
                         });
    return scope.fertig(count);
}

int32_t SchachtBewerter::Schacht(int32_t lID, bool bIsParentId, int32_t isyVersion)
{
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    // Has to come before schaechte reads the rows: bewerteSchacht works on the data read there and
    // would otherwise rate with the values from before the transfer.
    int32_t count = uebertrageEinflussgroessen(3, lID);
    const std::vector<SchachtZeile> rows = scope.q().schaechte(lID, bIsParentId);
    if (!rows.empty()) {
        Fortschritt progress(QStringLiteral("Schacht"), int32_t(rows.size()), m_profil.titel);
        for (const SchachtZeile& s : rows) {
            if (progress.abbruch())
                break;
            progress.zeile(s.name);
            // A version given by the caller holds for all rows; with 0 each manhole is looked up
            // through its own survey, and those of another version are passed over.
            const int32_t v = isyVersion != 0 ? isyVersion : versionOf(scope.q(), s.untersuchungId);
            if (v != int32_t(m_profil.version))
                continue;
            if (m_parameter.bBewertungsLoeschen)
                loescheSchacht(s);
            else
                count += bewerteSchacht(s);
        }
    }
    return scope.fertig(count);
}

void SchachtBewerter::loescheSchacht(const SchachtZeile& s)
{
    Scope scope(m_zeilen);
    std::vector<QVariant> bms;
    // Called for the bookmarks it puts into bms; the returned observations are not needed to empty
    // the columns.
    scope.q().schachtBeobachtungen(s.daten.id, bms);
    Spaltenwerte cols = nullen(schachtSpalten());
    cols.emplace_back(QStringLiteral("SKlasseM"), QVariant());
    scope.w().aendern(Tabelle::USchacht, s.bookmark, cols);
    const Spaltenwerte obsCols = nullen(beobachtungsSpalten());
    for (const QVariant& bm : bms)
        scope.w().aendern(Tabelle::InspektionSchacht, bm, obsCols);
}

int32_t SchachtBewerter::bewerteSchacht(const SchachtZeile& s)
{
    Scope scope(m_zeilen);
    std::vector<QVariant> bms;
    // A manhole without inspections has no observations: it is rated on an empty set.
    const std::vector<SchachtBeobachtung> obs = scope.q().schachtBeobachtungen(s.daten.id, bms);
    const SchachtEinzelschaeden e = BewerteSchachtEinzelschaeden(m_profil.version, m_t, obs, *m_sink);
    schreibeKlassen(scope.w(), Tabelle::InspektionSchacht, obs, bms, e.klassen);
    // The reset empties the manual class too: a full run gives it the new class.
    Spaltenwerte cols = nullen(schachtSpalten());
    cols.emplace_back(QStringLiteral("SKlasseM"), QVariant());
    int32_t count = e.fehler;
    if (!m_parameter.bNurKlassifizierung) {
        // Takes no version, unlike its counterpart for sections; the tables in m_t were loaded for
        // the version in create().
        const SchachtErgebnis r = BewerteSchachtzahlen(m_t, m_parameter, s.daten, e, *m_sink);
        m_summen.add(r.kanalartId, r.endglZahl);
        merge(cols, r.spalten);
        count += r.fehler;
    } else if (e.maxKlasse > 0) {
        // Merged before the lookup, so the worst damage stays recorded when the class has no
        // preliminary number and 1102 is logged.
        if (e.maxId > 0)
            merge(cols, {{QStringLiteral("maxSchadenID"), QVariant(e.maxId)},
                         {QStringLiteral("MaxSchaden"), QVariant(e.maxKuerzel)},
                         {QStringLiteral("MaxQuantifizierung"), e.maxMenge}});
        const QVariant vorl = ZahlFromKlasse(m_t.vorlSZahl, e.maxKlasse);
        if (basic::IsNull(vorl)) {
            m_sink->log(1102, s.daten.id);
            ++count;
        } else {
            merge(cols, {{QStringLiteral("vorlaufigeSZahl"), vorl}});
        }
        merge(cols, {{QStringLiteral("BewertDatum"), jetzt()}, {QStringLiteral("AenderungDatum"), jetzt()}});
    }
    // As with sections, the manhole's row gets reset and results in a single change at the end.
    scope.w().aendern(Tabelle::USchacht, s.bookmark, cols);
    return count;
}

bool SchachtBewerter::ParameterDialog(int32_t lIsyVersion)
{
    return ZeigeParameterDialog(1, lIsyVersion, m_parameter);
}

} // namespace bewertung
