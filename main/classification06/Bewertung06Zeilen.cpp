#include "classification06/Bewertung06Zeilen.h"

#include "basic/Basic.h"

#include <algorithm>

namespace bewertung06 {

namespace {

int32_t toLong(const QVariant& v)
{
    return basic::IsNull(v) ? 0 : basic::CLng(v);
}

QString criteria(const char* column, int32_t id)
{
    return QString::fromLatin1(column) + QStringLiteral(" = ") + QString::number(id);
}

// The positions of the per-goal columns in a clone.
template <class Clone> std::array<int, Ergebnis06::kAnzahl> ergebnisSpalten(Clone& c)
{
    std::array<int, Ergebnis06::kAnzahl> cols{};
    for (size_t i = 0; i < Ergebnis06::kAnzahl; ++i)
        cols[i] = c.col(Ergebnis06::namen()[i]);
    return cols;
}

// The per-goal columns of the current row of a clone, into the observation as stored and as worked.
template <class Clone>
void ergebnis(Clone& c, const std::array<int, Ergebnis06::kAnzahl>& cols, Beobachtung06& o)
{
    for (size_t i = 0; i < Ergebnis06::kAnzahl; ++i)
        o.gespeichert.wert(i) = c.rs->value(cols[i]);
    o.werte = o.gespeichert;
}

// The positions of the influence-factor columns of a section or manhole clone, found once per walk.
struct EinflussSpalten {
    int id, kanalart, medium, grundwasserstand, schutzzone, untergrund;
    template <class Clone>
    explicit EinflussSpalten(Clone& c)
        : id(c.col(QStringLiteral("ID"))), kanalart(c.col(QStringLiteral("KanalartID"))),
          medium(c.col(QStringLiteral("MediumID"))),
          grundwasserstand(c.col(QStringLiteral("GrundwasserstandID"))),
          schutzzone(c.col(QStringLiteral("SchutzzoneID"))), untergrund(c.col(QStringLiteral("UntergrundID")))
    {
    }
    template <class Clone> Einfluss06 lies(Clone& c) const
    {
        Einfluss06 e;
        e.id = toLong(c.rs->value(id));
        e.kanalartId = c.rs->value(kanalart);
        e.mediumId = c.rs->value(medium);
        e.grundwasserstandId = c.rs->value(grundwasserstand);
        e.schutzzoneId = c.rs->value(schutzzone);
        e.untergrundId = c.rs->value(untergrund);
        return e;
    }
};

} // namespace

std::vector<Haltung06> Zeilen06::haltungen06(const QVariantList& bookmarks, int32_t lID, bool parent,
                                             int32_t atAnlTyp)
{
    Clone& c = clone(QStringLiteral("rsUHaltung"));
    if (lID != 0)
        c.rs->setFilter(criteria(parent ? "UntersuchungID" : "ID", lID));
    else if (!bookmarks.isEmpty())
        c.rs->setFilter(QVariant(bookmarks));
    else
        c.rs->setFilter(QVariant(0));
    const int typ = c.col(QStringLiteral("AnlagenTyp"));
    const int name = c.col(QStringLiteral("Name"));
    const int unt = c.col(QStringLiteral("UntersuchungID"));
    const EinflussSpalten einfluss(c);
    const int laenge = c.col(QStringLiteral("Laenge"));
    const int hoehe = c.col(QStringLiteral("Profilhoehe"));
    const int material = c.col(QStringLiteral("MaterialID"));
    const int ka = c.col(QStringLiteral("HklasseA"));
    const int km = c.col(QStringLiteral("HKlasseM"));
    std::vector<Haltung06> rows;
    for (; !c.rs->eof(); c.rs->moveNext()) {
        const QVariant anlagenTyp = c.rs->value(typ);
        if (lID != 0 && atAnlTyp != -1 && toLong(anlagenTyp) != atAnlTyp)
            continue;
        Haltung06 h;
        h.bookmark = c.rs->bookmark();
        h.name = c.rs->value(name).toString();
        h.untersuchungId = toLong(c.rs->value(unt));
        h.einfluss = einfluss.lies(c);
        h.laenge = c.rs->value(laenge);
        h.anlagenTyp = anlagenTyp;
        h.profilhoehe = c.rs->value(hoehe);
        h.materialId = c.rs->value(material);
        h.hklasseA = c.rs->value(ka);
        h.hklasseM = c.rs->value(km);
        rows.push_back(std::move(h));
    }
    return rows;
}

std::vector<Beobachtung06> Zeilen06::beobachtungen06(int32_t haltungId, std::vector<QVariant>& bookmarks,
                                                     std::vector<std::pair<int32_t, QVariant>>& runs)
{
    Clone& z = clone(QStringLiteral("rsZustand"));
    z.rs->setFilter(criteria("UHaltungID", haltungId));
    runs.clear();
    const int runId = z.col(QStringLiteral("ID"));
    const int unter = z.col(QStringLiteral("UnterLaenge"));
    for (; !z.rs->eof(); z.rs->moveNext())
        runs.emplace_back(toLong(z.rs->value(runId)), z.rs->value(unter));
    std::vector<int32_t> ids;
    for (const auto& r : runs)
        ids.push_back(r.first);
    std::sort(ids.begin(), ids.end()); // the observation recordset is ordered by its run first
    Clone& c = clone(QStringLiteral("rsInspektion"));
    const std::array<int, Ergebnis06::kAnzahl> cols = ergebnisSpalten(c);
    const int id = c.col(QStringLiteral("ID"));
    const int kuerzel = c.col(QStringLiteral("KuerzelID"));
    const int z1 = c.col(QStringLiteral("NumZusatz1"));
    const int z2 = c.col(QStringLiteral("NumZusatz2"));
    const int von = c.col(QStringLiteral("PositionVon"));
    const int bis = c.col(QStringLiteral("PositionBis"));
    const int verbindung = c.col(QStringLiteral("Verbindung"));
    const int strecke = c.col(QStringLiteral("Streckenschaden"));
    const int nr = c.col(QStringLiteral("StreckenschadenNr"));
    const int station = c.col(QStringLiteral("Stationierung"));
    std::vector<Beobachtung06> obs;
    bookmarks.clear();
    for (const int32_t run : ids) {
        c.rs->setFilter(criteria("ZustandID", run));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            Beobachtung06 o;
            o.id = toLong(c.rs->value(id));
            o.zustandId = run;
            o.kuerzelId = c.rs->value(kuerzel);
            o.menge1 = c.rs->value(z1);
            o.menge2 = c.rs->value(z2);
            o.positionVon = c.rs->value(von);
            o.positionBis = c.rs->value(bis);
            o.verbindung = c.rs->value(verbindung);
            o.streckenschaden = c.rs->value(strecke);
            o.streckenschadenNr = c.rs->value(nr);
            o.stationierung = c.rs->value(station);
            ergebnis(c, cols, o);
            obs.push_back(std::move(o));
            bookmarks.push_back(c.rs->bookmark());
        }
    }
    return obs;
}

std::vector<Schacht06> Zeilen06::schaechte06(int32_t lID, bool parent)
{
    Clone& c = clone(QStringLiteral("rsUSchacht"));
    c.rs->setFilter(lID == 0 ? QVariant(0) : QVariant(criteria(parent ? "UntersuchungID" : "ID", lID)));
    const int name = c.col(QStringLiteral("Name"));
    const int unt = c.col(QStringLiteral("UntersuchungID"));
    const EinflussSpalten einfluss(c);
    const int tiefe = c.col(QStringLiteral("Schachttiefe"));
    const int material = c.col(QStringLiteral("MaterialID"));
    const int ka = c.col(QStringLiteral("SklasseA"));
    const int km = c.col(QStringLiteral("SKlasseM"));
    std::vector<Schacht06> rows;
    for (; !c.rs->eof(); c.rs->moveNext()) {
        Schacht06 s;
        s.bookmark = c.rs->bookmark();
        s.name = c.rs->value(name).toString();
        s.untersuchungId = toLong(c.rs->value(unt));
        s.einfluss = einfluss.lies(c);
        s.schachttiefe = c.rs->value(tiefe);
        s.materialId = c.rs->value(material);
        s.sklasseA = c.rs->value(ka);
        s.sklasseM = c.rs->value(km);
        rows.push_back(std::move(s));
    }
    return rows;
}

std::vector<Beobachtung06> Zeilen06::schachtBeobachtungen06(int32_t schachtId,
                                                            std::vector<QVariant>& bookmarks)
{
    Clone& z = clone(QStringLiteral("rsZustandSchacht"));
    z.rs->setFilter(criteria("USchachtID", schachtId));
    std::vector<int32_t> ids;
    const int runId = z.col(QStringLiteral("ID"));
    for (; !z.rs->eof(); z.rs->moveNext())
        ids.push_back(toLong(z.rs->value(runId)));
    std::sort(ids.begin(), ids.end());
    Clone& c = clone(QStringLiteral("rsInspektionSchacht"));
    const std::array<int, Ergebnis06::kAnzahl> cols = ergebnisSpalten(c);
    const int id = c.col(QStringLiteral("ID"));
    const int kuerzel = c.col(QStringLiteral("Kuerzel_SchachtID"));
    const int num = c.col(QStringLiteral("NumZusatz"));
    const int verbindung = c.col(QStringLiteral("Verbindung"));
    const int strecke = c.col(QStringLiteral("Streckenschaden"));
    const int nr = c.col(QStringLiteral("StreckenschadenNr"));
    const int station = c.col(QStringLiteral("Stationierung"));
    const int bereich = c.col(QStringLiteral("Schachtbereich"));
    std::vector<Beobachtung06> obs;
    bookmarks.clear();
    for (const int32_t run : ids) {
        c.rs->setFilter(criteria("Zustand_SchachtID", run));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            Beobachtung06 o;
            o.id = toLong(c.rs->value(id));
            o.zustandId = run;
            o.kuerzelId = c.rs->value(kuerzel);
            // The second quantity of a manhole observation is none: its TextzusatzID names a text
            // supplement, not a quantity.
            o.menge1 = c.rs->value(num);
            o.verbindung = c.rs->value(verbindung);
            o.streckenschaden = c.rs->value(strecke);
            o.streckenschadenNr = c.rs->value(nr);
            o.stationierung = c.rs->value(station);
            o.bereich = c.rs->value(bereich).toString();
            ergebnis(c, cols, o);
            obs.push_back(std::move(o));
            bookmarks.push_back(c.rs->bookmark());
        }
    }
    return obs;
}

int32_t Zeilen06::haltungDesZustands(int32_t zustandId)
{
    Clone& z = clone(QStringLiteral("rsZustand"));
    z.rs->setFilter(criteria("ID", zustandId));
    return z.rs->eof() ? 0 : toLong(z.rs->value(z.col(QStringLiteral("UHaltungID"))));
}

} // namespace bewertung06
