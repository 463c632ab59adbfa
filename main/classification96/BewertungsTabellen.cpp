/*
 * Reads the rule tables and code catalogues of the condition classification from the database into
 * a BewertungsTabellen value, so that the rules can run without a connection. LadeTabellen takes
 * the version and the choice between section and manhole, runs one query after another and copies
 * the rows into plain structs. Small helpers turn a Null cell into an empty optional, a default or
 * -1, depending on what the column means. Row order is kept, because lookups that take the first
 * fitting row depend on it.
 */
#include "classification96/BewertungsTabellen.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

namespace bewertung {

// Returns the recordset open on a static, read-only cursor; the loaders here close it themselves
// once the rows are copied.
ado::RecordsetPtr OeffneLesend(const ado::ConnectionPtr& conn, const QString& sql)
{
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(sql, conn, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    return rs;
}

std::optional<double> OptZahl(const QVariant& v)
{
    if (basic::IsNull(v))
        return std::nullopt;
    return v.toDouble();
}

namespace {

ado::RecordsetPtr open(const ado::ConnectionPtr& conn, const QString& sql)
{
    return OeffneLesend(conn, sql);
}

std::optional<double> optDouble(const QVariant& v)
{
    return OptZahl(v);
}

std::optional<int16_t> optClass(const QVariant& v)
{
    if (basic::IsNull(v))
        return std::nullopt;
    return basic::CInt(v);
}

// Rows with a Null limit or value are taken over as they are; judging them is left to the lookup.
std::vector<BandZeile> band(const ado::ConnectionPtr& conn, const QString& sql, const QString& limit,
                            const QString& value)
{
    std::vector<BandZeile> rows;
    ado::RecordsetPtr rs = open(conn, sql);
    for (; !rs->eof(); rs->moveNext())
        rows.push_back({optDouble(rs->value(limit)), optDouble(rs->value(value))});
    rs->close();
    return rows;
}

std::vector<KlassenZahl> klassen(const ado::ConnectionPtr& conn, const QString& sql, const QString& zahl)
{
    std::vector<KlassenZahl> rows;
    ado::RecordsetPtr rs = open(conn, sql);
    for (; !rs->eof(); rs->moveNext())
        rows.push_back({optClass(rs->value(QStringLiteral("Klasse"))), rs->value(zahl)});
    rs->close();
    return rows;
}

} // namespace

// Fills both directions of the catalogue: id to entry and code text to id. The Zusatzpunkte column
// is read only when asked for; otherwise the entries keep false.
Katalog LadeKatalog(const ado::ConnectionPtr& conn, const QString& table, int version, bool zusatzpunkte)
{
    Katalog k;
    ado::RecordsetPtr rs =
        open(conn, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Version = ") +
                       QString::number(version) + QStringLiteral(" ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext()) {
        KuerzelEintrag e;
        e.kuerzel = rs->value(QStringLiteral("Kuerzel")).toString();
        const QVariant bew = rs->value(QStringLiteral("Bewertbar"));
        e.bewertbar = basic::IsNull(bew) || bew.toBool(); // a Null Bewertbar counts as classifiable
        if (zusatzpunkte) {
            const QVariant z = rs->value(QStringLiteral("Zusatzpunkte"));
            // Null means no additional points here, the opposite of the default for Bewertbar.
            e.zusatzpunkte = !basic::IsNull(z) && z.toBool();
        }
        const int32_t id = basic::CLng(rs->value(QStringLiteral("ID")));
        k.byId.insert(id, e);
        // ORDER BY ID makes the lowest id win for a repeated code. With "BAA" under 7 and "baa"
        // under 12, the key "BAA" gives 7, while byId holds both. Entries without a code text can
        // be found by id only.
        if (!e.kuerzel.isEmpty() && !k.idOfKuerzel.contains(e.kuerzel.toUpper()))
            k.idOfKuerzel.insert(e.kuerzel.toUpper(), id);
    }
    rs->close();
    return k;
}

namespace {

// A Null Punkte is stored as -1, which keeps it distinct from 0 points and from an id that has no
// entry.
QHash<int32_t, int32_t> punkte(const ado::ConnectionPtr& conn, const QString& table)
{
    QHash<int32_t, int32_t> p;
    ado::RecordsetPtr rs = open(conn, QStringLiteral("SELECT ID, Punkte FROM ") + table);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(1);
        p.insert(basic::CLng(rs->value(0)), basic::IsNull(v) ? -1 : basic::CLng(v));
    }
    rs->close();
    return p;
}

} // namespace

// Fills the section tables or the manhole tables, never both; those of the other kind stay empty.
// The three influence-factor tables are loaded in either case.
BewertungsTabellen LadeTabellen(const ado::ConnectionPtr& conn, Version v, bool schacht)
{
    BewertungsTabellen t;
    // The enum value is also the Version key in the catalogue tables: 1 for Isy96, 2 for Isy01.
    const int version = int(v);
    if (!schacht) {
        ado::RecordsetPtr rs =
            open(conn, v == Version::Isy96
                           ? QStringLiteral("SELECT * FROM Isybau96BewertungMatrix ORDER BY Reihenfolge")
                           : QStringLiteral("SELECT * FROM Isybau01BewertungsMatrix ORDER BY Reihenfolge"));
        // The index is negative when the table has no such column, hence the check before it is
        // used below.
        const int kennwert = rs->fields().indexOf(QStringLiteral("2NumZusatz"));
        for (; !rs->eof(); rs->moveNext()) {
            MatrixZeile z;
            // Cells are read by position, so the column order of the table matters: columns 1 to 4
            // fill stelle[0] to stelle[3], and columns 6 to 10 fill grenze[0] to grenze[4]. Column
            // 5 is skipped.
            for (int i = 0; i < 4; ++i)
                z.stelle[size_t(i)] = rs->value(1 + i);
            for (int i = 0; i < 5; ++i)
                z.grenze[size_t(i)] = optDouble(rs->value(6 + i));
            z.schadenklasse = optClass(rs->value(QStringLiteral("Schadenklasse")));
            z.kennwert = v == Version::Isy01 && kennwert >= 0 &&
                         rs->value(kennwert).toString() == QLatin1String("Kennwert");
            t.matrix.push_back(z);
        }
        rs->close();
        t.vorlHZahl = klassen(conn, QStringLiteral("SELECT * FROM Isbau96BewertungVorlHZahl"),
                              QStringLiteral("VorlHZahl"));
        t.endglHZahl = band(conn, QStringLiteral("SELECT * FROM Isybau96BewertungEndglHZahl"),
                            QStringLiteral("EnglHZahl"), QStringLiteral("Klasse"));
        t.schadenslaenge = band(conn, QStringLiteral("SELECT * FROM Isybau96BewertungSchadenslaenge"),
                                QStringLiteral("Schadenslaenge"), QStringLiteral("Zusatzpunkte"));
        // Sorted by points because the band lookup stops at the first row whose limit lies above
        // the value.
        t.schadensdichte =
            band(conn, QStringLiteral("SELECT * FROM Isybau96BewertungSchadensdichte ORDER BY Zusatzpunkte"),
                 QStringLiteral("Schadensdichte"), QStringLiteral("Zusatzpunkte"));
        t.kuerzel = LadeKatalog(conn, QStringLiteral("Kuerzel"), version, false);
    } else {
        if (v == Version::Isy96) {
            ado::RecordsetPtr rs = open(conn, QStringLiteral("SELECT * FROM Isybau96SBewertungMatrix"));
            for (; !rs->eof(); rs->moveNext())
                t.schachtMatrix96.push_back({rs->value(QStringLiteral("KuerzelID")),
                                             rs->value(QStringLiteral("Textzusatz")),
                                             optClass(rs->value(QStringLiteral("Schadensklasse")))});
            rs->close();
        } else {
            ado::RecordsetPtr rs = open(conn, QStringLiteral("SELECT * FROM Isybau01SBewertungsMatrix"));
            for (; !rs->eof(); rs->moveNext()) {
                SchachtMatrix01Zeile z;
                z.kuerzel = rs->value(QStringLiteral("Kuerzel")).toString();
                z.numZusatz = rs->value(QStringLiteral("NumZusatz"));
                z.klassedirekt = rs->value(QStringLiteral("klassedirekt"));
                // Also by position: columns 4 to 8 hold the text supplements of the classes 1 to
                // 5.
                for (int i = 0; i < 5; ++i)
                    z.klassen[size_t(i)] = rs->value(4 + i);
                t.schachtMatrix01.push_back(z);
            }
            rs->close();
        }
        // The number and class tables of the manholes serve both versions; only the matrix and the
        // catalogue rows differ.
        t.vorlSZahl = klassen(conn, QStringLiteral("SELECT * FROM Isbau96SBewertungVorlSZahl"),
                              QStringLiteral("VorlSZahl"));
        t.endglSZahl = band(conn, QStringLiteral("SELECT * FROM Isybau96SBewertungEndglSZahl"),
                            QStringLiteral("EnglSZahl"), QStringLiteral("Klasse"));
        t.schachtKuerzel = LadeKatalog(conn, QStringLiteral("Kuerzel_Schacht"), version, true);
    }
    t.punkteSchutzzone = punkte(conn, QStringLiteral("Art_Schutzzone"));
    t.punkteUntergrund = punkte(conn, QStringLiteral("Art_Untergrund"));
    t.punkteGrundwasserstand = punkte(conn, QStringLiteral("Art_Grundwasserstand"));
    return t;
}

} // namespace bewertung
