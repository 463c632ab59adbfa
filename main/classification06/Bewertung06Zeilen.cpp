/*
 * Turns rows of the shared recordsets into the plain structs that the classification works on.
 * Zeilen06 lists the sections and manholes and makes a BeobachtungsLeser06 for the observations of
 * one object; the reader hands these out in slices, so a long section need not be held as a whole.
 * Column positions are looked up by name once and then reused for each row. A caller that needs
 * the continuous damages calls strecken before the first naechste, because naechste gives up the
 * groups it has read. While rows are logged, NamenSink06 asks the reader for the row behind an id.
 */
#include "classification06/Bewertung06Zeilen.h"

#include "basic/Basic.h"

#include <algorithm>

namespace bewertung06 {

namespace {

// The positions of the per-goal columns.
std::array<int, Ergebnis06::kAnzahl> ergebnisSpalten(const ado::RowGroups& g)
{
    // Entry i must belong to the same column as Ergebnis06::wert(i), since the reading below pairs
    // the two by index alone.
    std::array<int, Ergebnis06::kAnzahl> cols{};
    for (size_t i = 0; i < Ergebnis06::kAnzahl; ++i)
        cols[i] = g.column(Ergebnis06::namen()[i]);
    return cols;
}

// The per-goal columns of a row, into a new observation as stored and as worked. Its columns
// start out Null, so only the cells that hold a value are copied (a first run finds them all Null).
void ergebnis(const ado::RowView& row, const std::array<int, Ergebnis06::kAnzahl>& cols, Beobachtung06& o)
{
    for (size_t i = 0; i < Ergebnis06::kAnzahl; ++i) {
        if (row.isNull(cols[i]))
            continue;
        QVariant& v = o.werte.wert(i);
        v = row.value(cols[i]);
        // A Null cell never gets here, so its bit in gespeichert stays unset and a value computed
        // for it later counts as a change. setze expects a value that is not Null, so the check
        // has to come first.
        o.gespeichert.setze(i, v);
    }
}

// The positions of the columns that section and manhole observations share (the code's column is
// named per table), found once per walk, and their values into a new observation.
struct BeobachtungsSpalten {
    std::array<int, Ergebnis06::kAnzahl> ergebnisse;
    int id, kuerzel, verbindung, strecke, nr, station;
    BeobachtungsSpalten(const ado::RowGroups& g, const QString& kuerzelSpalte)
        : ergebnisse(ergebnisSpalten(g)), id(g.column(QStringLiteral("ID"))),
          kuerzel(g.column(kuerzelSpalte)), verbindung(g.column(QStringLiteral("Verbindung"))),
          strecke(g.column(QStringLiteral("Streckenschaden"))),
          nr(g.column(QStringLiteral("StreckenschadenNr"))),
          station(g.column(QStringLiteral("Stationierung")))
    {
    }
    void lies(Beobachtung06& o, const ado::RowView& row, int32_t run) const
    {
        o.id = row.int32(id);
        o.zustandId = run;
        o.kuerzelId = row.value(kuerzel);
        o.verbindung = row.value(verbindung);
        o.streckenschaden = row.value(strecke);
        o.streckenschadenNr = row.value(nr);
        o.stationierung = row.value(station);
        ergebnis(row, ergebnisse, o);
    }
};

// The positions of the influence-factor columns of a section or manhole, found once per walk.
struct EinflussSpalten {
    int id, kanalart, medium, grundwasserstand, schutzzone, untergrund;
    explicit EinflussSpalten(const ado::RowGroups& g)
        : id(g.column(QStringLiteral("ID"))), kanalart(g.column(QStringLiteral("KanalartID"))),
          medium(g.column(QStringLiteral("MediumID"))),
          grundwasserstand(g.column(QStringLiteral("GrundwasserstandID"))),
          schutzzone(g.column(QStringLiteral("SchutzzoneID"))),
          untergrund(g.column(QStringLiteral("UntergrundID")))
    {
    }
    Einfluss06 lies(const ado::RowView& row) const
    {
        Einfluss06 e;
        e.id = row.int32(id);
        // The factor ids stay variants, so a Null is still a Null when the standard-value rule
        // looks at it.
        e.kanalartId = row.value(kanalart);
        e.mediumId = row.value(medium);
        e.grundwasserstandId = row.value(grundwasserstand);
        e.schutzzoneId = row.value(schutzzone);
        e.untergrundId = row.value(untergrund);
        return e;
    }
};

} // namespace

// Gives the chosen sections as structs, each with its bookmark. The column positions come from the
// grouping of rsUHaltung by ID but are applied to the rows of haltungsZeilen, so both must have
// the same column layout.
std::vector<Haltung06> Zeilen06::haltungen06(const QVariantList& bookmarks, int32_t lID, bool parent,
                                             int32_t atAnlTyp)
{
    const ado::RowGroup sections = haltungsZeilen(bookmarks, lID, parent);
    const ado::RowGroups& g = gruppen(QStringLiteral("rsUHaltung"), QStringLiteral("ID"));
    const int typ = g.column(QStringLiteral("AnlagenTyp"));
    const int name = g.column(QStringLiteral("Name"));
    const int unt = g.column(QStringLiteral("UntersuchungID"));
    const EinflussSpalten einfluss(g);
    const int laenge = g.column(QStringLiteral("Laenge"));
    const int hoehe = g.column(QStringLiteral("Profilhoehe"));
    const int material = g.column(QStringLiteral("MaterialID"));
    std::vector<Haltung06> rows;
    rows.reserve(sections.size());
    for (const ado::RowView row : sections) {
        // The type filter works only together with an lID; for lID 0 the rows pass whatever
        // atAnlTyp says, and -1 lets every type pass.
        if (lID != 0 && atAnlTyp != -1 && row.int32(typ) != atAnlTyp)
            continue;
        Haltung06 h;
        h.bookmark = row.bookmark();
        h.name = row.text(name);
        h.untersuchungId = row.int32(unt);
        h.einfluss = einfluss.lies(row);
        h.laenge = row.value(laenge);
        h.anlagenTyp = row.value(typ);
        h.profilhoehe = row.value(hoehe);
        h.materialId = row.value(material);
        rows.push_back(std::move(h));
    }
    return rows;
}

// With parent set, lID is the id of a survey and all its manholes are returned; otherwise it is
// the id of one manhole. An lID of 0 takes all rows, and an id without rows gives an empty list.
std::vector<Schacht06> Zeilen06::schaechte06(int32_t lID, bool parent)
{
    const ado::RowGroups& g = gruppen(QStringLiteral("rsUSchacht"),
                                      parent ? QStringLiteral("UntersuchungID") : QStringLiteral("ID"));
    const int name = g.column(QStringLiteral("Name"));
    const int unt = g.column(QStringLiteral("UntersuchungID"));
    const EinflussSpalten einfluss(g);
    const int tiefe = g.column(QStringLiteral("Schachttiefe"));
    const int material = g.column(QStringLiteral("MaterialID"));
    std::vector<Schacht06> rows;
    for (const ado::RowView row : lID == 0 ? g.all() : g.of(lID)) {
        Schacht06 s;
        s.bookmark = row.bookmark();
        s.name = row.text(name);
        s.untersuchungId = row.int32(unt);
        s.einfluss = einfluss.lies(row);
        s.schachttiefe = row.value(tiefe);
        s.materialId = row.value(material);
        rows.push_back(std::move(s));
    }
    return rows;
}

const BeobachtungsLeser06::Spalten& Zeilen06::leserSpalten(const ado::RowGroups& g, bool schacht)
{
    BeobachtungsLeser06::Spalten& s = schacht ? m_schachtLeser : m_haltungsLeser;
    // The positions are kept per object kind and tied to the address of the grouping they were
    // found in. Another grouping object has them looked up again.
    if (s.g == &g)
        return s;
    const BeobachtungsSpalten spalten(g, schacht ? QStringLiteral("Kuerzel_SchachtID")
                                                 : QStringLiteral("KuerzelID"));
    s.ergebnisse = spalten.ergebnisse;
    s.id = spalten.id;
    s.kuerzel = spalten.kuerzel;
    s.verbindung = spalten.verbindung;
    s.strecke = spalten.strecke;
    s.nr = spalten.nr;
    s.station = spalten.station;
    // Only the positions of the object's own kind are filled in here. BeobachtungsLeser06::lies
    // makes the same distinction and does not touch the others.
    if (schacht) {
        s.menge1 = g.column(QStringLiteral("NumZusatz"));
        s.bereich = g.column(QStringLiteral("Schachtbereich"));
    } else {
        s.menge1 = g.column(QStringLiteral("NumZusatz1"));
        s.menge2 = g.column(QStringLiteral("NumZusatz2"));
        s.von = g.column(QStringLiteral("PositionVon"));
        s.bis = g.column(QStringLiteral("PositionBis"));
    }
    // Set last: if a column lookup throws before this, the entry is not taken for complete on the
    // next call.
    s.g = &g;
    return s;
}

const std::array<int, Ergebnis06::kAnzahl>& Zeilen06::ergebnisSpalten(bewertung::Tabelle t)
{
    // One slot for manhole observations and one for everything else, so t should be one of the two
    // observation tables; a third would share slot 0 and get the wrong positions.
    std::optional<std::array<int, Ergebnis06::kAnzahl>>& spalten =
        m_schreibSpalten[t == bewertung::Tabelle::InspektionSchacht ? 1 : 0];
    if (!spalten) {
        std::array<int, Ergebnis06::kAnzahl> s{};
        for (size_t k = 0; k < Ergebnis06::kAnzahl; ++k)
            s[k] = spalte(t, Ergebnis06::namen()[k]);
        // Stored only after all lookups succeeded, so an exception leaves the slot empty and the
        // next call tries again.
        spalten = s;
    }
    return *spalten;
}

BeobachtungsLeser06 Zeilen06::beobachtungsLeser06(int32_t haltungId,
                                                  std::vector<std::pair<int32_t, QVariant>>& runs)
{
    std::vector<QVariant> unterLaengen;
    std::vector<int32_t> ids = laeufe(QStringLiteral("rsZustand"), QStringLiteral("UHaltungID"), haltungId,
                                      QStringLiteral("UnterLaenge"), &unterLaengen);
    // runs pairs each run with its UnterLaenge by index and keeps the order given by laeufe. It
    // has to be filled before ids is moved into the reader, which sorts its own list.
    runs.clear();
    for (size_t i = 0; i < ids.size(); ++i)
        runs.emplace_back(ids[i], unterLaengen[i]);
    const ado::RowGroups& g = gruppen(QStringLiteral("rsInspektion"), QStringLiteral("ZustandID"));
    BeobachtungsLeser06 l;
    l.fasse(leserSpalten(g, false), std::move(ids));
    return l;
}

BeobachtungsLeser06 Zeilen06::schachtBeobachtungsLeser06(int32_t schachtId)
{
    std::vector<int32_t> ids = laeufe(QStringLiteral("rsZustandSchacht"), QStringLiteral("USchachtID"),
                                      schachtId, QString(), nullptr);
    const ado::RowGroups& g =
        gruppen(QStringLiteral("rsInspektionSchacht"), QStringLiteral("Zustand_SchachtID"));
    BeobachtungsLeser06 l;
    // Selects the manhole columns in lies and the table number in tabNr, so it must be set before
    // the reader is used.
    l.m_schacht = true;
    l.fasse(leserSpalten(g, true), std::move(ids));
    return l;
}

void BeobachtungsLeser06::fasse(const Spalten& s, std::vector<int32_t> runs)
{
    m_g = s.g;
    m_ergebnisse = s.ergebnisse;
    m_id = s.id;
    m_kuerzel = s.kuerzel;
    m_verbindung = s.verbindung;
    m_strecke = s.strecke;
    m_nr = s.nr;
    m_station = s.station;
    m_menge1 = s.menge1;
    m_menge2 = s.menge2;
    m_von = s.von;
    m_bis = s.bis;
    m_bereich = s.bereich;
    // Sorting fixes the order in which observations are delivered: by ascending run id, then in
    // the order of the group. It has to happen before the groups are fetched, because m_groups[i]
    // and m_runs[i] must belong to the same run.
    std::sort(runs.begin(), runs.end());
    m_groups.reserve(runs.size());
    for (const int32_t run : runs)
        m_groups.push_back(s.g->of(run));
    m_runs = std::move(runs);
}

void BeobachtungsLeser06::lies(Beobachtung06& o, const ado::RowView& row, int32_t run) const
{
    o.id = row.int32(m_id);
    o.zustandId = run;
    o.kuerzelId = row.value(m_kuerzel);
    o.verbindung = row.value(m_verbindung);
    o.streckenschaden = row.value(m_strecke);
    o.streckenschadenNr = row.value(m_nr);
    o.stationierung = row.value(m_station);
    ergebnis(row, m_ergebnisse, o);
    o.menge1 = row.value(m_menge1);
    if (m_schacht) {
        // The second quantity of a manhole observation is none: its TextzusatzID names a text
        // supplement, not a quantity.
        o.bereich = row.text(m_bereich);
    } else {
        o.menge2 = row.value(m_menge2);
        o.positionVon = row.value(m_von);
        o.positionBis = row.value(m_bis);
    }
}

// Replaces obs and bookmarks with the next observations, at most n, index for index the same rows;
// false means that none are left. A slice may cross runs: with runs of 3 and 2 observations and n
// = 4, the first call gives 3 + 1, the second gives the last one and the third returns false. An n
// of 0 returns false at once.
bool BeobachtungsLeser06::naechste(std::vector<Beobachtung06>& obs, std::vector<QVariant>& bookmarks, size_t n)
{
    obs.clear();
    bookmarks.clear();
    m_zeilen.clear();
    m_ids.clear();
    m_zuletzt = 0;
    while (m_run < m_groups.size() && obs.size() < n) {
        const ado::RowGroup& group = m_groups[m_run];
        // This branch also passes over runs without observations, so an empty run in the middle
        // does not end the slice early.
        if (m_at >= group.size()) {
            // a run read to its end lets go of its rows
            m_groups[m_run] = ado::RowGroup();
            ++m_run;
            m_at = 0;
            continue;
        }
        const ado::RowView row = group[m_at++];
        Beobachtung06& o = obs.emplace_back();
        lies(o, row, m_runs[m_run]);
        bookmarks.push_back(row.bookmark());
        m_zeilen.push_back(row);
        m_ids.push_back(o.id);
    }
    return !obs.empty();
}

// Hands every marked observation of the object to s and remembers its row for zeile. It walks all
// groups, so it belongs before the first naechste; groups already released would be missing and
// the count k would be too low. s is not cleared here.
void BeobachtungsLeser06::strecken(Strecken06& s)
{
    m_streckenZeilen.clear();
    m_streckenNachId.clear();
    // the room of the observations with a mark is taken first (a long section holds many)
    size_t marked = 0;
    for (const ado::RowGroup& group : m_groups)
        for (const ado::RowView row : group)
            marked += row.isNull(m_strecke) ? 0 : 1;
    // The count is an upper limit, since nimm may still turn down a mark that is not Null.
    s.reserve(marked);
    m_streckenZeilen.reserve(marked);
    size_t k = 0;
    for (const ado::RowGroup& group : m_groups) {
        for (const ado::RowView row : group) {
            if (!row.isNull(m_strecke)) {
                const size_t before = s.liste().size();
                const int32_t id = row.int32(m_id);
                s.nimm(k, id, row.value(m_strecke), row.value(m_kuerzel), row.value(m_nr), row.value(m_station));
                // nimm does not report whether it kept the observation, so the growth of the list
                // shows it. Only rows that were kept are remembered.
                if (s.liste().size() > before)
                    m_streckenZeilen.emplace_back(id, row);
            }
            // Counts the unmarked observations too, because k is the place among all observations
            // of the object and must agree with the order in which naechste delivers them.
            ++k;
        }
    }
}

// Finds the row of an observation for logging: first in the current slice, then among the marked
// rows. The second step is needed because continuous damages are logged after the last
// observation, when their slice may be long gone. An id found in neither gives nullopt.
std::optional<ado::RowView> BeobachtungsLeser06::zeile(int32_t id)
{
    // the observations of a slice are logged in their order: the search goes on from the last one
    for (size_t n = 0; n < m_ids.size(); ++n) {
        // Runs once around the slice from the last hit. With ids 7, 8, 9 and the last hit at index
        // 1, a search for 9 tests 8 and 9, and a search for 7 tests 8, 9 and 7. An empty slice
        // never reaches the modulo.
        const size_t i = (m_zuletzt + n) % m_ids.size();
        if (m_ids[i] == id) {
            m_zuletzt = i;
            return m_zeilen[i];
        }
    }
    if (m_streckenZeilen.empty())
        return std::nullopt;
    // The index is built at the first search that needs it. Empty can stand for not yet built,
    // since there is at least one marked row here and strecken clears the index along with the
    // rows.
    if (m_streckenNachId.isEmpty()) {
        m_streckenNachId.reserve(qsizetype(m_streckenZeilen.size()));
        for (size_t j = 0; j < m_streckenZeilen.size(); ++j)
            m_streckenNachId.insert(m_streckenZeilen[j].first, j);
    }
    const auto it = m_streckenNachId.constFind(id);
    if (it == m_streckenNachId.cend())
        return std::nullopt;
    return m_streckenZeilen[it.value()].second;
}

int16_t BeobachtungsLeser06::tabNr() const
{
    return int16_t(m_schacht ? TabNr::Inspektion_Schacht : TabNr::Inspektion);
}

void NamenSink06::log(int32_t nummer, int32_t datensatzId)
{
    if (const std::optional<ado::RowView> row = m_leser.zeile(datensatzId)) {
        // held has to be a named local so that it lives until m_ziel.log has returned; a temporary
        // would be gone before the call. An id without a row is passed on just the same, only
        // without a held row.
        const checks::ObservationNames::HeldRow held(m_leser.tabNr(), datensatzId, m_leser.gruppen(), *row);
        m_ziel.log(nummer, datensatzId);
        return;
    }
    m_ziel.log(nummer, datensatzId);
}

// Gives the section id that a run belongs to, or 0 when no run has this id.
int32_t Zeilen06::haltungDesZustands(int32_t zustandId)
{
    const ado::RowGroups& g = gruppen(QStringLiteral("rsZustand"), QStringLiteral("ID"));
    const ado::RowGroup run = g.of(zustandId);
    return run.empty() ? 0 : run.front().int32(g.column(QStringLiteral("UHaltungID")));
}

} // namespace bewertung06
