/*
 * Copies the reference tables of the classification from the database into plain values that the
 * rules can read without a recordset. LadeTabellen06 is the entry point: it loads one matrix per
 * goal through LadeMatrix06, then the code catalogue, the points of four influence-factor tables
 * and the bending property of the materials. Each query run here is walked once from start to end
 * and closed before the next one opens. Database errors are not caught here.
 */
#include "classification06/Bewertung06Tabellen.h"

#include "classification96/BewertungsTabellen.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

namespace bewertung06 {

namespace {

ado::RecordsetPtr open(const ado::ConnectionPtr& conn, const QString& sql)
{
    return bewertung::OeffneLesend(conn, sql);
}

std::optional<double> optDouble(const QVariant& v)
{
    return bewertung::OptZahl(v);
}

// A Null flag counts as not set.
bool flag(const QVariant& v)
{
    return !basic::IsNull(v) && v.toBool();
}

QHash<int32_t, Zielpunkte> zielpunkte(const ado::ConnectionPtr& conn, const QString& table)
{
    // The three points must stand in the order D, S, B, because Ziel indexes them as 0, 1 and 2. A
    // Null point stays an empty optional and so differs from a stored 0.
    QHash<int32_t, Zielpunkte> p;
    ado::RecordsetPtr rs = open(conn, QStringLiteral("SELECT ID, P2006D, P2006S, P2006B FROM ") + table);
    for (; !rs->eof(); rs->moveNext())
        p.insert(basic::CLng(rs->value(0)),
                 {optDouble(rs->value(1)), optDouble(rs->value(2)), optDouble(rs->value(3))});
    rs->close();
    return p;
}

} // namespace

Matrix06 LadeMatrix06(const ado::ConnectionPtr& conn, const QString& table, bool schacht)
{
    Matrix06 m;
    ado::RecordsetPtr rs =
        open(conn, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY Reihenfolge"));
    const int reihenfolge = rs->fields().indexOf(QStringLiteral("Reihenfolge"));
    const int kode = rs->fields().indexOf(QStringLiteral("Kode"));
    const int char1 = rs->fields().indexOf(QStringLiteral("Char1"));
    const int char2 = rs->fields().indexOf(QStringLiteral("Char2"));
    // The manhole tables alone are asked for Bereich and the section tables alone for GrenzeDN; -1
    // marks the column not asked for, and the row loop then leaves its field unset.
    const int bereich = schacht ? rs->fields().indexOf(QStringLiteral("Bereich")) : -1;
    const int klasse = rs->fields().indexOf(QStringLiteral("Schadenklasse"));
    const int manuell = rs->fields().indexOf(QStringLiteral("manuell"));
    const int biege = rs->fields().indexOf(QStringLiteral("BiegeAbhaengigkeit"));
    const int weich = rs->fields().indexOf(QStringLiteral("biegeweich"));
    const int dn = schacht ? -1 : rs->fields().indexOf(QStringLiteral("GrenzeDN"));
    for (; !rs->eof(); rs->moveNext()) {
        MatrixZeile06 z;
        z.reihenfolge = basic::IsNull(rs->value(reihenfolge)) ? 0 : basic::CLng(rs->value(reihenfolge));
        z.kode = rs->value(kode).toString();
        z.char1 = rs->value(char1);
        z.char2 = rs->value(char2);
        if (bereich >= 0)
            z.bereich = rs->value(bereich);
        // The limits are taken from positions 5 to 9 of the SELECT *, so a column inserted before
        // them in the table would shift every limit.
        for (int i = 0; i < 5; ++i)
            z.grenze[size_t(i)] = optDouble(rs->value(5 + i));
        const QVariant k = rs->value(klasse);
        // A Null class leaves the optional empty, which sends GetSchadenklasse on to the limits.
        if (!basic::IsNull(k))
            z.schadenklasse = basic::CInt(k);
        z.manuell = flag(rs->value(manuell));
        z.biegeAbhaengigkeit = flag(rs->value(biege));
        z.biegeweich = flag(rs->value(weich));
        if (dn >= 0)
            z.grenzeDN = optDouble(rs->value(dn));
        // The query's ORDER BY makes the rows arrive in ascending Reihenfolge, the order Matrix06
        // promises.
        m.add(std::move(z));
    }
    rs->close();
    return m;
}

Tabellen06 LadeTabellen06(const ado::ConnectionPtr& conn, bool schacht)
{
    Tabellen06 t;
    const QString prefix =
        schacht ? QStringLiteral("Isybau06SBewertungsMatrix") : QStringLiteral("Isybau06BewertungsMatrix");
    for (const Ziel z : {B, S, D})
        t.matrix[z] = LadeMatrix06(conn, prefix + zielBuchstabe(z), schacht);
    t.kuerzel = bewertung::LadeKatalog(
        conn, schacht ? QStringLiteral("Kuerzel_Schacht") : QStringLiteral("Kuerzel"), 3, false);
    t.punkteKanalart = zielpunkte(conn, QStringLiteral("Art_Kanal"));
    t.punkteUntergrund = zielpunkte(conn, QStringLiteral("Art_Untergrund"));
    t.punkteGrundwasserstand = zielpunkte(conn, QStringLiteral("Art_Grundwasserstand"));
    t.punkteSchutzzone = zielpunkte(conn, QStringLiteral("Art_Schutzzone"));
    ado::RecordsetPtr rs = open(conn, QStringLiteral("SELECT ID, Biegeeigenschaft FROM Art_Material"));
    for (; !rs->eof(); rs->moveNext()) {
        if (!basic::IsNull(rs->value(1)))
            t.biegeeigenschaft.insert(basic::CLng(rs->value(0)), basic::CLng(rs->value(1)));
    }
    rs->close();
    return t;
}

} // namespace bewertung06
