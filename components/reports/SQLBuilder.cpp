/*
 * Turns a report kind, a survey and a plant filter into rows ready for a report. Recordset has
 * GetSQLStatement build the text through statementOf, opens it, detaches the result from the
 * connection and, for kinds 2, 5 and 6, hands it to a rework method. The rework methods compare
 * each row with its neighbour by name, so they depend on the ORDER BY of their own statement. The
 * object keeps the last statement and the last recordset between calls. The free functions below
 * supply the survey version, its catalogue number, the titles and the kinds on offer; the length
 * lookup of kind 2 uses the first two.
 */
#include "SQLBuilder.h"

#include "ReportCatalogue.h"

#include "com/ComError.h"

#include <QStringList>

namespace reports {

namespace {

// The section form of the plant condition. Sections without a plant type are no lines, so the
// filter for everything but lines keeps them.
QString sectionPlant(int32_t plantFilter)
{
    if (plantFilter == 2)
        return QStringLiteral(" AND (((UHaltung.Anlagentyp) = 2))");
    // In SQL, Null <> 2 is not true, so without the Is Null branch sections that have no plant
    // type would vanish. The outer parentheses keep the OR from reaching past the survey condition
    // in front of it.
    return QStringLiteral(" AND (((UHaltung.Anlagentyp) <> 2) OR ((UHaltung.Anlagentyp) Is Null))");
}

// The same over the columns of the video log query.
QString videoPlant(int32_t plantFilter)
{
    // The columns are unqualified because kind 6 reads from VideoProtokoll alone. The blank at the
    // end of both texts is needed: the statement goes straight on with ORDER BY.
    if (plantFilter == 2)
        return QStringLiteral(" AND ((Anlagentyp)=2) ");
    return QStringLiteral(" AND (((Anlagentyp)<>2) OR ((Anlagentyp) Is Null)) ");
}

QString classCounts(const QString& column)
{
    // Builds five columns S1 to S5, each counting the rows of one damage class. For c = 3 and
    // Inspektion.Schadensklasse the part is "Sum(IIf(Inspektion.Schadensklasse=3,1,0)) AS S3". A
    // row whose class is Null or outside 1 to 5 adds to none of them.
    QStringList parts;
    for (int c = 1; c <= 5; ++c)
        parts.append(QStringLiteral("Sum(IIf(%1=%2,1,0)) AS S%2").arg(column).arg(c));
    return parts.join(QStringLiteral(", "));
}

QString statementOf(int32_t kind, const QString& s, int32_t plant)
{
    // In the statements %1 is the survey ID; what %2 and %3 stand for differs from kind to kind.
    // The numbers decide which argument goes where, not the position in the text: in kind 4, %3
    // comes before %1.
    switch (kind) {
    // The error report lists the whole table; survey and plant filter have no effect on it.
    case 1:
        return QStringLiteral("SELECT * FROM Fehlerlog");
    // The inner join to Zustand leaves out sections without a run and gives one row per run, which
    // the GROUP BY folds together again. ORDER BY Name has to stay, since reworkSectionLengths
    // finds repeated names only in neighbouring rows. It also reads the columns Laenge and
    // UHaltungID by these names.
    case 2: {
        // The GROUP BY list repeats the selected columns without their aliases. A column added to
        // the SELECT without an aggregate has to be added here as well, or the database rejects
        // the statement.
        const QString cols = QStringLiteral(
            "UHaltung.Name, Art_Kanal.Kuerzel, UHaltung.vorlaufigeHzahl, UHaltung.MediumZpunkte, "
            "UHaltung.SchutzZoneZpunkte, UHaltung.UntergrundZpunkte, UHaltung.GWStandZpunkte, "
            "UHaltung.SchDichteZpunkte, UHaltung.SchLaengeZpunkte, UHaltung.endgultigeHzahl, "
            "UHaltung.HKlasseA, "
            "UHaltung.HKlasseM, UHaltung.Laenge, UHaltung.LaengenTyp, UHaltung.ID");
        return QStringLiteral(
                   "SELECT UHaltung.Name, Art_Kanal.Kuerzel, UHaltung.vorlaufigeHzahl AS HZV, "
                   "UHaltung.MediumZpunkte, "
                   "UHaltung.SchutzZoneZpunkte, UHaltung.UntergrundZpunkte, UHaltung.GWStandZpunkte, "
                   "UHaltung.SchDichteZpunkte, UHaltung.SchLaengeZpunkte, UHaltung.endgultigeHzahl AS HZE, "
                   "UHaltung.HKlasseA, UHaltung.HKlasseM, UHaltung.Laenge AS Laenge, UHaltung.LaengenTyp, "
                   "UHaltung.ID AS UHaltungID "
                   "FROM (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) "
                   "LEFT JOIN Art_Kanal ON UHaltung.KanalartID = Art_Kanal.ID "
                   "WHERE ((UHaltung.UntersuchungID)=%1)%2 GROUP BY %3 ORDER BY UHaltung.Name")
            .arg(s, sectionPlant(plant), cols);
    }
    // The lookup tables are left joined, so a section that lacks a material, profile, channel type
    // or inner lining still appears, with Null in those columns.
    case 3:
        return QStringLiteral(
                   "SELECT UHaltung.Name, UHaltung.SchachtOben, UHaltung.SchachtUnten, Art_Kanal.Kuerzel AS "
                   "Art_Kanal_Kuerzel, UHaltung.Laenge, Art_Material.Kuerzel AS Art_Material_Kuerzel, "
                   "UHaltung.Profilhoehe, UHaltung.Profilbreite, Art_Profil.IsybauID, "
                   "Art_Innenschutz.Kuerzel AS "
                   "Art_Innenschutz_Kuerzel, UHaltung.Anlagentyp "
                   "FROM (((UHaltung LEFT JOIN Art_Innenschutz ON UHaltung.InnenschutzID = "
                   "Art_Innenschutz.ID) "
                   "LEFT JOIN Art_Kanal ON UHaltung.KanalartID = Art_Kanal.ID) "
                   "LEFT JOIN Art_Material ON UHaltung.MaterialID = Art_Material.ID) "
                   "LEFT JOIN Art_Profil ON UHaltung.ProfilartID = Art_Profil.ID "
                   "WHERE ((UHaltung.UntersuchungID)=%1)%2")
            .arg(s, sectionPlant(plant));
    // Counts observations per code. Those whose Streckenschaden holds anything but 'A', an empty
    // text or Null are left out. The test on Kuerzel.Steuer also drops observations without a
    // matching code, despite the LEFT JOIN, because Null = False is not true.
    case 4:
        return QStringLiteral(
                   "SELECT Count(Inspektion.KuerzelID) AS [Anzahl von KuerzelID], Kuerzel.Kuerzel, "
                   "Kuerzel.Langtext, "
                   "%3, UHaltung.UntersuchungID, Inspektion.Streckenschaden, Untersuchung.VersionsNr "
                   "FROM ((Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) "
                   "INNER JOIN (Zustand INNER JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID) "
                   "ON UHaltung.ID = Zustand.UHaltungID) LEFT JOIN Kuerzel ON Inspektion.KuerzelID = "
                   "Kuerzel.ID "
                   "WHERE ((UHaltung.UntersuchungID)=%1) AND ((Inspektion.Streckenschaden)='A' OR "
                   "(Inspektion.Streckenschaden) Is Null OR (Inspektion.Streckenschaden)='') AND "
                   "((Kuerzel.Steuer)=False)%2 "
                   "GROUP BY Kuerzel.Kuerzel, Kuerzel.Langtext, UHaltung.UntersuchungID, "
                   "Inspektion.Streckenschaden, "
                   "Kuerzel.Steuer, UHaltung.Anlagentyp, Untersuchung.VersionsNr ORDER BY Kuerzel.Kuerzel")
            .arg(s, sectionPlant(plant), classCounts(QStringLiteral("Inspektion.Schadensklasse")));
    // Gives at least one row per run, so the length of a section repeats when it has several runs.
    // The order by name and then by run ID lets reworkRunLengths keep the length on the first run
    // and clear it on the others.
    case 5:
        return QStringLiteral(
                   "SELECT UHaltung.Name, UHaltung.SchachtOben, UHaltung.SchachtUnten, "
                   "Untersuchungstag.UtagDatum, "
                   "Zustand.InspRichtung, Zustand.VKassetteNr, UHaltung.Laenge, [Inspektion "
                   "Abfrage].NumZusatz1, "
                   "Zustand.UnterLaenge "
                   "FROM ((UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) "
                   "LEFT JOIN Untersuchungstag ON Zustand.UntersuchungstagID = Untersuchungstag.ID) "
                   "LEFT JOIN [Inspektion Abfrage] ON Zustand.ID = [Inspektion Abfrage].ID "
                   "WHERE ((UHaltung.UntersuchungID)=%1)%2 ORDER BY UHaltung.Name, Zustand.ID")
            .arg(s, sectionPlant(plant));
    // Within a cassette the rows come by name and then by time code, so the first row of a name is
    // its earliest one there. reworkVideoLog keeps that row, then sorts by time.
    case 6:
        return QStringLiteral("SELECT VideoProtokoll.* FROM VideoProtokoll WHERE ((UntersuchungID)=%1)%2"
                              "ORDER BY VKassetteNr, Name, TmcStd, TmcMin, TmcSec")
            .arg(s, videoPlant(plant));
    // Reads UHaltung without a join to the runs, so sections that have no run are listed too, one
    // row per section.
    case 7:
        return QStringLiteral("SELECT UHaltung.Name, UHaltung.Strasse, UHaltung.vorlaufigeHzahl, "
                              "UHaltung.endgultigeHzahl, "
                              "UHaltung.SummeZpunkte, UHaltung.HKlasseA, UHaltung.HKlasseM, "
                              "UHaltung.MaxQuantifizierung, "
                              "UHaltung.MaxSchaden, '' AS Dummy, UHaltung.UntersuchungID FROM UHaltung "
                              "WHERE ((UHaltung.UntersuchungID)=%1)%2 ORDER BY UHaltung.Name")
            .arg(s, sectionPlant(plant));
    case 8:
        return QStringLiteral(
                   "SELECT USchacht.Name, USchacht.MaxSchaden, USchacht.MaxQuantifizierung, "
                   "USchacht.vorlaufigeSzahl, "
                   "USchacht.SummeZpunkte, USchacht.endgultigeSzahl, USchacht.SKlasseA, USchacht.SKlasseM, "
                   "USchacht.UntersuchungID FROM USchacht WHERE ((USchacht.UntersuchungID)=%1) ORDER BY "
                   "USchacht.Name")
            .arg(s);
    // Count over KuerzelID-style columns skips Null, so [Anzahl von Schadensklasse] counts just
    // the observations that have a class and can be smaller than the first count. Only codes with
    // Bewertbar set are taken.
    case 9:
        return QStringLiteral(
                   "SELECT Count(Inspektion_Schacht.Kuerzel_SchachtID) AS [Anzahl von Kuerzel_SchachtID], "
                   "Kuerzel_Schacht.Kuerzel, Kuerzel_Schacht.Langtext, %2, USchacht.UntersuchungID, "
                   "Count(Inspektion_Schacht.Schadensklasse) AS [Anzahl von Schadensklasse], "
                   "Kuerzel_Schacht.Bewertbar, "
                   "Untersuchung.VersionsNr "
                   "FROM (((Untersuchung INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID) "
                   "INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) "
                   "INNER JOIN Inspektion_Schacht ON Zustand_Schacht.ID = "
                   "Inspektion_Schacht.Zustand_SchachtID) "
                   "INNER JOIN Kuerzel_Schacht ON Inspektion_Schacht.Kuerzel_SchachtID = Kuerzel_Schacht.ID "
                   "WHERE ((USchacht.UntersuchungID)=%1) AND ((Kuerzel_Schacht.Bewertbar)=True) "
                   "GROUP BY Kuerzel_Schacht.Kuerzel, Kuerzel_Schacht.Langtext, USchacht.UntersuchungID, "
                   "Kuerzel_Schacht.Bewertbar, Untersuchung.VersionsNr ORDER BY Kuerzel_Schacht.Kuerzel")
            .arg(s, classCounts(QStringLiteral("Inspektion_Schacht.Schadensklasse")));
    // The GROUP BY folds several inspections of a shaft into one row. USchacht.ID is not among the
    // columns, so two shafts that agree in all the listed values would share a row as well.
    case 10:
        return QStringLiteral(
                   "SELECT USchacht.Name, Art_Kanal.Kuerzel, USchacht.vorlaufigeSzahl AS SZV, "
                   "USchacht.MediumZpunkte, "
                   "USchacht.SchutzZoneZpunkte, USchacht.UntergrundZpunkte, USchacht.GWStandZpunkte, "
                   "USchacht.SchadensanzahlZpunkte, USchacht.endgultigeSzahl AS SZE, USchacht.SKlasseA, "
                   "USchacht.SKlasseM "
                   "FROM (USchacht INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) "
                   "LEFT JOIN Art_Kanal ON USchacht.KanalartID = Art_Kanal.ID WHERE "
                   "((USchacht.UntersuchungID)=%1) "
                   "GROUP BY USchacht.Name, Art_Kanal.Kuerzel, USchacht.vorlaufigeSzahl, "
                   "USchacht.MediumZpunkte, "
                   "USchacht.SchutzZoneZpunkte, USchacht.UntergrundZpunkte, USchacht.GWStandZpunkte, "
                   "USchacht.SchadensanzahlZpunkte, USchacht.endgultigeSzahl, USchacht.SKlasseA, "
                   "USchacht.SKlasseM, "
                   "USchacht.UntersuchungID ORDER BY USchacht.Name")
            .arg(s);
    // Lists single observations, one row each. All joins are inner, so a section without
    // observations does not appear, nor does an observation whose code is not in Kuerzel.
    case 11:
        return QStringLiteral(
                   "SELECT UHaltung.Name, Kuerzel.Kuerzel, Inspektion.Stationierung, "
                   "Inspektion.Schadensklasse, "
                   "Inspektion.Bemerkung, Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, "
                   "Inspektion.TmcVollHalb, "
                   "Kuerzel.Langtext, UHaltung.UntersuchungID "
                   "FROM (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) "
                   "INNER JOIN (Inspektion INNER JOIN Kuerzel ON Inspektion.KuerzelID = Kuerzel.ID) "
                   "ON Zustand.ID = Inspektion.ZustandID WHERE ((UHaltung.UntersuchungID)=%1) "
                   "ORDER BY UHaltung.Name, Inspektion.Stationierung")
            .arg(s);
    // The & operator of Access SQL treats Null as an empty text, so the combined Ort column has a
    // value even when the date or the place is missing. Shafts come first in the order, then the
    // dates within a shaft.
    case 12:
        return QStringLiteral(
                   "SELECT USchacht.UntersuchungID, USchacht.Name, [UtagDatum] & ' - ' & [Ort] AS Ort, "
                   "Untersuchungstag.UtagDatum, Kuerzel_Schacht.Kuerzel, Kuerzel_Schacht.Langtext, "
                   "Inspektion_Schacht.NumZusatz, Inspektion_Schacht.TextzusatzID, "
                   "Inspektion_Schacht.Bemerkung, "
                   "Inspektion_Schacht.Schadensklasse "
                   "FROM (((USchacht INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) "
                   "INNER JOIN Untersuchungstag ON Zustand_Schacht.UntersuchungstagID = Untersuchungstag.ID) "
                   "INNER JOIN Inspektion_Schacht ON Zustand_Schacht.ID = "
                   "Inspektion_Schacht.Zustand_SchachtID) "
                   "INNER JOIN Kuerzel_Schacht ON Inspektion_Schacht.Kuerzel_SchachtID = Kuerzel_Schacht.ID "
                   "WHERE ((USchacht.UntersuchungID)=%1) ORDER BY USchacht.Name, Untersuchungstag.UtagDatum")
            .arg(s);
    // Sums UnterLaenge over the runs of a section; the left join keeps a section without runs,
    // with Null as its sum. The conditions stand in HAVING, so the columns they test must stay in
    // the GROUP BY. Grouping by UHaltung.ID keeps two sections of the same name apart.
    case 13:
        return QStringLiteral(
                   "SELECT UHaltung.Name, Art_Kanal.Bezeichnung2, UHaltung.MaxSchaden, "
                   "UHaltung.vorlaufigeHzahl, "
                   "Sum(Zustand.UnterLaenge) AS [InspLaenge], UHaltung.SummeZpunkte, "
                   "UHaltung.endgultigeHzahl, "
                   "UHaltung.HKlasseA, UHaltung.HKlasseM, UHaltung.UntersuchungID, UHaltung.Anlagentyp "
                   "FROM (UHaltung LEFT JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) "
                   "LEFT JOIN Art_Kanal ON UHaltung.KanalartID = Art_Kanal.ID "
                   "GROUP BY UHaltung.ID, UHaltung.Name, Art_Kanal.Bezeichnung2, UHaltung.MaxSchaden, "
                   "UHaltung.vorlaufigeHzahl, UHaltung.SummeZpunkte, UHaltung.endgultigeHzahl, "
                   "UHaltung.HKlasseA, "
                   "UHaltung.HKlasseM, UHaltung.UntersuchungID, UHaltung.Anlagentyp "
                   "HAVING ((UHaltung.UntersuchungID)=%1)%2 ORDER BY Art_Kanal.Bezeichnung2, UHaltung.Name")
            .arg(s, sectionPlant(plant));
    // Same selection as kind 4 without the class columns, but the filter value itself is compared
    // with Anlagentyp. A section whose plant type is Null therefore matches no filter value.
    case 14:
        return QStringLiteral(
                   "SELECT Count(Inspektion.KuerzelID) AS [Anzahl von KuerzelID], Kuerzel.Kuerzel, "
                   "Kuerzel.Langtext, "
                   "UHaltung.UntersuchungID, Inspektion.Streckenschaden, Untersuchung.VersionsNr "
                   "FROM ((Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) "
                   "INNER JOIN (Zustand INNER JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID) "
                   "ON UHaltung.ID = Zustand.UHaltungID) LEFT JOIN Kuerzel ON Inspektion.KuerzelID = "
                   "Kuerzel.ID "
                   "WHERE ((UHaltung.UntersuchungID)=%1) AND ((Inspektion.Streckenschaden)='A' OR "
                   "(Inspektion.Streckenschaden) Is Null OR (Inspektion.Streckenschaden)='') AND "
                   "((Kuerzel.Steuer)=False) AND ((UHaltung.Anlagentyp)=%2) "
                   "GROUP BY Kuerzel.Kuerzel, Kuerzel.Langtext, UHaltung.UntersuchungID, "
                   "Inspektion.Streckenschaden, "
                   "Kuerzel.Steuer, UHaltung.Anlagentyp, Untersuchung.VersionsNr ORDER BY Kuerzel.Kuerzel")
            .arg(s)
            .arg(plant);
    // There is no grouping here, so a shaft gives one row for each of its Zustand_Schacht rows,
    // and one without any is left out.
    case 15:
        return QStringLiteral(
                   "SELECT USchacht.Name, Art_Kanal.Bezeichnung2, USchacht.MaxSchaden, "
                   "USchacht.vorlaufigeSzahl, "
                   "USchacht.Schachttiefe, USchacht.SummeZpunkte, USchacht.endgultigeSzahl, "
                   "USchacht.SKlasseA, "
                   "USchacht.SKlasseM, USchacht.UntersuchungID "
                   "FROM (USchacht INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) "
                   "LEFT JOIN Art_Kanal ON USchacht.KanalartID = Art_Kanal.ID WHERE "
                   "((USchacht.UntersuchungID)=%1)")
            .arg(s);
    // The counterpart of kind 9 without class columns and version number, and so without the join
    // to Untersuchung.
    case 16:
        return QStringLiteral(
                   "SELECT Count(Inspektion_Schacht.Kuerzel_SchachtID) AS [Anzahl], Kuerzel_Schacht.Kuerzel, "
                   "Kuerzel_Schacht.Langtext, USchacht.UntersuchungID, Kuerzel_Schacht.Bewertbar "
                   "FROM ((USchacht INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) "
                   "INNER JOIN Inspektion_Schacht ON Zustand_Schacht.ID = "
                   "Inspektion_Schacht.Zustand_SchachtID) "
                   "INNER JOIN Kuerzel_Schacht ON Inspektion_Schacht.Kuerzel_SchachtID = Kuerzel_Schacht.ID "
                   "WHERE ((USchacht.UntersuchungID)=%1) AND ((Kuerzel_Schacht.Bewertbar)=True) "
                   "GROUP BY Kuerzel_Schacht.Kuerzel, Kuerzel_Schacht.Langtext, USchacht.UntersuchungID, "
                   "Kuerzel_Schacht.Bewertbar ORDER BY Kuerzel_Schacht.Kuerzel")
            .arg(s);
    // Adds position and station to the columns of kind 12 and puts the date before the shaft name.
    // Within a shaft the observations follow station, then time code.
    case 17:
        return QStringLiteral(
                   "SELECT USchacht.UntersuchungID, USchacht.Name, [UtagDatum] & ' - ' & [Ort] AS Ort, "
                   "Untersuchungstag.UtagDatum, Kuerzel_Schacht.Kuerzel, Inspektion_Schacht.Schachtbereich, "
                   "Inspektion_Schacht.PositionVon, Inspektion_Schacht.PositionBis, "
                   "Inspektion_Schacht.Stationierung, "
                   "Kuerzel_Schacht.Langtext, Inspektion_Schacht.NumZusatz, Inspektion_Schacht.TextzusatzID, "
                   "Inspektion_Schacht.Bemerkung, Inspektion_Schacht.Schadensklasse "
                   "FROM (((USchacht INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) "
                   "INNER JOIN Untersuchungstag ON Zustand_Schacht.UntersuchungstagID = Untersuchungstag.ID) "
                   "INNER JOIN Inspektion_Schacht ON Zustand_Schacht.ID = "
                   "Inspektion_Schacht.Zustand_SchachtID) "
                   "INNER JOIN Kuerzel_Schacht ON Inspektion_Schacht.Kuerzel_SchachtID = Kuerzel_Schacht.ID "
                   "WHERE ((USchacht.UntersuchungID)=%1) ORDER BY Untersuchungstag.UtagDatum, USchacht.Name, "
                   "Inspektion_Schacht.Stationierung, Inspektion_Schacht.TmcStd, Inspektion_Schacht.TmcMin, "
                   "Inspektion_Schacht.TmcSec, Inspektion_Schacht.Kuerzel_SchachtID")
            .arg(s);
    // The empty text tells GetSQLStatement that there is no statement for this kind.
    default:
        return QString();
    }
}

} // namespace

QString SQLBuilder::GetSQLStatement(int32_t kind, int32_t surveyId, int32_t plantFilter)
{
    // After a call for kind 3, a call for kind 99 returns the statement of kind 3 again, and
    // Recordset would open that text. Before the first valid kind the kept text is empty.
    const QString sql = statementOf(kind, QString::number(surveyId), plantFilter);
    if (!sql.isEmpty())
        m_sql = sql;
    return m_sql;
}

ado::RecordsetPtr SQLBuilder::Recordset(int32_t kind, int32_t surveyId, int32_t plantFilter)
{
    // m_rs is the recordset handed out by the previous call. Closing it here means a caller must
    // be done with one result before asking the same SQLBuilder for the next.
    if (m_rs && m_rs->isOpen())
        m_rs->close();
    m_rs.reset();
    GetSQLStatement(kind, surveyId, plantFilter);
    ado::RecordsetPtr rs = ado::Recordset::create();
    // The optimistic lock makes the rows changeable, which the rework methods need in order to
    // delete rows and set values.
    rs->open(m_sql, catalogueConnection(), ado::adOpenDynamic, ado::adLockOptimistic);
    // Rows are reworked on a copy that no longer reaches the database.
    rs->setActiveConnection(nullptr);
    // Runs only after the detaching above, because these methods delete and overwrite rows. Other
    // kinds keep the rows as the query gave them.
    if (kind == 2)
        reworkSectionLengths(rs, surveyId);
    else if (kind == 5)
        reworkRunLengths(rs);
    else if (kind == 6)
        reworkVideoLog(rs);
    m_rs = rs;
    return rs;
}

// One row per section; a section without a stored length takes the length of the first "HL"
// observation of its own runs, in the code catalogue of the survey's version.
void SQLBuilder::reworkSectionLengths(const ado::RecordsetPtr& rs, int32_t surveyId)
{
    // An ADO recordset with both bof and eof set holds no rows, and moveFirst would raise an error
    // on it.
    if (rs->bof() && rs->eof())
        return;
    // Read once ahead of the loop, since all rows belong to the same survey. A survey of version
    // "2013", for example, looks up its "HL" codes in catalogue 3.
    const int catalogue = versionCatalogue(UntersuchungsVersion(surveyId));
    const ado::ConnectionPtr conn = catalogueConnection();
    // A start value that no real name is expected to equal. An empty text would not do: a first
    // row without a name would count as a repeat and be deleted.
    QString previous = QStringLiteral("\x01");
    rs->moveFirst();
    while (!rs->eof()) {
        const QString name = rs->value(QStringLiteral("Name")).toString();
        // Leaves previous as it is, so a third or fourth row of the same name goes too. A deleted
        // record stays current in ADO until the position moves, hence the moveNext after it.
        if (name == previous) {
            rs->deleteRecord();
            rs->moveNext();
            continue;
        }
        // Only a missing length is filled in; a stored 0 is a valid value and stays.
        if (!rs->value(QStringLiteral("Laenge")).isValid()) {
            // Two filters decide which "HL" counts: entries without a number are passed over, and
            // only the code of the survey's own catalogue matches. The order makes the first row
            // the one with the lowest run ID and, within that run, the lowest station. Without a
            // hit the length stays empty.
            const ado::RecordsetPtr hl = conn->execute(
                QStringLiteral(
                    "SELECT Inspektion.NumZusatz1 FROM (Zustand INNER JOIN Inspektion ON Zustand.ID = "
                    "Inspektion.ZustandID) INNER JOIN Kuerzel ON Inspektion.KuerzelID = Kuerzel.ID "
                    "WHERE Zustand.UHaltungID = ? AND Kuerzel.Kuerzel = 'HL' AND Kuerzel.Version = ? "
                    "AND Inspektion.NumZusatz1 Is Not Null ORDER BY Zustand.ID, Inspektion.Stationierung, "
                    "Inspektion.ID"),
                QVariantList{rs->value(QStringLiteral("UHaltungID")), catalogue});
            if (hl && !hl->eof())
                rs->setValue(QStringLiteral("Laenge"), hl->value(0));
        }
        previous = name;
        rs->moveNext();
    }
    // The report reads from the first row on. There is one, as the first row is never treated as a
    // repeat.
    rs->moveFirst();
}

// Keeps every run but leaves the length on the first row of each name, so that adding up the
// column counts a section once. Names A, A, B with lengths 40, 40, 25 become 40, empty, 25.
void SQLBuilder::reworkRunLengths(const ado::RecordsetPtr& rs)
{
    if (rs->bof() && rs->eof())
        return;
    QString previous = QStringLiteral("\x01");
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString name = rs->value(QStringLiteral("Name")).toString();
        if (name == previous)
            rs->setValue(QStringLiteral("Laenge"), QVariant());
        previous = name;
    }
    rs->moveFirst();
}

// Keeps the first of neighbouring rows with the same name. For A, A, B the outer loop notes A and
// steps on, the inner loop deletes the second A and stops at B, which the outer loop then takes as
// the next name.
void SQLBuilder::reworkVideoLog(const ado::RecordsetPtr& rs)
{
    if (rs->bof() && rs->eof())
        return;
    rs->moveFirst();
    while (!rs->eof()) {
        const QString name = rs->value(QStringLiteral("Name")).toString();
        rs->moveNext();
        while (!rs->eof() && rs->value(QStringLiteral("Name")).toString() == name) {
            rs->deleteRecord();
            rs->moveNext();
        }
    }
    // Must follow the deleting, which relies on equal names being neighbours. Sorted this way, the
    // log runs in recording order within each cassette instead of by name.
    rs->setSort(QStringLiteral("VKassetteNr, TmcStd, TmcMin, TmcSec"));
    if (!(rs->bof() && rs->eof()))
        rs->moveFirst();
}

QString UntersuchungsVersion(int32_t surveyId)
{
    // The fallback for a missing survey, an empty version and a failed query. A ComError is
    // swallowed below, so callers get a usable version in that case too.
    QString version = kVersion96;
    try {
        const ado::RecordsetPtr rs = catalogueConnection()->execute(
            QStringLiteral("SELECT * FROM Untersuchung WHERE Id = %1").arg(surveyId));
        if (rs && !rs->eof()) {
            const QString nr = rs->value(QStringLiteral("VersionsNr")).toString();
            if (!nr.isEmpty()) {
                // The test with Kodierung has to come before the plain one for "2006", or "2013"
                // could never be returned. "2006" with Kodierung 7 gives "2013", with another
                // Kodierung "2006"; a text not listed here ends as "0196".
                if (nr == kVersion01)
                    version = kVersion01;
                else if (nr == kVersion06 && rs->value(QStringLiteral("Kodierung")).toInt() == 7)
                    version = kVersion13;
                else if (nr == kVersion06)
                    version = kVersion06;
                else
                    version = kVersion96;
            }
        }
    } catch (const com::ComError&) {
        // the result reached so far
    }
    return version;
}

int versionCatalogue(const QString& version)
{
    // "2006" and "2013" share catalogue 3, and any text not tested here, "0196" among them, gets
    // 1.
    if (version == kVersion01)
        return 2;
    if (version == kVersion06 || version == kVersion13)
        return 3;
    return 1;
}

QString ReportTitel(int16_t kind, int32_t plantType)
{
    // The three wordings of one title. Where lines and sections are nullptr, as for the shaft
    // reports, the text in all serves for each plant type.
    struct Titles {
        const char* all;
        const char* lines;
        const char* sections;
    };
    // The row order is the kind order, because the lookup uses kind - 1; a new kind needs its row
    // at the end and a higher upper bound below. The titles of kinds 13 to 17 differ from those of
    // kinds 2, 4, 10, 9 and 12 only by blanks at the end, so trimming them would give two kinds
    // the same title.
    static const Titles titles[] = {
        {"Fehlerbericht", "Fehlerbericht", "Fehlerbericht"},
        {"Zustandsbewertung Haltungen/Leitungen", "Zustandsbewertung Leitungen",
         "Zustandsbewertung Haltungen"},
        {"Stammdaten aus Inspektion Haltungen/Leitungen", "Leitungsstammdaten aus Inspektion",
         "Haltungsstammdaten aus Inspektion"},
        {"Schadensverteilung Haltungen/Leitungen", "Schadensverteilung Leitungen",
         "Schadensverteilung Haltungen"},
        {"Untersucht Haltungen/Leitungen", "Untersuchte Leitungen", "Untersuchte Haltungen"},
        {"Videobandprotokoll Haltungen/Leitungen:", "Videobandprotokoll Leitungen",
         "Videobandprotokoll Haltungen"},
        {"Übersicht Zustandsbewertung Haltungen/Leitungen", "Übersicht Zustandsbew. Leitungen",
         "Übersicht Zustandsbew. Haltungen"},
        {"Übersicht Zustandsbewertung Schächte", nullptr, nullptr},
        {"Schadensverteilung Schächte", nullptr, nullptr},
        {"Zustandsbewertung Schächte", nullptr, nullptr},
        {"Schäden Haltungen/Leitungen", "Leitungen mit Schäden", "Haltungen mit Schäden"},
        {"Schachtuntersuchung", nullptr, nullptr},
        {"Zustandsbewertung Haltungen/Leitungen  ", "Zustandsbewertung Leitungen ",
         "Zustandsbewertung Haltungen "},
        {"Schadensverteilung Haltungen/Leitungen ", "Schadensverteilung Leitungen ",
         "Schadensverteilung Haltungen "},
        {"Zustandsbewertung Schächte ", nullptr, nullptr},
        {"Schadensverteilung Schächte ", nullptr, nullptr},
        {"Schachtuntersuchung ", nullptr, nullptr},
    };
    if (kind < 1 || kind > 17)
        return QString();
    // Kind 4 with plant type 2 reads titles[3] and gives "Schadensverteilung Leitungen". Kind 9
    // with plant type 2 finds nullptr in titles[8].lines and falls back to "Schadensverteilung
    // Schächte". Any plant type other than -1 and 2 takes the sections wording.
    const Titles& t = titles[kind - 1];
    const char* chosen = plantType == -1 ? t.all : plantType == 2 ? t.lines : t.sections;
    return QString::fromUtf8(chosen ? chosen : t.all);
}

QList<int> offeredKinds(int versionCode)
{
    // The two added groups match place by place: 13 stands where 2 does, then 15 for 10, 14 for 4,
    // 16 for 9 and 17 for 12. Kind 1, the error report, is in no group, and a version code other
    // than 1 or 2 gets the common kinds alone.
    QList<int> kinds{3, 5, 6, 7, 8, 11};
    if (versionCode == 1)
        kinds += {2, 10, 4, 9, 12};
    else if (versionCode == 2)
        kinds += {13, 15, 14, 16, 17};
    return kinds;
}

} // namespace reports
