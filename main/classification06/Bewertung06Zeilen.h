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

class Zeilen06 final : public bewertung::GemeinsameZeilen {
public:
    // As GemeinsameZeilen::haltungen.
    std::vector<Haltung06> haltungen06(const QVariantList& bookmarks, int32_t lID, bool parent,
                                       int32_t atAnlTyp);
    // The observations of every run of a section, by run and then in the order of the observation
    // recordset, with their bookmarks; runs receives the runs' ids and UnterLaenge.
    std::vector<Beobachtung06> beobachtungen06(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                               std::vector<std::pair<int32_t, QVariant>>& runs);
    std::vector<Schacht06> schaechte06(int32_t lID, bool parent);
    std::vector<Beobachtung06> schachtBeobachtungen06(int32_t schachtId, std::vector<QVariant>& bookmarks);
    // The section of an inspection run (0 when the run or its section is not there).
    int32_t haltungDesZustands(int32_t zustandId);
};

} // namespace bewertung06
