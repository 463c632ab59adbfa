#pragma once
// The rows of an ISYBAU 2006 run: the rows of the 96/2001 run (GemeinsameZeilen: read through the
// grouped rows of the shared recordsets, written in batches) with the further columns that the 2006 rules
// read: the observations' per-goal columns, positions, connection, area and continuous-damage
// marks, the sections' type, profile height and material, the manholes' depth and material.

#include "classification06/Bewertung06Regeln.h"

#include "classification96/BewertungsZeilen.h"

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
    void strecken(Strecken06& s) const;

private:
    friend class Zeilen06;
    void lies(Beobachtung06& o, const ado::RowView& row, int32_t run) const;
    bool m_schacht = false;
    std::vector<int32_t> m_runs;
    std::vector<ado::RowGroup> m_groups;
    size_t m_run = 0, m_at = 0;
    std::array<int, Ergebnis06::kAnzahl> m_ergebnisse{};
    int m_id = -1, m_kuerzel = -1, m_verbindung = -1, m_strecke = -1, m_nr = -1, m_station = -1;
    int m_menge1 = -1, m_menge2 = -1, m_von = -1, m_bis = -1, m_bereich = -1;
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
};

} // namespace bewertung06
