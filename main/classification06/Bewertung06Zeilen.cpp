#include "classification06/Bewertung06Zeilen.h"

#include "basic/Basic.h"

#include <algorithm>

namespace bewertung06 {

namespace {

// The positions of the per-goal columns.
std::array<int, Ergebnis06::kAnzahl> ergebnisSpalten(const ado::RowGroups& g)
{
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
        e.kanalartId = row.value(kanalart);
        e.mediumId = row.value(medium);
        e.grundwasserstandId = row.value(grundwasserstand);
        e.schutzzoneId = row.value(schutzzone);
        e.untergrundId = row.value(untergrund);
        return e;
    }
};

} // namespace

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

std::vector<Beobachtung06> Zeilen06::beobachtungen06(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                                     std::vector<std::pair<int32_t, QVariant>>& runs)
{
    std::vector<QVariant> unterLaengen;
    std::vector<int32_t> ids = laeufe(QStringLiteral("rsZustand"), QStringLiteral("UHaltungID"), haltungId,
                                      QStringLiteral("UnterLaenge"), &unterLaengen);
    runs.clear();
    for (size_t i = 0; i < ids.size(); ++i)
        runs.emplace_back(ids[i], unterLaengen[i]);
    const ado::RowGroups& g = gruppen(QStringLiteral("rsInspektion"), QStringLiteral("ZustandID"));
    const BeobachtungsSpalten spalten(g, QStringLiteral("KuerzelID"));
    const int z1 = g.column(QStringLiteral("NumZusatz1"));
    const int z2 = g.column(QStringLiteral("NumZusatz2"));
    const int von = g.column(QStringLiteral("PositionVon"));
    const int bis = g.column(QStringLiteral("PositionBis"));
    return beobachtungsZeilen<Beobachtung06>(g, std::move(ids), bookmarks,
                                             [&](Beobachtung06& o, const ado::RowView& row, int32_t run) {
                                                 spalten.lies(o, row, run);
                                                 o.menge1 = row.value(z1);
                                                 o.menge2 = row.value(z2);
                                                 o.positionVon = row.value(von);
                                                 o.positionBis = row.value(bis);
                                             });
}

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

std::vector<Beobachtung06> Zeilen06::schachtBeobachtungen06(int32_t schachtId,
                                                            std::vector<QVariant>& bookmarks)
{
    std::vector<int32_t> ids = laeufe(QStringLiteral("rsZustandSchacht"), QStringLiteral("USchachtID"),
                                      schachtId, QString(), nullptr);
    const ado::RowGroups& g =
        gruppen(QStringLiteral("rsInspektionSchacht"), QStringLiteral("Zustand_SchachtID"));
    const BeobachtungsSpalten spalten(g, QStringLiteral("Kuerzel_SchachtID"));
    const int num = g.column(QStringLiteral("NumZusatz"));
    const int bereich = g.column(QStringLiteral("Schachtbereich"));
    return beobachtungsZeilen<Beobachtung06>(g, std::move(ids), bookmarks,
                                             [&](Beobachtung06& o, const ado::RowView& row, int32_t run) {
                                                 spalten.lies(o, row, run);
                                                 // The second quantity of a manhole observation is none: its
                                                 // TextzusatzID names a text supplement, not a quantity.
                                                 o.menge1 = row.value(num);
                                                 o.bereich = row.text(bereich);
                                             });
}

int32_t Zeilen06::haltungDesZustands(int32_t zustandId)
{
    const ado::RowGroups& g = gruppen(QStringLiteral("rsZustand"), QStringLiteral("ID"));
    const ado::RowGroup run = g.of(zustandId);
    return run.empty() ? 0 : run.front().int32(g.column(QStringLiteral("UHaltungID")));
}

} // namespace bewertung06
