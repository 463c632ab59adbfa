#pragma once
// The rows of an ISYBAU 2006 run: the rows of the 96/2001 run (GemeinsameZeilen: read through the
// grouped rows of the shared recordsets, written in batches) with the further columns that the 2006 rules
// read: the observations' per-goal columns, positions, connection, area and continuous-damage
// marks, the sections' type, profile height and material, the manholes' depth and material.

#include "classification06/Bewertung06Regeln.h"

#include "classification96/BewertungsZeilen.h"

#include "checks/ObservationNames.h"

#include <QHash>

#include <optional>

namespace bewertung06 {

struct Haltung06 {
    QVariant bookmark;
    QString name;
    int32_t untersuchungId = 0;
    Einfluss06 einfluss;
    QVariant laenge, anlagenTyp, profilhoehe, materialId;
};

struct Schacht06 {
    QVariant bookmark;
    QString name;
    int32_t untersuchungId = 0;
    Einfluss06 einfluss;
    QVariant schachttiefe, materialId;
};

// The observations of a section's or manhole's runs, read a slice at a time: the runs in ascending
// id order (the order of the observation recordset, which is ordered by its run first), each run's
// rows in the order of their group, as GemeinsameZeilen::beobachtungsZeilen gives them all at once.
// A long section is so classified without a record of each of its observations at the same time.
class BeobachtungsLeser06 {
public:
    // The next at most n observations with their bookmarks, in place of what the lists held; false
    // (and both lists empty) when every observation was read.
    bool naechste(std::vector<Beobachtung06>& obs, std::vector<QVariant>& bookmarks, size_t n);
    // Every observation that carries a continuous-damage mark, into s (a pass that reads the marked
    // rows alone); before the first slice is read.
    void strecken(Strecken06& s);
    // The row of an observation of the current slice or of one with a mark (strecken), by its id;
    // nothing for another id.
    std::optional<ado::RowView> zeile(int32_t id);
    // The table of the observations (TabNr) and their grouped rows.
    int16_t tabNr() const;
    const ado::RowGroups& gruppen() const { return *m_g; }

    // The positions of the columns a reader reads in its grouped rows, found once for the readers
    // of the rows of one table.
    struct Spalten {
        const ado::RowGroups* g = nullptr;
        std::array<int, Ergebnis06::kAnzahl> ergebnisse{};
        int id = -1, kuerzel = -1, verbindung = -1, strecke = -1, nr = -1, station = -1;
        int menge1 = -1, menge2 = -1, von = -1, bis = -1, bereich = -1;
    };

private:
    friend class Zeilen06;
    void lies(Beobachtung06& o, const ado::RowView& row, int32_t run) const;
    // Reads the runs' observations of the grouped rows of the columns s (those of each run, the
    // runs in the order of their ids).
    void fasse(const Spalten& s, std::vector<int32_t> runs);
    bool m_schacht = false;
    const ado::RowGroups* m_g = nullptr;
    // the rows of the current slice with their ids, the place of the last one asked for, and the
    // rows of the observations with a mark (by id when first asked for)
    std::vector<ado::RowView> m_zeilen;
    std::vector<int32_t> m_ids;
    size_t m_zuletzt = 0;
    std::vector<std::pair<int32_t, ado::RowView>> m_streckenZeilen;
    QHash<int32_t, size_t> m_streckenNachId;
    std::vector<int32_t> m_runs;
    std::vector<ado::RowGroup> m_groups;
    size_t m_run = 0, m_at = 0;
    std::array<int, Ergebnis06::kAnzahl> m_ergebnisse{};
    int m_id = -1, m_kuerzel = -1, m_verbindung = -1, m_strecke = -1, m_nr = -1, m_station = -1;
    int m_menge1 = -1, m_menge2 = -1, m_von = -1, m_bis = -1, m_bereich = -1;
};

// Passes the rows logged on to ziel; a row of an observation that the reader holds (its current
// slice, its observations with a mark) is logged while its row is held for its name
// (checks::ObservationNames::HeldRow): the name is put together from the row and the name of its
// run, as the names of the observations give it, without the names of every observation of the
// project being read for the few a run logs.
class NamenSink06 final : public FehlerSink {
public:
    NamenSink06(BeobachtungsLeser06& leser, FehlerSink& ziel) : m_leser(leser), m_ziel(ziel) {}
    void log(int32_t nummer, int32_t datensatzId) override;

private:
    BeobachtungsLeser06& m_leser;
    FehlerSink& m_ziel;
};

class Zeilen06 final : public bewertung::GemeinsameZeilen {
public:
    // The observations of every run of a section (runs receives the runs' ids and UnterLaenge) or
    // of a manhole, to be read a slice at a time.
    BeobachtungsLeser06 beobachtungsLeser06(int32_t haltungId, std::vector<std::pair<int32_t, QVariant>>& runs);
    BeobachtungsLeser06 schachtBeobachtungsLeser06(int32_t schachtId);
    // As GemeinsameZeilen::haltungen.
    std::vector<Haltung06> haltungen06(const QVariantList& bookmarks, int32_t lID, bool parent,
                                       int32_t atAnlTyp);
    std::vector<Schacht06> schaechte06(int32_t lID, bool parent);
    // The section of an inspection run (0 when the run or its section is not there).
    int32_t haltungDesZustands(int32_t zustandId);

    // The positions of the observations' classification columns in the writer of their table t.
    const std::array<int, Ergebnis06::kAnzahl>& ergebnisSpalten(bewertung::Tabelle t);

private:
    // The columns of the readers of the section and of the manhole observations, found for the
    // first reader of each.
    const BeobachtungsLeser06::Spalten& leserSpalten(const ado::RowGroups& g, bool schacht);
    BeobachtungsLeser06::Spalten m_haltungsLeser, m_schachtLeser;
    std::optional<std::array<int, Ergebnis06::kAnzahl>> m_schreibSpalten[2]; // sections, manholes
    // For the run's lifetime, the observations it logs are named from their rows (NamenSink06) or,
    // without a row held, by the statement of their names restricted to the one observation.
    checks::ObservationNames m_beobachtungsnamen{false, true};
};

} // namespace bewertung06
