#include "classification06/Isybau06Bewerter.h"

#include "classification06/Bewertung06Tabellen.h"

#include "core/windows/FQStatusBar.h"
#include "core/app/CoreServices.h"
#include "core/data/DE.h"
#include "errors/ErrorLogger.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <optional>

using namespace bewertung;
using namespace bewertung06;

namespace bewertung06 {

void ZaehlSink::log(int32_t nummer, int32_t datensatzId)
{
    ziel->log(nummer, datensatzId);
    ++anzahl;
}

} // namespace bewertung06

namespace {

const QString kTitel = QStringLiteral("ISYBAU 2006 Bewertung");
const QString kSchachtTitel = QStringLiteral("ISYBAU 2006 Schachtbewertung");

bool isNullIsybau06Bewerter(const QVariant& v)
{
    return basic::IsNull(v);
}

Zeilen06& zeilen06(Scope& scope)
{
    return static_cast<Zeilen06&>(*scope.eigene());
}

std::unique_ptr<GemeinsameZeilen> neueZeilen()
{
    return std::make_unique<Zeilen06>();
}

// The classification columns of a section or manhole that the reset before a run sets to Null:
// the automatic numbers and classes with the manual class in the automatic mode and when
// deleting, else the manual class alone; the rest always.
Spaltenwerte objektReset(const QStringList& spalten, const QString& klasseM, bool bAutoBew, bool bBewLoeschen)
{
    static const QStringList automatisch = {
        QStringLiteral("HklasseA"),        QStringLiteral("SklasseA"),
        QStringLiteral("vorlaufigeHzahl"), QStringLiteral("vorlaufigeSZahl"),
        QStringLiteral("endgultigeHzahl"), QStringLiteral("endgultigeSzahl"),
        QStringLiteral("SummeZpunkte")};
    Spaltenwerte s;
    for (const QString& c : spalten) {
        if (bAutoBew || bBewLoeschen || !automatisch.contains(c, Qt::CaseInsensitive))
            s.emplace_back(c, QVariant());
    }
    s.emplace_back(klasseM, QVariant());
    return s;
}

int32_t biegeeigenschaft(const Tabellen06& t, const QVariant& materialId)
{
    if (isNullIsybau06Bewerter(materialId))
        return -1;
    return t.biegeeigenschaft.value(basic::CLng(materialId), -1);
}

// The observations' columns that the run changed (an observation whose values stay is not written);
// the values written and the bookmarks are moved into the batch.
void schreibeBeobachtungen(Zeilen06& z, Tabelle t, std::vector<Beobachtung06>& obs,
                           std::vector<QVariant>& bms)
{
    if (obs.empty())
        return;
    const std::array<int, Ergebnis06::kAnzahl>& spalten = z.ergebnisSpalten(t);
    for (size_t i = 0; i < obs.size(); ++i) {
        std::vector<std::pair<int, QVariant>> s = obs[i].werte.nimmAenderungen(obs[i].gespeichert, spalten);
        if (!s.empty())
            z.aendern(t, std::move(bms[i]), std::move(s));
    }
}

// An object's observations are read, classified and written a slice at a time, so that a long
// section costs the memory of a slice, not of all its observations at once.
constexpr size_t kScheibe = GemeinsameZeilen::kBatch;

// The deletion's reset of an object's observations, written slice by slice.
void loescheBeobachtungen(Zeilen06& z, Tabelle t, BeobachtungsLeser06& leser, Puffer06& puffer, bool bKeepManSKXv,
                          bool bAutoBew)
{
    while (leser.naechste(puffer.obs, puffer.bms, kScheibe)) {
        for (Beobachtung06& o : puffer.obs)
            SetzeZurueck(o.werte, bKeepManSKXv, bAutoBew, true);
        schreibeBeobachtungen(z, t, puffer.obs, puffer.bms);
    }
}

struct ObjektErgebnis06 {
    MaxSchaden06 max;
    std::optional<Objektzahl06> zahl; // when the object's numbers were asked for
};

// The steps of an object's observations, slice by slice: the reset, the preliminary classes and the
// damage numbers of each slice, which is then written; after the last slice the rows of the missing
// influence factors, and, with objekt, the object's numbers. The rows are logged in the order of
// the steps over all the observations at once: the single damages of every observation, the
// factors, then what the object's numbers log.
ObjektErgebnis06 bewerteBeobachtungen(const Tabellen06& t, const Isy96BewertungsParamter& p, const Lauf06& lauf,
                                      const Einfluss06& e, Zeilen06& z, Tabelle tabelle,
                                      BeobachtungsLeser06& leser, const Objekt06* objekt,
                                      bool untersuchungAktiv, bool& manKlassif, FehlerSink& sink,
                                      Fundstellen06& fundstellen, Puffer06& puffer)
{
    puffer.strecken.clear();
    NamenSink06 namen(leser, sink);
    std::optional<Objektzahl06Rechner> rechner;
    if (objekt) {
        // the continuous damages with their partners, from every observation of the object
        leser.strecken(puffer.strecken);
        puffer.strecken.bereite(lauf.schacht);
        rechner.emplace(*objekt, puffer.strecken, p.bZustBeurtAuto);
    }
    Schadenszahlen06 zahlen(t, p, lauf.schacht, e);
    while (leser.naechste(puffer.obs, puffer.bms, kScheibe)) {
        for (Beobachtung06& o : puffer.obs)
            SetzeZurueck(o.werte, p.bKeepVorlSkManuell, p.bZustBeurtAuto, false);
        BewerteEinzelschaeden(t, lauf, puffer.obs, manKlassif, namen, &fundstellen);
        zahlen.rechne(puffer.obs.data(), puffer.obs.data() + puffer.obs.size());
        if (rechner) {
            for (const Beobachtung06& o : puffer.obs)
                rechner->add(o);
        }
        schreibeBeobachtungen(z, tabelle, puffer.obs, puffer.bms);
    }
    LogFehlendeFaktoren(p, lauf.schacht, e, sink);
    ObjektErgebnis06 r;
    r.max = zahlen.max();
    if (rechner)
        r.zahl = rechner->fertig(untersuchungAktiv, namen);
    // a long object's marks go with it
    if (puffer.strecken.liste().size() > kScheibe)
        puffer.strecken = Strecken06();
    return r;
}

// The survey label of the property's numbers: the survey's name and how its classes were made.
QString untersuchungsName(const QString& name, const Isy96BewertungsParamter& p)
{
    return name + (p.bZustBeurtAuto ? QStringLiteral(" (automatisch)") : QStringLiteral(" (manuell)"));
}

// Marks a survey-scope run for as long as it lives (a section without length is then logged).
class UntersuchungAktiv {
public:
    explicit UntersuchungAktiv(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~UntersuchungAktiv() { m_flag = m_before; }
    UntersuchungAktiv(const UntersuchungAktiv&) = delete;
    UntersuchungAktiv& operator=(const UntersuchungAktiv&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

// Keeps the section graphic from following the record moves while a section classifier lives.
void grafikFolgt(bool on)
{
    try {
        services::Grafik().setDoMoveEvents(on);
    } catch (...) {
        // called from a destructor too: a graphic that cannot be switched keeps its state
    }
}

// The status text of a run for as long as its outermost entry member runs: the text of this
// classifier, not that of the ISYBAU 96 or 2001 classifier made beside it; "Bereit" at its end.
class StatusText {
public:
    explicit StatusText(const QString& text)
    {
        if (depth()++ == 0)
            FQStatusBar::instance().Text(text);
    }
    ~StatusText()
    {
        if (--depth() == 0) {
            try {
                FQStatusBar::instance().Bereit();
            } catch (...) {
                // a destructor lets nothing out; the next status text replaces this one
            }
        }
    }
    StatusText(const StatusText&) = delete;
    StatusText& operator=(const StatusText&) = delete;

private:
    static int& depth()
    {
        static int runs = 0;
        return runs;
    }
};

const QString kStatusHaltung = QStringLiteral("ISYBAU 2006 Bewertung...");
const QString kStatusSchacht = QStringLiteral("ISYBAU 2006 Schachtbewertung...");

} // namespace

// ---- Sections ------------------------------------------------------------------------------------

std::unique_ptr<Isybau06Bewerter> Isybau06Bewerter::create()
{
    try {
        return std::make_unique<Isybau06Bewerter>(LadeTabellen06(DE::instance().connFQ(), false));
    } catch (...) {
        ErrorLogger::instance().LogDBError();
        return nullptr;
    }
}

Isybau06Bewerter::Isybau06Bewerter(Tabellen06 tabellen) : m_t(std::move(tabellen))
{
    m_zaehler.ziel = &m_protokoll;
    m_zeilen.neu = neueZeilen;
    grafikFolgt(false);
}

Isybau06Bewerter::~Isybau06Bewerter()
{
    grafikFolgt(true);
}

int32_t Isybau06Bewerter::BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp)
{
    StatusText status(kStatusHaltung);
    DialogeGeloest dialoge;
    return BewerteKnoten(
        iLevel, lID,
        {[this](int32_t id) { return Liegenschaft(id); },
         [this, atAnlTyp](int32_t id) { return Untersuchung(id, false, true, atAnlTyp); },
         [this](int16_t level, int32_t id) { return level == 3 || level == 7 ? bewerteZustand(id) : 0; }});
}

int32_t Isybau06Bewerter::Liegenschaft(int32_t lID)
{
    StatusText status(kStatusHaltung);
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    const std::vector<LiegenschaftZeile> rows = scope.q().liegenschaften(lID);
    const int32_t count =
        JeLiegenschaft(rows, kTitel, [this](int32_t id) { return Untersuchung(id, true, false, -1); });
    return scope.fertig(count);
}

int32_t Isybau06Bewerter::Untersuchung(int32_t lID, bool bIsParentId, bool bSetBewertung, int32_t atAnlTyp)
{
    StatusText status(kStatusHaltung);
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    UntersuchungAktiv aktiv(m_untersuchungAktiv);
    // Every survey-scope evaluation sums its own sections only.
    m_summen.clear();
    const std::vector<UntersuchungZeile> rows = scope.q().untersuchungen(lID, bIsParentId);
    int32_t count = 0;
    if (rows.empty()) {
        return scope.fertig(0);
    }
    const int32_t liegenId = rows.front().liegenId;
    const QString name = rows.front().name;
    const bool bewertet = JeUntersuchung(
        rows, QLatin1String("2006"), kTitel,
        [&](int32_t id) { return Haltung(QVariant(), id, true, atAnlTyp); }, count);
    SchreibeLiegenschaft(scope, liegenId, bSetBewertung, m_parameter.bBewertungsLoeschen, true, bewertet,
                         [&] {
                             m_summen.bewUntersuchung = untersuchungsName(name, m_parameter);
                             Spaltenwerte s = m_summen.spalten(m_parameter.bBewertungsLoeschen, false);
                             if (!m_parameter.bBewertungsLoeschen && m_summen.gesamt.laenge > 0)
                                 s.emplace_back(QStringLiteral("AenderungDatum"), jetzt());
                             return s;
                         });
    return scope.fertig(count);
}

int32_t Isybau06Bewerter::Haltung(const QVariant& arrBook, int32_t lID, bool bIsParentId, int32_t atAnlTyp)
{
    StatusText status(kStatusHaltung);
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    const bool liste = arrBook.typeId() == QMetaType::QVariantList;
    const QVariantList bookmarks = liste ? arrBook.toList() : QVariantList();
    if (lID == 0 && liste && bookmarks.isEmpty()) {
        return scope.fertig(0);
    }
    Zeilen06& z = zeilen06(scope);
    const std::vector<Haltung06> rows = z.haltungen06(bookmarks, lID, bIsParentId, atAnlTyp);
    const int32_t before = m_zaehler.anzahl;
    if (!rows.empty()) {
        const QString text1 = atAnlTyp == 2   ? QStringLiteral("Leitung")
                              : atAnlTyp == 1 ? QStringLiteral("Haltung")
                                              : QStringLiteral("Haltung/Leitung");
        Fortschritt progress(text1, int32_t(rows.size()), kTitel);
        for (const Haltung06& h : rows) {
            if (progress.abbruch())
                break;
            progress.zeile(h.name);
            // Each section by itself, also when deleting: a 2006 run never resets the classification
            // of a section of another version (a selection may hold sections of several).
            if (versionOf(z, h.untersuchungId) != 3)
                continue;
            if (m_parameter.bBewertungsLoeschen)
                loescheHaltung(z, scope.w(), h);
            else
                bewerteHaltung(z, scope.w(), h);
        }
    }
    return scope.fertig(m_zaehler.anzahl - before);
}

void Isybau06Bewerter::loescheHaltung(Zeilen06& z, ZeilenSchreiber& w, const Haltung06& h)
{
    std::vector<std::pair<int32_t, QVariant>> runs;
    BeobachtungsLeser06 leser = z.beobachtungsLeser06(h.einfluss.id, runs);
    w.aendern(Tabelle::UHaltung, h.bookmark,
              objektReset(haltungsSpalten(), QStringLiteral("HKlasseM"), false, true));
    loescheBeobachtungen(z, Tabelle::Inspektion, leser, m_puffer, false, false);
}

int32_t Isybau06Bewerter::bewerteHaltung(Zeilen06& z, ZeilenSchreiber& w, const Haltung06& h)
{
    const int32_t before = m_zaehler.anzahl;
    const Isy96BewertungsParamter& p = m_parameter;
    Objekt06 objekt;
    objekt.id = h.einfluss.id;
    objekt.laenge = h.laenge;
    objekt.anlagenTyp = h.anlagenTyp;
    BeobachtungsLeser06 leser = z.beobachtungsLeser06(h.einfluss.id, objekt.runs);
    Spaltenwerte cols = objektReset(haltungsSpalten(), QStringLiteral("HKlasseM"), p.bZustBeurtAuto, false);
    Lauf06 lauf;
    lauf.bZustBeurtAuto = p.bZustBeurtAuto;
    lauf.biege = biegeeigenschaft(m_t, h.materialId);
    lauf.profilhoehe = isNullIsybau06Bewerter(h.profilhoehe) ? 0 : double(basic::CLng(h.profilhoehe));
    const ObjektErgebnis06 e =
        bewerteBeobachtungen(m_t, p, lauf, h.einfluss, z, Tabelle::Inspektion, leser,
                             p.bNurEinzelschBewert ? nullptr : &objekt, m_untersuchungAktiv, m_manKlassif,
                             m_zaehler, m_fundstellen, m_puffer);
    if (!e.max.kuerzel.isEmpty())
        merge(cols, {{QStringLiteral("MaxSchaden"), QVariant(e.max.kuerzel)}});
    if (e.max.menge.isValid())
        merge(cols, {{QStringLiteral("MaxQuantifizierung"), e.max.menge}});
    if (e.zahl) {
        const Objektzahl06& r = *e.zahl;
        merge(cols, r.spalten);
        const bool leitung = !isNullIsybau06Bewerter(h.anlagenTyp) && basic::CLng(h.anlagenTyp) == 2;
        m_summen.add(r.laenge, r.endglZahl, leitung, AbwasserartFromKanalart(h.einfluss.kanalartId, p));
        merge(cols, {{QStringLiteral("BewertDatum"), jetzt()}});
    }
    w.aendern(Tabelle::UHaltung, h.bookmark, std::move(cols));
    return m_zaehler.anzahl - before;
}

int32_t Isybau06Bewerter::bewerteZustand(int32_t zustandId)
{
    int32_t haltung = 0;
    {
        Scope scope(m_zeilen);
        if (scope.abgelehnt())
            return 0;
        haltung = zeilen06(scope).haltungDesZustands(zustandId);
        scope.fertig();
    }
    return haltung == 0 ? 0 : Haltung(QVariant(), haltung, false, -1);
}

int32_t Isybau06Bewerter::Auswahl(int32_t lID)
{
    StatusText status(kStatusHaltung);
    DialogeGeloest dialoge;
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    // The selection is searched from the first row, wherever the selection recordset stands.
    const QVariant bm = scope.q().finde(Tabelle::Auswahl, lID);
    if (!bm.isValid()) {
        forms::MsgBox(QStringLiteral("Die Auswahl wurde nicht gefunden!"),
                      forms::vbOKOnly | forms::vbExclamation);
        return 0;
    }
    m_summen.clear();
    m_summen.bewUntersuchung.clear();
    int32_t count = 0;
    const QVariantList bms = scope.q().haltungBookmarks(scope.q().auswahlHaltungen(lID));
    if (!bms.isEmpty())
        count = Haltung(QVariant(bms), 0, false, -1);
    scope.w().aendern(Tabelle::Auswahl, bm, m_summen.spalten(false, true));
    return scope.fertig(count);
}

bool Isybau06Bewerter::ParameterDialog(bool bSchacht, int32_t lIsyVersion)
{
    return ZeigeParameterDialog(bSchacht ? 2 : 0, lIsyVersion, m_parameter);
}

// ---- Manholes ------------------------------------------------------------------------------------

std::unique_ptr<Isybau06SBewerter> Isybau06SBewerter::create()
{
    try {
        return std::make_unique<Isybau06SBewerter>(LadeTabellen06(DE::instance().connFQ(), true));
    } catch (...) {
        ErrorLogger::instance().LogDBError();
        return nullptr;
    }
}

Isybau06SBewerter::Isybau06SBewerter(Tabellen06 tabellen) : m_t(std::move(tabellen))
{
    m_zaehler.ziel = &m_protokoll;
    m_zeilen.neu = neueZeilen;
}

Isybau06SBewerter::~Isybau06SBewerter() = default;

int32_t Isybau06SBewerter::BewerteByNode(int16_t iLevel, int32_t lID)
{
    StatusText status(kStatusSchacht);
    DialogeGeloest dialoge;
    return BewerteKnoten(
        iLevel, lID,
        {[this](int32_t id) { return Liegenschaft(id); },
         [this](int32_t id) { return Untersuchung(id, false, true); },
         [this](int16_t level, int32_t id) { return level == 4 ? Schacht(id, false, 0) : 0; }});
}

int32_t Isybau06SBewerter::Liegenschaft(int32_t lID)
{
    StatusText status(kStatusSchacht);
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    const std::vector<LiegenschaftZeile> rows = scope.q().liegenschaften(lID);
    const int32_t count =
        JeLiegenschaft(rows, kSchachtTitel, [this](int32_t id) { return Untersuchung(id, true, false); });
    return scope.fertig(count);
}

int32_t Isybau06SBewerter::Untersuchung(int32_t lID, bool bIsParentId, bool bSetBewertung)
{
    StatusText status(kStatusSchacht);
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    // Every survey-scope evaluation sums its own manholes only.
    m_summen.clear();
    const std::vector<UntersuchungZeile> rows = scope.q().untersuchungen(lID, bIsParentId);
    if (rows.empty()) {
        return scope.fertig(0);
    }
    int32_t count = 0;
    const int32_t liegenId = rows.front().liegenId;
    const QString name = rows.front().name;
    const bool bewertet = JeUntersuchung(
        rows, QLatin1String("2006"), kSchachtTitel, [&](int32_t id) { return Schacht(id, true, 3); }, count);
    SchreibeLiegenschaft(scope, liegenId, bSetBewertung, m_parameter.bBewertungsLoeschen, true, bewertet,
                         [&] {
                             m_summen.bewUntersuchung = untersuchungsName(name, m_parameter);
                             return m_summen.spalten(m_parameter.bBewertungsLoeschen);
                         });
    return scope.fertig(count);
}

int32_t Isybau06SBewerter::Schacht(int32_t lID, bool bIsParentId, int32_t lIsyVersion)
{
    StatusText status(kStatusSchacht);
    Scope scope(m_zeilen);
    if (scope.abgelehnt())
        return 0;
    Zeilen06& z = zeilen06(scope);
    const std::vector<Schacht06> rows = z.schaechte06(lID, bIsParentId);
    const int32_t before = m_zaehler.anzahl;
    // The version is taken once for the walk, from the first manhole's survey unless given; it
    // also governs the deletion, so no manhole of another version is reset.
    if (!rows.empty() && (lIsyVersion != 0 ? lIsyVersion : versionOf(z, rows.front().untersuchungId)) == 3) {
        Fortschritt progress(QStringLiteral("Schacht"), int32_t(rows.size()), kSchachtTitel);
        for (const Schacht06& s : rows) {
            if (progress.abbruch())
                break;
            progress.zeile(s.name);
            if (m_parameter.bBewertungsLoeschen)
                loescheSchacht(z, scope.w(), s);
            else
                bewerteSchacht(z, scope.w(), s);
        }
    }
    return scope.fertig(m_zaehler.anzahl - before);
}

void Isybau06SBewerter::loescheSchacht(Zeilen06& z, ZeilenSchreiber& w, const Schacht06& s)
{
    BeobachtungsLeser06 leser = z.schachtBeobachtungsLeser06(s.einfluss.id);
    w.aendern(Tabelle::USchacht, s.bookmark,
              objektReset(schachtSpalten(), QStringLiteral("SKlasseM"), false, true));
    loescheBeobachtungen(z, Tabelle::InspektionSchacht, leser, m_puffer, m_parameter.bKeepVorlSkManuell,
                         m_parameter.bZustBeurtAuto);
}

int32_t Isybau06SBewerter::bewerteSchacht(Zeilen06& z, ZeilenSchreiber& w, const Schacht06& s)
{
    const int32_t before = m_zaehler.anzahl;
    const Isy96BewertungsParamter& p = m_parameter;
    BeobachtungsLeser06 leser = z.schachtBeobachtungsLeser06(s.einfluss.id);
    Spaltenwerte cols = objektReset(schachtSpalten(), QStringLiteral("SKlasseM"), p.bZustBeurtAuto, false);
    Lauf06 lauf;
    lauf.schacht = true;
    lauf.bZustBeurtAuto = p.bZustBeurtAuto;
    lauf.biege = biegeeigenschaft(m_t, s.materialId);
    Objekt06 objekt;
    objekt.id = s.einfluss.id;
    objekt.schacht = true;
    objekt.schachttiefe = s.schachttiefe;
    const ObjektErgebnis06 e = bewerteBeobachtungen(m_t, p, lauf, s.einfluss, z, Tabelle::InspektionSchacht, leser,
                                                    p.bNurEinzelschBewert ? nullptr : &objekt, false, m_manKlassif,
                                                    m_zaehler, m_fundstellen, m_puffer);
    if (!e.max.kuerzel.isEmpty())
        merge(cols, {{QStringLiteral("MaxSchaden"), QVariant(e.max.kuerzel)}});
    if (e.max.menge.isValid())
        merge(cols, {{QStringLiteral("MaxQuantifizierung"), e.max.menge}});
    if (e.zahl) {
        const Objektzahl06& r = *e.zahl;
        merge(cols, r.spalten);
        m_summen.add(r.endglZahl, AbwasserartFromKanalart(s.einfluss.kanalartId, p));
        merge(cols, {{QStringLiteral("BewertDatum"), jetzt()}});
    }
    w.aendern(Tabelle::USchacht, s.bookmark, std::move(cols));
    return m_zaehler.anzahl - before;
}

bool Isybau06SBewerter::ParameterDialog(int32_t lIsyVersion)
{
    return ZeigeParameterDialog(1, lIsyVersion, m_parameter);
}
