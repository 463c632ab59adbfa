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

template <class Clone> Einfluss06 einfluss(Clone& c)
{
    Einfluss06 e;
    e.id = toLong(c.rs->value(c.col(QStringLiteral("ID"))));
    e.kanalartId = c.rs->value(c.col(QStringLiteral("KanalartID")));
    e.mediumId = c.rs->value(c.col(QStringLiteral("MediumID")));
    e.grundwasserstandId = c.rs->value(c.col(QStringLiteral("GrundwasserstandID")));
    e.schutzzoneId = c.rs->value(c.col(QStringLiteral("SchutzzoneID")));
    e.untergrundId = c.rs->value(c.col(QStringLiteral("UntergrundID")));
    return e;
}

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
    std::vector<Haltung06> rows;
    for (; !c.rs->eof(); c.rs->moveNext()) {
        const QVariant anlagenTyp = c.rs->value(typ);
        if (lID != 0 && atAnlTyp != -1 && toLong(anlagenTyp) != atAnlTyp)
            continue;
        Haltung06 h;
        h.bookmark = c.rs->bookmark();
        h.name = c.rs->value(c.col(QStringLiteral("Name"))).toString();
        h.untersuchungId = toLong(c.rs->value(c.col(QStringLiteral("UntersuchungID"))));
        h.einfluss = einfluss(c);
        h.laenge = c.rs->value(c.col(QStringLiteral("Laenge")));
        h.anlagenTyp = anlagenTyp;
        h.profilhoehe = c.rs->value(c.col(QStringLiteral("Profilhoehe")));
        h.materialId = c.rs->value(c.col(QStringLiteral("MaterialID")));
        h.hklasseA = c.rs->value(c.col(QStringLiteral("HklasseA")));
        h.hklasseM = c.rs->value(c.col(QStringLiteral("HKlasseM")));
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
    for (; !z.rs->eof(); z.rs->moveNext())
        runs.emplace_back(toLong(z.rs->value(z.col(QStringLiteral("ID")))),
                          z.rs->value(z.col(QStringLiteral("UnterLaenge"))));
    std::vector<int32_t> ids;
    for (const auto& r : runs)
        ids.push_back(r.first);
    std::sort(ids.begin(), ids.end()); // the observation recordset is ordered by its run first
    Clone& c = clone(QStringLiteral("rsInspektion"));
    const std::array<int, Ergebnis06::kAnzahl> cols = ergebnisSpalten(c);
    std::vector<Beobachtung06> obs;
    bookmarks.clear();
    for (const int32_t run : ids) {
        c.rs->setFilter(criteria("ZustandID", run));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            Beobachtung06 o;
            o.id = toLong(c.rs->value(c.col(QStringLiteral("ID"))));
            o.zustandId = run;
            o.kuerzelId = c.rs->value(c.col(QStringLiteral("KuerzelID")));
            o.menge1 = c.rs->value(c.col(QStringLiteral("NumZusatz1")));
            o.menge2 = c.rs->value(c.col(QStringLiteral("NumZusatz2")));
            o.positionVon = c.rs->value(c.col(QStringLiteral("PositionVon")));
            o.positionBis = c.rs->value(c.col(QStringLiteral("PositionBis")));
            o.verbindung = c.rs->value(c.col(QStringLiteral("Verbindung")));
            o.streckenschaden = c.rs->value(c.col(QStringLiteral("Streckenschaden")));
            o.streckenschadenNr = c.rs->value(c.col(QStringLiteral("StreckenschadenNr")));
            o.stationierung = c.rs->value(c.col(QStringLiteral("Stationierung")));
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
    std::vector<Schacht06> rows;
    for (; !c.rs->eof(); c.rs->moveNext()) {
        Schacht06 s;
        s.bookmark = c.rs->bookmark();
        s.name = c.rs->value(c.col(QStringLiteral("Name"))).toString();
        s.untersuchungId = toLong(c.rs->value(c.col(QStringLiteral("UntersuchungID"))));
        s.einfluss = einfluss(c);
        s.schachttiefe = c.rs->value(c.col(QStringLiteral("Schachttiefe")));
        s.materialId = c.rs->value(c.col(QStringLiteral("MaterialID")));
        s.sklasseA = c.rs->value(c.col(QStringLiteral("SklasseA")));
        s.sklasseM = c.rs->value(c.col(QStringLiteral("SKlasseM")));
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
    for (; !z.rs->eof(); z.rs->moveNext())
        ids.push_back(toLong(z.rs->value(z.col(QStringLiteral("ID")))));
    std::sort(ids.begin(), ids.end());
    Clone& c = clone(QStringLiteral("rsInspektionSchacht"));
    const std::array<int, Ergebnis06::kAnzahl> cols = ergebnisSpalten(c);
    std::vector<Beobachtung06> obs;
    bookmarks.clear();
    for (const int32_t run : ids) {
        c.rs->setFilter(criteria("Zustand_SchachtID", run));
        for (; !c.rs->eof(); c.rs->moveNext()) {
            Beobachtung06 o;
            o.id = toLong(c.rs->value(c.col(QStringLiteral("ID"))));
            o.zustandId = run;
            o.kuerzelId = c.rs->value(c.col(QStringLiteral("Kuerzel_SchachtID")));
            // The second quantity of a manhole observation is none: its TextzusatzID names a text
            // supplement, not a quantity.
            o.menge1 = c.rs->value(c.col(QStringLiteral("NumZusatz")));
            o.verbindung = c.rs->value(c.col(QStringLiteral("Verbindung")));
            o.streckenschaden = c.rs->value(c.col(QStringLiteral("Streckenschaden")));
            o.streckenschadenNr = c.rs->value(c.col(QStringLiteral("StreckenschadenNr")));
            o.stationierung = c.rs->value(c.col(QStringLiteral("Stationierung")));
            o.bereich = c.rs->value(c.col(QStringLiteral("Schachtbereich"))).toString();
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
